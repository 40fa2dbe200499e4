#include "tour/Art.h"

#include "app/AppIcons.h"
#include "app/MenuIcon.h"
#include "app/Prefs.h"
#include "gfx/Blur.h"
#include "lights/LightShow.h"

#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <map>

namespace tw::Art {

namespace {

std::map<std::pair<long, int>, Icon>& icons() {
    static std::map<std::pair<long, int>, Icon> cache;
    return cache;
}

// Half away from zero, as the sides are keyed.
long roundHalfAway(double v) { return std::lround(v); }

} // namespace

Icon icon(double side, double pixelRatio) {
    const long key = roundHalfAway(side);
    // At least two pixels a point, more on a screen of a higher ratio.
    const int ratio = std::max(2, int(std::ceil(pixelRatio)));
    auto& cache = icons();
    if (auto it = cache.find({key, ratio}); it != cache.end()) return it->second;
    const double pad = double(roundHalfAway(0.22 * side));
    const double canvas = side + 2 * pad;
    const int pixels = int(std::lround(canvas * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        const QImage cane = MenuIcon::tray(int(std::lround(side * ratio)), QColor());
        int margin = 0;
        // A shadow of black at 0.35 blurred by a tenth of the side, a little below the cane.
        const QImage shadow = shadowImage(cane, 0.1 * side * ratio / 2, QColor::fromRgbF(0, 0, 0, 0.35), &margin);
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF at(pad * ratio, pad * ratio);
        p.drawImage(at + QPointF(-margin, -margin + 0.04 * side * ratio), shadow);
        p.drawImage(at, cane);
    }
    image.setDevicePixelRatio(ratio);
    Icon made{image, pad};
    cache.emplace(std::make_pair(key, ratio), made);
    return made;
}

std::size_t iconsCached() { return icons().size(); }

const std::vector<const char*>& dockApps() {
    static const std::vector<const char*> names{"Finder", "Safari", "Messages", "Mail",
                                                "Music",  "Photos", "Calendar", "Notes"};
    return names;
}

std::vector<QImage> dockIcons(const std::function<QImage(const char* name)>& themed) {
    std::vector<QImage> out;
    for (const char* name : dockApps()) {
        QImage picture = themed(name);
        if (!picture.isNull()) out.push_back(std::move(picture));
    }
    out.push_back(MenuIcon::tray(128, QColor()));
    return out;
}

const std::vector<QImage>& dockIcons() {
    static const std::vector<QImage> pictures = [] {
        // A session that names no icon theme of its own gets the common one, as the dock render
        // does.
        AppIcons::chooseIconTheme();
        return dockIcons([](const char* name) {
            const AppIcons::App* app = AppIcons::app(name);
            return app ? AppIcons::themed(*app, 128) : QImage();
        });
    }();
    return pictures;
}

double bulbLevel(int q, int color, int colors, double phase, double speed, double time) {
    double f;
    if (Prefs::shared().rhythm() == Rhythm::music) {
        f = LightShow::shared().level(q, color, colors, phase, speed);
    } else {
        const double s = 0.5 + 0.5 * std::sin(phase + speed * time);
        f = 0.62 + 0.38 * s * s;
    }
    return std::clamp(f, 0.0, 1.1);
}

QColor litColor(const RGB& c, double f) {
    const double l = std::min(f, 1.0);
    const auto part = [l](double v) {
        v *= 1 - (1 - l) * 0.5;
        return v + (1 - v) * 0.35 * l;
    };
    return QColor::fromRgbF(float(part(c.r)), float(part(c.g)), float(part(c.b)));
}

void glow(QPainter& p, QPointF centre, double radius, const RGB& c, double f, double a, double b) {
    if (radius <= 0) return;
    QRadialGradient g(centre, radius);
    g.setColorAt(0, c.color(std::clamp(a * f, 0.0, 1.0)));
    g.setColorAt(0.5, c.color(std::clamp(b * f, 0.0, 1.0)));
    g.setColorAt(1, c.color(0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

} // namespace tw::Art
