/*
 * Converts between paintings, displays and file names, and decides which prepared files may go. A
 * stored desktop value passes through `localPath` and then `painting`, which answers only for a
 * known id directly in the folder. Clearing up runs from `sweep`: `readUse` filters the stored
 * dates, `list` reads the disk, `tidy` decides from those values alone, and `sweep` then unlinks
 * and stores the dates. Nothing is remembered here between calls; the lasting state is the folder
 * and the "wallpaperUse" setting.
 */
#include "wallpapers/WallpaperFiles.h"

#include "platform/Defaults.h"
#include "wallpapers/WallpaperArt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::WallpaperFiles {

namespace {

// Longer than any path the system can open: such a value is no picture of ours.
constexpr qsizetype longestPath = 4096;

// A NaN, infinite or negative side becomes 0, which makes the QSize empty, so `Wallpapers::place`
// skips that display. The cap of 1e9 keeps the cast within int; 1512 points at scale 2 give 3024.
int roundedSide(double points, double scale) {
    const double v = std::round(points * scale);
    if (!std::isfinite(v) || v < 0) return 0;
    return static_cast<int>(std::min(v, 1e9));
}

} // namespace

QString folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tindlewick/Wallpapers");
}

QSize pixelSize(const DisplayRecord& display) {
    return QSize(roundedSide(display.frame.width(), display.scale), roundedSide(display.frame.height(), display.scale));
}

QString fileName(const QString& id, QSize size) {
    // Multiplied as doubles because two large int sides would overflow. 3024 × 1964 is 5,939,136,
    // so PNG; 5120 × 2880 is 14,745,600, so JPEG.
    const double pixels = double(size.width()) * double(size.height());
    return QStringLiteral("%1-%2x%3.%4").arg(id).arg(size.width()).arg(size.height()).arg(pixels > 9'000'000.0 ? "jpg" : "png");
}

std::optional<QString> localPath(const QString& stored) {
    if (stored.isEmpty() || stored.size() > longestPath) return std::nullopt;
    QString path;
    if (stored.startsWith(QLatin1Char('/'))) {
        path = stored;
    } else {
        const QUrl url(stored, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
        path = url.toLocalFile();
    }
    // No file's name holds a NUL: such a value names nothing on disk.
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) return std::nullopt;
    // Cleaned so that callers can compare paths as text: "/a//b/../c.png" becomes "/a/c.png".
    return QDir::cleanPath(path);
}

bool isOurs(const QString& path, const QString& folder) {
    return QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(folder);
}

std::optional<QString> painting(const QString& path, const QString& folder) {
    if (path.contains(QChar(0)) || !isOurs(path, folder)) return std::nullopt;
    const QString stem = QFileInfo(path).completeBaseName();
    QString first;
    for (const QString& piece : stem.split(QLatin1Char('-')))
        if (!piece.isEmpty()) {
            first = piece;
            break;
        }
    if (!WallpaperArt::known(first)) return std::nullopt;
    return first;
}

std::vector<QString> keys(const std::vector<DisplayRecord>& displays) {
    std::vector<QString> out;
    // "main" counts as taken from the start, so a display whose own key is "main" becomes
    // "main#2".
    std::set<QString> taken{QStringLiteral("main")};
    for (const DisplayRecord& d : displays) {
        const QString base = d.key.isEmpty() ? QString::number(d.number) : d.key;
        QString key = base;
        // Suffixed keys are checked as well: "A", "A", "A#2" come out as "A", "A#2", "A#2#2".
        for (int n = 2; taken.count(key); ++n) key = base + QStringLiteral("#") + QString::number(n);
        taken.insert(key);
        out.push_back(key);
    }
    return out;
}

std::vector<Entry> list(const QString& folder) {
    std::vector<Entry> out;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        struct stat st {};
        Entry e;
        e.name = name;
        // lstat: a link is judged as itself, never by what it points at.
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0) continue;
        e.kind = S_ISREG(st.st_mode) ? Entry::Kind::file : S_ISLNK(st.st_mode) ? Entry::Kind::link : S_ISDIR(st.st_mode) ? Entry::Kind::folder : Entry::Kind::other;
        e.modified = double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) * 1e-9;
        out.push_back(e);
    }
    return out;
}

Tidy tidy(const std::vector<Entry>& entries, const std::set<QString>& inUse, const QJsonObject& use, double now) {
    Tidy out;
    struct Seen {
        const Entry* entry;
        double at;
    };
    std::vector<Seen> rest;
    for (const Entry& e : entries) {
        if (e.kind != Entry::Kind::file && e.kind != Entry::Kind::link) continue; // folders and the like stay
        if (e.name.startsWith(QLatin1Char('.'))) {
            // Hidden names are judged by age alone, without `inUse`. `writeReplacing` names its
            // temporary files this way, so the 600 s spare one still being written; an entry
            // without a date counts as very old and goes.
            if (now - e.modified.value_or(-1e300) > 600.0) out.remove.push_back(e.name);
            continue;
        }
        const QJsonValue seen = use.value(e.name);
        rest.push_back({&e, seen.isDouble() ? seen.toDouble() : e.modified.value_or(-1e300)});
    }
    // Newest first; the stable sort leaves equal dates in listing order, so the outcome is
    // repeatable.
    std::stable_sort(rest.begin(), rest.end(), [](const Seen& a, const Seen& b) { return a.at > b.at; });
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const QString& name = rest[i].entry->name;
        // The rank counts files in use too: with three of them dated now, five others can stay.
        // 2,592,000 s is 30 × 86,400.
        const bool keep = inUse.count(name) || (i <= 7 && now - rest[i].at < 2'592'000.0);
        if (!keep) {
            out.remove.push_back(name);
        } else if (use.value(name).isDouble()) {
            out.use.insert(name, use.value(name));
        }
    }
    return out;
}

void sweep(const QString& folder, const std::set<QString>& inUse, Defaults& defaults, double now) {
    QJsonObject use = readUse(defaults.stored(QStringLiteral("wallpaperUse")));
    // Dated before `tidy` runs, so that names in use sort as newest and their 30 days start again
    // from this moment.
    for (const QString& name : inUse) use.insert(name, now);
    const Tidy plan = tidy(list(folder), inUse, use, now);
    for (const QString& name : plan.remove) ::unlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData());
    defaults.set(QStringLiteral("wallpaperUse"), plan.use);
}

QJsonObject readUse(const QJsonValue& stored) {
    QJsonObject out;
    if (!stored.isObject()) return out;
    const QJsonObject o = stored.toObject();
    // Non-finite numbers are dropped because a NaN would break the ordering `tidy` sorts by; a
    // dropped name falls back to its file's modification time.
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.value().isDouble() && std::isfinite(it.value().toDouble())) out.insert(it.key(), it.value());
    return out;
}

} // namespace tw::WallpaperFiles
