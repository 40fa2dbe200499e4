// The welcome controller: the steps, the window, closing and finishing, and the preview kept in
// line with the step the window shows.
#include "app/L10n.h"
#include "app/Prefs.h"
#include "support/TestPlatform.h"
#include "tour/Demo.h"
#include "tour/Welcome.h"
#include "tour/WelcomeView.h"
#include "wallpapers/Wallpapers.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tw;
using Step = Welcome::Step;

namespace {

// Demo stands before Welcome, which is handed a reference to it: members go in reverse order, so
// the controller is gone before the demo it drives.
struct Rig {
    Demo demo;
    int santa = 0;
    std::unique_ptr<Welcome> welcome;
    // The preview's scene as its flags tell it.
    QString preview() const {
        if (!demo.active()) return QStringLiteral("off");
        if (demo.desk()) return QStringLiteral("desk");
        return demo.snowing() ? QStringLiteral("snow") : QStringLiteral("lights");
    }

    Rig() {
        demo.askSanta = [this] { ++santa; };
        Prefs::shared().welcomed = false;
        Prefs::shared().enabled = false;
        welcome = std::make_unique<Welcome>(demo, Prefs::shared(), Lang::shared(), Wallpapers::shared());
    }
    // The clock and the queue outlive the rig. Running two seconds of them first lets delayed work
    // come due while the demo and the controller still stand, instead of in the next test.
    ~Rig() {
        settle(2);
        welcome.reset();
    }
    // Moves the manual clock, then runs the jobs that have come due, then Qt's own events. With 0
    // only what is already due runs.
    static void settle(double seconds = 0) {
        test::sharedPlatform().clock.advance(seconds);
        test::sharedPlatform().queue.runPending();
        QApplication::processEvents();
    }
    // Walks one step at a time through Welcome::go, so the preview passes each step between: from
    // language to record that is six calls.
    void go(Step step) {
        while (welcome->step() != step) welcome->go(int(step) > int(welcome->step()) ? 1 : -1);
    }
};

} // namespace

TEST(Welcome, StepsAreTheSevenRawValues) {
    // 1 << 40 has its low 32 bits all zero: cut down to an int before the range check it would
    // pass as step 0, so the check must be made on the wide value.
    for (long long raw : {-1LL, 0LL, 3LL, 6LL, 7LL, 1LL << 40}) {
        SCOPED_TRACE(raw);
        const auto step = Welcome::stepFrom(raw);
        EXPECT_EQ(step.has_value(), raw >= 0 && raw <= 6);
        if (step) { EXPECT_EQ(int(*step), raw); }
    }
}

TEST(Welcome, MovesOutOfTheStepsChangeNothing) {
    Rig rig;
    rig.welcome->show();
    int heard = 0;
    Subscription s = rig.demo.active.subscribe([&heard](bool) { ++heard; });
    // Starts the count after subscribing, so that a call made by the subscribing itself is left
    // out.
    heard = 0;
    rig.welcome->go(-1);
    EXPECT_EQ(rig.welcome->step(), Step::language);
    rig.go(Step::record);
    // The walk to record has already switched the preview on and off; only what the last go(+1)
    // adds matters.
    const int before = heard;
    rig.welcome->go(+1);
    EXPECT_EQ(rig.welcome->step(), Step::record);
    EXPECT_EQ(heard, before);
}

TEST(Welcome, TheWindowShowsThePreviewOfItsStep) {
    Rig rig;
    rig.welcome->show();
    QWidget* window = rig.welcome->window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(640, 640));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // Each step from the first, then each back again.
    const std::vector<std::pair<Step, const char*>> steps{
        {Step::lights, "lights"}, {Step::snow, "snow"},      {Step::desk, "desk"},  {Step::sound, "off"},
        {Step::wallpaper, "off"}, {Step::record, "off"},     {Step::wallpaper, "off"}, {Step::sound, "off"},
        {Step::desk, "desk"},     {Step::snow, "snow"},      {Step::lights, "lights"}, {Step::language, "off"},
    };
    // Neighbouring rows are one step apart, so each rig.go is a single move. Desk to sound shows
    // the preview stopped by a move forward, lights to language by a move back.
    for (const auto& [step, preview] : steps) {
        SCOPED_TRACE(int(step));
        rig.go(step);
        EXPECT_EQ(rig.preview(), QString::fromUtf8(preview));
    }
}

TEST(Welcome, ShowingTwiceKeepsOneWindowAndSyncsAgain) {
    Rig rig;
    rig.welcome->show();
    QWidget* first = rig.welcome->window();
    rig.go(Step::lights);
    int heard = 0;
    Subscription s = rig.demo.active.subscribe([&heard](bool) { ++heard; });
    heard = 0;
    // Stops the demo behind the controller's back: show() has to start the scene again though its
    // window is already open.
    rig.demo.stop();
    rig.welcome->show();
    EXPECT_EQ(rig.welcome->window(), first);
    EXPECT_EQ(rig.preview(), QStringLiteral("lights"));
    EXPECT_EQ(heard, 2); // stopped, then shown again
}

TEST(Welcome, ClosingCountsAsSeenAndShowingAgainReopensAtTheStepLeft) {
    Rig rig;
    rig.welcome->show();
    rig.go(Step::snow);
    Rig::settle(2);
    EXPECT_EQ(rig.santa, 1);
    rig.welcome->window()->close();
    EXPECT_FALSE(rig.welcome->windowVisible());
    EXPECT_EQ(rig.preview(), QStringLiteral("off"));
    EXPECT_TRUE(Prefs::shared().welcomed());
    EXPECT_FALSE(Prefs::shared().enabled());
    Rig::settle(2);
    EXPECT_EQ(rig.santa, 1);

    rig.welcome->show();
    EXPECT_TRUE(rig.welcome->windowVisible());
    EXPECT_EQ(rig.welcome->step(), Step::snow);
    EXPECT_EQ(rig.preview(), QStringLiteral("snow"));
    // Reopening starts the wait for Santa afresh: nothing at 1.1 seconds, one more request by 1.3.
    Rig::settle(1.1);
    EXPECT_EQ(rig.santa, 1);
    Rig::settle(0.2);
    EXPECT_EQ(rig.santa, 2);
}

TEST(Welcome, FinishingTurnsTheLightsOnAndClosesTheWindow) {
    Rig rig;
    rig.welcome->show();
    rig.go(Step::record);
    rig.welcome->view()->primary().click();
    EXPECT_TRUE(Prefs::shared().welcomed());
    EXPECT_TRUE(Prefs::shared().enabled());
    EXPECT_EQ(rig.preview(), QStringLiteral("off"));
    EXPECT_FALSE(rig.welcome->window()->isVisible());
    // Shown again, it is on the last step still.
    rig.welcome->show();
    EXPECT_EQ(rig.welcome->step(), Step::record);
}

TEST(Welcome, AStepSetDirectlyOrWhileHiddenLeavesThePreview) {
    Rig rig;
    // No window yet: moving stops rather than starts.
    rig.welcome->go(+1);
    EXPECT_EQ(rig.welcome->step(), Step::lights);
    EXPECT_EQ(rig.preview(), QStringLiteral("off"));
    rig.welcome->show();
    EXPECT_EQ(rig.preview(), QStringLiteral("lights"));
    // Assigned straight to the field, the step changes without go(), and the preview keeps the
    // scene of lights.
    rig.welcome->step = Step::desk;
    EXPECT_EQ(rig.preview(), QStringLiteral("lights"));
}

TEST(Welcome, MinimisedTheWindowStopsThePreviewAndRestoredStartsIt) {
    Rig rig;
    rig.welcome->show();
    rig.go(Step::lights);
    QWidget* window = rig.welcome->window();
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
    Rig::settle();
    EXPECT_EQ(rig.preview(), QStringLiteral("off"));
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    Rig::settle();
    EXPECT_EQ(rig.preview(), QStringLiteral("lights"));
}

TEST(Welcome, ManyClicksNeverLeaveTheStepsAndThePreviewFollowsTheLastStep) {
    Rig rig;
    rig.welcome->show();
    WelcomeView* view = rig.welcome->view();
    // Fifty clicks, mostly forward: the last step's button would finish, so stop short of it.
    for (int i = 0; i < 50; ++i) {
        // Every third click goes back, so three clicks gain one step: 1, 2, 1, then 2, 3, 2.
        // Record is first reached at i = 13; from there the clicks swing between record and
        // wallpaper, and the run ends on record, whose preview is off.
        if (i % 3 == 2) view->back().click();
        else if (rig.welcome->step() != Step::record) view->primary().click();
        Rig::settle();
        EXPECT_GE(int(rig.welcome->step()), 0);
        EXPECT_LE(int(rig.welcome->step()), 6);
    }
    const Step last = rig.welcome->step();
    const char* expected = last == Step::lights ? "lights" : last == Step::snow ? "snow" : last == Step::desk ? "desk" : "off";
    EXPECT_EQ(rig.preview(), QString::fromUtf8(expected));
}
