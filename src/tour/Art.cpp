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
#include <tuple>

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

void drawFitted(QPainter& p, const QImage& picture, const QRectF& r) {
    if (picture.isNull() || !(r.width() > 0) || !(r.height() > 0)) return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QSize px(std::max(1, int(std::lround(r.width() * dpr))), std::max(1, int(std::lround(r.height() * dpr))));
    using Key = std::tuple<qint64, int, int>;
    static std::map<Key, QImage> copies;
    const Key key{picture.cacheKey(), px.width(), px.height()};
    auto it = copies.find(key);
    if (it == copies.end()) {
        // A handful of sizes are in use at a time; a stage of another size starts the set again.
        if (copies.size() > 256) copies.clear();
        QImage copy = picture.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        copy.setDevicePixelRatio(dpr);
        it = copies.emplace(key, std::move(copy)).first;
    }
    p.drawImage(r.topLeft(), it->second);
}

void kept(QPainter& p, const QRectF& area, const QString& key, const std::function<void(QPainter&)>& paint) {
    const QTransform device = p.deviceTransform();
    const double unit = device.m11();
    if (device.type() > QTransform::TxScale || device.m22() != unit || !(unit > 0) || area.isEmpty()) {
        // What `paint` sets on the painter stays with this drawing, as it does with a picture's.
        p.save();
        paint(p);
        p.restore();
        return;
    }
    // The area widened to whole device pixels.
    const QRect pixels = device.mapRect(area).toAlignedRect();
    static std::map<QString, QImage> pictures;
    const QString full = key + QStringLiteral(" %1 %2 %3 %4 %5").arg(pixels.x()).arg(pixels.y()).arg(pixels.width())
                                   .arg(pixels.height()).arg(unit);
    auto it = pictures.find(full);
    if (it == pictures.end()) {
        // A few hundred are in use at a time (the strands' bulbs at each brightness, some pixels
        // each); a stage of another size or look starts the set again.
        if (pictures.size() >= 1024) pictures.clear();
        QImage picture(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter q(&picture);
        q.setRenderHints(p.renderHints());
        q.translate(-pixels.topLeft());
        q.setTransform(device, true);
        paint(q);
        q.end();
        picture.setDevicePixelRatio(unit);
        it = pictures.emplace(full, std::move(picture)).first;
    }
    const QPointF at = device.inverted().map(QPointF(pixels.topLeft()));
    p.drawImage(at, it->second);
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
    if (!(radius > 0) || !(f > 0)) return;
    // The gradient is drawn once per colour, size and pixel ratio at its brightest and then
    // copied at the bulb's brightness: a gradient filled anew for each bulb on each frame would
    // cost most of the frame.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() * std::sqrt(std::abs(p.transform().determinant())) : 1;
    const int px = std::max(2, int(std::lround(2 * radius * dpr)));
    using Key = std::tuple<QRgb, int, int, int>;
    static std::map<Key, QImage> sprites;
    const Key key{c.color().rgb(), px, int(std::lround(a * 1000)), int(std::lround(b * 1000))};
    auto it = sprites.find(key);
    if (it == sprites.end()) {
        if (sprites.size() > 512) sprites.clear();
        QImage sprite(px, px, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter g(&sprite);
        g.setRenderHint(QPainter::Antialiasing);
        QRadialGradient fill(QPointF(px / 2.0, px / 2.0), px / 2.0);
        fill.setColorAt(0, c.color(std::clamp(a, 0.0, 1.0)));
        fill.setColorAt(0.5, c.color(std::clamp(b, 0.0, 1.0)));
        fill.setColorAt(1, c.color(0));
        g.setPen(Qt::NoPen);
        g.setBrush(fill);
        g.drawEllipse(QRectF(0, 0, px, px));
        g.end();
        it = sprites.emplace(key, std::move(sprite)).first;
    }
    p.save();
    p.setOpacity(p.opacity() * std::min(f, 1.0));
    // At its own pixel size: copied, never scaled.
    QImage& sprite = it->second;
    sprite.setDevicePixelRatio(dpr);
    const double side = px / dpr;
    p.drawImage(QPointF(centre.x() - side / 2, centre.y() - side / 2), sprite);
    p.restore();
}

} // namespace tw::Art
