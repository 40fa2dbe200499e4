#pragma once

// Files as the stores' tests need them: plain reads and writes, and the odd things a store's
// path may turn out to be (a pipe, a link to a device).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tw::test {

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A named pipe at `path`, optionally held open by a writer that sends nothing, as a program
// stuck half-way would. A reader that waits on it is freed after a few seconds: the watchdog
// writes `rescue` into the pipe and closes it, so that a test of a reader that blocks fails on
// what it then reads instead of hanging.
class StuckPipe {
public:
    StuckPipe(const QString& path, bool held, QByteArray rescue) : path_(QFile::encodeName(path)) {
        ::mkfifo(path_.constData(), 0600);
        if (held) writer_ = ::open(path_.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        watchdog_ = std::thread([this, rescue = std::move(rescue)] {
            std::unique_lock lock(mutex_);
            if (done_.wait_for(lock, std::chrono::seconds(3), [this] { return finished_; })) return;
            // Only a reader that is still waiting gets the rescue; nobody reading means ENXIO.
            int fd = writer_;
            for (int tries = 0; fd < 0 && tries < 100; ++tries) {
                fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (fd >= 0) {
                (void)!::write(fd, rescue.constData(), rescue.size());
                ::close(fd);
            }
            writer_ = -1;
        });
    }
    ~StuckPipe() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        watchdog_.join();
        if (writer_ >= 0) ::close(writer_);
    }

private:
    QByteArray path_;
    int writer_ = -1;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watchdog_;
};

} // namespace tw::test
