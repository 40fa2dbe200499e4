/*
 * Checks the panel's home page: the header's status line, the feature rows, the desk tiles and the
 * wide buttons. The status rules are called as plain functions, while most other tests open a
 * panel, click its controls and compare what it shows with the shared preferences, strands, elf
 * and engine. Those objects outlive a test, so a test that opens a panel declares PanelRestore
 * first, which makes it the last to be destroyed, after the window. Changes are followed by
 * settle() before the widgets are read, and time moves by advancing the platform's clock.
 */
#include "PanelRig.h"

#include "engine/Engine.h"
#include "lights/LightShow.h"
#include "panel/DeskTiles.h"
#include "panel/FeatureRow.h"
#include "panel/Header.h"
#include "panel/LivePreview.h"
#include "panel/Titled.h"
#include "panel/WideButton.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Switch.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// Indexes into home.rows(), so the order here has to match the order of the rows on the page:
// lights is 0 and hanging is 3.
enum HomeRow { lights, snow, santa, hanging };

// Reads what a screen reader would be told, which can differ from what the widget paints.
QString accessible(QWidget* w, QAccessible::Text t) { return QAccessible::queryAccessibleInterface(w)->text(t); }

} // namespace

TEST(Header, StatusSaysWhatTheDecorationsDo) {
    struct Case {
        bool enabled, lights, windowLights, dock;
        Rhythm rhythm;
        double presence;
        bool snow;
        QStringList phrases;
    };
    const double nan = std::nan("");
    // Music counts as heard strictly above a presence of 0.5: 0.5 still waits and 0.5000001
    // dances. NaN compares false and so waits too. With the lights on but neither window nor Dock
    // lights, there is no phrase for the rhythm, and snow is added as a second phrase. The master
    // switch overrides all of it, even snow.
    const Case cases[] = {
        {false, true, true, true, Rhythm::music, 1, true, {"Switched off"}},
        {true, true, false, false, Rhythm::twinkle, 0, false, {"On, and keeping quiet"}},
        {true, true, true, false, Rhythm::twinkle, 0, true, {"Twinkling", "Snowing"}},
        {true, true, false, true, Rhythm::steady, 0, false, {"Glowing steady"}},
        {true, true, true, true, Rhythm::music, 0, false, {"Waiting for music"}},
        {true, true, true, true, Rhythm::music, 0.5, false, {"Waiting for music"}},
        {true, true, true, true, Rhythm::music, 0.5000001, true, {"Dancing to your music", "Snowing"}},
        {true, true, true, true, Rhythm::music, nan, false, {"Waiting for music"}},
        {true, false, true, true, Rhythm::twinkle, 0, true, {"Snowing"}},
        {true, false, true, true, Rhythm::music, 1, false, {"On, and keeping quiet"}},
    };
    for (const Case& c : cases) {
        const Header::Inputs in{c.enabled, c.lights, c.windowLights, c.dock, c.rhythm, c.presence, c.snow};
        EXPECT_EQ(Header::status(in, Language::english), c.phrases) << c.phrases.join("|").toStdString();
    }
    // Every phrase in the language asked for.
    EXPECT_EQ(Header::status({false}, Language::german), QStringList{localized("Switched off", Language::german)});
}

TEST(Header, TheJoinedLineWhenItFitsElseTheFirstPhrase) {
    const QFont font("DejaVu Sans", 12);
    const QStringList both{"Twinkling", "Snowing"};
    const QString joined = QStringLiteral("Twinkling \u00B7 Snowing");
    // Measured with the same font that line() is given, so the limit is right on whichever machine
    // the test runs.
    const double need = QFontMetricsF(font).horizontalAdvance(joined);
    EXPECT_EQ(Header::line(both, font, need + 1), joined);
    // One pixel short drops the second phrase whole instead of cutting the joined text.
    EXPECT_EQ(Header::line(both, font, need - 1), "Twinkling");
    // A single phrase comes back uncut even for a width of 1, so fitting it is left to whoever
    // draws it.
    EXPECT_EQ(Header::line({"Snowing"}, font, 1), "Snowing");
}

TEST(Header, TheStatusFollowsTheMusicWithinHalfASecondAndTheToolTipTheSwitch) {
    PanelRestore restore;
    Prefs::shared().rhythm = Rhythm::music;
    Prefs::shared().lights = true;
    Prefs::shared().windowLights = true;
    Prefs::shared().snow = false;
    // Zero presence is below the limit of 0.5, so the header starts out waiting.
    LightShow::shared().presence = 0;
    ShownPanel shown;
    Header& header = shown.home().header();
    EXPECT_EQ(header.statusText(), "Waiting for music");
    LightShow::shared().presence = 0.8;
    // Half a second on the test platform's clock, not a real wait. This is the longest the header
    // may take to notice a new presence.
    sharedPlatform().clock.advance(0.5);
    settle();
    EXPECT_EQ(header.statusText(), "Dancing to your music");
    // The light show is shared, so its presence goes back to silence.
    LightShow::shared().presence = 0;

    EXPECT_EQ(header.masterSwitch().toolTip(), "Switch everything off");
    QTest::mouseClick(&header.masterSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(Prefs::shared().enabled());
    EXPECT_EQ(shown.home().header().masterSwitch().toolTip(), "Switch everything on");
    EXPECT_EQ(shown.home().header().statusText(), "Switched off");
}

TEST(Home, MasterSwitchOffLeavesOnlyTheButtonsBelowTheSections) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    Prefs::shared().lights = true;
    Prefs::shared().snow = true;
    ShownPanel shown;
    Home& home = shown.home();
    // The starting state, so that the checks after the click show a change.
    EXPECT_FALSE(home.caption().isVisible());
    EXPECT_DOUBLE_EQ(home.sectionsOpacity(), 1);

    QTest::mouseClick(&home.header().masterSwitch(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(Prefs::shared().enabled());
    EXPECT_TRUE(home.caption().isVisible());
    EXPECT_EQ(home.caption().text(), "Everything is switched off. Flip the switch at the top to bring it all back.");
    EXPECT_DOUBLE_EQ(home.sectionsOpacity(), 0.45);
    // The sections are inert: a click on a row's switch or a tile changes nothing.
    const bool notes = Prefs::shared().notes();
    QTest::mouseClick(&home.rows()[snow]->toggle(), Qt::LeftButton);
    // Tile 3 is Notes.
    QTest::mouseClick(home.tiles().tiles()[3], Qt::LeftButton);
    settle();
    EXPECT_TRUE(Prefs::shared().snow());
    EXPECT_EQ(Prefs::shared().notes(), notes);
    // The preview shows the bulbs dim and no snow.
    // (The scene is what the preview draws from.)
    QImage off(344, 78, QImage::Format_ARGB32_Premultiplied), on(344, 78, QImage::Format_ARGB32_Premultiplied);
    {
        // The braces end the painter before its image is used again.
        QPainter p(&off);
        home.preview().paintAt(p, 100);
    }
    // The buttons below the sections still act.
    EXPECT_TRUE(home.designButton().isEnabled());
    EXPECT_TRUE(home.quitButton().isEnabled());
    // Asks whether anything between the button and the window is disabled, so it also fails if a
    // container of the buttons was switched off along with the sections.
    EXPECT_TRUE(home.designButton().isEnabledTo(shown.window.get()));

    QTest::mouseClick(&home.header().masterSwitch(), Qt::LeftButton);
    settle();
    {
        QPainter p(&on);
        home.preview().paintAt(p, 100);
    }
    EXPECT_NE(off, on);
    EXPECT_FALSE(home.caption().isVisible());
    EXPECT_DOUBLE_EQ(home.sectionsOpacity(), 1);
}

TEST(Home, ExtraButtonsFollowTheirRowsSwitch) {
    PanelRestore restore;
    // Both are off before the panel opens, so the buttons have to start out disabled and not just
    // become so on a change.
    Prefs::shared().santa = false;
    Strands::shared().on = false;
    ShownPanel shown;
    Home& home = shown.home();
    ui::Button* send = home.rows()[santa]->extraButton();
    ui::Button* hang = home.rows()[hanging]->extraButton();
    // A row may have no extra button, as the lights row shows below, and then the pointer is null.
    ASSERT_TRUE(send && hang);
    EXPECT_FALSE(send->isEnabled());
    EXPECT_FALSE(hang->isEnabled());
    EXPECT_EQ(home.rows()[lights]->extraButton(), nullptr);

    QTest::mouseClick(&home.rows()[santa]->toggle(), Qt::LeftButton);
    // The hanging lights keep their state in Strands, not in Prefs like the other rows.
    QTest::mouseClick(&home.rows()[hanging]->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(Prefs::shared().santa());
    EXPECT_TRUE(Strands::shared().on());
    EXPECT_TRUE(send->isEnabled());
    EXPECT_TRUE(hang->isEnabled());

    // Cleared first, so that a true value can come from this click alone. It is cleared again at
    // the end because the engine is shared.
    Engine::shared().santa.sent = false;
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(Engine::shared().santa.sent);
    Engine::shared().santa.sent = false;
}

TEST(Home, OnlyARowThatOpensAPageReactsToThePointer) {
    PanelRestore restore;
    ShownPanel shown;
    Home& home = shown.home();
    for (HomeRow r : {lights, snow, santa, hanging}) {
        FeatureRow& row = *home.rows()[r];
        // The event is sent straight to the row, so the result does not depend on where the real
        // pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&row, &enter);
        // A row opens a page only once that page has a body. Asking bodyBuilt() keeps the
        // expectations right whether or not the page is there. Santa and the hanging lights have
        // no page here.
        const bool opens = (r == lights && bodyBuilt(PanelPage::lights)) || (r == snow && bodyBuilt(PanelPage::snow));
        EXPECT_DOUBLE_EQ(row.fillOpacity(), opens ? 0.09 : 0.05) << r;
        // A row that opens nothing lets the mouse pass through its main button, so the button
        // cannot show a hover or a press.
        EXPECT_EQ(row.mainButton().testAttribute(Qt::WA_TransparentForMouseEvents), !opens) << r;
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        EXPECT_DOUBLE_EQ(row.fillOpacity(), 0.05);
    }
    // Clicking the Santa row's text changes nothing.
    const bool before = Prefs::shared().santa();
    QTest::mouseClick(&home.rows()[santa]->mainButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(Prefs::shared().santa(), before);
    // The click must not open another page either.
    EXPECT_EQ(shown.panel->page(), PanelPage::home);
}

TEST(DeskTiles, AClickFlipsTheSettingAndTheTileShowsIt) {
    PanelRestore restore;
    Prefs::shared().notes = true;
    ShownPanel shown;
    // Held by reference across the click, so the same tile has to update itself in place.
    DeskTile& notes = *shown.home().tiles().tiles()[3];
    EXPECT_EQ(notes.title(), "Notes");
    EXPECT_TRUE(notes.isChecked());
    EXPECT_EQ(notes.toolTip(), "On your desktop. Click to put it away.");
    EXPECT_EQ(accessible(&notes, QAccessible::Value), "On");
    // Taken before the click, for the comparison of colours below.
    const QImage lit = notes.grab().toImage();

    QTest::mouseClick(&notes, Qt::LeftButton);
    settle();
    EXPECT_FALSE(Prefs::shared().notes());
    // The new value must also reach the stored settings, under the key "notesCard", and not just
    // the copy in memory.
    EXPECT_EQ(sharedPlatform().defaults.stored("notesCard"), QJsonValue(false));
    EXPECT_FALSE(notes.isChecked());
    EXPECT_EQ(notes.toolTip(), "Click to put it on your desktop.");
    EXPECT_EQ(accessible(&notes, QAccessible::Value), "Off");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(&notes)->state().checked);
    // Once its spring has settled: dimmer, and the check mark's corner no longer red.
    sharedPlatform().clock.advance(DeskTile::spring.settlingDuration());
    const QImage dim = notes.grab().toImage();
    const QPoint check(notes.width() - 12, 8); // on the mark's disc, above its tick
    // Red minus green tells a red disc from a grey one: a red pixel has far more red than green, a
    // grey one about the same of both. Anything above 80 counts as red and anything under 10 as
    // colourless.
    EXPECT_GT(qRed(lit.pixel(check)) - qGreen(lit.pixel(check)), 80);
    EXPECT_LT(std::abs(qRed(dim.pixel(check)) - qGreen(dim.pixel(check))), 10);
}

TEST(DeskTiles, FollowTheirSettingsAndTheElfsNameFromElsewhere) {
    PanelRestore restore;
    Prefs::shared().clock = true;
    ShownPanel shown;
    DeskTile& clock = *shown.home().tiles().tiles()[4];
    EXPECT_TRUE(clock.isChecked());
    // Set directly, without a click on the tile, so the tile has to follow the preference by
    // itself.
    Prefs::shared().clock = false; // the card's own menu
    settle();
    EXPECT_FALSE(clock.isChecked());

    // The look is copied, changed and assigned back whole, which leaves its other parts as they
    // were.
    ElfLook renamed = ElfStore::shared().look();
    renamed.name = "Holly";
    ElfStore::shared().look = renamed;
    settle();
    EXPECT_EQ(shown.home().tiles().tiles()[2]->title(), "Holly's cabin");
    EXPECT_EQ(shown.home().designButton().title(), "Design Holly");
}

TEST(DeskTiles, CompactAndRoomySizes) {
    PanelRestore restore;
    struct Case {
        bool roomy;
        double badge, minimumHeight, gap;
    };
    for (const Case& c : {Case{false, 32, 76, 6}, Case{true, 36, 80, 10}}) {
        const DeskTile::Sizes s = DeskTile::sizes(c.roomy);
        EXPECT_EQ(s.badge, c.badge);
        EXPECT_EQ(s.minimumHeight, c.minimumHeight);
        EXPECT_EQ(s.spacing, c.gap);
        DeskTiles grid(c.roomy);
        // At least 312 wide, or more if the grid asks for it; the height is the grid's own.
        grid.resize(grid.sizeHint().expandedTo(QSize(312, 0)));
        grid.show();
        settle();
        const auto& t = grid.tiles();
        EXPECT_GE(t[0]->height(), c.minimumHeight);
        // QRect's right() is the last pixel inside, hence the extra 1. A tile at 0 that is 100
        // wide has right() 99; with the next at 106 the gap is 106 - 99 - 1 = 6.
        EXPECT_EQ(t[1]->x() - t[0]->geometry().right() - 1, c.gap) << c.roomy;
        // Tile 3 is the first of the second row, straight below tile 0. bottom() is the last pixel
        // inside, as right() is.
        EXPECT_EQ(t[3]->y() - t[0]->geometry().bottom() - 1, c.gap) << c.roomy;
        // Three equal columns.
        EXPECT_LE(std::abs(t[0]->width() - t[2]->width()), 1);
    }
}

TEST(Home, TheElfsNameShowsLiterallyOnOneLineAndThePanelStaysItsWidth) {
    PanelRestore restore;
    ShownPanel shown;
    // Names that could break the layout or the text: empty, far too wide, format placeholders,
    // markup, a right-to-left override, a line break, and an emoji with stacked accents.
    const QString names[] = {
        QString(),
        QString(500, QChar('W')),
        "%@ %d %1 %%",
        "<b>x</b><img src=\"/etc/passwd\">",
        QString::fromUtf8("\u202Eevil"),
        "two\nlines",
        QString::fromUtf8("Pip \U0001F385 e\u0301\u0301"),
    };
    for (const QString& name : names) {
        ElfLook look = ElfStore::shared().look();
        look.name = name;
        ElfStore::shared().look = look;
        settle();
        Home& home = shown.home();
        // Plain concatenation is the reference, so a "%1" or "%@" in the name must come through as
        // typed and not be filled in.
        EXPECT_EQ(home.designButton().title(), "Design " + name);
        EXPECT_EQ(home.tiles().tiles()[2]->title(), name + "'s cabin");
        // However long the name, the panel keeps its fixed width; 500 letters W must not widen it.
        EXPECT_EQ(shown.panel->width(), 344);
        EXPECT_LE(home.designButton().width(), 344);
        // One line, shrunk then cut: nothing runs out of the button.
        const ui::FittedText fitted =
            ui::fitText(home.designButton().title(), home.designButton().font(), home.designButton().width() - 28, 1, 0.75);
        // Holds for "two\nlines" as well: the line break must not start a second line.
        EXPECT_EQ(fitted.lines.size(), 1);
        EXPECT_LE(fitted.width, home.designButton().width());
    }
}

TEST(Home, ABurstOfClicksLeavesTheStoredValueAsShown) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    ShownPanel shown;
    // Fifty clicks each, some settling between them: what is stored is what the control shows.
    struct Case {
        const char* name;
        // A function rather than a pointer: the control is looked up again for every click, so
        // none is held across settle().
        std::function<QAbstractButton*()> control;
        std::function<bool()> stored;
    };
    // The master switch comes last, because the tile and the row ignore clicks while it is off.
    const Case cases[] = {
        {"tile", [&] { return static_cast<QAbstractButton*>(shown.home().tiles().tiles()[0]); },
         [] { return Prefs::shared().recordPlayer(); }},
        {"row switch", [&] { return static_cast<QAbstractButton*>(&shown.home().rows()[1]->toggle()); },
         [] { return Prefs::shared().snow(); }},
        {"master switch", [&] { return static_cast<QAbstractButton*>(&shown.home().header().masterSwitch()); },
         [] { return Prefs::shared().enabled(); }},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 50; ++i) {
            QTest::mouseClick(c.control(), Qt::LeftButton);
            // Settles after clicks 1, 8, 15 and so on up to 50, so the clicks in between arrive
            // seven at a time without a pause.
            if (i % 7 == 0) settle();
        }
        settle();
        EXPECT_EQ(c.control()->isChecked(), c.stored()) << c.name;
        // An even number of clicks more leaves it where it was.
        const bool before = c.stored();
        QTest::mouseClick(c.control(), Qt::LeftButton);
        QTest::mouseClick(c.control(), Qt::LeftButton);
        settle();
        EXPECT_EQ(c.stored(), before) << c.name;
        EXPECT_EQ(c.control()->isChecked(), before) << c.name;
    }
}
