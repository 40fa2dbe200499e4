// The panel's springs and the status line's cross-fade: what a move shows on its way and at its
// end, and that nothing ticks while the panel is closed or the desktop asks for less motion.
#include "PanelRig.h"

#include "panel/DeskTiles.h"
#include "panel/Header.h"
#include "ui/Label.h"
#include "ui/Switch.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tw;
using namespace tw::test;

namespace {

// One thing of Home that moves when the user flips it.
struct Mover {
    const char* name;
    std::function<ui::Control&(Home&)> control;
    std::function<double(ui::Control&)> value; // 0 off ... 1 on, as painted now
    std::function<bool(ui::Control&)> moving;
    Spring spring;
};

const Mover movers[] = {
    {"the master switch", [](Home& h) -> ui::Control& { return h.header().masterSwitch(); },
     [](ui::Control& c) { return static_cast<ui::Switch&>(c).knob(); },
     [](ui::Control& c) { return static_cast<ui::Switch&>(c).moving(); }, ui::Switch::spring},
    {"the Notes tile", [](Home& h) -> ui::Control& { return *h.tiles().tiles()[3]; },
     [](ui::Control& c) { return static_cast<DeskTile&>(c).lit(); },
     [](ui::Control& c) { return static_cast<DeskTile&>(c).moving(); }, DeskTile::spring},
};

ManualClock& media() { return sharedPlatform().clock; }

// Fires the latest display link, as a frame would.
void frame() {
    if (ManualDisplayLink* link = sharedPlatform().links.latest()) link->fire();
    QApplication::processEvents();
}

// Home on screen with the master switch and the Notes tile on, and the mover's control.
struct OnHome {
    PanelRestore restore;
    std::unique_ptr<ShownPanel> shown;
    ui::Control* control;

    explicit OnHome(const Mover& m) {
        Prefs::shared().enabled = true;
        Prefs::shared().notes = true;
        shown = std::make_unique<ShownPanel>();
        control = &m.control(shown->home());
    }
};

struct Calm {
    explicit Calm(bool reduced) { sharedPlatform().workspace.reduced = reduced; }
    ~Calm() { sharedPlatform().workspace.reduced = false; }
};

} // namespace

TEST(Motion, AFlipByTheUserSpringsToExactlyTheStillLookOfTheNewValue) {
    for (const Mover& m : movers) {
        SCOPED_TRACE(m.name);
        OnHome home(m);
        ui::Control& c = *home.control;
        EXPECT_EQ(m.value(c), 1);
        EXPECT_FALSE(m.moving(c));
        const QImage on = c.grab().toImage();

        QTest::mouseClick(&c, Qt::LeftButton);
        settle();
        // The model changes at once; the look sets off from where it was.
        EXPECT_FALSE(c.isChecked());
        EXPECT_TRUE(m.moving(c));
        EXPECT_EQ(m.value(c), 1);
        media().advance(m.spring.response / 4);
        frame();
        const double part = m.value(c);
        EXPECT_GT(part, 0.05);
        EXPECT_LT(part, 0.95);
        const QImage between = c.grab().toImage();
        EXPECT_NE(between, on);

        media().advance(m.spring.settlingDuration());
        frame();
        EXPECT_FALSE(m.moving(c));
        EXPECT_EQ(m.value(c), 0);
        const QImage off = c.grab().toImage();
        EXPECT_NE(off, between);

        // A panel made with the setting already off draws the same pixels.
        ShownPanel still;
        ui::Control& same = m.control(still.home());
        EXPECT_FALSE(m.moving(same));
        EXPECT_EQ(same.grab().toImage(), off);
    }
}

TEST(Motion, AChangeFromElsewhereShowsAtOnceAndAnUnchangedRefreshLetsAMoveGoOn) {
    for (const Mover& m : movers) {
        SCOPED_TRACE(m.name);
        OnHome home(m);
        ui::Control& c = *home.control;
        Published<bool>& setting = c.title() == "Notes" ? Prefs::shared().notes : Prefs::shared().enabled;

        setting = false; // a cue, the card's own menu
        settle();
        EXPECT_FALSE(m.moving(c));
        EXPECT_EQ(m.value(c), 0);

        QTest::mouseClick(&c, Qt::LeftButton);
        settle(); // the panel's refresh for the stored change runs here
        EXPECT_TRUE(setting());
        EXPECT_TRUE(m.moving(c));
        media().advance(m.spring.response / 4);
        EXPECT_GT(m.value(c), 0);
        EXPECT_LT(m.value(c), 1);
        // Turned back from elsewhere in the middle: there at once.
        setting = false;
        settle();
        EXPECT_FALSE(m.moving(c));
        EXPECT_EQ(m.value(c), 0);
    }
}

TEST(Motion, NothingTicksWhileThePanelIsClosedOrTheDesktopAsksForLessMotion) {
    for (const Mover& m : movers) {
        SCOPED_TRACE(m.name);
        OnHome home(m);
        ui::Control& c = *home.control;

        // Closed in the middle of a move: it ends there, its link with it.
        QTest::mouseClick(&c, Qt::LeftButton);
        settle();
        ASSERT_TRUE(m.moving(c));
        ManualDisplayLink* link = sharedPlatform().links.latest();
        ASSERT_NE(link, nullptr);
        home.shown->window->hide();
        settle();
        EXPECT_FALSE(link->valid());
        EXPECT_FALSE(m.moving(c));
        EXPECT_EQ(m.value(c), 0);

        // Flipped while closed (the keyboard can't, a program can): no link is made.
        const int made = sharedPlatform().links.made;
        c.click();
        settle();
        EXPECT_EQ(sharedPlatform().links.made, made);
        EXPECT_EQ(m.value(c), 1);

        // Less motion: the new look at once.
        home.shown->panel->opening();
        home.shown->window->show();
        settle();
        {
            Calm calm(true);
            QTest::mouseClick(&c, Qt::LeftButton);
            settle();
            EXPECT_FALSE(m.moving(c));
            EXPECT_EQ(m.value(c), 0);
        }
    }
}

TEST(Motion, TheStatusLineCrossFadesAChangeWhileItShowsAndOpensOnItsTextAsItIs) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    Prefs::shared().lights = true;
    Prefs::shared().windowLights = true;
    Prefs::shared().rhythm = Rhythm::twinkle;
    Prefs::shared().snow = false;
    ShownPanel shown;
    Header& header = shown.home().header();
    const auto status = [&]() -> ui::Label& { return header.statusLabel(); };
    ASSERT_EQ(status().text(), "Twinkling");
    EXPECT_EQ(status().fading(), 1);

    Prefs::shared().rhythm = Rhythm::steady;
    settle();
    EXPECT_EQ(header.statusText(), "Glowing steady");
    EXPECT_EQ(status().fadingOut(), "Twinkling");
    const QImage start = status().grab().toImage();
    media().advance(ui::Label::fade.response / 3);
    frame();
    EXPECT_GT(status().fading(), 0.05);
    EXPECT_LT(status().fading(), 0.95);
    const QImage between = status().grab().toImage();
    EXPECT_NE(between, start);
    media().advance(ui::Label::fade.settlingDuration());
    frame();
    EXPECT_EQ(status().fading(), 1);
    EXPECT_EQ(status().fadingOut(), "");
    const QImage end = status().grab().toImage();
    EXPECT_NE(end, between);
    ShownPanel still;
    EXPECT_EQ(still.home().header().statusLabel().grab().toImage(), end);

    // Closed in the middle of a fade: it ends there.
    Prefs::shared().rhythm = Rhythm::twinkle;
    settle();
    ASSERT_LT(status().fading(), 1);
    shown.window->hide();
    settle();
    EXPECT_EQ(status().fading(), 1);

    // What changed while it was closed shows as it is at the opening.
    Prefs::shared().snow = true;
    settle();
    shown.panel->opening();
    shown.window->show();
    settle();
    EXPECT_EQ(header.statusText(), "Twinkling \u00B7 Snowing");
    EXPECT_EQ(status().fading(), 1);
}
