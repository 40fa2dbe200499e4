/*
 * Exercises the control panel as a user sees it: which page it opens on, how the pages and Home
 * replace each other, and what Escape, closing, a language change or a date change do to it. Most
 * tests put a panel in a window through the shared rig, click or change a shared setting, call
 * settle() to let queued work run, and then look at the current page and body. Settings, clock and
 * frame links belong to one shared platform, so each test that touches them holds a PanelRestore
 * first. The panel's body is replaced on navigation and rebuilds, so widgets are looked up again
 * afterwards instead of being kept.
 */
#include "PanelRig.h"

#include "desk/Countdown.h"
#include "panel/DeskTiles.h"
#include "panel/FeatureRow.h"
#include "panel/Header.h"
#include "panel/LivePreview.h"
#include "panel/PageTitle.h"
#include "panel/PanelPages.h"
#include "panel/WideButton.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Switch.h"

#include <QAccessible>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

// Checks openingPage() with two answers to the question "is this page's body built?". The stored
// value has to be a string that matches a page name exactly, and the predicate has to accept that
// page; failing either gives Home.
TEST(PanelPage, ParsesOnlyItsOwnNamesAndOpensHomeForEverythingElse) {
    for (PanelPage page : allCases<PanelPage>()) EXPECT_EQ(fromRaw<PanelPage>(rawValue(page)), page);
    const auto all = [](PanelPage) { return true; };
    const auto homeOnly = [](PanelPage page) { return page == PanelPage::home; };
    struct Case {
        const char* name;
        QJsonValue stored;
        PanelPage everyBody, homeBodyOnly;
    };
    // "snow" opens Snow when all bodies exist but Home when only Home's does. "Snow" and "snow\n"
    // differ from the name by case or by one trailing character, so both fall back. The object and
    // the array show that a valid name nested inside another value is not dug out.
    const Case cases[] = {
        {"home", QJsonValue("home"), PanelPage::home, PanelPage::home},
        {"snow", QJsonValue("snow"), PanelPage::snow, PanelPage::home},
        {"Snow", QJsonValue("Snow"), PanelPage::home, PanelPage::home},
        {"director", QJsonValue("director"), PanelPage::home, PanelPage::home},
        {"empty", QJsonValue(""), PanelPage::home, PanelPage::home},
        {"absent", QJsonValue(QJsonValue::Undefined), PanelPage::home, PanelPage::home},
        {"number", QJsonValue(42), PanelPage::home, PanelPage::home},
        {"bool", QJsonValue(true), PanelPage::home, PanelPage::home},
        {"object", QJsonValue(QJsonObject{{"page", "snow"}}), PanelPage::home, PanelPage::home},
        {"array", QJsonValue(QJsonArray{"snow"}), PanelPage::home, PanelPage::home},
        {"100 kB", QJsonValue(QString(100 * 1024, QChar('s'))), PanelPage::home, PanelPage::home},
        {"snow and more", QJsonValue("snow\n"), PanelPage::home, PanelPage::home},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openingPage(c.stored, all), c.everyBody) << c.name;
        EXPECT_EQ(openingPage(c.stored, homeOnly), c.homeBodyOnly) << c.name;
    }
}

TEST(ControlPanel, OpensOnTheStoredPageWhenItIsBuiltAndOnHomeOtherwise) {
    PanelRestore restore;
    const struct {
        QJsonValue stored;
        PanelPage page;
    } cases[] = {{"home", PanelPage::home},         {"snow", PanelPage::snow},
                 {"settings", PanelPage::settings}, {"wallpapers", PanelPage::wallpapers},
                 {42, PanelPage::home}};
    for (const auto& c : cases) {
        // The value has to be stored before the panel is constructed, because the page is already
        // checked right after construction, without a settle().
        sharedPlatform().defaults.set(QStringLiteral("panelPage"), c.stored);
        ControlPanel panel(true);
        EXPECT_EQ(panel.page(), c.page);
        // The page value and the body are separate state; this catches a panel that reports one
        // page while showing another.
        EXPECT_EQ(dynamic_cast<Home*>(panel.body()) != nullptr, c.page == PanelPage::home);
        // The panel only reads it.
        EXPECT_EQ(sharedPlatform().defaults.stored(QStringLiteral("panelPage")), c.stored);
    }
}

TEST(ControlPanel, HasTheCommonFrameAndEveryPageATitleBar) {
    PanelRestore restore;
    ShownPanel shown;
    ControlPanel& panel = *shown.panel;
    EXPECT_EQ(panel.width(), 344);
    EXPECT_EQ(panel.sizeHint().width(), 344);
    EXPECT_EQ(panel.accessibleName(), "Tindlewick");
    EXPECT_EQ(panel.pageTitle(), nullptr);
    // Home's first element sits at the margin.
    EXPECT_EQ(shown.home().header().mapTo(&panel, QPoint(0, 0)), QPoint(16, 16));

    // The page titles and their switches, for every page that is built; a page without a body
    // keeps the panel on Home.
    struct Case {
        PanelPage page;
        const char* title;
        Published<bool>* isOn;
    };
    const Case cases[] = {
        {PanelPage::lights, "Lights", &Prefs::shared().lights},
        {PanelPage::snow, "Snow", &Prefs::shared().snow},
        {PanelPage::wallpapers, "Wallpapers", nullptr},
        {PanelPage::settings, "Settings", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(pageSpec(c.page).title, c.title);
        // Compares addresses, not values: the page's switch must act on this very shared setting.
        // A page without a switch has no isOn function, which is treated as a null pointer.
        EXPECT_EQ(pageSpec(c.page).isOn ? pageSpec(c.page).isOn() : nullptr, c.isOn) << c.title;
        panel.go(c.page);
        settle();
        // go() to a page without a body is not an error; it has to leave the panel on Home, where
        // there is no title bar to look at.
        if (!bodyBuilt(c.page)) {
            EXPECT_EQ(panel.page(), PanelPage::home) << c.title;
            continue;
        }
        ASSERT_NE(panel.pageTitle(), nullptr);
        EXPECT_EQ(panel.pageTitle()->pageSwitch() != nullptr, c.isOn != nullptr);
        // Going back also puts the panel on Home again, so that the next case starts from there.
        QTest::mouseClick(&panel.pageTitle()->backButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(panel.page(), PanelPage::home);
    }
}

TEST(ControlPanel, TheCountdownIsReadAgainAtEveryOpeningAndAtMidnight) {
    PanelRestore restore;
    // Noon in local time keeps the date clear of either midnight.
    const auto noon = [](int day) {
        return double(QDateTime(QDate(2026, 12, day), QTime(12, 0)).toSecsSinceEpoch());
    };
    sharedPlatform().clock.setWall(noon(20));
    ShownPanel shown;
    EXPECT_EQ(shown.home().preview().countdown(), Countdown::line(QDate(2026, 12, 20), Language::english));
    shown.window->hide();
    settle();

    // Kept closed for four days with no setting changed, then opened again.
    sharedPlatform().clock.setWall(noon(24));
    // opening() comes before show(), as in the last test of this file: it is the call that brings
    // a panel kept closed up to date.
    shown.panel->opening();
    shown.window->show();
    settle();
    EXPECT_EQ(shown.home().preview().countdown(), "Christmas is tomorrow");

    // Left open past midnight.
    sharedPlatform().clock.advance(12 * 3600 + 1);
    // Twelve hours and one second after noon on the 24th is 00:00:01 on the 25th. There is no
    // opening() here, so the visible panel has to notice the new date by itself.
    settle();
    EXPECT_EQ(shown.home().preview().countdown(), "Merry Christmas!");
}

// Covers the Home half of the rule; the test after this one covers Escape on the other pages.
TEST(ControlPanel, EscapeClosesOnHomeAndGoesBackOnAPage) {
    PanelRestore restore;
    ShownPanel shown;
    QTest::keyClick(shown.panel, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(shown.window->isVisible());
    EXPECT_EQ(shown.panel->page(), PanelPage::home);
}

TEST(ControlPanel, EscapeOnAPageOpenedByAClickGoesBackToHomeAndKeepsThePanelOpen) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    Prefs::shared().lights = true;
    Prefs::shared().snow = true;
    // The Home control clicked had the focus, and goes with Home: the key must still reach the
    // panel, in the popup under the tray icon (whose own Escape closes it) as in a window.
    const struct {
        const char* what;
        // A function instead of a widget, because each round builds a new panel and the control
        // has to be found in that panel's Home.
        QWidget& (*control)(Home&);
        PanelPage page;
    } cases[] = {
        {"Lights row", [](Home& h) -> QWidget& { return h.rows()[0]->mainButton(); }, PanelPage::lights},
        {"Snow row", [](Home& h) -> QWidget& { return h.rows()[1]->mainButton(); }, PanelPage::snow},
        {"Wallpapers", [](Home& h) -> QWidget& { return h.wallpapersButton(); }, PanelPage::wallpapers},
        {"Settings", [](Home& h) -> QWidget& { return h.settingsButton(); }, PanelPage::settings},
    };
    for (Qt::WindowType kind : {Qt::Popup, Qt::Window}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kind == Qt::Popup ? " in the popup" : " in a window"));
            // The window lives for one round and owns the panel through Qt's parent link, so each
            // control is tried in both window kinds from a fresh start.
            QWidget window(nullptr, kind);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* panel = new ControlPanel(true, &window);
            layout->addWidget(panel);
            panel->opening();
            window.resize(panel->sizeHint());
            window.show();
            window.activateWindow();
            settle();
            // The cast is unchecked and relies on the new panel being on Home. After the click and
            // settle() this reference must not be used, since Home goes away with the page change.
            QWidget& control = c.control(*static_cast<Home*>(panel->body()));
            QTest::mouseClick(&control, Qt::LeftButton, {}, control.rect().center());
            settle();
            ASSERT_EQ(panel->page(), c.page);
            // Where the keyboard sends it: the popup's focus, else the focused window's.
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
            settle();
            EXPECT_EQ(panel->page(), PanelPage::home);
            // With the window already closed, the second Escape would have no proper target, so
            // this round is reported and skipped.
            if (!window.isVisible()) {
                ADD_FAILURE() << "Escape on the page closed the panel";
                continue;
            }
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
            settle();
            EXPECT_FALSE(window.isVisible()) << "Escape on Home closes the panel";
        }
    }
}

TEST(ControlPanel, ClosingTheWindowReturnsToHome) {
    PanelRestore restore;
    ShownPanel shown;
    // Any page the panel was on: the body shown is Home's after a close.
    shown.panel->go(PanelPage::settings);
    shown.window->close();
    settle();
    EXPECT_EQ(shown.panel->page(), PanelPage::home);
    EXPECT_NE(dynamic_cast<Home*>(shown.panel->body()), nullptr);
}

TEST(ControlPanel, ALanguageChangeRebuildsOnTheNextTurnKeepingThePage) {
    PanelRestore restore;
    ShownPanel shown;
    // A QPointer turns null when its object is deleted, so it shows whether the old body is still
    // alive without touching freed memory.
    QPointer<PageBody> before = shown.panel->body();
    Lang::shared().trial = Language::german;
    // Nothing is deleted inside the change itself.
    EXPECT_EQ(shown.panel->body(), before.data());
    settle();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(shown.panel->page(), PanelPage::home);
    EXPECT_EQ(shown.home().quitButton().title(), localized("Quit", Language::german));
    // Guards the line before it: if the German text were missing and the English came back, both
    // sides there could be "Quit" and still agree.
    EXPECT_NE(shown.home().quitButton().title(), "Quit");
    EXPECT_EQ(shown.panel->locale(), locale(Language::german));
}

TEST(ControlPanel, ALanguageChangeFromTheHandlerOfAControlTheRebuildDeletesIsSafe) {
    PanelRestore restore;
    ShownPanel shown;
    // The switch is deleted by the rebuild that its own click triggers. Were the rebuild to run
    // inside the signal, Qt would return into a destroyed button; putting it off to a later turn
    // lets the click finish first.
    QPointer<ui::Switch> master = &shown.home().header().masterSwitch();
    // The switch's own click handler changes the language (as a cue or the tour might).
    QObject::connect(master.data(), &QAbstractButton::clicked, master.data(), [] { Lang::shared().trial = Language::french; });
    QTest::mouseClick(master.data(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(master.isNull());
    EXPECT_EQ(shown.home().quitButton().title(), localized("Quit", Language::french));
}

TEST(ControlPanel, QuietWhileClosedAndUpToDateAtTheNextOpening) {
    PanelRestore restore;
    ShownPanel shown;
    auto* link = sharedPlatform().links.latest();
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->valid());
    shown.window->hide();
    settle();
    sharedPlatform().clock.advance(1);
    settle();
    // The preview's frames stopped.
    EXPECT_EQ(sharedPlatform().links.latest(), nullptr);
    EXPECT_FALSE(shown.home().preview().running());

    // A burst of changes while closed paints nothing.
    struct Painted : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            // Returning false lets each event go on to its widget, so counting does not alter what
            // the panel does.
            return false;
        }
    } painted;
    // Only the widgets existing now are watched. The filter is declared after the panel, so it is
    // destroyed first, and Qt then drops it from them.
    for (QWidget* w : shown.panel->findChildren<QWidget*>()) w->installEventFilter(&painted);
    // The last round, i = 19, leaves notes false and enabled true. The checks after reopening
    // expect exactly this: tile 3 off and the master switch on.
    for (int i = 0; i < 20; ++i) {
        Prefs::shared().notes = i % 2 == 0;
        Prefs::shared().enabled = i % 2 == 1;
    }
    settle();
    sharedPlatform().clock.advance(10);
    settle();
    EXPECT_EQ(painted.paints, 0);

    // The next opening shows the latest values.
    shown.panel->opening();
    shown.window->show();
    settle();
    EXPECT_FALSE(shown.home().tiles().tiles()[3]->isOn());
    EXPECT_FALSE(shown.home().tiles().tiles()[3]->isChecked());
    EXPECT_TRUE(shown.home().header().masterSwitch().isChecked());
}
