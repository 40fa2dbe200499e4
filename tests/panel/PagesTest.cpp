// The Lights, Snow and Settings pages in the panel: what each control writes, how the pages
// follow the settings, their texts and keys.
#include "PanelRig.h"

#include "app/Strings.h"
#include "engine/Engine.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "panel/FeatureRow.h"
#include "panel/Hints.h"
#include "panel/LightsPage.h"
#include "panel/PageRows.h"
#include "panel/PageTitle.h"
#include "panel/SettingsPage.h"
#include "panel/SnowPage.h"
#include "panel/Titled.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PaletteChips.h"
#include "ui/PopUpMenu.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Switch.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace tw;
using namespace tw::test;

namespace {

// The settings the pages write, restored after each test.
struct PagesRestore : PanelRestore {
    // Has to stay the first member: the initializers below run in order of declaration and read
    // the settings through it. Their values are those in force when the object is made, so a test
    // declares it before it changes a setting. Declared before the ShownPanel as well, it is
    // destroyed after it, and the panel is gone by the time the old values are written back.
    Prefs& q = Prefs::shared();
    BulbStyle style = q.style();
    Palette palette = q.palette();
    Drape drape = q.drape();
    double brightness = q.brightness(), swing = q.swing();
    bool frontOnly = q.frontOnly(), breeze = q.breeze(), settles = q.snowSettles(), behind = q.snowBehind(),
         plow = q.snowPlow(), hands = q.clockHands();
    SnowAmount amount = q.snowAmount();
    std::optional<Language> chosen = Lang::shared().chosen();
    ~PagesRestore() {
        q.style = style;
        q.palette = palette;
        q.drape = drape;
        q.brightness = brightness;
        q.swing = swing;
        q.frontOnly = frontOnly;
        q.breeze = breeze;
        q.snowSettles = settles;
        q.snowBehind = behind;
        q.snowPlow = plow;
        q.clockHands = hands;
        q.snowAmount = amount;
        Lang::shared().chosen = chosen;
        // The login item is not among the saved values; it goes back to a fixed state, not
        // registered and with no failure set. The read comes last so that the settings pick up
        // that state and not the one the test left.
        sharedPlatform().loginItem.failEnable.reset();
        sharedPlatform().loginItem.status_ = LoginItem::Status::notRegistered;
        q.readLoginItem();
    }
};

// Opens a page and returns it as its own type. It throws because gtest's ASSERT macros work only
// in functions that return void; gtest reports the exception as a failure of the running test. The
// reference belongs to the panel's present body, so fetch the page again after going elsewhere or
// changing the language.
template <class Page>
Page& page(const ShownPanel& shown, PanelPage which) {
    shown.panel->go(which);
    settle();
    auto* p = dynamic_cast<Page*>(shown.panel->body());
    if (!p) throw std::runtime_error("the page did not open");
    return *p;
}

// A drag along a slider from one end to past the other.
void drag(ui::Slider& s, int fromX, int toX) {
    // Press, two moves and release, at half the slider's height. From 20 to 60 the pointer passes
    // 40. An end may lie outside the widget, as the events are sent to the slider directly, and
    // that is how the tests drag past its ends.
    const int y = s.height() / 2;
    QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(fromX, y));
    QTest::mouseMove(&s, QPoint((fromX + toX) / 2, y));
    QTest::mouseMove(&s, QPoint(toX, y));
    QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(toX, y));
}

// The keys the test store has recorded, in order and with repeats. Clear the record just before
// the action under test, or earlier writes count too.
QStringList written() { return sharedPlatform().defaults.written; }

// Everything a page's controls need on: the master switch, lights on windows, snow that settles.
void allOn() {
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    prefs.windowLights = true;
    prefs.snow = true;
    prefs.snowSettles = true;
}

} // namespace

TEST(Pages, AStoredPageOpensThatPage) {
    PagesRestore restore;
    // The names are matched exactly: "Lights" with a capital is no page's name and opens Home.
    const struct {
        QJsonValue stored;
        PanelPage page;
    } cases[] = {{"lights", PanelPage::lights}, {"snow", PanelPage::snow}, {"settings", PanelPage::settings},
                 {"wallpapers", PanelPage::wallpapers}, {"Lights", PanelPage::home}};
    for (const auto& c : cases) {
        sharedPlatform().defaults.set(QStringLiteral("panelPage"), c.stored);
        // The stored page is read when a panel is made, so each case needs a panel of its own,
        // built after the value is set.
        ControlPanel panel(true);
        EXPECT_EQ(panel.page(), c.page) << c.stored.toString().toStdString();
    }
}

TEST(Pages, TitleSwitchesAndHomesRowSwitchesShareTheirSetting) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    prefs.snow = true;
    ShownPanel shown;
    // The row is the index of the feature's row on Home: 0 for the lights, 1 for the snow.
    const struct {
        PanelPage page;
        int row;
        Published<bool>* setting;
    } cases[] = {{PanelPage::lights, 0, &prefs.lights}, {PanelPage::snow, 1, &prefs.snow}};
    for (const auto& c : cases) {
        // Home's row opens the page, whose title switch writes the row's setting.
        QTest::mouseClick(&shown.home().rows()[std::size_t(c.row)]->mainButton(), Qt::LeftButton);
        settle();
        ASSERT_EQ(shown.panel->page(), c.page);
        // Fetched after the page has opened, since the title shows another switch on another page.
        // One round then turns the setting off by the title's switch, finds Home's switch off,
        // turns it on there and finds the title's switch on again.
        ui::Switch* onOff = shown.panel->pageTitle()->pageSwitch();
        ASSERT_TRUE(onOff);
        EXPECT_TRUE(onOff->isChecked());
        QTest::mouseClick(onOff, Qt::LeftButton);
        settle();
        EXPECT_FALSE((*c.setting)());
        QTest::keyClick(shown.panel, Qt::Key_Escape);
        settle();
        ASSERT_EQ(shown.panel->page(), PanelPage::home);
        ui::Switch& rowSwitch = shown.home().rows()[std::size_t(c.row)]->toggle();
        EXPECT_FALSE(rowSwitch.isChecked());
        QTest::mouseClick(&rowSwitch, Qt::LeftButton);
        settle();
        EXPECT_TRUE((*c.setting)());
        shown.panel->go(c.page);
        settle();
        EXPECT_TRUE(shown.panel->pageTitle()->pageSwitch()->isChecked());
        shown.panel->back();
        settle();
    }
}

TEST(Pages, EveryControlWritesItsOwnSettingAndNoOther) {
    PagesRestore restore;
    allOn();
    ShownPanel shown;

    // One action on one control and the keys it may write. The cases run in the order they are
    // added, on one panel, so each starts from the settings the one before it left behind.
    struct Case {
        PanelPage page;
        QString what;
        std::function<void(PageBody&)> act;
        QStringList keys; // written, in order
    };
    std::vector<Case> cases;
    // Unchecked casts: they hold because the loop below opens a case's page before it runs the
    // action.
    const auto lights = [](PageBody& b) -> LightsPage& { return static_cast<LightsPage&>(b); };
    const auto snow = [](PageBody& b) -> SnowPage& { return static_cast<SnowPage&>(b); };
    const auto settings = [](PageBody& b) -> SettingsPage& { return static_cast<SettingsPage&>(b); };
    const auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };
    // Each segment in turn, then the chosen one again: the same value stored again.
    const struct {
        // Pointers to the page's accessors and not to the controls, since the page doesn't exist
        // yet when the table is built. The accessor is called on the body that the action
        // receives.
        const char* name;
        ui::SegmentedControl& (LightsPage::*picker)() const;
        const char* key;
    } pickers[] = {{"Bulbs", &LightsPage::bulbs, "style"}, {"Rhythm", &LightsPage::rhythm, "rhythm"},
                   {"How they hang", &LightsPage::drape, "drape"}};
    // p and i are captured by value because the action runs long after these loops have ended.
    // Segment 2 comes twice: the second click changes no value and must still write the key.
    for (const auto& p : pickers)
        for (int i : {0, 1, 2, 2})
            cases.push_back({PanelPage::lights, QString("%1 segment %2").arg(p.name).arg(i),
                             [&, p, i](PageBody& b) { click((lights(b).*p.picker)().segment(i)); }, {p.key}});
    // Five chips, with the last one clicked twice for the same reason as the segments.
    for (int i : {0, 1, 2, 3, 4, 4})
        cases.push_back({PanelPage::lights, QString("palette chip %1").arg(i),
                         [&, i](PageBody& b) { click(lights(b).chips().chip(i)); }, {"palette"}});
    // The press and the two moves may each store a value, so the key is listed three times. The
    // comparison drops repeats on both sides, and what is tested is that no other key appears.
    cases.push_back({PanelPage::lights, "Glow dragged", [](PageBody& b) {
                         drag(static_cast<LightsPage&>(b).glow().slider(), 20, 60);
                     }, {"brightness", "brightness", "brightness"}});
    cases.push_back({PanelPage::lights, "Swing clicked", [](PageBody& b) {
                         ui::Slider& s = static_cast<LightsPage&>(b).swing().slider();
                         QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(30, s.height() / 2));
                     }, {"swing"}});
    // Indexed like the page's switches, so the order here has to match theirs.
    const char* switchKeys[] = {"windowLights", "frontOnly", "dock", "breeze"};
    // Each switch off and on again; "Only on the window I'm using" before "On my windows" goes off.
    for (int i : {1, 1, 0, 0, 2, 2, 3, 3})
        cases.push_back({PanelPage::lights, QString("switch %1").arg(i),
                         [&, i](PageBody& b) { click(&lights(b).switches()[std::size_t(i)]->toggle()); },
                         {switchKeys[i]}});
    for (int i : {2, 0, 1, 1})
        cases.push_back({PanelPage::snow, QString("How much segment %1").arg(i),
                         [&, i](PageBody& b) { click(snow(b).amount().segment(i)); }, {"snowAmount"}});
    cases.push_back({PanelPage::snow, "behind", [&](PageBody& b) { click(&snow(b).behind().toggle()); }, {"snowBehind"}});
    cases.push_back({PanelPage::snow, "snowplough", [&](PageBody& b) { click(&snow(b).plough()); }, {"snowPlow"}});
    // An empty list means that the click must store nothing at all.
    cases.push_back({PanelPage::snow, "Send it", [&](PageBody& b) { click(&snow(b).sendIt()); }, {}});
    // Comes after the other snow cases, because with settling off the "behind" switch and "Send
    // it" are disabled and a click on them would write nothing.
    cases.push_back({PanelPage::snow, "settles", [&](PageBody& b) { click(&snow(b).settles().toggle()); }, {"snowSettles"}});
    // The clock starts from whichever segment is stored. Going to 1, then 0, then 0 again covers a
    // change and a repeat.
    for (int i : {1, 0, 0})
        cases.push_back({PanelPage::settings, QString("Clock segment %1").arg(i),
                         [&, i](PageBody& b) { click(settings(b).clock().segment(i)); }, {"clockHands"}});
    // The login item is no stored setting.
    cases.push_back({PanelPage::settings, "login", [&](PageBody& b) { click(&settings(b).login().toggle()); }, {}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        shown.panel->go(c.page);
        settle();
        PageBody* body = shown.panel->body();
        ASSERT_TRUE(body);
        // Cleared after the page has opened, so that what the move between pages stores is not
        // counted against the control.
        sharedPlatform().defaults.written.clear();
        c.act(*body);
        settle();
        QStringList keys = written();
        // A drag writes at every move; count the kinds.
        keys.removeDuplicates();
        // Repeats go, but the order stays: removeDuplicates keeps the first of each key.
        QStringList want = c.keys;
        want.removeDuplicates();
        EXPECT_EQ(keys, want);
        // The same body object must still be there. A rebuild during a write would destroy the
        // control the user is working with, for instance in the middle of a drag.
        EXPECT_EQ(shown.panel->body(), body) << "a control's write rebuilt the page";
    }
}

TEST(LightsPage, FollowsTheLightsSwitchAndTheWindowSwitch) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = false;
    prefs.windowLights = true;
    prefs.frontOnly = true;
    // Music is chosen here so that the check for an empty hint list means something: with the
    // lights off, no card shows even for this rhythm.
    prefs.rhythm = Rhythm::music;
    ShownPanel shown;
    LightsPage& lights = page<LightsPage>(shown, PanelPage::lights);
    EXPECT_DOUBLE_EQ(lights.groupsOpacity(), 0.45);
    // Taken while the groups are dimmed and compared once the lights are on. A hint or caption
    // that took up room above them in one of the two states would move them.
    const QPoint at = lights.groups().mapTo(shown.panel, QPoint(0, 0));
    // Inert: a click on a segment, a chip, a slider or a switch changes nothing.
    sharedPlatform().defaults.written.clear();
    QTest::mouseClick(lights.bulbs().segment(2), Qt::LeftButton);
    QTest::mouseClick(lights.chips().chip(3), Qt::LeftButton, {}, QPoint(16, 16));
    QTest::mouseClick(&lights.glow().slider(), Qt::LeftButton, {}, QPoint(5, 9));
    QTest::mouseClick(&lights.switches()[3]->toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(written().isEmpty()) << written().join(",").toStdString();
    EXPECT_TRUE(lights.hints().cards().empty());

    prefs.lights = true;
    settle();
    EXPECT_DOUBLE_EQ(lights.groupsOpacity(), 1);
    EXPECT_EQ(lights.groups().mapTo(shown.panel, QPoint(0, 0)), at) << "the groups keep their place";

    // "Only on the window I'm using" shows its stored state and cannot be toggled while window
    // lights are off.
    prefs.windowLights = false;
    settle();
    ui::Switch& only = lights.switches()[1]->toggle();
    EXPECT_TRUE(only.isChecked());
    // isEnabledTo also counts disabled parents between the switch and the window, so this holds
    // whether the switch itself or its row is disabled.
    EXPECT_FALSE(only.isEnabledTo(shown.window.get()));
    QTest::mouseClick(&only, Qt::LeftButton);
    settle();
    EXPECT_TRUE(prefs.frontOnly());

    // The palette's name follows a chip at once, in the language in force.
    for (Language language : {Language::english, Language::german}) {
        Lang::shared().trial = language;
        settle();
        // A change of language rebuilds the body, so the reference taken at the start of the test
        // can't be used here.
        LightsPage& again = static_cast<LightsPage&>(*shown.panel->body());
        QTest::mouseClick(again.chips().chip(2), Qt::LeftButton, {}, QPoint(16, 16));
        EXPECT_EQ(again.colorsRow().detailLabel().text(), localized("Candy cane", language));
        QTest::mouseClick(again.chips().chip(4), Qt::LeftButton, {}, QPoint(16, 16));
        EXPECT_EQ(again.colorsRow().detailLabel().text(), localized("Gold", language));
    }
}

TEST(LightsPage, SlidersReachTheirEndsAndMoveFinely) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    ShownPanel shown;
    LightsPage& lights = page<LightsPage>(shown, PanelPage::lights);
    // Row and setting are references, so the checks read the live setting after each drag and not
    // a copy made with the table.
    const struct {
        SliderRow& row;
        Published<double>& setting;
        double low, high;
    } cases[] = {{lights.glow(), prefs.brightness, 0.4, 1.3}, {lights.swing(), prefs.swing, 0, 1}};
    for (const auto& c : cases) {
        ui::Slider& s = c.row.slider();
        // Both drags go 30 points past an end. The comparison is exact: the ends must be stored as
        // 0.4 and 1.3, or 0 and 1, with no rounding left from the slider's steps.
        drag(s, s.width() / 2, -30);
        EXPECT_EQ(c.setting(), c.low);
        drag(s, s.width() / 2, s.width() + 30);
        EXPECT_EQ(c.setting(), c.high);
        const int y = s.height() / 2;
        QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(s.width() / 2, y));
        // Read after the press, because the press itself may set the value under the pointer. What
        // follows measures the move of one point alone.
        const double before = c.setting();
        QTest::mouseMove(&s, QPoint(s.width() / 2 + 1, y));
        QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(s.width() / 2 + 1, y));
        EXPECT_GT(c.setting(), before);
        // One point must change the value by less than a hundredth of the range: 0.009 for the
        // glow and 0.01 for the swing.
        EXPECT_LT(c.setting() - before, (c.high - c.low) / 100);
    }
}

TEST(LightsPage, StoredValuesOutsideTheControlsShowAtTheirEndsAndWriteNothing) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    ShownPanel shown;
    LightsPage& lights = page<LightsPage>(shown, PanelPage::lights);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // What is stored and what the sliders must show for it. Finite values go to the nearer end, so
    // a brightness of 1e308 shows 1.3 and -5 shows 0.4. A value that is not finite shows the low
    // end, and that includes positive infinity: 0.4 and not 1.3.
    const struct {
        double brightness, swing;
        double glowShows, swingShows;
    } cases[] = {{1e308, 7, 1.3, 1}, {-5, -1e308, 0.4, 0}, {nan, nan, 0.4, 0},
                 {std::numeric_limits<double>::infinity(), 0.5, 0.4, 0.5}};
    for (const auto& c : cases) {
        // What a damaged file could hand the settings if their own bounds did not hold it.
        prefs.brightness.setQuietly(c.brightness);
        prefs.swing.setQuietly(c.swing);
        sharedPlatform().defaults.written.clear();
        // Refreshed by hand, as the values were set quietly. The sliders move to their ends by
        // this, and that move must not be taken for the user's and written back.
        lights.refresh();
        settle();
        EXPECT_NEAR(lights.glow().slider().valueF(), c.glowShows, 1e-3) << c.brightness;
        EXPECT_NEAR(lights.swing().slider().valueF(), c.swingShows, 1e-3) << c.swing;
        EXPECT_TRUE(written().isEmpty());
    }
}

TEST(SnowPage, FollowsTheSnowTheMasterSwitchAndSettling) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    ShownPanel shown;
    SnowPage& snow = page<SnowPage>(shown, PanelPage::snow);
    // Three inputs, then what the page must show for them.
    struct Case {
        bool snow, enabled, settles;
        bool behindEnabled, sendEnabled, playBox, caption;
    };
    // The eight combinations in full. "Behind" needs the snow and settling; "Send it" needs the
    // master switch as well. The play box follows settling alone, and the caption shows when the
    // snow is on but the master switch is off. For example, snow on, master off and settling on
    // leaves "behind" enabled, "Send it" disabled and both the box and the caption visible.
    const Case cases[] = {
        {true, true, true, true, true, true, false},    {true, true, false, false, false, false, false},
        {true, false, true, true, false, true, true},   {true, false, false, false, false, false, true},
        // With the snow off the whole part is inert, whatever its own conditions say.
        {false, true, true, false, false, true, false},   {false, false, true, false, false, true, false},
        {false, false, false, false, false, false, false}, {false, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("snow %1 enabled %2 settles %3").arg(c.snow).arg(c.enabled).arg(c.settles).toStdString());
        prefs.snow = c.snow;
        prefs.enabled = c.enabled;
        prefs.snowSettles = c.settles;
        settle();
        // Asked up to the window, so the disabled state of the whole dimmed part counts along with
        // the control's own.
        EXPECT_EQ(snow.behind().toggle().isEnabledTo(shown.window.get()), c.behindEnabled);
        EXPECT_EQ(snow.sendIt().isEnabledTo(shown.window.get()), c.sendEnabled);
        EXPECT_EQ(snow.playBox().isVisible(), c.playBox);
        EXPECT_EQ(snow.caption().isVisible(), c.caption);
        EXPECT_DOUBLE_EQ(snow.partOpacity(), c.snow ? 1 : 0.45);
        EXPECT_EQ(snow.dimmedPart().isEnabled(), c.snow);
    }
    // The snowplough's own switch works whatever settling says.
    prefs.snow = true;
    prefs.snowSettles = false;
    settle();
    // The stored value may be either, so the test checks that a click turns it round and not that
    // it reaches a given state.
    const bool plow = prefs.snowPlow();
    QTest::mouseClick(&snow.plough(), Qt::LeftButton);
    EXPECT_EQ(prefs.snowPlow(), !plow);
}

TEST(SnowPage, SendItRaisesThePloughRequestAndChangesNoSetting) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.snow = true;
    prefs.snowSettles = true;
    ShownPanel shown;
    SnowPage& snow = page<SnowPage>(shown, PanelPage::snow);
    // The engine is shared by the whole test program, so the flag is cleared first to prove that
    // this click raises it, and again at the end so that no later test finds it raised.
    Engine::shared().snow.plowSent = false;
    // The whole store, not a list of keys: a setting written with a new value under an unexpected
    // name would show up too.
    const QJsonObject before = sharedPlatform().defaults.all();
    QTest::mouseClick(&snow.sendIt(), Qt::LeftButton);
    EXPECT_TRUE(Engine::shared().snow.plowSent);
    EXPECT_EQ(sharedPlatform().defaults.all(), before);
    Engine::shared().snow.plowSent = false;
}

TEST(SnowPage, ThePloughTextTakesAtMostTwoLinesInEveryLanguage) {
    PagesRestore restore;
    Prefs::shared().snow = true;
    ShownPanel shown;
    for (Language language : {Language::english, Language::spanish, Language::portuguese, Language::french,
                              Language::german, Language::italian, Language::japanese, Language::korean,
                              Language::chinese}) {
        Lang::shared().trial = language;
        settle();
        // Opened again in each round, since the change of language has replaced the page.
        SnowPage& snow = page<SnowPage>(shown, PanelPage::snow);
        const ui::Label& text = snow.ploughText();
        // Laid out with no line limit, it needs two lines at most.
        const ui::FittedText free = ui::fitText(text.text(), text.font(), text.width(), 0);
        EXPECT_LE(free.lines.size(), 2) << rawValue(language).toStdString();
        // The text and the button share the width. A long translation could meet the two-line
        // limit by taking room from the button, and this rules that out.
        EXPECT_GE(snow.sendIt().width(), snow.sendIt().sizeHint().width()) << "Send it is never squeezed";
    }
}

namespace {

// The session's locale variables for the length of a test.
struct SessionLocale {
    // Listed by precedence: for messages, LANGUAGE goes before LC_ALL, then LC_MESSAGES, then
    // LANG.
    const char* names[4] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QByteArray saved[4];
    bool had[4];
    SessionLocale() {
        // Whether a variable was set is kept apart from its value, because qgetenv gives an empty
        // array both for an unset variable and for one set to nothing.
        for (int i = 0; i < 4; ++i) {
            had[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
        }
    }
    // Clears the four before setting any, or an LC_ALL from the machine running the tests would
    // win over the LANG given here. A null argument leaves its variable unset.
    void set(const char* language, const char* lang) {
        for (const char* n : names) qunsetenv(n);
        if (language) qputenv("LANGUAGE", language);
        if (lang) qputenv("LANG", lang);
    }
    ~SessionLocale() {
        // A variable that was not set before is removed again and not left behind as an empty one.
        for (int i = 0; i < 4; ++i) had[i] ? void(qputenv(names[i], saved[i])) : void(qunsetenv(names[i]));
    }
};

} // namespace

TEST(SettingsPage, TheFirstMenuItemNamesTheSessionsLanguage) {
    PagesRestore restore;
    SessionLocale session;
    // With no language chosen the menu stands on its first item, which is what the check of index
    // 0 relies on.
    Lang::shared().chosen = std::nullopt;
    ShownPanel shown;
    // "C", no variable and an unknown code end in English. In the pt_BR row LANGUAGE wins over an
    // English LANG, and the first entry of its list decides.
    const struct {
        const char *language, *lang, *item;
    } cases[] = {
        {nullptr, "de_DE.UTF-8", "Same as my system (Deutsch)"},
        {nullptr, "C", "Same as my system (English)"},
        {nullptr, nullptr, "Same as my system (English)"},
        {nullptr, "xx", "Same as my system (English)"},
        {"pt_BR:en", "en_US.UTF-8", "Same as my system (Português)"},
        {nullptr, "ja_JP.UTF-8", "Same as my system (日本語)"},
    };
    for (const auto& c : cases) {
        session.set(c.language, c.lang);
        // The item's text is read from a page opened after the variables are set. Going back at
        // the end of the round makes the next one open the page afresh.
        SettingsPage& settings = page<SettingsPage>(shown, PanelPage::settings);
        // The panel speaks English in these tests whatever the session says (the trial).
        EXPECT_EQ(settings.language().itemText(0), c.item);
        EXPECT_EQ(settings.language().currentIndex(), 0);
        shown.panel->back();
        settle();
    }
}

TEST(SettingsPage, ChoosingALanguageByClickRelabelsThePanelAndKeepsThePage) {
    PagesRestore restore;
    // The trial language goes before the chosen one, so it has to be lifted or the choice made
    // below would not show in the panel.
    Lang::shared().trial = std::nullopt;
    Lang::shared().chosen = Language::english;
    ShownPanel shown;
    // A pointer and not a reference, because the page is replaced during the test and this has to
    // be set to the new one.
    SettingsPage* settings = &page<SettingsPage>(shown, PanelPage::settings);
    QTest::mouseClick(&settings->language(), Qt::LeftButton);
    QMenu* menu = settings->language().menu();
    ASSERT_TRUE(menu);
    // The menu has to be on screen before the position of an item in it can be used for the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* deutsch = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "Deutsch") deutsch = a;
    ASSERT_TRUE(deutsch);
    // Clicks where the item is drawn, so the menu's own mouse handling is tested along with the
    // choice.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(deutsch).center());
    settle();
    // The choice only queues the panel's rebuild, so a second settle follows before anything is
    // read.
    settle();
    EXPECT_EQ(sharedPlatform().defaults.stored("language"), "de");
    EXPECT_EQ(shown.panel->page(), PanelPage::settings);
    // The old page is gone with the rebuild. The cast also checks that the new body is again the
    // settings page and not Home.
    settings = dynamic_cast<SettingsPage*>(shown.panel->body());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->clock().segment(0)->title(), "Ziffern");
    EXPECT_EQ(settings->language().currentText(), "Deutsch");
    EXPECT_EQ(shown.panel->pageTitle()->backButton().accessibleName(), localized("Back", Language::german));

    // "Same as my system" removes the stored choice.
    settings->language().setCurrentIndex(0);
    // setCurrentIndex doesn't emit activated, which a combo box sends for a user's choice, so the
    // signal is sent by hand.
    Q_EMIT settings->language().activated(0);
    settle();
    // The key must be gone, not stored as an empty value: a missing key is what stands for
    // following the system.
    EXPECT_FALSE(sharedPlatform().defaults.has("language"));
}

TEST(SettingsPage, ALanguageChosenAsThePanelRebuildsForAnotherReasonRebuildsItOnce) {
    PagesRestore restore;
    Lang::shared().trial = std::nullopt;
    Lang::shared().chosen = Language::english;
    ShownPanel shown;
    SettingsPage& settings = page<SettingsPage>(shown, PanelPage::settings);
    // Looked up by its text, so the test doesn't depend on the order of the languages in the menu;
    // -1 means that it wasn't found.
    int deutsch = -1;
    for (int i = 0; i < settings.language().count(); ++i)
        if (settings.language().itemText(i) == "Deutsch") deutsch = i;
    ASSERT_GE(deutsch, 0);
    // The choice queues a rebuild; in the same turn the panel goes back to Home, which builds
    // Home at once and already in the new language: the queued rebuild has nothing left to do.
    settings.language().setCurrentIndex(deutsch);
    Q_EMIT settings.language().activated(deutsch);
    shown.panel->back();
    // A QPointer turns null when its widget is deleted. If the queued rebuild replaced Home, the
    // comparison below would fail even when the new widget got the old one's address.
    QPointer<QWidget> home = shown.panel->body();
    settle();
    settle();
    EXPECT_EQ(shown.panel->page(), PanelPage::home);
    EXPECT_EQ(shown.panel->body(), home.data());
    EXPECT_EQ(shown.home().quitButton().title(), localized("Quit", Language::german));
}

TEST(SettingsPage, TheLoginSwitchShowsTheEntrysRealState) {
    PagesRestore restore;
    auto& login = sharedPlatform().loginItem;
    auto& log = sharedPlatform().log;
    // The fake entry is set first and then read into the settings, so the panel starts from a
    // known "off".
    login.status_ = LoginItem::Status::notRegistered;
    Prefs::shared().readLoginItem();
    ShownPanel shown;
    SettingsPage* settings = &page<SettingsPage>(shown, PanelPage::settings);

    // The entry cannot be written: the switch springs back off, with one log line.
    login.failEnable = QStringLiteral("the autostart folder can't be written");
    // Emptied so that the count below covers this one click.
    log.lines.clear();
    QTest::mouseClick(&settings->login().toggle(), Qt::LeftButton);
    settle();
    // The switch shows what the entry is and not what was asked for: the click turned it on, the
    // write failed, and it must be off again.
    EXPECT_FALSE(settings->login().toggle().isChecked());
    EXPECT_EQ(log.lines.size(), 1);

    login.failEnable.reset();
    QTest::mouseClick(&settings->login().toggle(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(settings->login().toggle().isChecked());
    EXPECT_EQ(login.status(), LoginItem::Status::enabled);

    // Removed by the desktop's own settings while the panel was closed: off at the next showing.
    shown.window->hide();
    settle();
    // Changed behind the program's back: nothing tells the settings, so they learn of it only by
    // reading the entry again.
    login.status_ = LoginItem::Status::notRegistered;
    // Counts the calls that change the entry, so that the next showing can be proved to read it
    // and leave it as it is.
    const int requests = login.requests;
    // opening() before show() is the order of a real showing, and the state is read afresh on this
    // path.
    shown.panel->opening();
    shown.window->show();
    settings = &page<SettingsPage>(shown, PanelPage::settings);
    EXPECT_FALSE(settings->login().toggle().isChecked());
    EXPECT_EQ(login.requests, requests) << "the read registered or removed nothing";
}

TEST(SettingsPage, TheVersionLineComesFromTheBuild) {
    EXPECT_EQ(SettingsPage::versionLine("0.1.0"), "Tindlewick 0.1.0");
    // An empty version leaves the bare name, with no space after it.
    EXPECT_EQ(SettingsPage::versionLine(""), "Tindlewick");
    const QString line = SettingsPage::version();
    EXPECT_TRUE(line.startsWith("Tindlewick ")) << line.toStdString();
    // Longer than the name and its space, so the build did supply a version.
    EXPECT_GT(line.size(), QString("Tindlewick ").size());
}

TEST(LightsPage, TheMusicCardWaitsForTheListenerAndItsButtonOpensTheSoundSettings) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    prefs.windowLights = true;
    prefs.dock = false;
    prefs.rhythm = Rhythm::twinkle;
    auto& platform = sharedPlatform();
    LightShow& show = LightShow::shared();
    AudioReactor& audio = AudioReactor::shared();

    // A sound settings program on the session's PATH, found when the page shows.
    QTemporaryDir dir;
    QFile program(dir.path() + "/pavucontrol");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Replaces PATH and doesn't extend it, so a sound settings program installed on the machine
    // can't be found in place of this one.
    qputenv("PATH", dir.path().toUtf8());

    // Ten minutes of twinkle: the silence counter has run all along, the listener has not.
    audio.setListening(false);
    // Far beyond the wait for the card. If the page went by this counter alone, the card would
    // show as soon as music was chosen.
    show.silentFor = 600;
    ShownPanel shown;
    LightsPage& lights = page<LightsPage>(shown, PanelPage::lights);
    EXPECT_TRUE(lights.hints().cards().empty());

    // Music chosen: the engine asks the listener to listen; nothing plays.
    QTest::mouseClick(lights.rhythm().segment(0), Qt::LeftButton);
    audio.setListening(true);
    settle();
    // No card up to 6 seconds after the listener starts, and one from 7 on. The times count from
    // the start, so the clock advances by the differences: 1, 2, 3, 1 and 1 seconds.
    const struct {
        double after; // seconds since the listener started
        bool card;
    } ticks[] = {{1, false}, {3, false}, {6, false}, {7, true}, {8, true}};
    double at = 0;
    for (const auto& t : ticks) {
        platform.clock.advance(t.after - at);
        at = t.after;
        show.silentFor += t.after;
        settle();
        EXPECT_EQ(lights.hints().cards().size(), t.card ? 1u : 0u) << t.after << " s";
    }
    // Stops the test here if there is no card, as the next line takes the first one.
    ASSERT_EQ(lights.hints().cards().size(), 1u);
    NoteView* card = lights.hints().cards()[0];
    // The memory tap runs, so the listener reached its server.
    EXPECT_EQ(card->note().text, localized("Play something in your music player. If the lights don't react, check in "
                                           "your sound settings that Tindlewick Listener records the output you hear.",
                                           Language::english));
    ASSERT_TRUE(card->button());
    EXPECT_EQ(card->button()->title(), "Sound Settings");

    // The button closes the panel first, then starts the program with its own arguments.
    platform.workspace.started.clear();
    QTest::mouseClick(card->button(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(shown.window->isVisible());
    ASSERT_EQ(platform.workspace.started.size(), 1u);
    // The program is started by its full path in the temporary folder, with the tab as a separate
    // argument.
    EXPECT_EQ(platform.workspace.started[0], (QStringList{dir.path() + "/pavucontrol", "--tab=2"}));

    // The environment, the listener and the show outlive this test, so they are put back for the
    // tests that follow.
    qputenv("PATH", path);
    audio.setListening(false);
    show.silentFor = 0;
}

namespace {

// Every text a page shows: labels, buttons' titles, accessible names, tool tips, menu items.
QStringList textsOf(QWidget& root) {
    QStringList out;
    for (QWidget* w : root.findChildren<QWidget*>()) {
        // Asks whether the widget would show if root did, so hidden cards and captions are left
        // out without regard to the window's own state.
        if (!w->isVisibleTo(&root)) continue;
        if (auto* l = qobject_cast<ui::Label*>(w)) out << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        if (auto* m = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < m->count(); ++i) out << m->itemText(i);
        out << w->accessibleName() << w->toolTip();
    }
    // Widgets without a name or a tool tip add empty strings, which are no text on the page. With
    // repeats gone too, the size of the list is the number of different texts.
    out.removeAll(QString());
    out.removeDuplicates();
    return out;
}

} // namespace

TEST(Pages, EveryTextIsTheTablesTranslationAndFitsItsBox) {
    PagesRestore restore;
    Prefs& prefs = Prefs::shared();
    prefs.enabled = true;
    prefs.lights = true;
    prefs.snow = true;
    prefs.snowSettles = true;
    Lang::shared().chosen = std::nullopt;
    ShownPanel shown;
    const Language languages[] = {Language::english, Language::spanish, Language::portuguese,
                                  Language::french,  Language::german,  Language::italian,
                                  Language::japanese, Language::korean, Language::chinese};
    for (Language language : languages) {
        SCOPED_TRACE(rawValue(language).toStdString());
        Lang::shared().trial = language;
        settle();
        // What may show: the table's texts in this language, and what shows unchanged.
        QSet<QString> allowed{"Tindlewick", SettingsPage::version(), SettingsPage::systemItem(language)};
        for (Language l : languages) allowed << nativeName(l);
        for (auto it = Strings::table().begin(); it != Strings::table().end(); ++it)
            allowed << localized(it.key(), language);
        // In English the table's keys may show as they are, beside the texts they translate to.
        if (language == Language::english)
            for (auto it = Strings::table().begin(); it != Strings::table().end(); ++it) allowed << it.key();
        for (PanelPage p : {PanelPage::lights, PanelPage::snow, PanelPage::settings}) {
            shown.panel->go(p);
            settle();
            // The size the panel needs changes with the page and the language. Without this the
            // boxes would be measured in a window still sized for the page before.
            shown.window->resize(shown.panel->sizeHint());
            settle();
            const QStringList texts = textsOf(*shown.panel);
            // A page that failed to fill would pass the loop below with nothing to check.
            EXPECT_GT(texts.size(), 10);
            for (const QString& text : texts)
                EXPECT_TRUE(allowed.contains(text)) << rawValue(p).toStdString() << ": " << text.toStdString();
            // Nothing runs out of its box: every control inside the panel's margins, every
            // label's text within its width and height.
            for (QWidget* w : shown.panel->body()->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(shown.panel)) continue;
                const QRect r(w->mapTo(shown.panel, QPoint(0, 0)), w->size());
                // 344 is the panel's full width, so this keeps controls out of the right margin.
                EXPECT_LE(r.right(), 344 - ControlPanel::margin) << w->metaObject()->className();
                if (auto* l = qobject_cast<ui::Label*>(w)) {
                    const ui::FittedText f = l->fitted();
                    // Half a point of slack, because the text is measured in fractions and the
                    // label's size is a whole number.
                    EXPECT_LE(f.width, l->width() + 0.5) << l->text().toStdString();
                    EXPECT_LE(f.height(), l->height() + 0.5) << l->text().toStdString();
                }
                if (auto* b = qobject_cast<ui::Button*>(w)) {
                    // A button narrower than its minimum would cut its title, which the label
                    // check above doesn't see.
                    EXPECT_GE(b->width(), b->minimumSizeHint().width()) << b->text().toStdString();
                }
            }
        }
        shown.panel->back();
        settle();
    }
}

TEST(Pages, TabVisitsEachPageInReadingOrder) {
    PagesRestore restore;
    // Disabled controls take no focus by Tab, so the controls are enabled first or the counts
    // below would not be reached.
    allOn();
    ShownPanel shown;
    const struct {
        PanelPage page;
        int controls; // at least this many stops before Tab comes round
    } cases[] = {{PanelPage::lights, 12}, {PanelPage::snow, 7}, {PanelPage::settings, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(rawValue(c.page).toStdString());
        shown.panel->go(c.page);
        settle();
        shown.window->resize(shown.panel->sizeHint());
        // The focus starts on the panel itself, so the first Tab should land on the first control,
        // the back button.
        shown.panel->setFocus(Qt::OtherFocusReason);
        settle();
        std::vector<QWidget*> stops;
        // Ends when the first stop comes round again or the focus is lost. The limit of 40 keeps a
        // Tab order that never returns to its first stop from looping for ever.
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (!w || (!stops.empty() && w == stops.front())) break;
            stops.push_back(w);
        }
        ASSERT_GE(int(stops.size()), c.controls);
        EXPECT_EQ(stops.front(), &shown.panel->pageTitle()->backButton());
        // Reading order: each stop is below the one before, or on its row and to its right.
        for (std::size_t i = 1; i < stops.size(); ++i) {
            const QRect a(stops[i - 1]->mapTo(shown.panel, QPoint(0, 0)), stops[i - 1]->size());
            const QRect b(stops[i]->mapTo(shown.panel, QPoint(0, 0)), stops[i]->size());
            // A step upwards is accepted only as the last one. At an earlier stop it means that
            // the order jumps back up the page, and the check on the index fails.
            if (b.top() < a.top()) {
                // Back round to the top is where the round ends.
                EXPECT_EQ(i + 1, stops.size()) << stops[i]->accessibleName().toStdString();
                break;
            }
            // Two stops whose heights overlap count as one row, even when their tops differ. With
            // a from 100 to 119 and b starting at 105, b must begin to the right of a; starting at
            // 119 or lower, it counts as below and may lie anywhere.
            if (b.top() < a.bottom() && b.bottom() > a.top()) {
                EXPECT_GT(b.left(), a.left()) << stops[i]->accessibleName().toStdString();
            }
        }
    }
}
