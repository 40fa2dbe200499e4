/*
 * Raises real signals in the test's own process and checks what QuitSignals makes of them: stores
 * with unwritten changes reach their files before the quit callback runs, and that callback runs
 * from the event loop, not inside the handler. Signal dispositions belong to the whole process, so
 * each test saves the ones it changes and puts them back once the QuitSignals object is gone.
 */
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/QuitSignals.h"
#include "platform/memory/Memory.h"
#include "StoreFixtures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace tw;

TEST(QuitSignals, ATerminatingSignalWritesEveryStoreThenQuits) {
    for (int number : QuitSignals::handled) {
        SCOPED_TRACE(strsignal(number));
        QTemporaryDir dir;
        ManualClock clock;
        ManualQueue queue(clock); // never run: only the signal can write
        JsonFileDefaults settings(dir.path() + "/settings.json", queue);
        JsonFileDefaults strands(dir.path() + "/strands.json", queue);
        settings.set("snow", true);
        strands.set("count", 3);
        bool storesWrittenAtQuit = false;
        int quits = 0;
        // Whoever started the tests may have left the signal ignored, which would be kept so.
        struct sigaction byDefault {}, started {};
        byDefault.sa_handler = SIG_DFL;
        ASSERT_EQ(::sigaction(number, &byDefault, &started), 0);
        {
            QuitSignals signals([&] {
                ++quits;
                // Looked up inside the callback, since the content checks further down could not
                // tell a write before the quit from one after it.
                storesWrittenAtQuit = QFile::exists(dir.path() + "/settings.json") &&
                                      QFile::exists(dir.path() + "/strands.json");
            });
            ASSERT_EQ(::raise(number), 0);
            // The handler only leaves word for the main loop, which does the rest.
            EXPECT_EQ(quits, 0);
            // Ends once the callback has run; the five second limit turns a lost signal into a
            // failed count.
            for (QDeadlineTimer patience(5000); quits == 0 && !patience.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ::sigaction(number, &started, nullptr);
        EXPECT_EQ(quits, 1);
        EXPECT_TRUE(storesWrittenAtQuit);
        EXPECT_TRUE(test::readAll(dir.path() + "/settings.json").contains("\"snow\": true"));
        EXPECT_TRUE(test::readAll(dir.path() + "/strands.json").contains("\"count\": 3"));
    }
}

TEST(QuitSignals, ASignalStartedIgnoredStaysIgnoredAndEveryOldDispositionComesBack) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // Index 0 keeps SIGTERM's disposition, 1 SIGINT's and 2 SIGHUP's, as the calls below fill
    // them; handled must have at least three entries.
    struct sigaction before[std::size(QuitSignals::handled)] {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before[2]), 0);
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &before[0]), 0);
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &before[1]), 0);
    {
        QuitSignals signals([] {});
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << "as nohup left it";
        ::sigaction(SIGTERM, nullptr, &now);
        // Without this, the equalities after the scope would also hold if no handler had ever been
        // installed.
        EXPECT_NE(now.sa_handler, before[0].sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[0].sa_handler);
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[1].sa_handler);
    ::sigaction(SIGHUP, &before[2], nullptr);
}
