#pragma once

#include "platform/MainQueue.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tw {

// One file of the program's own data (the settings, the autostart entry, the strands, the notes,
// the elf's look), read and written the one safe way:
// - reading takes a regular file only (a symlink to one is fine), opened without blocking and
//   read up to a size cap, so a FIFO, a device or a runaway file cannot hang or swell the program;
// - a file whose content cannot be used (too large, or data the store cannot take) is moved
//   aside with one log line and never overwritten; a file that cannot be opened or is not a
//   regular file (a folder, a pipe, a file this user may not read) is not the store's damaged
//   data and is left where it is, with one log line and nothing written over it this run;
// - a write goes to a temporary file next to the store that is synced and renamed over the old
//   one, so the store is always whole; a failure says why, in the system's own words;
// - saves may be coalesced: the first `save()` schedules one write a delay later (100 ms unless
//   the store asks for another), changes in that window ride along, and `flush()` (at quit, on a
//   terminating signal, at destruction) writes at once whatever is waiting or still on its way;
// - a scheduled write is made off the main thread (MainQueue::background): syncing a file can
//   wait long on a busy disk, and a slider's drag saves ten times a second while the frames run.
//   A write replaces the file only when no later write of the store has replaced it already.
// Temporaries are named "<store>.saving-XXXXXX"; the ones a killed process left behind are
// removed when a store is opened, and nothing else in the folder is touched.
// Main thread only.
class StoreFile {
public:
    static constexpr qint64 defaultCap = 4 * 1024 * 1024;
    static constexpr double saveDelay = 0.1;

    struct Reading {
        enum class Kind { absent, bytes, unreadable };
        Kind kind = Kind::absent;
        QByteArray bytes; // the whole file, for `bytes`
        QString reason;   // why it could not be used, for `unreadable`
        // For `unreadable`: the file is a regular one, only larger than the cap: the store's own
        // damaged data. Anything else unreadable (a folder, a pipe, a file without read
        // permission) is not.
        bool oversize = false;
    };

    // `what` names the store in log lines: "<what> file unreadable ...", "couldn't save the <what>".
    // `delay`: how long a save waits for further changes to ride along.
    StoreFile(QString path, QString what, MainQueue& queue = MainQueue::shared(), qint64 cap = defaultCap,
              double delay = saveDelay);
    // Writes a waiting save.
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    const QString& path() const { return path_; }

    Reading read() const;
    // The same reading of any file up to `cap` bytes, for data that is no store's: it touches
    // nothing else, so it may run on any thread.
    static Reading read(const QString& path, qint64 cap);
    // Moves the file aside as "<path>.unreadable-<date>-<time>" (never over another file), with
    // one log line giving `reason`. When it cannot be moved, the store is written no more this
    // run, so the file stays as it is; answers whether it was moved.
    bool setAside(const QString& reason);
    // Leaves what stands at the path as it is and writes nothing more this run, with one log
    // line giving `reason`.
    void holdBack(const QString& reason);
    // What every store does with an `unreadable` reading: an oversize file is set aside, anything
    // else held back.
    void refuse(const Reading& reading);
    // False once writes are held back to protect a file that could not be moved aside.
    bool writable() const { return writable_; }

    // Writes `bytes` now, atomically; nothing on success, else why it failed.
    std::optional<QString> write(const QByteArray& bytes);

    // What a coalesced save writes: asked for at the moment of writing.
    void setContents(std::function<QByteArray()> contents) { contents_ = std::move(contents); }
    // Schedules a write of the contents (at most one per delay).
    void save();
    // Writes a scheduled save now, and again what a write still on its way holds; nothing when
    // neither is waiting.
    void flush();
    bool saving() const { return pending_; }

    // Flushes every store that exists.
    static void flushAll();

    // Removes the temporaries of this store that no live writer holds; answers how many.
    int removeStaleTemporaries();

private:
    // The file a write replaces: the path, or what it links to when it links to a regular file.
    QString target() const;
    void writeContents();
    // Writes the contents on the queue's background worker.
    void writeInBackground();
    void report(const std::optional<QString>& error);

    QString path_;
    QString what_;
    MainQueue& queue_;
    qint64 cap_;
    double delay_;
    bool writable_ = true;
    bool pending_ = false;
    bool failing_ = false;
    // A queued save runs only while its generation is the current one: a flush in between
    // makes it stale, so a flushed store keeps its full delay before the next write.
    unsigned long long generation_ = 0;
    std::function<QByteArray()> contents_;
    std::shared_ptr<StoreFile*> self_;
    // The order of this store's writes, shared with the writes on their way: each write has a
    // number, and one whose file would replace a later one's is dropped.
    struct Order {
        std::mutex mutex;
        std::uint64_t replaced = 0; // the latest write that replaced the file (under the mutex)
        std::uint64_t given = 0;    // the latest write begun (main thread only)
        std::uint64_t ended = 0;    // the latest write known to have ended, whatever its outcome (main thread only)
    };
    std::shared_ptr<Order> order_ = std::make_shared<Order>();
    static std::optional<QString> writeInOrder(Order& order, std::uint64_t number, const QString& file,
                                               const QByteArray& bytes);
    QMetaObject::Connection quitting_;
};

} // namespace tw
