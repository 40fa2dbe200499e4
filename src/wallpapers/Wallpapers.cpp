#include "wallpapers/Wallpapers.h"

#include "wallpapers/WallpaperArt.h"
#include "wallpapers/WallpaperFitting.h"
#include "wallpapers/WallpaperWorker.h"

#include "platform/MainQueue.h"

#include <QCoreApplication>

namespace tw {

Wallpapers& Wallpapers::shared() {
    static Wallpapers wallpapers;
    return wallpapers;
}

Wallpapers::Wallpapers() : self_(std::make_shared<Wallpapers*>(this)) {
    // The worker draws with Qt's painter and answers through the application's queue: it stops
    // before the application goes, not at the static destruction after it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [self = std::weak_ptr<Wallpapers*>(self_)] {
            if (auto manager = self.lock()) (*manager)->stop();
        });
    // The thumbnails first, so the pages that show them rarely wait; each comes back to the main
    // thread on its own.
    std::vector<QString> ids;
    for (const Item& item : all()) ids.push_back(item.id);
    worker().run([ids, self = std::weak_ptr<Wallpapers*>(self_)] {
        for (const QString& id : ids) {
            if (self.expired()) return;
            auto image = WallpaperArt::draw(id, thumbnailSize);
            if (!image) continue;
            MainQueue::shared().async([self, id, image = std::move(*image)] {
                if (auto manager = self.lock()) (*manager)->thumbs_.emplace(id, image);
            });
        }
    });
}

Wallpapers::~Wallpapers() { stop(); }

void Wallpapers::stop() {
    // Jobs check for the manager before each piece of work; the one under way is waited for.
    self_.reset();
    worker_.reset();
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
