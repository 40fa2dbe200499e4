// The wallpaper manager with the real stores of the session the calling script started: the
// script says which step to take ($TW_WALLPAPER_STEP: "apply" a painting, "restore" the user's
// own pictures, "freshen" as at launch, check that "nothing" of ours shows, or switch to the
// "workspace" $TW_WALLPAPER_WORKSPACE and wait for the manager to follow) and checks the store
// from another process afterwards.
#include "platform/Defaults.h"
#include "platform/DesktopPicture.h"
#include "platform/Screens.h"
#include "platform/x11/X11Workspace.h"
#include "wallpapers/WallpaperFiles.h"
#include "wallpapers/Wallpapers.h"

#include "desktop/DesktopTesting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>
#include <cstdio>
#include <ctime>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Keeps the main loop running, never sleeping outside it, until `done` says yes or 90 s pass (a
// 5K picture painted on a busy machine takes tens of seconds), so the timer below measures the
// interface and not the wait.
bool waitInLoop(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 90000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// The calling thread's time on a processor (exact up to now) and in the run queue waiting for
// one (the kernel's scheduler statistics, final once the thread runs), in nanoseconds; nothing
// where the kernel keeps no such statistics.
struct ThreadTimes {
    qint64 ran = 0, queued = 0;
};
std::optional<ThreadTimes> threadTimes() {
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    timespec cpu{};
    if (!file.open(QIODevice::ReadOnly) || clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0) return std::nullopt;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool read = false;
    ThreadTimes t{qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec, fields.size() >= 2 ? fields[1].toLongLong(&read) : 0};
    return read ? std::optional(t) : std::nullopt;
}

} // namespace

TEST(WallpapersOnTheDesktop, ApplyOrRestore) {
    const QString step = qEnvironmentVariable("TW_WALLPAPER_STEP");
    if (step.isEmpty()) GTEST_SKIP() << "run by test_wallpapers_gnome.sh and test_wallpapers_root.sh";
    Wallpapers m;
    // The running program opened its connection to the X server and chose its desktop's store
    // long before a choice: their first use here, which connects and asks the server a dozen
    // questions, is not what is measured.
    Screens::shared().displays();
    DesktopPicture::shared().store();
    // The longest wait of a 1 ms timer on the main thread while the step runs, and the longest
    // time between two ticks that the thread spent asleep: neither running nor waiting for a
    // processor. Other work on the machine lengthens the gaps; only waiting (for the X server, a
    // lock, the disk) lengthens the sleep beyond the timer's own millisecond.
    QElapsedTimer since;
    qint64 longest = 0, afterCall = 0, asleepAfterCall = 0;
    std::optional<ThreadTimes> times = threadTimes();
    const auto count = [&] {
        const qint64 gap = since.nsecsElapsed();
        longest = std::max(longest, gap);
        afterCall = std::max(afterCall, gap);
        const std::optional<ThreadTimes> now = threadTimes();
        if (times && now) asleepAfterCall = std::max(asleepAfterCall, gap - (now->ran - times->ran) - (now->queued - times->queued));
        times = now;
        since.restart();
    };
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, count);
    tick.start(1);
    since.start();
    // The wait ends inside the callback that says the step is done, before the timer fires
    // again: the time since its last tick counts too, or a pause in that callback goes unseen.
    const auto waitAndCount = [&](const std::function<bool()>& done) {
        const bool ended = waitInLoop(done);
        count();
        return ended;
    };
    if (step == "nothing") {
        // What the store holds is no picture of ours.
        m.refresh();
        EXPECT_EQ(m.current(), std::nullopt);
        for (const DisplayRecord& d : Screens::shared().displays()) EXPECT_EQ(DesktopPicture::shared().shown(d), std::nullopt);
    } else if (step == "freshen") {
        m.freshen();
        // Every display shows its painting at its own pixel size again.
        const auto fits = [] {
            for (const DisplayRecord& d : Screens::shared().displays()) {
                const auto shown = DesktopPicture::shared().shown(d);
                const QSize size = WallpaperFiles::pixelSize(d);
                if (!shown || !shown->path.endsWith(QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height()))) return false;
            }
            return true;
        };
        ASSERT_TRUE(waitAndCount(fits));
    } else if (step == "workspace") {
        m.watch();
        m.refresh();
        ASSERT_EQ(QProcess::execute("xdotool", {"set_desktop", qEnvironmentVariable("TW_WALLPAPER_WORKSPACE")}), 0);
        // The workspace that comes shows the painting at another size: it is prepared again for
        // each display, and the manager says it shows.
        const QString id = qEnvironmentVariable("TW_WALLPAPER_ID");
        const auto follows = [&] {
            if (X11Workspace::current() != qEnvironmentVariable("TW_WALLPAPER_WORKSPACE").toUInt()) return false;
            for (const DisplayRecord& d : Screens::shared().displays()) {
                const auto shown = DesktopPicture::shared().shown(d);
                const QSize size = WallpaperFiles::pixelSize(d);
                if (!shown || !shown->path.endsWith(QStringLiteral("/%1-%2x%3.png").arg(id).arg(size.width()).arg(size.height()))) return false;
            }
            return m.current() == id;
        };
        ASSERT_TRUE(waitAndCount(follows));
    } else if (step == "apply") {
        m.apply(qEnvironmentVariable("TW_WALLPAPER_ID"));
        count();
        afterCall = asleepAfterCall = 0;
        // apply() returned at once; the preparation runs on the worker and its answer comes back
        // through the main loop.
        EXPECT_EQ(m.working(), qEnvironmentVariable("TW_WALLPAPER_ID"));
        ASSERT_TRUE(waitAndCount([&] { return !m.working().has_value(); }));
        // Shown unless the script made the desktop refuse it.
        if (qEnvironmentVariable("TW_WALLPAPER_SHOWN") == QLatin1String("no")) EXPECT_EQ(m.current(), std::nullopt);
        else EXPECT_EQ(m.current(), qEnvironmentVariable("TW_WALLPAPER_ID"));
        // Saved unless the script says the desktop had no picture of the user's to save.
        const bool saved = qEnvironmentVariable("TW_WALLPAPER_SAVED") != QLatin1String("no");
        EXPECT_EQ(m.canRestore(), saved);
        EXPECT_EQ(Defaults::shared().stored("originalWallpapers").isObject(), saved);
    } else {
        m.refresh();
        EXPECT_TRUE(m.canRestore());
        m.restore();
        // Some stores put the pictures back at once, others after a round trip.
        ASSERT_TRUE(waitAndCount([&] { return !m.canRestore(); }));
        EXPECT_EQ(m.current(), std::nullopt);
        EXPECT_FALSE(Defaults::shared().has("originalWallpapers"));
    }
    std::printf("longest main-thread timer gap: %.1f ms\n", longest / 1e6);
    std::printf("longest main-thread timer gap after the call returned: %.1f ms\n", afterCall / 1e6);
    if (times) std::printf("longest main-thread sleep between ticks after the call returned: %.1f ms\n", asleepAfterCall / 1e6);
}
