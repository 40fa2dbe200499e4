#include "platform/linux/QtDisplayLink.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>

using namespace tw;

// A resting link calls no more, whatever pace is asked meanwhile, until it is woken or its rest
// ends; then it keeps its pace again.
TEST(QtDisplayLink, RestsUntilWokenOrUntilTheRestEnds) {
    int calls = 0;
    QElapsedTimer sinceRest;
    QtDisplayLink link([&](DisplayLink& l) {
        ++calls;
        if (calls == 1) l.rest(std::numeric_limits<double>::infinity());
        if (calls == 2) {
            l.rest(0.3);
            sinceRest.start();
        }
    });
    link.setPreferredFrameRateRange({30, 60, 60});
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 10000));
    EXPECT_TRUE(link.resting());
    link.setPreferredFrameRateRange({8, 8, 8});
    QTest::qWait(700);
    EXPECT_EQ(calls, 1) << "called while resting";

    link.wake();
    EXPECT_FALSE(link.resting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 10000)) << "not woken";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls == 3; }, 10000)) << "the rest did not end";
    EXPECT_GE(sinceRest.elapsed(), 290) << "the rest ended early";
    // At its pace again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls >= 5; }, 10000));
    EXPECT_FALSE(link.resting());
}
