// A helper of the desktop audio test: runs the real listener and light show under the music
// rhythm, frame by frame as the engine does, and prints every 100 ms what the show hears.
//
//   tw_listen_probe [seconds]
//
// Each line: "wall=<epoch seconds> presence=<0..1> silent=<s> running=<0|1> beats=<n>
// threads=<n>", where threads counts the process's threads.
#include "app/Look.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace tw;

static int threadCount() {
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;

    Clock& clock = Clock::shared();
    AudioReactor& audio = AudioReactor::shared();
    LightShow& show = LightShow::shared();
    double last = clock.media();
    double printed = -1;

    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const double now = clock.media();
        const double dt = std::clamp(now - last, 1.0 / 240, 0.05);
        last = now;
        show.rhythm = Rhythm::music;
        audio.setListening(true);
        show.update(dt, now);
        if (now - printed >= 0.1) {
            printed = now;
            std::printf("wall=%.3f presence=%.3f silent=%.2f running=%d beats=%lld threads=%d\n",
                        clock.wall(), show.presence, show.silentFor, audio.isRunning() ? 1 : 0, show.beats,
                        threadCount());
            std::fflush(stdout);
        }
    });
    frame.start();
    QTimer::singleShot(int(seconds * 1000), &app, &QCoreApplication::quit);
    return app.exec();
}
