#pragma once

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace tw::test {

struct Ran {
    int status = -1;
    QString out, err;
};

// Runs the built program with these arguments and no display, the way a user would from a
// terminal, and collects what it says. `inChild` runs in the child before the program starts
// (to set its limits); `extra` adds or replaces variables of its environment ("NAME=value").
// The wait runs this process's event loop, so a server of the test's own (a LocalHttpServer)
// answers the program meanwhile.
inline Ran runTindlewick(const QStringList& args, const QString& workDir = QString(), std::function<void()> inChild = {},
                         const QStringList& extra = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    // A session always has a private runtime folder; without one Qt warns on standard error.
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    for (const QString& pair : extra) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty()) p.setWorkingDirectory(workDir);
    if (inChild) p.setChildProcessModifier(inChild);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    p.start(QStringLiteral(TW_BINARY), args);
    if (p.state() != QProcess::NotRunning) loop.exec();
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Runs a render that writes the picture `out` (any earlier copy removed first) and reads what it
// wrote. The picture is null, with the failure recorded, unless the program ended with status 0
// and said that it wrote `out`.
inline QImage renderWith(const QStringList& args, const QString& out, const QStringList& extra = {}) {
    QFile::remove(out);
    const Ran ran = runTindlewick(args, QString(), {}, extra);
    EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.out, "wrote " + out + "\n");
    return ran.status == 0 ? QImage(out) : QImage();
}

} // namespace tw::test
