// The director panel: where it opens, what its first opening chooses, what it keeps between runs,
// and its view through real clicks.
#include "app/Look.h"
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "lights/LightShow.h"
#include "panel/Director.h"
#include "panel/DirectorView.h"
#include "platform/Clock.h"
#include "platform/Screens.h"
#include "support/TestPlatform.h"
#include "ui/PopUpMenu.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace tw;

namespace {

// The frame fills both rectangles of the record, so no room is reserved along an edge unless a
// test narrows the visible one itself. The name made from the number is the text the picker tests
// look for.
DisplayRecord screen(std::uint32_t number, QRectF frame, QString key, double scale = 1) {
    return DisplayRecord{number, key, frame, frame, scale, QStringLiteral("Screen %1").arg(number), {}};
}

// The monitor begins where the laptop ends, at x 1440, so an x coordinate alone tells which of the
// two a panel is on. Saved frames refer to a display by its key, not by its number.
const DisplayRecord laptop = screen(1, {0, 0, 1440, 900}, "laptop");
const DisplayRecord monitor = screen(2, {1440, 0, 1920, 1080}, "monitor");
const DisplayRecord single = screen(7, {0, 0, 1920, 1080}, "single");

// A director of its own on in-memory settings, displays and queue.
struct Rig {
    ManualClock clock;
    // Built from the clock, so it has to be declared after it.
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryLoginItem login;
    MemoryScreens screens;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Director> director;

    // The fakes are installed before Prefs, Engine and Director are made, so those find this rig's
    // displays, queue and clock from the start. What gets installed are pointers to members, which
    // ties the installation to the rig's lifetime.
    explicit Rig(std::vector<DisplayRecord> displays, const QJsonObject& stored = {}) {
        screens.records = std::move(displays);
        Screens::install(&screens);
        MainQueue::install(&queue);
        Clock::install(&clock);
        defaults.set("prefsVersion", 2);
        for (auto it = stored.begin(); it != stored.end(); ++it) defaults.set(it.key(), it.value());
        prefs = std::make_unique<Prefs>(defaults, login);
        engine = std::make_unique<Engine>(*prefs, LightShow::shared());
        director = std::make_unique<Director>(defaults, *prefs, *engine);
    }
    // The director goes before the engine it was given, and both go while this rig's clock, queue
    // and screens are still installed. The shared ones are then put back, since the members
    // installed by the constructor are about to disappear.
    ~Rig() {
        director.reset();
        engine.reset();
        Screens::install(&test::sharedPlatform().screens);
        MainQueue::install(&test::sharedPlatform().queue);
        Clock::install(&test::sharedPlatform().clock);
    }
    // Runs what the view queued (its refresh after a settings change) and Qt's pending events.
    void settle() {
        // One pass may not be enough: work run from the queue can post Qt events, and handling
        // those can queue more work. Three rounds let such a chain run out.
        for (int i = 0; i < 3; ++i) {
            queue.runPending();
            QApplication::processEvents();
        }
    }
    // geometry() leaves out the window's frame, so this is the corner of the content, below any
    // title bar. The expected positions in the tests are given on the same terms.
    QPoint at() const { return director->panel()->geometry().topLeft(); }
    QJsonValue stored(const char* key) const { return defaults.value(QString::fromLatin1(key)); }
};

QJsonObject frame(QJsonValue x, QJsonValue y, QJsonValue display) {
    QJsonObject f;
    if (!x.isUndefined()) f["x"] = x;
    if (!y.isUndefined()) f["y"] = y;
    if (!display.isUndefined()) f["display"] = display;
    return f;
}

} // namespace

TEST(Director, FirstOpeningChoosesTheTargetAndPlacesThePanel) {
    struct Case {
        const char* what;
        std::vector<DisplayRecord> displays;
        std::optional<std::uint32_t> targetBefore;
        QJsonValue saved;
        std::optional<std::uint32_t> targetAfter;
        // Expected corner of the content. Centring subtracts half the panel's 392 by 700: on a
        // 1920 by 1080 display that is 960 - 196 = 764 and 540 - 350 = 190, the pair that recurs
        // wherever a saved frame is turned down.
        QPoint at;
        int height;
    };
    const QJsonValue none;
    // A display whose top 12 points are taken. The panel then opens at y 12 + 40 = 52 and gets 528
    // - 40 = 488 points of height, 40 being the room kept for the title bar.
    DisplayRecord underPanel = screen(4, {0, 0, 960, 540}, "half", 2);
    underPanel.visible = QRectF(0, 12, 960, 528);
    // With two displays and no target, the primary becomes the target while the panel opens on the
    // other one; with one display the target stays empty. A saved frame counts if it fits a
    // display that is present: x 1700 is refused because 1700 + 392 = 2092 passes 1920. On the
    // 760-point display, centring would give 380 - 350 = 30, less than the 40 kept for the title
    // bar, so y becomes 40 and the full 700 still fits, ending at 740.
    const Case cases[] = {
        {"one display: no target, centred", {single}, {}, none, {}, {960 - 196, 540 - 350}, 700},
        {"laptop primary and a monitor: the laptop targeted, centred on the monitor", {laptop, monitor}, {}, none, 1,
         {1440 + 960 - 196, 540 - 350}, 700},
        {"a target already chosen stays", {laptop, monitor}, 2, none, 2, {1440 + 960 - 196, 190}, 700},
        {"a saved frame on screen", {laptop, monitor}, {}, frame(100, 120, "laptop"), 1, {100, 120}, 700},
        {"a saved frame on the other display", {laptop, monitor}, {}, frame(1500, 50, "monitor"), 1, {1500, 50}, 700},
        {"a saved frame on a display that went", {laptop}, {}, frame(1500, 50, "monitor"), {}, {720 - 196, 450 - 350}, 700},
        {"a saved frame whose top is off its display", {single}, {}, frame(100, 1060, "single"), {}, {764, 190}, 700},
        {"a saved frame hanging off the right", {single}, {}, frame(1700, 100, "single"), {}, {764, 190}, 700},
        {"1e308", {single}, {}, frame(1e308, 100, "single"), {}, {764, 190}, 700},
        {"negative", {single}, {}, frame(-500, 100, "single"), {}, {764, 190}, 700},
        {"missing field", {single}, {}, frame(none, 100, "single"), {}, {764, 190}, 700},
        {"no display key", {single}, {}, frame(100, 100, none), {}, {764, 190}, 700},
        {"text", {single}, {}, QJsonValue("100,100"), {}, {764, 190}, 700},
        {"coordinates as text", {single}, {}, frame("100", "100", "single"), {}, {764, 190}, 700},
        // 1366 × 768 at scale 1.5: 910 × 512 points; the panel takes the height there is, less
        // the room for the title bar above it.
        {"a small display caps the height", {screen(3, {0, 0, 910.67, 512}, "small", 1.5)}, {}, none, {}, {455 - 196, 40}, 472},
        // 1920 × 1080 at scale 2, a panel of 12 points along the top.
        {"scale 2 under a top panel", {underPanel}, {}, none, {}, {480 - 196, 52}, 488},
        // Just too low for 700 points and the title bar: pushed down, not capped.
        {"room for the content but not for it and the title bar centred", {screen(5, {0, 0, 1280, 760}, "short", 1)},
         {}, none, {}, {640 - 196, 40}, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject stored;
        if (!c.saved.isUndefined()) stored["directorFrame"] = c.saved;
        Rig rig(c.displays, stored);
        // Set before show(), because the opening decides whether to choose a target by looking at
        // the one already there.
        rig.engine->target = c.targetBefore;
        rig.director->show();
        EXPECT_EQ(rig.engine->target, c.targetAfter);
        // The plough's display is set together with a target that the opening chooses. A target
        // that was there beforehand is left as it is, and the plough's display then stays empty.
        EXPECT_EQ(rig.engine->snow.plowScreen, c.targetBefore ? std::nullopt : c.targetAfter);
        EXPECT_EQ(rig.at(), c.at);
        EXPECT_EQ(rig.director->panel()->size(), QSize(392, c.height));
        EXPECT_EQ(rig.stored("directorOpen"), QJsonValue(true));
    }
}

TEST(Director, RestoreReopensOnlyAfterAStoredTrue) {
    struct Case {
        QJsonValue stored;
        bool open;
    };
    // Nothing is converted to a boolean: the text "yes", the number 1 and an object holding a true
    // all leave the panel closed.
    for (const Case& c : {Case{true, true}, Case{false, false}, Case{QJsonValue(), false}, Case{"yes", false}, Case{1, false},
                          Case{QJsonObject{{"open", true}}, false}}) {
        // The value is wrapped in an array because a QJsonDocument takes an array or an object at
        // its top level, not a bare value.
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.stored}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject stored;
        if (!c.stored.isUndefined()) stored["directorOpen"] = c.stored;
        Rig rig({single}, stored);
        rig.director->restore();
        EXPECT_EQ(rig.director->open(), c.open);
        // The panel is made on first opening, so a restore that does not open leaves the pointer
        // null.
        EXPECT_EQ(rig.director->panel() != nullptr, c.open);
    }
}

TEST(Director, ClosingStoresFalseAndASecondShowBringsTheSamePanelBack) {
    Rig rig({single});
    rig.director->show();
    // Kept to compare after the second show(): closing must hide the panel and its view, not
    // delete them.
    QWidget* panel = rig.director->panel();
    DirectorView* view = rig.director->view();
    panel->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(rig.stored("directorOpen"), QJsonValue(true)) << "minimising is not closing";
    // close() returns true when the close event is accepted, so the director may note the closing
    // but must not refuse it.
    EXPECT_TRUE(panel->close());
    EXPECT_FALSE(rig.director->open());
    EXPECT_EQ(rig.stored("directorOpen"), QJsonValue(false));
    rig.director->show();
    EXPECT_EQ(rig.director->panel(), panel);
    EXPECT_EQ(rig.director->view(), view);
    EXPECT_TRUE(rig.director->open());
    // The panel was minimised when it was closed, so showing it again has to lift that state as
    // well.
    EXPECT_FALSE(panel->isMinimized());
    EXPECT_EQ(rig.stored("directorOpen"), QJsonValue(true));
}

TEST(Director, AMovedPanelOpensThereNextTime) {
    QJsonValue saved;
    {
        // The first rig lives in a scope of its own. Its destructor puts the shared platform back
        // before the second rig installs its fakes, and the saved frame is the one thing carried
        // from one to the other.
        Rig rig({laptop, monitor});
        rig.director->show();
        // move() places a window with its frame, while the position read back is that of the
        // content. The two can differ by the title bar, so the checks below compare with what was
        // saved and not with 1600, 80.
        rig.director->panel()->move(QPoint(1600, 80));
        rig.settle();
        saved = rig.stored("directorFrame");
        EXPECT_EQ(saved.toObject().value("display"), QJsonValue("monitor"));
    }
    Rig again({laptop, monitor}, QJsonObject{{"directorFrame", saved}});
    again.director->show();
    EXPECT_EQ(again.at(), again.director->panel()->geometry().topLeft());
    EXPECT_EQ(again.at(), QPoint(saved.toObject()["x"].toInt(), saved.toObject()["y"].toInt()));
    // Any x from 1440 on lies beyond the laptop, so the panel came back on the monitor.
    EXPECT_GE(again.at().x(), 1440);
}

// A display that joins while the panel is made: a later opening that targets the primary shows
// that choice in the picker too.
TEST(Director, ALaterOpeningThatTargetsThePrimaryShowsItInThePicker) {
    // With one display the first opening chooses no target, so the picker starts on its entry for
    // the pointer's display.
    Rig rig({laptop});
    rig.director->show();
    ui::PopUpMenu& picker = rig.director->view()->picker();
    EXPECT_EQ(picker.currentText(), QStringLiteral("Donde esté el puntero"));
    // Changed while the panel is open. The next show() finds two displays and no target, so it
    // targets the laptop, and the picker, which belongs to the view kept from the first opening,
    // has to take in the new list too.
    rig.screens.records = {laptop, monitor};
    rig.director->panel()->close();
    rig.director->show();
    EXPECT_EQ(rig.engine->target, 1u);
    EXPECT_EQ(picker.currentText(), QStringLiteral("Screen 1 (principal)"));
    // The pointer entry plus one for each of the two displays.
    EXPECT_EQ(picker.count(), 3);
}

namespace {

// A view on its own, shown, on two displays with the laptop primary.
struct ViewRig : Rig {
    // Being a member of the derived struct, the view is destroyed before the body of ~Rig runs,
    // and so before the engine and settings it was given.
    std::unique_ptr<DirectorView> view;
    explicit ViewRig(std::optional<std::uint32_t> target = std::nullopt) : Rig({laptop, monitor}) {
        engine->target = target;
        // The view gets the display list as it is now, which is what lets tests change the screens
        // afterwards and see that the picker keeps its entries. The target goes both to the engine
        // and to the view, so the two start in agreement.
        view = std::make_unique<DirectorView>(*prefs, *engine, engine->displays(), target);
        view->resize(392, 700);
        view->show();
        settle();
    }
    // Finds a child by its accessible name, the first one if several share it, as the two buttons
    // called "Saludar" do; null if there is none. Naming a class as W narrows the search to that
    // type and gives access to its own methods.
    template <class W = QAbstractButton>
    W* named(const QString& name) const {
        for (W* w : view->findChildren<W*>())
            if (w->accessibleName() == name) return w;
        return nullptr;
    }
    void click(const QString& name) {
        QAbstractButton* b = named(name);
        // A failed ASSERT returns from this function and not from the test that called it: the
        // failure is recorded and the test goes on.
        ASSERT_TRUE(b) << name.toStdString();
        // Scrolled into view first: the column is longer than the panel.
        if (auto* scroll = view->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(b);
        // Lets the scrolling take effect before the click, so that the button is in its final
        // place when the mouse event arrives.
        settle();
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
    // Chooses an entry through the open popup by triggering its action, with no mouse involved.
    // The index counts from 0, where the pointer entry stands, so index 2 is the second display.
    void pick(int index) {
        ui::PopUpMenu& picker = view->picker();
        picker.showPopup();
        ASSERT_TRUE(picker.menu());
        picker.menu()->actions().at(index)->trigger();
        picker.hidePopup();
        settle();
    }
};

} // namespace

TEST(DirectorView, ThePickerSetsTheTargetAndThePloughsDisplay) {
    ViewRig rig;
    // The view on its own leaves the target alone; choosing one at opening is the director's part,
    // covered by the opening test above.
    EXPECT_FALSE(rig.engine->target) << "showing sets nothing";
    ui::PopUpMenu& picker = rig.view->picker();
    ASSERT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.itemText(0), QStringLiteral("Donde esté el puntero"));
    EXPECT_EQ(picker.itemText(1), QStringLiteral("Screen 1 (principal)"));
    EXPECT_EQ(picker.itemText(2), QStringLiteral("Screen 2"));
    rig.pick(2);
    EXPECT_EQ(rig.engine->target, 2u);
    EXPECT_EQ(rig.engine->snow.plowScreen, 2u);
    // Going back to the pointer entry empties both values, so the plough does not stay tied to the
    // display picked before.
    rig.pick(0);
    EXPECT_EQ(rig.engine->target, std::nullopt);
    EXPECT_EQ(rig.engine->snow.plowScreen, std::nullopt);

    // The engine's target changed elsewhere and a display added: the picker keeps its list until
    // the reload.
    rig.engine->target = 1;
    rig.screens.records.push_back(screen(9, {3360, 0, 800, 600}, "third"));
    EXPECT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.currentIndex(), 0);
    // The reload reads both the displays and the engine's target: the list grows to the pointer
    // entry plus three displays, and the selection moves to index 1 for display 1. The target
    // itself is not altered by it.
    rig.click(QStringLiteral("Volver a leer las pantallas"));
    EXPECT_EQ(picker.count(), 4);
    EXPECT_EQ(picker.currentIndex(), 1);
    EXPECT_EQ(rig.engine->target, 1u);
}

TEST(DirectorView, ATargetThatWentKeepsItsEntryUntilReload) {
    ViewRig rig(2);
    EXPECT_EQ(rig.view->picker().currentText(), QStringLiteral("Screen 2"));
    // Removing the display from the records does not reach the picker by itself, not even after
    // the queue has run.
    rig.screens.records = {laptop};
    rig.settle();
    EXPECT_EQ(rig.view->picker().currentText(), QStringLiteral("Screen 2"));
    rig.click(QStringLiteral("Volver a leer las pantallas"));
    // The pointer entry and the laptop; the entry for the display that went is dropped.
    EXPECT_EQ(rig.view->picker().count(), 2);
}

TEST(DirectorView, TheRhythmButtonSwitchesBetweenMusicAndTwinkling) {
    struct Case {
        Rhythm before, after;
        const char* titleBefore;
        const char* titleAfter;
    };
    // Three rhythms share a button with two titles. Steady shows the same title as twinkle, and a
    // click from either goes to music, so steady is not reached again by clicking.
    for (const Case& c : {Case{Rhythm::music, Rhythm::twinkle, "Con música", "Titilando"},
                          Case{Rhythm::twinkle, Rhythm::music, "Titilando", "Con música"},
                          Case{Rhythm::steady, Rhythm::music, "Titilando", "Con música"}}) {
        SCOPED_TRACE(c.titleBefore);
        ViewRig rig;
        rig.prefs->rhythm = c.before;
        rig.settle();
        const QString before = QString::fromUtf8(c.titleBefore);
        // The button is looked up by its title, which changes with the click, so it has to be
        // found afresh under the new name afterwards.
        ASSERT_TRUE(rig.named(before));
        rig.click(before);
        EXPECT_EQ(rig.prefs->rhythm(), c.after);
        EXPECT_TRUE(rig.named(QString::fromUtf8(c.titleAfter)));
    }
}

TEST(DirectorView, BlizzardWithTheSnowOffSwitchesItAllOn) {
    ViewRig rig;
    // All three switches are put off, so the single click has to raise each of them besides
    // setting the amount.
    rig.prefs->enabled = false;
    rig.prefs->snow = false;
    rig.prefs->snowSettles = false;
    rig.settle();
    ui::SegmentedControl* amount = rig.view->findChild<ui::SegmentedControl*>();
    ASSERT_TRUE(amount);
    // Segments count from 0, so this is the third.
    ui::Segment* blizzard = amount->segment(2);
    if (auto* scroll = rig.view->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(blizzard);
    rig.settle();
    QTest::mouseClick(blizzard, Qt::LeftButton, {}, blizzard->rect().center());
    rig.settle();
    EXPECT_TRUE(rig.prefs->enabled());
    EXPECT_TRUE(rig.prefs->snow());
    EXPECT_TRUE(rig.prefs->snowSettles());
    EXPECT_EQ(rig.prefs->snowAmount(), SnowAmount::blizzard);
    // The view's own switch is checked as well as the setting, since it has to follow a change
    // made through another control.
    EXPECT_EQ(rig.named<ui::Switch>("Nevando")->isChecked(), true);
}

TEST(DirectorView, SwitchesWriteTheirSettingAndFollowIt) {
    ViewRig rig;
    struct Case {
        const char* name;
        // Pointing at the setting lets one loop serve every row: calling it reads the value,
        // assigning to it writes one.
        Published<bool>* setting;
    };
    Prefs& p = *rig.prefs;
    for (const Case& c : {Case{"Encendido", &p.enabled}, Case{"Nevando", &p.snow}, Case{"Luces", &p.lights},
                          Case{"Ventanas", &p.windowLights}, Case{"Dock", &p.dock},
                          Case{"Solo en la ventana de adelante", &p.frontOnly}, Case{"Cabaña", &p.cabin},
                          Case{"Muñeco", &p.snowman}, Case{"Tocadiscos", &p.recordPlayer}, Case{"Notas", &p.notes},
                          Case{"Reloj", &p.clock}, Case{"Calendario", &p.advent},
                          Case{"Papá Noel pasa solo de vez en cuando", &p.santa}}) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        QAbstractButton* b = rig.named(name);
        ASSERT_TRUE(b);
        // The starting value is taken from the settings rather than assumed, so a row holds
        // whether its default is on or off. The click then tests one direction and the assignment
        // further down the other.
        const bool was = (*c.setting)();
        EXPECT_EQ(b->isChecked(), was);
        rig.click(name);
        EXPECT_EQ((*c.setting)(), !was);
        EXPECT_EQ(b->isChecked(), !was);
        // From the settings' side too.
        *c.setting = was;
        rig.settle();
        EXPECT_EQ(b->isChecked(), was);
        // The master switch is itself one of the rows. Should it be off at the end of a round, it
        // is put back on, so that the next switch is tried with the master on.
        if (!p.enabled()) p.enabled = true;
        rig.settle();
    }
}

TEST(DirectorView, EveryControlIsNamedInSpanish) {
    ViewRig rig;
    // That button's title depends on the rhythm, and the list below expects the one for music.
    rig.prefs->rhythm = Rhythm::music;
    rig.settle();
    QStringList names;
    for (QWidget* w : rig.view->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)))
            names << w->accessibleName();
    }
    const QStringList expected = {
        "Encendido", "Pantalla", "Volver a leer las pantallas", "Todo junto", "Papá Noel", "Quitanieves",
        "Dejar todo limpio", "Nevando", "Acumular", "Regalo", "Sin nieve", "Armarlo", "Una pieza", "Saludar", "Gorro",
        "Bufanda", "De nuevo", "Saludar", "Bailar", "Festejar", "Barrer", "Chocolate", "Hablar", "Salir a pasear", "A casa",
        "Luces", "Ventanas", "Dock", "Solo en la ventana de adelante", "Otro foco", "Otros colores", "Con música",
        "Cabaña", "Muñeco", "Tocadiscos", "Notas", "Reloj", "Calendario", "Papá Noel pasa solo de vez en cuando"};
    // Each expected name takes away one match, so repeats count: "Saludar" is listed twice and
    // needs two controls. What remains once the segments are removed is a named control that the
    // list does not know, and that fails too.
    for (const QString& name : expected) EXPECT_TRUE(names.removeOne(name)) << name.toStdString();
    // The segments say their own titles.
    names.removeAll("Copos");
    names.removeAll("Nevada");
    names.removeAll("Ventisca");
    EXPECT_TRUE(names.isEmpty()) << names.join(", ").toStdString();

    // The desk switches are checkable for screen readers, the cue buttons are plain buttons.
    QAccessibleInterface* desk = QAccessible::queryAccessibleInterface(rig.named("Notas"));
    ASSERT_TRUE(desk);
    EXPECT_TRUE(desk->state().checkable);
    QAccessibleInterface* cue = QAccessible::queryAccessibleInterface(rig.named("Papá Noel"));
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->role(), QAccessible::Button);
    EXPECT_FALSE(cue->state().checkable);
}

namespace {

// The colour a plate shows in its middle-left, where nothing but the plate is drawn, over white.
QColor plateColour(QAbstractButton& b) {
    // The image starts out white, and DrawChildren alone leaves out the window background, so a
    // translucent plate comes out already mixed with white. That is the mix over() computes.
    QImage image(b.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    b.render(&image, {}, {}, QWidget::DrawChildren);
    return image.pixelColor(4, b.height() / 2);
}

// Works out the brand red at a given opacity on white, channel by channel. A channel of 100 at
// 0.13 gives 13 + 221.85 = 234.85, rounded to 235.
QColor over(double opacity) {
    const QColor red = Brand::red();
    auto mix = [&](int c) { return int(std::lround(c * opacity + 255 * (1 - opacity))); };
    return QColor(mix(red.red()), mix(red.green()), mix(red.blue()));
}

// Compares the red, green and blue channels and allows a difference of 2 in each, which takes up
// the rounding of blending and premultiplied storage.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

TEST(DirectorView, PlatesAreRedAndChangeWhilePressed) {
    ViewRig rig;
    struct Case {
        const char* name;
        double rest, pressed;
    };
    // Opacities of the plate: the first button is solid red at rest and lightens when pressed, the
    // second is a faint tint that doubles from 0.13 to 0.26.
    for (const Case& c : {Case{"Todo junto", 1.0, 0.8}, Case{"Acumular", 0.13, 0.26}}) {
        SCOPED_TRACE(c.name);
        auto* b = rig.named<CueButton>(QString::fromUtf8(c.name));
        ASSERT_TRUE(b);
        EXPECT_TRUE(near(plateColour(*b), over(c.rest))) << plateColour(*b).name().toStdString();
        EXPECT_EQ(b->style().scale(), 1.0);
        // setDown() changes the state without emitting pressed(), so the signal is sent by hand;
        // the same goes for the release further down.
        b->setDown(true);
        Q_EMIT b->pressed();
        EXPECT_TRUE(near(b->style().plate(), [&] {
            QColor want = Brand::red();
            want.setAlphaF(float(c.pressed));
            return want;
        }()));
        // The press springs on the media clock; a second later it has settled.
        rig.clock.advance(1);
        // Held down, the button settles at 96 per cent of its size. The tolerance allows for the
        // last remains of the spring's movement.
        EXPECT_NEAR(b->style().scale(), 0.96, 0.005);
        b->setDown(false);
        Q_EMIT b->released();
        rig.clock.advance(1);
        EXPECT_NEAR(b->style().scale(), 1.0, 0.005);
    }
}

TEST(DirectorView, ADeskSwitchOffIsFadedWithAnEmptyCircle) {
    ViewRig rig;
    rig.prefs->notes = false;
    // A change of setting reaches the view through queued work, so the colour is read after that
    // has run.
    rig.settle();
    auto* notes = rig.named<DeskSwitch>("Notas");
    ASSERT_TRUE(notes);
    const QColor off = plateColour(*notes);
    rig.prefs->notes = true;
    rig.settle();
    const QColor on = plateColour(*notes);
    EXPECT_TRUE(near(on, over(0.13))) << on.name().toStdString();
    // The fade multiplies the plate's own opacity: 0.13 × 0.6 = 0.078. For a channel of 0 that
    // gives about 235 against 222 when on, well apart given the tolerance of 2.
    EXPECT_TRUE(near(off, over(0.13 * 0.6))) << off.name().toStdString();
}

namespace {

// Counts the paints of every button of a view by name.
struct PaintCounter : QObject {
    std::map<QString, int> paints;
    // Watches the buttons that exist at this moment; one made later would not be counted. Qt drops
    // the filter by itself when the counter is destroyed.
    explicit PaintCounter(QWidget& view) {
        for (QAbstractButton* b : view.findChildren<QAbstractButton*>()) b->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Keyed by accessible name, so buttons with the same name share a count, and painted()
        // lists the names in sorted order.
        if (event->type() == QEvent::Paint) ++paints[static_cast<QWidget*>(watched)->accessibleName()];
        // False passes the event on, so the button still paints as usual.
        return false;
    }
    QStringList painted() const {
        QStringList names;
        for (const auto& [name, n] : paints)
            if (n) names << name;
        return names;
    }
};

} // namespace

TEST(DirectorView, ASettingsChangeRepaintsOnlyTheControlItChanges) {
    ViewRig rig;
    // A window that is not yet exposed does not paint. The counter is attached after this wait and
    // a settle, which keeps the first drawing out of the counts.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rig.view.get()));
    rig.settle();
    PaintCounter counter(*rig.view);
    // (A switch in the part of the column that shows.)
    rig.prefs->snow = !rig.prefs->snow();
    rig.settle();
    // Runs Qt's event loop for 50 ms of real time, which the rig's manual clock does not provide,
    // so that pending paints are delivered before the counts are read.
    QTest::qWait(50);
    EXPECT_EQ(counter.painted(), QStringList{"Nevando"});

    // Nothing changes: nothing is painted, and no timer waits to paint.
    counter.paints.clear();
    rig.settle();
    QTest::qWait(50);
    EXPECT_TRUE(counter.painted().isEmpty()) << counter.painted().join(", ").toStdString();

    // A press repaints the button pressed, and only it.
    QAbstractButton* pile = rig.named("Acumular");
    ASSERT_TRUE(pile);
    QTest::mousePress(pile, Qt::LeftButton, {}, pile->rect().center());
    // Moves the media clock a little way into the press, so the spring has a new scale to show
    // while the button is held.
    rig.clock.advance(0.05);
    rig.settle();
    QTest::qWait(50);
    // Released over the button, this completes a click, so anything the click itself repaints is
    // counted along with the press.
    QTest::mouseRelease(pile, Qt::LeftButton, {}, pile->rect().center());
    rig.settle();
    QTest::qWait(50);
    EXPECT_EQ(counter.painted(), QStringList{"Acumular"});
}
