#include "wallpapers/Wallpapers.h"

#include "wallpapers/WallpaperArt.h"
#include "wallpapers/WallpaperFitting.h"

namespace tw {

Wallpapers& Wallpapers::shared() {
    static Wallpapers wallpapers;
    return wallpapers;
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
