#include "PanelRig.h"

#include "panel/OnScreen.h"
#include "panel/WhenClosed.h"

#include <QTest>
#include <QWindowStateChangeEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace tw;
using namespace tw::test;

namespace {

// A window with a probe's host in it, and what the probes said.
struct Rig {
    // (What the probes write to outlives the window, whose closing they report.)
    int closed = 0;
    std::vector<bool> seen;
    std::unique_ptr<QWidget> window;
    QWidget* host;

    explicit Rig(Qt::WindowFlags flags = Qt::Window) : window(std::make_unique<QWidget>(nullptr, flags)) {
        window->resize(200, 100);
        host = new QWidget(window.get());
        new WhenClosed(*host, [this] { ++closed; });
        new OnScreen(*host, [this](bool visible) { seen.push_back(visible); });
    }
};

} // namespace

TEST(WindowProbes, ReportClosingsAndVisibilityAsTheWindowChanges) {
    PanelRestore restore;
    for (Qt::WindowFlags flags : {Qt::WindowFlags(Qt::Window), Qt::WindowFlags(Qt::Popup)}) {
        Rig rig(flags);
        settle();
        // The first look after joining a window always reports.
        EXPECT_EQ(rig.seen, std::vector<bool>{false});
        rig.window->show();
        settle();
        EXPECT_EQ(rig.closed, 0);
        EXPECT_EQ(rig.seen, (std::vector<bool>{false, true}));

        // Activation changes report nothing new.
        QEvent activate(QEvent::WindowActivate), deactivate(QEvent::WindowDeactivate);
        for (int i = 0; i < 3; ++i) {
            QApplication::sendEvent(rig.window.get(), &activate);
            QApplication::sendEvent(rig.window.get(), &deactivate);
        }
        sharedPlatform().clock.advance(0.5);
        settle();
        EXPECT_EQ(rig.seen, (std::vector<bool>{false, true}));

        rig.window->close();
        settle();
        EXPECT_EQ(rig.closed, 1);
        EXPECT_EQ(rig.seen, (std::vector<bool>{false, true, false}));
        rig.window->show();
        settle();
        rig.window->close();
        settle();
        EXPECT_EQ(rig.closed, 2);
    }
}

TEST(WindowProbes, AnOrdinaryWindowCoveredByOthersIsNotSeen) {
    PanelRestore restore;
    Rig rig;
    rig.window->setGeometry(100, 100, 200, 100);
    rig.window->show();
    // Another window has the focus.
    QWidget other;
    other.setGeometry(600, 400, 50, 50);
    other.show();
    other.activateWindow();
    settle();
    ASSERT_EQ(rig.seen.back(), true);
    ASSERT_FALSE(rig.window->isActiveWindow());
    const QRectF frame = rig.window->frameGeometry();
    WindowRecord front;
    front.number = 7;
    front.bounds = frame.adjusted(-10, -10, 10, 10);
    sharedPlatform().windows.records = {front};
    // Qt reads the event of this type as the state-change event it always is: a bare QEvent
    // would be read past its end. The old state is the present one: no minimising to act on.
    QWindowStateChangeEvent state(rig.window->windowState());
    QApplication::sendEvent(rig.window.get(), &state);
    settle();
    EXPECT_EQ(rig.seen.back(), false);
    sharedPlatform().windows.records[0].bounds.translate(1000, 0);
    QApplication::sendEvent(rig.window.get(), &state);
    settle();
    EXPECT_EQ(rig.seen.back(), true);

    // The list holds the window itself, and windows behind it: neither hides it; only what
    // stands in front of it does.
    WindowRecord self;
    self.number = static_cast<std::uint32_t>(rig.window->winId());
    self.bounds = frame;
    front.bounds = frame.adjusted(-10, -10, 10, 10);
    sharedPlatform().windows.records = {self, front};
    QApplication::sendEvent(rig.window.get(), &state);
    settle();
    EXPECT_EQ(rig.seen.back(), true);
    sharedPlatform().windows.records = {front, self};
    QApplication::sendEvent(rig.window.get(), &state);
    settle();
    EXPECT_EQ(rig.seen.back(), false);
    sharedPlatform().windows.records.clear();
}

TEST(WindowProbes, AProbeGoneBeforeItsSecondLookCallsNothingAndTheNewestActionRuns) {
    PanelRestore restore;
    auto window = std::make_unique<QWidget>();
    window->show();
    settle();
    int calls = 0;
    auto* host = new QWidget(window.get());
    auto* probe = new OnScreen(*host, [&calls](bool) { ++calls; });
    settle();
    EXPECT_EQ(calls, 1);
    QWindowStateChangeEvent state(window->windowState());
    QApplication::sendEvent(window.get(), &state); // looks now and queues a look in 0.4 s
    delete host;
    sharedPlatform().clock.advance(0.5);
    settle();
    EXPECT_EQ(calls, 1);
    (void)probe;

    // A redrawn owner's new action.
    int first = 0, second = 0;
    auto* host2 = new QWidget(window.get());
    auto* closing = new WhenClosed(*host2, [&first] { ++first; });
    closing->setAction([&second] { ++second; });
    window->close();
    settle();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
