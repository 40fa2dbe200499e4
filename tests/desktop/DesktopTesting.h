#pragma once
// Shared by the desktop tests that drive real clients: waiting for the desktop to catch up,
// running a client to its end, and a tint2 panel started with one of the calling script's
// configurations.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace tw::desktop {

// Keeps asking until `done` says yes, for up to thirty seconds (a limit only a fault reaches, on
// a busy machine too), with Qt's events handled in between; says whether it did.
inline bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QCoreApplication::processEvents();
        if (done()) return true;
        QThread::msleep(50);
    }
    QCoreApplication::processEvents();
    return done();
}

// What the first screen shows now, opaque.
inline QImage screenShot() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// Runs a client to its end and answers what it printed, trimmed.
inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A tint2 panel with the configuration NAME.tint2rc of $TW_PANEL_CONFIGS, or with the one tint2
// is packaged with for "default"; stopped when it goes.
class Panel {
public:
    explicit Panel(const char* config) {
        const QString dir = qEnvironmentVariable("TW_PANEL_CONFIGS");
        const QString path = qstrcmp(config, "default") == 0
                                 ? QStringLiteral("/etc/xdg/tint2/tint2rc")
                                 : dir + u'/' + QLatin1String(config) + QStringLiteral(".tint2rc");
        process_.start(QStringLiteral("tint2"), {QStringLiteral("-c"), path});
        started = process_.waitForStarted();
    }
    ~Panel() { stop(); }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    bool started = false;

private:
    QProcess process_;
};

} // namespace tw::desktop
