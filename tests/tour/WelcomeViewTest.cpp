// The welcome window's content and its pages: what each step shows, the footer, the keys, the
// language, and what the pages read and store.
#include "app/L10n.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "support/TestPlatform.h"
#include "tour/Demo.h"
#include "tour/TourPages.h"
#include "tour/Welcome.h"
#include "tour/WelcomeView.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "wallpapers/WallpaperTile.h"
#include "wallpapers/Wallpapers.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;
using Step = Welcome::Step;

namespace {

// Builds the view straight on a controller that is never shown, so the tests see the content
// without the welcome window around it. The view is made from a reference to the controller, hence
// it is declared last and goes first.
struct ViewRig {
    Demo demo;
    std::unique_ptr<Welcome> welcome;
    std::unique_ptr<WelcomeView> view;

    explicit ViewRig(Step step = Step::language) {
        demo.askSanta = [] {};
        Lang::shared().chosen = std::nullopt;
        welcome = std::make_unique<Welcome>(demo, Prefs::shared(), Lang::shared(), Wallpapers::shared());
        // Set before the view is built, so the first page is already the one asked for and no
        // change of step is under way.
        welcome->step = step;
        view = std::make_unique<WelcomeView>(*welcome, Lang::shared(), Prefs::shared(), Wallpapers::shared());
        view->show();
        settle();
    }
    // The view goes first, then two seconds of queued work run out while the controller and demo
    // are still there. The language is put back because Lang is shared and would carry over into
    // the next test.
    ~ViewRig() {
        view.reset();
        settle(2);
        Lang::shared().chosen = std::nullopt;
    }
    // The queue is run a second time because Qt's events can post new jobs to it.
    static void settle(double seconds = 0) {
        test::sharedPlatform().clock.advance(seconds);
        test::sharedPlatform().queue.runPending();
        QApplication::processEvents();
        test::sharedPlatform().queue.runPending();
    }
    // Assigns the step instead of calling go(), so any step can be reached in one jump. The first
    // settle lets the view take up the change before the clock moves on; the repaint draws the
    // settled state at once.
    void to(Step step) {
        welcome->step = step;
        settle();
        // Past the step's spring: the stage has its height, the pages have swapped.
        settle(2);
        view->repaint();
        settle();
    }
    // Null when the page showing is of another type.
    template <class T>
    T* page() const {
        return dynamic_cast<T*>(view->page());
    }
};

} // namespace

TEST(WelcomeView, EachStepHasItsButtonsStageAndScene) {
    Prefs& prefs = Prefs::shared();
    // Music would set the scene's music flag, and with the cabin and clock on the user's things
    // would equal the default ones, leaving nothing to tell the last step from the others.
    prefs.rhythm = Rhythm::twinkle;
    prefs.cabin = false;
    prefs.clock = false;
    struct Case {
        Step step;
        bool back;
        const char* primary;
        double height;
        StageScene::Kind kind;
        bool snow;
    };
    const std::vector<Case> cases{
        {Step::language, false, "Continue", 262, StageScene::Kind::night, false},
        {Step::lights, true, "Continue", 336, StageScene::Kind::mac, false},
        {Step::snow, true, "Continue", 336, StageScene::Kind::mac, true},
        {Step::desk, true, "Continue", 336, StageScene::Kind::desk, false},
        {Step::sound, true, "Continue", 244, StageScene::Kind::mac, false},
        {Step::wallpaper, true, "Continue", 200, StageScene::Kind::mac, false},
        {Step::record, true, "Turn on the lights", 178, StageScene::Kind::desk, false},
    };
    ViewRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step));
        rig.to(c.step);
        EXPECT_EQ(rig.view->back().isVisible(), c.back);
        EXPECT_EQ(rig.view->primary().title(), QString::fromUtf8(c.primary));
        EXPECT_EQ(rig.view->stage().height(), c.height);
        const StageScene scene = rig.view->stage().scene();
        EXPECT_EQ(scene.kind, c.kind);
        EXPECT_EQ(scene.snow, c.snow);
        EXPECT_FALSE(scene.music);
        // The things from the settings on the last step only.
        DeskThings all;
        // The settings not touched here are taken to match DeskThings' defaults; only the two
        // switched off above are expected to differ.
        DeskThings mine = all;
        mine.cabin = false;
        mine.clock = false;
        EXPECT_EQ(scene.things, c.step == Step::record ? mine : all);
    }
    // Prefs is shared, so the two switches are turned on again for the tests that follow.
    prefs.cabin = true;
    prefs.clock = true;
}

TEST(WelcomeView, TheSoundStageShowsMusicExactlyWhenTheRhythmIsMusic) {
    ViewRig rig(Step::sound);
    for (Rhythm rhythm : {Rhythm::music, Rhythm::steady, Rhythm::twinkle, Rhythm::music}) {
        SCOPED_TRACE(rawValue(rhythm).toStdString());
        Prefs::shared().rhythm = rhythm;
        ViewRig::settle();
        EXPECT_EQ(rig.view->stage().scene().music, rhythm == Rhythm::music);
    }
    Prefs::shared().rhythm = Rhythm::twinkle;
}

TEST(WelcomeView, TheWallpaperStageShowsThePaintingInUse) {
    ViewRig rig(Step::wallpaper);
    Wallpapers& walls = Wallpapers::shared();
    walls.current = QStringLiteral("snowday");
    ViewRig::settle();
    EXPECT_EQ(rig.view->stage().scene().wallpaper, std::optional<QString>(QStringLiteral("snowday")));
    walls.current = std::nullopt;
    ViewRig::settle();
    EXPECT_EQ(rig.view->stage().scene().wallpaper, std::nullopt);
}

TEST(WelcomeView, TheDotsOnTheSnowStep) {
    ViewRig rig(Step::snow);
    const auto dots = rig.view->dots().dots();
    ASSERT_EQ(dots.size(), 7u);
    // Snow has raw value 2, so dot 2 is the wide one at 20 and the other six are 6 wide. Dots 0
    // and 1, the steps behind, are a faint red; dots 3 to 6 are fainter still.
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots[std::size_t(i)].width, i == 2 ? 20 : 6);
        if (i < 2) {
            // rgb() leaves the alpha out, so the hue is compared here and the faintness on the
            // next line.
            EXPECT_EQ(dots[std::size_t(i)].color.rgb(), Brand::red().rgb());
            EXPECT_NEAR(dots[std::size_t(i)].color.alphaF(), 0.32, 0.01);
        } else if (i == 2) {
            EXPECT_EQ(dots[std::size_t(i)].color, Brand::red());
        } else {
            EXPECT_NEAR(dots[std::size_t(i)].color.alphaF(), 0.14, 0.01);
        }
    }
}

TEST(WelcomeView, TheDotsAreNamedInEveryLanguage) {
    ViewRig rig(Step::snow);
    // In the order of allCases, since the index below runs along with it: a new language needs its
    // text at the same place. The names count from one, so raw value 2 reads as 3.
    const QStringList expected{"Step 3 of 7", "Paso 3 de 7", "Passo 3 de 7", "Étape 3 sur 7", "Schritt 3 von 7",
                               "Passo 3 di 7", "ステップ 3／7", "3/7단계", "第 3 步，共 7 步"};
    int i = 0;
    for (Language language : allCases<Language>()) {
        SCOPED_TRACE(rawValue(language).toStdString());
        Lang::shared().chosen = language;
        ViewRig::settle();
        EXPECT_EQ(rig.view->dots().accessibleName(), expected[i++]);
    }
}

TEST(WelcomeView, ReturnPressesThePrimaryOnEveryStep) {
    // Return makes one move and Enter a second. From 4 that gives 5 and then 6; from 5 it gives 6,
    // where Enter finishes and the step stays, hence the min.
    for (int raw = 0; raw < 6; ++raw) {
        SCOPED_TRACE(raw);
        // The braces matter: with parentheses the line would declare a function taking a Step
        // named raw.
        ViewRig rig{Step(raw)};
        QTest::keyClick(rig.view.get(), Qt::Key_Return);
        ViewRig::settle();
        EXPECT_EQ(int(rig.welcome->step()), raw + 1);
        QTest::keyClick(rig.view.get(), Qt::Key_Enter);
        ViewRig::settle();
        EXPECT_EQ(int(rig.welcome->step()), std::min(raw + 2, 6));
    }
    // On the last step it finishes.
    Prefs::shared().enabled = false;
    // The last round of the loop has already finished once and turned the lights on, so enabled
    // had to be cleared for the check below to mean something.
    ViewRig rig(Step::record);
    QTest::keyClick(rig.view.get(), Qt::Key_Return);
    ViewRig::settle();
    EXPECT_TRUE(Prefs::shared().enabled());
    EXPECT_TRUE(Prefs::shared().welcomed());
}

TEST(WelcomeView, ALanguageChosenReplacesThePageAndRelabelsEveryText) {
    ViewRig rig;
    auto* before = rig.page<LanguageStep>();
    ASSERT_NE(before, nullptr);
    LanguageStep::Cell* german = nullptr;
    for (auto* cell : before->cells())
        if (cell->language() == Language::german) german = cell;
    ASSERT_NE(german, nullptr);
    QTest::mouseClick(german, Qt::LeftButton, {}, german->rect().center());
    ViewRig::settle();
    EXPECT_EQ(Lang::shared().chosen(), std::optional<Language>(Language::german));
    auto* after = rig.page<LanguageStep>();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(static_cast<QWidget*>(after), static_cast<QWidget*>(before));
    EXPECT_EQ(rig.view->primary().title(), QStringLiteral("Weiter"));
    EXPECT_EQ(rig.view->dots().accessibleName(), QStringLiteral("Schritt 1 von 7"));
    EXPECT_EQ(after->findChild<StepTitle*>()->title().text(), QStringLiteral("Willkommen bei Tindlewick"));
    for (auto* cell : after->cells()) EXPECT_EQ(cell->isChecked(), cell->language() == Language::german);
}

TEST(WelcomeView, AStepThatChangesTheSceneStartsFromStillLayersDrawnAhead) {
    // Forward into a new kind of scene, and back out of it: each first frame only copies the
    // still layers, drawn while the step before was settled. Hidden, nothing is drawn ahead.
    Prefs::shared().rhythm = Rhythm::twinkle;
    ViewRig rig(Step::language);
    WelcomeStage& stage = rig.view->stage();
    // Draws the first step and lets it settle, so the layers for lights are ready before the first
    // count is taken.
    rig.view->repaint();
    ViewRig::settle(2);
    struct Case {
        int go;
        Step to;
        StageScene::Kind kind;
    };
    // Each row sets out from where the one before ended, beginning at language: lights, snow,
    // desk, back to snow, desk, sound. A row put in between must keep go and to in agreement.
    for (const Case& c : {Case{+1, Step::lights, StageScene::Kind::mac}, Case{+1, Step::snow, StageScene::Kind::mac},
                          Case{+1, Step::desk, StageScene::Kind::desk}, Case{-1, Step::snow, StageScene::Kind::mac},
                          Case{+1, Step::desk, StageScene::Kind::desk}, Case{+1, Step::sound, StageScene::Kind::mac}}) {
        SCOPED_TRACE(int(c.to));
        // Counted before the move, so neither the turn that takes it up nor the first frame may
        // draw a still layer.
        const int draws = stage.stillDraws();
        rig.welcome->go(c.go);
        ViewRig::settle();
        ASSERT_EQ(rig.welcome->step(), c.to);
        ASSERT_EQ(stage.scene().kind, c.kind);
        stage.repaint();
        EXPECT_EQ(stage.stillDraws(), draws);
        // The change settles; the neighbours are drawn ahead.
        ViewRig::settle(1);
        // A second turn lets jobs posted during the first come due, so the drawing ahead is over
        // before the next count.
        ViewRig::settle(1);
        rig.view->repaint();
    }
    rig.view->hide();
    ViewRig::settle();
    const int hidden = stage.stillDraws();
    // Hidden, the step still moves on to wallpaper, but four seconds of clock add no draw.
    rig.welcome->go(+1);
    ViewRig::settle(2);
    ViewRig::settle(2);
    EXPECT_EQ(stage.stillDraws(), hidden);
}

TEST(WelcomeView, PillMetrics) {
    struct Case {
        bool prominent;
        QFont::Weight weight;
        double padding, minWidth;
        double fill, fillPressed, fillDisabled;
    };
    const QColor primary = Qt::black;
    // The fill is looked up with enabled first and pressed second. The prominent pill fades from 1
    // to 0.82 when pressed and 0.32 when disabled; the other grows stronger when pressed, 0.075 to
    // 0.13, and looks the same disabled as at rest.
    for (const Case& c : {Case{true, QFont::DemiBold, 20, 112, 1, 0.82, 0.32}, Case{false, QFont::Medium, 16, 0, 0.075, 0.13, 0.075}}) {
        SCOPED_TRACE(c.prominent);
        const PillStyle s{c.prominent};
        EXPECT_EQ(s.fontSize(), 13.5);
        EXPECT_EQ(s.weight(), c.weight);
        EXPECT_EQ(s.padding(), c.padding);
        EXPECT_EQ(s.minimumHeight(), 34);
        EXPECT_EQ(s.minimumWidth(), c.minWidth);
        EXPECT_NEAR(s.fill(primary, true, false).alphaF(), c.fill, 0.005);
        EXPECT_NEAR(s.fill(primary, true, true).alphaF(), c.fillPressed, 0.005);
        EXPECT_NEAR(s.fill(primary, false, false).alphaF(), c.fillDisabled, 0.005);
        EXPECT_EQ(s.scale(true), 0.97);
        EXPECT_EQ(s.scale(false), 1);
    }
    ViewRig rig(Step::lights);
    EXPECT_GE(rig.view->primary().width(), 112);
    EXPECT_EQ(rig.view->primary().height(), 34);
}

// Pages ------------------------------------------------------------------------------------------

TEST(TourPages, WithNoLanguageChosenTheSystemsIsSelectedAndChoosingItStoresIt) {
    ViewRig rig;
    auto* page = rig.page<LanguageStep>();
    ASSERT_NE(page, nullptr);
    // The rig has cleared the choice, so current() falls back to the system's language.
    const Language system = Lang::shared().current();
    LanguageStep::Cell* mine = nullptr;
    for (auto* cell : page->cells()) {
        EXPECT_EQ(cell->isChecked(), cell->language() == system);
        if (cell->language() == system) mine = cell;
    }
    ASSERT_NE(mine, nullptr);
    // The cell is already checked, yet the click has to count: it turns the followed language into
    // a stored one.
    QTest::mouseClick(mine, Qt::LeftButton, {}, mine->rect().center());
    ViewRig::settle();
    EXPECT_EQ(Lang::shared().chosen(), std::optional<Language>(system));
}

TEST(TourPages, HoverStaysOnTheSecondCellWhicheverLeaveComesLast) {
    ViewRig rig;
    auto* page = rig.page<LanguageStep>();
    ASSERT_NE(page, nullptr);
    // The next cell's enter before the first cell's leave, and the other way round.
    page->entered(Language::english);
    // Both cells have been entered when English is left. A leave may only clear the hover if it
    // still belongs to the cell being left; otherwise this one would wipe out Spanish.
    page->entered(Language::spanish);
    page->left(Language::english);
    EXPECT_EQ(page->hover, std::optional<Language>(Language::spanish));
    page->entered(Language::french);
    page->left(Language::spanish);
    EXPECT_EQ(page->hover, std::optional<Language>(Language::french));
    page->left(Language::french);
    EXPECT_EQ(page->hover, std::nullopt);
}

TEST(TourPages, TheSoundCardsShowTheRhythmAsItIsPublished) {
    // Set before the rig, so the page is built with it and has to read the rhythm itself, without
    // a change to announce it.
    Prefs::shared().rhythm = Rhythm::steady;
    ViewRig rig(Step::sound);
    auto* page = rig.page<SoundStep>();
    ASSERT_NE(page, nullptr);
    // A steady rhythm chosen elsewhere shows as twinkling.
    EXPECT_TRUE(page->twinkle().on());
    EXPECT_FALSE(page->music().on());
    // Checks the setting, both cards and the stage together, and that the page is still the same
    // object: the pointer taken above is used for the whole test and would be stale if the page
    // were rebuilt.
    const auto shows = [&](Rhythm rhythm, const char* how) {
        SCOPED_TRACE(how);
        EXPECT_EQ(Prefs::shared().rhythm(), rhythm);
        EXPECT_EQ(rig.page<SoundStep>(), page) << "the page stays while the rhythm changes";
        EXPECT_EQ(page->music().on(), rhythm == Rhythm::music);
        EXPECT_EQ(page->twinkle().on(), rhythm != Rhythm::music);
        EXPECT_EQ(rig.view->stage().scene().music, rhythm == Rhythm::music);
    };
    // A click on each card checks it and unchecks the other, there and back.
    QTest::mouseClick(&page->music(), Qt::LeftButton, {}, page->music().rect().center());
    ViewRig::settle();
    shows(Rhythm::music, "clicked music");
    QTest::mouseClick(&page->twinkle(), Qt::LeftButton, {}, page->twinkle().rect().center());
    ViewRig::settle();
    shows(Rhythm::twinkle, "clicked twinkle");
    QTest::mouseClick(&page->music(), Qt::LeftButton, {}, page->music().rect().center());
    ViewRig::settle();
    shows(Rhythm::music, "clicked music again");
    // A click on the card already on keeps it on.
    QTest::mouseClick(&page->music(), Qt::LeftButton, {}, page->music().rect().center());
    ViewRig::settle();
    shows(Rhythm::music, "clicked music twice");
    // Set elsewhere (the panel, the director) while the page shows: shown at once, before any
    // queued turn runs.
    for (Rhythm elsewhere : {Rhythm::steady, Rhythm::music, Rhythm::twinkle}) {
        Prefs::shared().rhythm = elsewhere;
        // Read before settle(), so the cards must follow the setting directly. The stage is only
        // checked after it, in shows().
        EXPECT_EQ(page->music().on(), elsewhere == Rhythm::music) << rawValue(elsewhere).toStdString();
        EXPECT_EQ(page->twinkle().on(), elsewhere != Rhythm::music) << rawValue(elsewhere).toStdString();
        ViewRig::settle();
        shows(elsewhere, "set elsewhere");
    }
}

TEST(TourPages, TheRestoreButtonShowsOnlyWithAPaintingInUseAndTakesNoClickHidden) {
    Wallpapers& walls = Wallpapers::shared();
    ViewRig rig(Step::wallpaper);
    auto* page = rig.page<WallpaperStep>();
    ASSERT_NE(page, nullptr);
    struct Case {
        std::optional<QString> current;
        bool canRestore, shown;
    };
    // The four combinations: the button needs both a painting in use and pictures kept to go back
    // to.
    for (const Case& c : {Case{std::nullopt, false, false}, Case{std::nullopt, true, false},
                          Case{QStringLiteral("cabin"), false, false}, Case{QStringLiteral("cabin"), true, true}}) {
        SCOPED_TRACE(c.current.value_or("none").toStdString() + (c.canRestore ? " keeps" : " none kept"));
        walls.current = c.current;
        walls.canRestore = c.canRestore;
        ViewRig::settle();
        EXPECT_EQ(page->restore().isVisible(), c.shown);
        // With no painting in use the empty optional equals no id, so no tile is selected.
        for (auto* tile : page->tiles()) EXPECT_EQ(tile->selected(), c.current == tile->item().id);
    }
    // The user's own pictures kept and none of the paintings shown: a click where the button
    // would be puts nothing back.
    walls.current = std::nullopt;
    walls.canRestore = true;
    ViewRig::settle();
    // A hidden widget keeps its geometry, which gives the spot to click: once through the page,
    // then on the button itself.
    const QPoint where = page->restore().geometry().center();
    QTest::mouseClick(page, Qt::LeftButton, {}, where);
    QTest::mouseClick(&page->restore(), Qt::LeftButton, {}, page->restore().rect().center());
    ViewRig::settle();
    EXPECT_TRUE(walls.canRestore());
    EXPECT_EQ(page->restore().focusPolicy() == Qt::NoFocus || !page->restore().isVisible(), true);
    walls.canRestore = false;
}

TEST(TourPages, ABusyTileShowsBusy) {
    Wallpapers& walls = Wallpapers::shared();
    ViewRig rig(Step::wallpaper);
    auto* page = rig.page<WallpaperStep>();
    ASSERT_NE(page, nullptr);
    walls.working = QStringLiteral("village");
    ViewRig::settle();
    for (auto* tile : page->tiles()) EXPECT_EQ(tile->busy(), tile->item().id == QStringLiteral("village"));
    walls.working = std::nullopt;
    ViewRig::settle();
}

TEST(TourPages, TheElfCardDimsWithTheCabinOffAndShowsTheNameLiterally) {
    ElfStore& elf = ElfStore::shared();
    const ElfLook kept = elf.look();
    ViewRig rig(Step::record);
    struct Case {
        QString name;
    };
    // Each name would come out changed or strain the layout if handled as more than plain text:
    // format marks, markup, 500 letters for the width, a right-to-left override and a line break.
    for (const QString& name : {QStringLiteral("%@ %d 100%"), QStringLiteral("<b>Pip</b>"), QString(500, u'x'),
                                QStringLiteral("\u202EpiP"), QStringLiteral("Pip\nJr")}) {
        SCOPED_TRACE(name.left(20).toStdString());
        ElfLook look = kept;
        look.name = name;
        elf.look = look;
        ViewRig::settle();
        // Fetched in each round, so the check holds whether or not the new look replaced the page.
        auto* page = rig.page<RecordStep>();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->elfText().text().contains(name));
        EXPECT_TRUE(page->design().title().contains(name));
        EXPECT_EQ(page->elfCard().width(), 272);
        EXPECT_LE(page->design().width(), 272);
    }
    elf.look = kept;
    for (bool cabin : {false, true}) {
        Prefs::shared().cabin = cabin;
        ViewRig::settle();
        EXPECT_EQ(rig.page<RecordStep>()->elfCardOpacity(), cabin ? 1 : 0.5);
    }
    // Off once more: the card is dimmed to 0.5, but its button must still open the studio.
    Prefs::shared().cabin = false;
    ViewRig::settle();
    ui::Button& design = rig.page<RecordStep>()->design();
    QTest::mouseClick(&design, Qt::LeftButton, {}, design.rect().center());
    ViewRig::settle();
    ASSERT_NE(ElfStudio::shared().window(), nullptr);
    EXPECT_TRUE(ElfStudio::shared().window()->isVisible());
    ElfStudio::shared().window()->close();
    Prefs::shared().cabin = true;
}

TEST(TourPages, TheLoginBoxGoesThroughTheLoginItem) {
    MemoryLoginItem& login = test::sharedPlatform().loginItem;
    // Set on the fake itself, so Prefs knows nothing of it until readLoginItem() runs.
    login.status_ = LoginItem::Status::notRegistered;
    Prefs::shared().readLoginItem();
    ViewRig rig(Step::record);
    ui::CheckBox& box = rig.page<RecordStep>()->login();
    EXPECT_FALSE(box.isChecked());
    QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
    ViewRig::settle();
    EXPECT_EQ(login.status(), LoginItem::Status::enabled);
    EXPECT_TRUE(rig.page<RecordStep>()->login().isChecked());
    QTest::mouseClick(&rig.page<RecordStep>()->login(), Qt::LeftButton, {}, box.rect().center());
    ViewRig::settle();
    EXPECT_EQ(login.status(), LoginItem::Status::notRegistered);
}

TEST(TourPages, AHeadingsTextGetsTheHeightOfItsLinesAtItsOwnWidth) {
    // The heading stands in a column wider than its text: the text wraps at its own width (480
    // points), where this Japanese line takes two lines though the column's 570 would take one.
    const QFont kept = QApplication::font();
    // A named font, so where the line wraps doesn't hang on the default font of the machine.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QWidget host;
    host.resize(640, 300);
    auto* page = new TourStep(QStringLiteral("ウインドウにライトを"),
                              QString::fromUtf8("使用中のウインドウとDockに沿って飾られ、音楽に合わせてきらめきます。"),
                              QStringLiteral("hint"), QStringLiteral("eyes"), &host);
    page->setGeometry(0, 0, 640, 300);
    host.show();
    QApplication::processEvents();
    const ui::Label& text = page->findChild<StepTitle*>()->text();
    EXPECT_EQ(text.fitted().lines.size(), 2);
    // The fitted height can be fractional, and int() drops the fraction: 37.6 would ask for at
    // least 37.
    EXPECT_GE(text.height(), int(text.fitted().height()));
    QApplication::setFont(kept);
}
