/*
 * Reads, replaces and sets aside a single data file on Linux through direct system calls, with Qt
 * supplying names, strings and logging. Immediate writes and delayed saves both end in
 * `writeInOrder`, which fills a temporary neighbour and renames it over the target. `save` waits
 * on the main queue and then hands the bytes to a background worker, while `flush` writes on the
 * calling thread. The two may overlap, so writes are numbered from `order_`, and only `replaced`
 * is shared between threads, under its mutex. Queued work reaches the store through a weak
 * pointer, and so does nothing to it once it is destroyed.
 */
#include "platform/linux/StoreFile.h"

#include "platform/Clock.h"
#include "platform/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tw {

namespace {

const QLatin1String temporaryMark(".saving-");
// `temporaryName` and `isTemporaryName` both build on this length and the mark above. Change
// either and leftovers named the former way are no longer recognised, so they stay in the folder.
constexpr int temporaryLetters = 6;

// Every store that exists, for the flush at a terminating signal. Never destroyed, so a store
// that outlives the end of main still finds it.
std::vector<StoreFile*>& stores() {
    static auto* all = new std::vector<StoreFile*>;
    return *all;
}

QString systemReason(int error) { return qt_error_string(error); }

// The three values go in with one `arg` call, which substitutes in a single pass, so a file name
// containing "%1" comes out unchanged.
QString failure(int error, const char* step, const QString& file) {
    return QStringLiteral("%1 (while %2 %3)").arg(systemReason(error), QLatin1String(step), file);
}

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode)) return QStringLiteral("a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a regular file");
}

// `store` is the bare file name, not a path. For "notes" the prefix is 5 + 8 = 13 characters, so
// only names of exactly 19 can match, such as "notes.saving-aB3xY9". Checking the length first
// keeps the later steps within the string.
bool isTemporaryName(const QString& name, const QString& store) {
    const qsizetype prefix = store.size() + temporaryMark.size();
    if (name.size() != prefix + temporaryLetters || !name.startsWith(store) ||
        QStringView(name).mid(store.size(), temporaryMark.size()) != temporaryMark)
        return false;
    return std::all_of(name.begin() + prefix, name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QByteArray temporaryName(const QString& file) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = QFile::encodeName(file) + QByteArray(temporaryMark.data(), temporaryMark.size());
    // `sizeof letters` counts the closing zero byte, hence the minus one: `bounded(62)` gives 0 to
    // 61, all of them real letters or digits.
    for (int i = 0; i < temporaryLetters; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return name;
}

// Creates the folder and the ones above it, saying why when it cannot.
std::optional<QString> makeFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    // Makes one folder per turn, from the top down. For "/a/b" the cut falls at 2 ("/a") and at 4,
    // the end of the path ("/a/b"). Starting at 1 skips the leading slash, which would otherwise
    // give an empty name.
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        const QByteArray part = path.left(end);
        if (::mkdir(part.constData(), 0777) == 0 || errno == EEXIST) continue;
        return failure(errno, "creating the folder", QFile::decodeName(part));
    }
    // `mkdir` answers EEXIST for a plain file of that name too, so the loop alone does not prove
    // that a folder stands there. `stat` follows links, so a link to a folder is accepted.
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) return failure(errno, "creating the folder", folder);
    if (!S_ISDIR(st.st_mode)) return failure(ENOTDIR, "creating the folder", folder);
    return std::nullopt;
}

// `write` may take only part of the bytes, so this goes on from where it stopped. On false,
// `errno` still holds the reason, and the caller must read it before any other call.
bool writeAll(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

} // namespace

StoreFile::StoreFile(QString path, QString what, MainQueue& queue, qint64 cap, double delay)
    : path_(std::move(path)), what_(std::move(what)), queue_(queue), cap_(std::max<qint64>(cap, 0)), delay_(delay),
      self_(std::make_shared<StoreFile*>(this)) {
    stores().push_back(this);
    // The lambda holds a bare `this`, which is why the destructor disconnects it first. Without an
    // application object there is no such hook, and a waiting save relies on the destructor or
    // `flushAll`.
    if (QCoreApplication* app = QCoreApplication::instance())
        quitting_ = QObject::connect(app, &QCoreApplication::aboutToQuit, [this] { flush(); });
    removeStaleTemporaries();
}

// The last flush may call the contents function, so whatever that function reads must outlive the
// store. A background write still running afterwards is unaffected, as it owns its bytes and
// shares `order_`.
StoreFile::~StoreFile() {
    QObject::disconnect(quitting_);
    flush();
    auto& all = stores();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

StoreFile::Reading StoreFile::read() const { return read(path_, cap_); }

StoreFile::Reading StoreFile::read(const QString& path, qint64 cap) {
    auto unreadable = [](QString reason) {
        return Reading{Reading::Kind::unreadable, QByteArray(), std::move(reason)};
    };
    const QByteArray name = QFile::encodeName(path);
    // Look before opening, so that a device or a pipe is never even opened; the descriptor is
    // checked again below, since the name may change in between.
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // Nothing there, or a file where a folder of the path should be: nothing is stored.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return unreadable(systemReason(errno));
    }
    if (!S_ISREG(st.st_mode)) return unreadable(kindOf(st.st_mode));
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(cap);
    auto oversize = [&] {
        Reading r = unreadable(tooLarge);
        r.oversize = true;
        return r;
    };
    if (st.st_size > cap) return oversize();

    // Should a pipe have taken the name since the check above, O_NONBLOCK keeps the open from
    // waiting for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return unreadable(systemReason(errno));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0) return unreadable(systemReason(errno));
    if (!S_ISREG(st.st_mode)) return unreadable(kindOf(st.st_mode));
    if (st.st_size > cap) return oversize();

    // The size is only a hint (the file may grow while it is read): read until the end, but never
    // more than one byte past the cap.
    QByteArray bytes;
    // The extra byte lets the end of an unchanged file show without growing the buffer, and lets a
    // file past the cap be noticed. With a cap of 10 and a file of 4 the buffer starts at 5; if
    // the file keeps growing it becomes 10, then 11, and an eleventh byte means oversize.
    bytes.resize(std::min<qint64>(st.st_size, cap) + 1);
    qint64 got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > cap) return oversize();
            bytes.resize(std::min<qint64>(got * 2, cap + 1));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(systemReason(errno));
        }
        if (n == 0) break;
        got += n;
    }
    if (got > cap) return oversize();
    bytes.resize(got);
    return Reading{Reading::Kind::bytes, std::move(bytes), QString()};
}

// Renames `path_` itself rather than `target()`, so when the store is a symlink the link moves and
// the file it leads to stays put. A second file set aside within the same second gets "-2" after
// the stamp, the next "-3".
bool StoreFile::setAside(const QString& reason) {
    const QString stamp = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(Clock::shared().wall()))
                              .toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray from = QFile::encodeName(path_);
    int error = 0;
    for (int n = 1; n < 1000; ++n) {
        QString aside = path_ + QStringLiteral(".unreadable-") + stamp;
        if (n > 1) aside += u'-' + QString::number(n);
        const QByteArray to = QFile::encodeName(aside);
        // Never over another file: an earlier unreadable file is kept as it is.
        int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without the no-replace rename: look first.
            struct stat st {};
            // `lstat` makes a dangling link count as a taken name too.
            if (::lstat(to.constData(), &st) == 0) continue;
            moved = ::rename(from.constData(), to.constData());
        }
        if (moved == 0) {
            logLine(QStringLiteral("%1 file unreadable (%2), moved aside to %3").arg(what_, reason, aside));
            return true;
        }
        error = errno;
        // Only a taken name is worth another number; any other error ends the search.
        if (error != EEXIST) break;
    }
    // Clearing `pending_` as well makes a save already queued do nothing when its time comes.
    writable_ = false;
    pending_ = false;
    logLine(QStringLiteral("%1 file unreadable (%2) and couldn't be moved aside (%3); %1 won't be saved this run: %4")
                .arg(what_, reason, systemReason(error), path_));
    return false;
}

void StoreFile::holdBack(const QString& reason) {
    writable_ = false;
    pending_ = false;
    logLine(QStringLiteral("%1 file unreadable (%2), left as it is; %1 won't be saved this run: %3").arg(what_, reason, path_));
}

void StoreFile::refuse(const Reading& reading) {
    if (reading.oversize)
        setAside(reading.reason);
    else
        holdBack(reading.reason);
}

// Renaming over a symlink would replace the link by a plain file. Resolving it first keeps the
// link and puts the temporary in the real file's folder. A link that leads to no regular file
// yields the path itself.
QString StoreFile::target() const {
    const QFileInfo info(path_);
    if (info.isSymLink()) {
        const QString real = info.canonicalFilePath();
        if (!real.isEmpty() && QFileInfo(real).isFile()) return real;
    }
    return path_;
}

// Runs on the calling thread, sync included. `ended` goes through `max` because an earlier
// background write may report its end after this one, and must not set the count back.
std::optional<QString> StoreFile::write(const QByteArray& bytes) {
    if (!writable_) return QStringLiteral("held back, to keep the unreadable file ") + path_;
    const std::uint64_t number = ++order_->given;
    auto error = writeInOrder(*order_, number, target(), bytes);
    order_->ended = std::max(order_->ended, number);
    return error;
}

// Static, and given all it needs, so that it can run on the worker without touching the store. Say
// write 4 is still syncing when a flush makes write 5 and renames it: `replaced` is then 5, so
// write 4 deletes its temporary and answers success, since newer contents are in place.
std::optional<QString> StoreFile::writeInOrder(Order& order, std::uint64_t number, const QString& file,
                                               const QByteArray& bytes) {
    {
        const std::lock_guard lock(order.mutex);
        if (order.replaced > number) return std::nullopt; // a later write came first
    }
    if (auto error = makeFolder(QFileInfo(file).absolutePath())) return error;

    QByteArray temporary;
    int fd = -1;
    // O_EXCL refuses a name that exists, so a collision draws new letters, for up to 101 tries.
    // Any other error ends it at once.
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = temporaryName(file);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) return failure(errno, "creating a file next to", file);
    }
    // Held until the rename, so that another process opening this store leaves it alone.
    ::flock(fd, LOCK_EX | LOCK_NB);
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    if (::stat(QFile::encodeName(file).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777);

    const char* step = nullptr;
    int error = 0;
    bool dropped = false;
    // Each failing branch copies `errno` straight away, because the `unlink` and `close` below may
    // overwrite it. Syncing comes before the rename so that the store's name does not come to
    // stand for data that has not reached the disk.
    if (!writeAll(fd, bytes)) {
        step = "writing";
        error = errno;
    } else if (::fsync(fd) != 0) {
        step = "syncing";
        error = errno;
    } else {
        // Checked and renamed in one step: a later write may be ending on the other thread.
        const std::lock_guard lock(order.mutex);
        if (order.replaced > number) {
            dropped = true;
        } else if (::rename(temporary.constData(), QFile::encodeName(file).constData()) != 0) {
            step = "replacing";
            error = errno;
        } else {
            order.replaced = number;
        }
    }
    if (step || dropped) ::unlink(temporary.constData());
    // Closing also releases the lock. A failure here is reported although the rename has already
    // happened, so an error from `close` does not mean that the old file is still in place.
    const bool closed = ::close(fd) == 0;
    if (step) return failure(error, step, file);
    if (!closed && !dropped) return failure(errno, "closing", file);
    return std::nullopt;
}

// With a delay of 0.1 s, calls at 0, 30 and 70 ms give one write at about 100 ms, holding the
// contents as they are then. `pending_` is cleared before that write starts, so a change made
// while it runs schedules another.
void StoreFile::save() {
    if (pending_ || !writable_) return;
    pending_ = true;
    queue_.after(delay_, [self = std::weak_ptr<StoreFile*>(self_), generation = generation_] {
        auto store = self.lock();
        if (!store || (*store)->generation_ != generation || !(*store)->pending_) return;
        (*store)->pending_ = false;
        ++(*store)->generation_;
        (*store)->writeInBackground();
    });
}

void StoreFile::flush() {
    // A write still on its way may end after the program does, or not at all: what it holds is
    // written again now.
    if (!pending_ && order_->ended >= order_->given) return;
    pending_ = false;
    ++generation_;
    writeContents();
}

void StoreFile::writeContents() {
    if (!contents_) return;
    report(write(contents_()));
}

// The target and the contents are worked out here, on the main thread, and the worker gets
// finished values. `error` is shared by the two lambdas: the first fills it, the second reports
// it.
void StoreFile::writeInBackground() {
    if (!contents_) return;
    const std::uint64_t number = ++order_->given;
    auto error = std::make_shared<std::optional<QString>>();
    queue_.background(
        [order = order_, number, file = target(), bytes = contents_(), error] {
            *error = writeInOrder(*order, number, file, bytes);
        },
        [self = std::weak_ptr<StoreFile*>(self_), number, error] {
            auto store = self.lock();
            if (!store) return;
            Order& order = *(*store)->order_;
            // Counts a failed write as ended too, so `flush` does not repeat it; the next save
            // tries again.
            order.ended = std::max(order.ended, number);
            (*store)->report(*error);
        });
}

void StoreFile::report(const std::optional<QString>& error) {
    // One line when saving starts to fail, not one per save.
    if (error && !failing_) logLine(QStringLiteral("couldn't save the %1: %2").arg(what_, *error));
    // A success re-arms the log line: fail, fail, success, fail gives two lines.
    failing_ = error.has_value();
}

// Goes over a copy, so a store created during a flush cannot upset the loop. None may be destroyed
// meanwhile, as the copy would still hold its pointer.
void StoreFile::flushAll() {
    const std::vector<StoreFile*> all = stores();
    for (StoreFile* store : all) store->flush();
}

// Searches beside `target()`, since that is where `writeInOrder` creates its temporaries.
int StoreFile::removeStaleTemporaries() {
    const QFileInfo file(target());
    const QString store = file.fileName();
    const QDir folder = file.absoluteDir();
    int removed = 0;
    // Hidden entries are included because a store whose name starts with a dot has temporaries
    // that do as well.
    const QStringList names =
        folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isTemporaryName(name, store)) continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        // Only a plain file, never what a link points to, and only when no writer holds it.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        // The lock belongs to the open descriptor, so a write under way in this same process is
        // respected like one in another. Anything that fails a test here is left alone and not
        // counted.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace tw
