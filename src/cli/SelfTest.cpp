#include "cli/SelfTest.h"

#include "toys/NowPlaying.h"

#include <QEventLoop>
#include <QTimer>

namespace tw::Snapshot {

int selfTest(QTextStream& out) {
    QEventLoop loop;
    // Nothing may print once the time is up, even if the last line arrives after it.
    bool over = false;
    NowPlaying::shared().selfTest([&out, &loop, &over](const QStringList& lines) {
        if (over) return;
        for (const QString& line : lines) out << line << '\n';
        out.flush();
        loop.exit(0);
    });
    QTimer::singleShot(30'000, &loop, [&loop, &over] {
        over = true;
        loop.exit(1);
    });
    return loop.exec();
}

} // namespace tw::Snapshot
