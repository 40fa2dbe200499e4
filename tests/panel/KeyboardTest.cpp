/*
 * Checks the home page for people who use the keyboard, a screen reader or another language. Keys
 * are sent to a shown panel, and the result is read from the focused widget, from the accessible
 * interface or from the shared preferences. Focus exists only in an active window, so the tests
 * that follow the Tab order activate it first. Shared state is set before the panel opens and
 * settle() runs before the results are read. The last test switches one open panel through the
 * languages and looks at its visible controls and labels.
 */
#include "PanelRig.h"

#include "engine/Engine.h"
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
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// The focus chain from the first control Tab reaches, as accessible names.
QStringList tabOrder(QWidget& window, int steps) {
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        // The key goes to the window each time, which moves the focus on from wherever it is, so
        // the helper need not know the current control.
        QTest::keyClick(&window, Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // Without a focused widget an empty name is kept, so the list still has one entry per step
        // and a gap shows in its place.
        names << (focused ? focused->accessibleName() : QString());
    }
    return names;
}

} // namespace

TEST(PanelKeyboard, TabVisitsHomeInReadingOrderAndNothingHasFocusAtFirst) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    // A disabled control is left out of the Tab order. "Send him" and "Hang" are enabled only
    // while their rows are on, and both are expected below.
    Prefs::shared().santa = true;
    Strands::shared().on = true;
    ShownPanel shown;
    // QApplication::focusWidget() is null while no window of the program is active.
    shown.window->activateWindow();
    settle();
    // The panel itself holds the focus, so that a stray Space changes nothing.
    EXPECT_EQ(QApplication::focusWidget(), shown.panel);
    const bool enabled = Prefs::shared().enabled();
    QTest::keyClick(shown.window.get(), Qt::Key_Space);
    settle();
    EXPECT_EQ(Prefs::shared().enabled(), enabled);

    QStringList expected{"Tindlewick"};
    // The options button of a row is there only once its page has a body, so the expected list
    // depends on it.
    if (bodyBuilt(PanelPage::lights)) expected << "Lights options";
    expected << "Lights";
    if (bodyBuilt(PanelPage::snow)) expected << "Snow options";
    expected << "Snow" << "Send him" << "Santa Claus" << "Hang" << "Hanging lights" << "Record player" << "Snowman"
             << "Pip's cabin" << "Notes" << "Clock" << "Calendar" << "Design Pip";
    // The expected list has the elf's name in "Pip's cabin" and "Design Pip", so he gets that name
    // before the walk starts.
    ElfLook pip = ElfStore::shared().look();
    pip.name = "Pip";
    ElfStore::shared().look = pip;
    settle();
    // One Tab for each expected name, so an extra stop on the way shifts the rest and fails the
    // comparison.
    const QStringList order = tabOrder(*shown.window, int(expected.size()));
    EXPECT_EQ(order, expected);
    // Quit is reached in the end.
    bool quit = false;
    // Goes on from the last expected control. Up to ten more Tabs are allowed, so buttons may be
    // added before Quit without breaking this test.
    for (int i = 0; i < 10 && !quit; ++i) {
        QTest::keyClick(shown.window.get(), Qt::Key_Tab);
        quit = QApplication::focusWidget() == &shown.home().quitButton();
    }
    EXPECT_TRUE(quit);
}

TEST(PanelKeyboard, ShiftTabFromThePanelReachesQuitAndReturnPressesAButton) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    Prefs::shared().santa = true;
    ShownPanel shown;
    shown.window->activateWindow();
    settle();
    // The panel itself holds the focus at first, so one step back wraps round to the last control.
    QTest::keyClick(shown.window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), &shown.home().quitButton());

    // Row 2 is Santa Claus. Its preference was set to true above, since the button is disabled
    // otherwise.
    ui::Button* send = shown.home().rows()[2]->extraButton();
    send->setFocus(Qt::TabFocusReason);
    Engine::shared().santa.sent = false;
    QTest::keyClick(send, Qt::Key_Return);
    // A real wait, unlike the clock steps used for animations.
    QTest::qWait(200); // the pressed look of a key press lasts a moment
    EXPECT_TRUE(Engine::shared().santa.sent);
    Engine::shared().santa.sent = false;
    // Return does not flip a switch.
    ui::Switch& master = shown.home().header().masterSwitch();
    master.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&master, Qt::Key_Return);
    settle();
    // The switch was on from the start, so a flip by Return would show as false.
    EXPECT_TRUE(Prefs::shared().enabled());
}

TEST(PanelKeyboard, SpaceFlipsTheFocusedTileAndMasterSwitch) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    Prefs::shared().snowman = true;
    ShownPanel shown;
    // Tile 1 is the snowman.
    DeskTile& snowman = *shown.home().tiles().tiles()[1];
    snowman.setFocus(Qt::TabFocusReason);
    // On a tile or a switch Space does what a click does; the test above shows that Return does
    // not flip the switch.
    QTest::keyClick(&snowman, Qt::Key_Space);
    settle();
    EXPECT_FALSE(Prefs::shared().snowman());
    ui::Switch& master = shown.home().header().masterSwitch();
    master.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&master, Qt::Key_Space);
    settle();
    EXPECT_FALSE(Prefs::shared().enabled());
}

TEST(PanelAccessibility, EachKindOfControlHasItsRoleNameAndState) {
    PanelRestore restore;
    // These three are on, so that the checkable controls below can be expected to be checked.
    Prefs::shared().enabled = true;
    Prefs::shared().notes = true;
    Prefs::shared().santa = true;
    ShownPanel shown;
    Home& home = shown.home();
    struct Case {
        const char* kind;
        QWidget* control;
        QAccessible::Role role;
        QString name;
        bool checkable, checked;
    };
    // The switch and the main button of the Santa row share a name, so their roles are what tells
    // them apart. Tiles are reported as check boxes too, because they switch a setting.
    const Case cases[] = {
        {"master switch", &home.header().masterSwitch(), QAccessible::CheckBox, "Tindlewick", true, true},
        {"row switch", &home.rows()[2]->toggle(), QAccessible::CheckBox, "Santa Claus", true, true},
        {"tile", home.tiles().tiles()[3], QAccessible::CheckBox, "Notes", true, true},
        {"row main button", &home.rows()[2]->mainButton(), QAccessible::Button, "Santa Claus", false, false},
        {"extra button", home.rows()[2]->extraButton(), QAccessible::Button, "Send him", false, false},
        {"wide button", &home.wallpapersButton(), QAccessible::Button, "Wallpapers", false, false},
    };
    for (const Case& c : cases) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(a, nullptr) << c.kind;
        EXPECT_EQ(a->role(), c.role) << c.kind;
        EXPECT_EQ(a->text(QAccessible::Name), c.name) << c.kind;
        // The state's fields are one-bit integers, so they are cast to compare as bool.
        EXPECT_EQ(bool(a->state().checkable), c.checkable) << c.kind;
        EXPECT_EQ(bool(a->state().checked), c.checked) << c.kind;
    }
    // The preview is a picture without a function: it has no name to read out and the keyboard
    // skips it.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&home.preview())->text(QAccessible::Name), QString());
    EXPECT_EQ(home.preview().focusPolicy(), Qt::NoFocus);
}

TEST(PanelLanguages, EveryTextOfHomeIsTranslatedAndFitsItsBox) {
    PanelRestore restore;
    Prefs::shared().enabled = true;
    ShownPanel shown;
    for (Language language : allCases<Language>()) {
        // Changes the language while the panel is open, so the texts have to update without
        // opening it again.
        Lang::shared().trial = language;
        settle();
        Home& home = shown.home();
        EXPECT_EQ(shown.panel->width(), 344);
        // The first parameter hides the panel of the same name inside the lambda; here it is the
        // text on screen.
        const auto translated = [language](const QString& shown, const QString& english) {
            return shown == localized(english, language);
        };
        // The names Home may show: the table's translations, and the texts shown unchanged.
        const QString elf = ElfStore::shared().look().name;
        // The elf's name is filled into the translated pattern and is not translated itself. The
        // first two names are expected unchanged in every language.
        QStringList names{"Tindlewick", QStringLiteral("Estudio de grabación"),
                          fill(localized("Design %@", language), {elf}, {}, language),
                          fill(localized("%@'s cabin", language), {elf}, {}, language)};
        for (const char* english : {"Lights", "Snow", "Santa Claus", "Hanging lights", "Send him", "Hang",
                                    "Record player", "Snowman", "Notes", "Clock", "Calendar", "Wallpapers", "Settings",
                                    "Quit", "Back"})
            names << localized(english, language);
        // The page's name is translated first and then put into the translated pattern, so both
        // parts have to be in the language.
        for (const char* page : {"Lights", "Snow"})
            names << fill(localized("%@ options", language), {localized(page, language)}, {}, language);
        int checked = 0;
        // A visible control needs a name from the list, and a tool tip, if it has one, from the
        // four known texts. It must also end by x = 344 - 16 + 1 = 329, however long the
        // translation.
        for (ui::Control* c : shown.panel->findChildren<ui::Control*>()) {
            if (!c->isVisibleTo(shown.window.get())) continue;
            const QString name = c->accessibleName();
            ++checked;
            const bool known = names.contains(name);
            EXPECT_TRUE(known) << rawValue(language).toStdString() << ": " << name.toStdString();
            if (!c->toolTip().isEmpty()) {
                bool tip = false;
                for (const char* english : {"Switch everything off", "Switch everything on",
                                            "On your desktop. Click to put it away.", "Click to put it on your desktop."})
                    tip = tip || translated(c->toolTip(), english);
                EXPECT_TRUE(tip) << c->toolTip().toStdString();
            }
            // No control runs past the panel's right edge.
            EXPECT_LE(c->mapTo(shown.panel, QPoint(c->width(), 0)).x(), 344 - 16 + 1) << name.toStdString();
        }
        // Without this the loop would pass even if it found no visible controls.
        EXPECT_GT(checked, 15);
        // Every label fits its box after the shrink and line rules.
        for (ui::Label* label : shown.panel->findChildren<ui::Label*>()) {
            if (!label->isVisibleTo(shown.window.get())) continue;
            // The text as it will be drawn, after shrinking and breaking into lines.
            const ui::FittedText f = label->fitted();
            // Text widths are fractions while widget widths are whole pixels, hence the half pixel
            // of tolerance.
            EXPECT_LE(f.width, label->width() + 0.5) << label->text().toStdString();
        }
        // The caption is hidden while the master switch is on, so the loop above passes over it;
        // here it is just checked to have a text.
        EXPECT_EQ(home.caption().text().isEmpty(), false);
    }
}
