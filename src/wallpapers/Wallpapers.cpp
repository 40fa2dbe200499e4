#include "wallpapers/Wallpapers.h"

#include "wallpapers/WallpaperArt.h"
#include "wallpapers/WallpaperFitting.h"
#include "wallpapers/WallpaperWorker.h"

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopPicture.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "wallpapers/WallpaperFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>

#include <QCoreApplication>

namespace tw {

Wallpapers& Wallpapers::shared() {
    static Wallpapers& wallpapers = [] () -> Wallpapers& {
        static Wallpapers made;
        made.refresh();
        made.watch();
        // Stopped among the application's first steps of its end, before it waits for Qt's own
        // thread pool: a drawing still under way there would start pool threads nobody waits for.
        qAddPostRoutine([] { shared().stop(); });
        return made;
    }();
    return wallpapers;
}

struct Wallpapers::Job {
    std::atomic_bool cancelled{false};
    std::vector<Target> targets;
};

namespace {

const QString originalKey = QStringLiteral("originalWallpapers");

double pixels(const DisplayRecord& d) {
    const QSize s = WallpaperFiles::pixelSize(d);
    return double(s.width()) * double(s.height());
}

} // namespace

Wallpapers::Wallpapers(QString folder)
    : folder_(folder.isEmpty() ? WallpaperFiles::folder() : std::move(folder)), self_(std::make_shared<Wallpapers*>(this)) {
    // The worker draws with Qt's painter and answers through the application's queue: it stops
    // before the application goes, not at the static destruction after it.
    // A program that never runs the event loop (the command-line modes, the tests) sees no
    // aboutToQuit: the application's end stops it there too, before the painter's own statics go.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const auto stopIt = [self = std::weak_ptr<Wallpapers*>(self_)] {
            if (auto manager = self.lock()) (*manager)->stop();
        };
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, stopIt);
        QObject::connect(app, &QObject::destroyed, stopIt);
    }
    // The thumbnails first, so the pages that show them rarely wait; each comes back to the main
    // thread on its own.
    std::vector<QString> ids;
    for (const Item& item : all()) ids.push_back(item.id);
    worker().run([ids, self = std::weak_ptr<Wallpapers*>(self_)] {
        for (const QString& id : ids) {
            if (self.expired()) return;
            auto image = WallpaperArt::draw(id, thumbnailSize);
            if (!image) continue;
            if (self.expired()) return;
            MainQueue::shared().async([self, id, image = std::move(*image)] {
                if (auto manager = self.lock()) (*manager)->thumbs_.emplace(id, image);
            });
        }
    });
}

Wallpapers::~Wallpapers() { stop(); }

void Wallpapers::stop() {
    // Jobs check for the manager before each piece of work; the one under way is stopped at its
    // next check and waited for.
    if (job_) job_->cancelled = true;
    self_.reset();
    worker_.reset();
}

std::vector<DisplayRecord> Wallpapers::targets() const {
    std::vector<DisplayRecord> displays = Screens::shared().displays();
    if (displays.empty() || DesktopPicture::shared().perDisplay()) return displays;
    // One picture for every display: sharp on the largest, which the desktop fits to the others.
    const auto most = std::max_element(displays.begin(), displays.end(),
                                       [](const DisplayRecord& a, const DisplayRecord& b) { return pixels(a) < pixels(b); });
    return {*most};
}

std::optional<QString> Wallpapers::paintingShown(const DisplayRecord& display) const {
    const auto shown = DesktopPicture::shared().shown(display);
    if (!shown) return std::nullopt;
    const auto path = WallpaperFiles::localPath(shown->path);
    return path ? WallpaperFiles::painting(*path, folder_) : std::nullopt;
}

void Wallpapers::apply(const QString& id) {
    rememberOriginal();
    current = id;
    std::vector<std::pair<DisplayRecord, QString>> pairs;
    for (const DisplayRecord& d : targets()) pairs.emplace_back(d, id);
    place(pairs, id);
}

void Wallpapers::rememberOriginal() {
    Defaults& d = Defaults::shared();
    if (d.stored(originalKey).isObject()) return; // the user's pictures are saved only once
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const std::vector<QString> keys = WallpaperFiles::keys(displays);
    QJsonObject records;
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const auto shown = DesktopPicture::shared().keep(displays[i]);
        if (!shown) continue;
        if (const auto path = WallpaperFiles::localPath(shown->path); path && WallpaperFiles::isOurs(*path, folder_)) continue;
        QJsonObject record{{"path", shown->path}, {"desktop", shown->store}};
        if (!shown->options.isUndefined() && !shown->options.isNull()) record.insert("options", shown->options);
        records.insert(keys[i], record);
        if (i == 0) records.insert("main", record);
    }
    if (records.isEmpty()) return;
    d.set(originalKey, records);
    canRestore = true;
}

void Wallpapers::place(const std::vector<std::pair<DisplayRecord, QString>>& pairs, std::optional<QString> showing) {
    QDir().mkpath(folder_);
    struct Preparation {
        QString id;
        QSize size;
        QString file;
    };
    std::vector<Preparation> preparations;
    auto job = std::make_shared<Job>();
    for (const auto& [display, id] : pairs) {
        const QSize size = WallpaperFiles::pixelSize(display);
        if (!WallpaperArt::known(id) || size.isEmpty()) continue;
        const QString file = folder_ + QLatin1Char('/') + WallpaperFiles::fileName(id, size);
        job->targets.push_back({display, file});
        if (QFileInfo::exists(file)) continue;
        if (std::none_of(preparations.begin(), preparations.end(), [&](const Preparation& p) { return p.file == file; }))
            preparations.push_back({id, size, file});
    }
    if (job_) job_->cancelled = true;
    job_ = job;
    working = std::move(showing);
    // The worker runs jobs in the order they come, so this one starts when the one before ends.
    worker().run([preparations, job, self = std::weak_ptr<Wallpapers*>(self_)] {
        bool prepared = true;
        QString error;
        for (const Preparation& p : preparations) {
            if (QFileInfo::exists(p.file)) continue;
            if (job->cancelled || self.expired()) {
                prepared = false;
                break;
            }
            if (auto why = Wallpapers::fitting(p.id, QSizeF(p.size), p.file, &job->cancelled)) {
                prepared = false;
                error = *why;
                break;
            }
        }
        MainQueue::shared().async([self, job, prepared, error] {
            if (auto manager = self.lock()) (*manager)->finish(job, prepared, error);
        });
    });
}

void Wallpapers::finish(const std::shared_ptr<Job>& job, bool prepared, const QString& error) {
    // A cancelled job changes nothing visible: a newer choice or the user's own pictures won.
    if (job->cancelled) return;
    if (!prepared) {
        logLine(QStringLiteral("couldn't prepare the wallpaper: ") + error);
        working = std::nullopt;
        refresh();
        return;
    }
    const std::vector<DisplayRecord> now = Screens::shared().displays();
    std::vector<Target> present;
    std::set<QString> names;
    for (const Target& t : job->targets) {
        names.insert(QFileInfo(t.file).fileName());
        if (std::any_of(now.begin(), now.end(), [&](const DisplayRecord& d) { return d.number == t.display.number; })) present.push_back(t);
    }
    auto remaining = std::make_shared<std::size_t>(present.size());
    auto done = [job, names, self = std::weak_ptr<Wallpapers*>(self_)] {
        auto manager = self.lock();
        if (!manager || job->cancelled) return;
        (*manager)->tidy(names);
        (*manager)->working = std::nullopt;
        (*manager)->refresh();
    };
    if (present.empty()) return done();
    for (const Target& t : present) {
        DesktopPicture::shared().set(t.display, t.file, [remaining, done](std::optional<QString> why) {
            if (why) logLine(QStringLiteral("couldn't set the wallpaper: ") + *why);
            if (--*remaining == 0) done();
        });
    }
}

void Wallpapers::freshen() {
    if (working()) return;
    std::set<QString> inUse;
    std::vector<std::pair<DisplayRecord, QString>> stale;
    for (const DisplayRecord& d : targets()) {
        const auto shown = DesktopPicture::shared().shown(d);
        const auto path = shown ? WallpaperFiles::localPath(shown->path) : std::nullopt;
        const auto id = path ? WallpaperFiles::painting(*path, folder_) : std::nullopt;
        if (!id) continue;
        const QString right = folder_ + QLatin1Char('/') + WallpaperFiles::fileName(*id, WallpaperFiles::pixelSize(d));
        if (*path == QDir::cleanPath(right) && QFileInfo::exists(right)) inUse.insert(QFileInfo(right).fileName());
        else stale.emplace_back(d, *id);
    }
    noteUse(inUse);
    if (!stale.empty()) place(stale, std::nullopt);
}

void Wallpapers::refresh() {
    canRestore = Defaults::shared().stored(originalKey).isObject();
    if (working()) return;
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    current = displays.empty() ? std::nullopt : paintingShown(displays.front());
}

void Wallpapers::restore() {
    const QJsonValue stored = Defaults::shared().stored(originalKey);
    if (!stored.isObject()) return;
    const QJsonObject records = stored.toObject();
    for (auto it = records.begin(); it != records.end(); ++it)
        if (!it.value().isObject()) return; // no dictionary of records: nothing to put back
    if (job_) job_->cancelled = true;
    job_.reset();
    working = std::nullopt;

    struct PutBack {
        std::size_t remaining = 0;
        QStringList why;
        QJsonObject keep;
    };
    auto state = std::make_shared<PutBack>();
    state->keep = records;
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const std::vector<QString> keys = WallpaperFiles::keys(displays);
    std::vector<std::pair<std::size_t, QString>> todo; // display index, record key
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const QString key = records.contains(keys[i]) ? keys[i] : QStringLiteral("main");
        const QJsonObject record = records.value(key).toObject();
        const QJsonValue path = record.value("path");
        const auto local = path.isString() ? WallpaperFiles::localPath(path.toString()) : std::nullopt;
        // A display whose saved file is gone keeps what it shows.
        if (!local || !QFileInfo(*local).isFile()) continue;
        todo.emplace_back(i, key);
    }
    auto done = [state, records, self = std::weak_ptr<Wallpapers*>(self_)] {
        auto manager = self.lock();
        if (!manager) return;
        Wallpapers& m = **manager;
        if (state->why.isEmpty()) {
            // What the store kept for displays not here now goes with the records.
            for (auto it = records.begin(); it != records.end(); ++it) {
                const QJsonObject record = it.value().toObject();
                DesktopPicture::shared().forget({record.value("path").toString(), record.value("options"), record.value("desktop").toString()});
            }
            Defaults::shared().remove(originalKey);
            m.canRestore = false;
            m.current = std::nullopt;
            m.tidy({});
            return;
        }
        // Keep what was not put back, so the user can try again; refresh() says what shows.
        logLine(QStringLiteral("couldn't put back your wallpaper: ") + state->why.join(QStringLiteral("; ")));
        Defaults::shared().set(originalKey, state->keep);
        m.refresh();
    };
    state->remaining = todo.size();
    if (todo.empty()) return done();
    for (const auto& [i, key] : todo) {
        const QJsonObject record = records.value(key).toObject();
        const StoredPicture picture{record.value("path").toString(), record.value("options"), record.value("desktop").toString()};
        DesktopPicture::shared().putBack(displays[i], picture, [state, done, recordKey = keys[i]](std::optional<QString> why) {
            if (why) state->why << *why;
            else state->keep.remove(recordKey);
            if (--state->remaining == 0) done();
        });
    }
}

void Wallpapers::noteUse(const std::set<QString>& names) {
    Defaults& d = Defaults::shared();
    QJsonObject use = WallpaperFiles::readUse(d.stored(QStringLiteral("wallpaperUse")));
    const double now = Clock::shared().wall();
    for (const QString& name : names) use.insert(name, now);
    d.set(QStringLiteral("wallpaperUse"), use);
}

void Wallpapers::tidy(const std::set<QString>& keeping) {
    std::set<QString> inUse = keeping;
    for (const QString& path : DesktopPicture::shared().referenced()) inUse.insert(QFileInfo(path).fileName());
    WallpaperFiles::sweep(folder_, inUse, Defaults::shared(), Clock::shared().wall());
}

void Wallpapers::watch() {
    Screens::shared().watch([self = std::weak_ptr<Wallpapers*>(self_)] {
        if (auto manager = self.lock()) (*manager)->freshen();
    });
    // Another workspace may show another picture (Xfce keeps one per workspace): prepare it
    // again if it no longer fits, then say what shows now.
    Workspace::shared().watchSpaces([self = std::weak_ptr<Wallpapers*>(self_)] {
        auto manager = self.lock();
        if (!manager) return;
        (*manager)->freshen();
        (*manager)->refresh();
    });
}

WallpaperWorker& Wallpapers::worker() {
    if (!worker_) worker_ = std::make_unique<WallpaperWorker>();
    return *worker_;
}

std::optional<QImage> Wallpapers::thumbnail(const QString& id) {
    if (auto cached = thumbs_.find(id); cached != thumbs_.end()) return cached->second;
    // Looked up again on every call: an unknown id is never cached.
    auto image = WallpaperArt::draw(id, thumbnailSize);
    if (!image) return std::nullopt;
    return thumbs_.emplace(id, std::move(*image)).first->second;
}

const std::vector<Wallpapers::Item>& Wallpapers::all() {
    static const std::vector<Item> items = [] {
        std::vector<Item> out;
        for (const WallpaperArt::Painting& p : WallpaperArt::paintings()) out.push_back({QLatin1String(p.id), QLatin1String(p.name)});
        return out;
    }();
    return items;
}

std::optional<QString> Wallpapers::fitting(const QString& id, QSizeF size, const QString& target, const std::atomic_bool* cancelled) {
    if (auto why = WallpaperFitting::sizeProblem(size)) return why;
    if (!WallpaperArt::known(id)) return QStringLiteral("there is no painting named \"%1\"").arg(id);
    const QSize pixels(static_cast<int>(size.width()), static_cast<int>(size.height()));
    const auto cancel = QStringLiteral("cancelled");
    if (cancelled && *cancelled) return cancel;
    // Drawn in 16 bits a channel so that the grain, added on the way down to 8, dithers the skies.
    const auto deep = WallpaperArt::draw(id, pixels, QImage::Format_RGBA64_Premultiplied);
    if (!deep) return QStringLiteral("not enough memory for a picture of %1 by %2").arg(pixels.width()).arg(pixels.height());
    if (cancelled && *cancelled) return cancel;
    const QImage grained = WallpaperFitting::addGrain(*deep, WallpaperFitting::grainSeed(id, pixels), cancelled);
    if (grained.isNull()) return cancelled && *cancelled ? cancel : QStringLiteral("not enough memory for the picture");
    return WallpaperFitting::writeReplacing(grained, target, cancelled);
}

} // namespace tw
