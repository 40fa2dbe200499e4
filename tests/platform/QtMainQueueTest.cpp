#include "platform/linux/QtMainQueue.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <numeric>
#include <vector>

using namespace tw;

// Background work runs away from the main thread, one job at a time in the order given (a store's
// writes must land in order), and each job's answer comes back on the main thread, in that order.
TEST(QtMainQueue, BackgroundWorkRunsOffTheMainThreadInOrderAndAnswersOnIt) {
    QtMainQueue queue;
    QThread* const main = QThread::currentThread();
    constexpr int count = 40;
    std::mutex mutex;
    std::vector<int> worked, answered;
    std::atomic<bool> workOnMain{false}, answerElsewhere{false};
    std::atomic<int> running{0}, mostAtOnce{0};
    for (int i = 0; i < count; ++i) {
        queue.background(
            [&, i] {
                const int now = ++running;
                mostAtOnce = std::max(mostAtOnce.load(), now);
                if (QThread::currentThread() == main) workOnMain = true;
                QThread::usleep(200);
                {
                    const std::lock_guard lock(mutex);
                    worked.push_back(i);
                }
                --running;
            },
            [&, i] {
                if (QThread::currentThread() != main) answerElsewhere = true;
                answered.push_back(i);
            });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() == std::size_t(count); }, 10000));
    std::vector<int> inOrder(count);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(worked, inOrder);
    EXPECT_EQ(answered, inOrder);
    EXPECT_FALSE(workOnMain);
    EXPECT_FALSE(answerElsewhere);
    EXPECT_EQ(mostAtOnce, 1);
}
