#include "lights/StrandLayer.h"

#include "app/Prefs.h"
#include "app/SplitMix.h"
#include "lights/BulbArt.h"
#include "lights/Lumvine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {
namespace {

constexpr double tackSize = 7;

// Brightness as the strands take it: 0 ... 1, and full for a value that is not a number.
double heldBrightness(double b) { return std::isnan(b) ? 1.0 : std::clamp(b, 0.0, 1.0); }

} // namespace

const QString StrandLayer::twinkleKey = QStringLiteral("twinkle");

StrandLook StrandLook::now() { return of(Prefs::shared()); }

StrandLook StrandLook::of(const Prefs& prefs) { return {prefs.rhythm() != Rhythm::steady, heldBrightness(prefs.brightness())}; }

// The tacks are pins of the same colour as the palette's bows.
RGB StrandLayer::tackColor(Palette palette) { return ribbon(palette); }

StrandLayer::StrandLayer(Layer& parent) : container(Layer::make()), cord(ShapeLayer::make()) {
    container->setFrame(parent.bounds());
    container->setMasksToBounds(false);
    cord->setFillColor(std::nullopt);
    cord->setLineCap(Qt::RoundCap);
    cord->setLineJoin(Qt::RoundJoin);
    container->addSublayer(cord);
    parent.addSublayer(container);
}

StrandLayer::~StrandLayer() { container->removeFromSuperlayer(); }

void StrandLayer::show(const StrandShape& shape, Palette palette, double height, double scale, const StrandLook& look,
                       std::uint64_t seed) {
    Transaction transaction;
    auto flip = [height](QPointF p) { return QPointF(p.x(), height - p.y()); };

    shape.bulbs(bulbs_, line_);
    const int count = int(bulbs_.size());
    resizeBulbs(*container, count, scale, tacks.empty() ? nullptr : tacks.front().get());

    const ArtKey key{shape.style, palette, scale, count, heldBrightness(look.brightness), look.twinkle};
    if (key != artKey_) {
        artKey_ = key;
        rebuildArt(palette, scale, look, seed, shape.style);
    }

    // The cord: the same quadratic curves the shape samples.
    QPainterPath& path = paths_[nextPath_];
    path.clear();
    if (!shape.points.empty()) {
        path.moveTo(flip(shape.points.front()));
        for (std::size_t i = 1; i < shape.points.size(); ++i)
            path.quadTo(flip(shape.control(shape.points[i - 1], shape.points[i])), flip(shape.points[i]));
    }
    cord->setFrame(container->bounds());
    if (path != cord->path()) {
        cord->setPath(path);
        nextPath_ ^= 1;
    }

    // The bulbs lean a little with the cord (its slope folded into a half turn and taken into
    // the layers' y-up terms), and alternately left and right.
    const double bulbScale = tw::bulbScale(shape.style);
    for (int i = 0; i < count; ++i) {
        const StrandShape::Bulb& b = bulbs_[std::size_t(i)];
        const double s = b.slope;
        const double lean = s < -std::numbers::pi / 2 ? -std::numbers::pi - s : s > std::numbers::pi / 2 ? std::numbers::pi - s : -s;
        const double angle = lean * 0.35 + (i % 2 == 0 ? 0.13 : -0.13);
        placeBulb(std::size_t(i), flip(b.at), angle, bulbScale, 1 / scale);
    }

    placeTacks(shape, palette, height, scale);

    // The extent: the sampled cord grown by the reach of a bulb hanging from it (its glass and
    // glow, at the style's scale) and of the tacks.
    extent = QRectF();
    if (!shape.points.empty()) {
        double left = shape.points.front().x(), right = left, top = shape.points.front().y(), bottom = top;
        const std::vector<QPointF>& samples = shape.points.size() < 2 ? shape.points : line_;
        for (const QPointF& p : samples) {
            left = std::min(left, p.x()), right = std::max(right, p.x());
            top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
        }
        double reach = tackSize;
        if (count > 0) {
            const BulbSprites& s = BulbArt::sprites(shape.style, colors(palette)[0], cordColor(palette, shape.style), scale);
            reach = std::max(reach, (std::max(s.size.height(), s.glassCenter + s.haloRadius)) * bulbScale);
        }
        extent = QRectF(left, top, right - left, bottom - top).adjusted(-reach, -reach, reach, reach);
    }
}

void StrandLayer::rebuildArt(Palette palette, double scale, const StrandLook& look, std::uint64_t seed, BulbStyle style) {
    const double brightness = heldBrightness(look.brightness);
    const double litAlpha = std::min(brightness + 0.15, 1.0);
    const double haloAlpha = std::min(0.95 * brightness, 1.0);
    const std::span<const RGB> colours = colors(palette);
    const RGB socket = cordColor(palette, style);
    SplitMix random(seed);
    for (std::size_t i = 0; i < holders.size(); ++i) {
        dressBulb(i, BulbArt::sprites(style, colours[i % colours.size()], socket, scale), scale);
        lits[i]->setOpacity(litAlpha);
        halos[i]->setOpacity(haloAlpha);
        lits[i]->removeAllAnimations();
        halos[i]->removeAllAnimations();
        if (!look.twinkle) continue;
        // Each strand's own fixed pattern: the generator restarts from its seed at every
        // rebuild and every launch.
        Animation twinkle;
        twinkle.key = Animation::Key::opacity;
        twinkle.duration = 1.4 + 1.8 * random.unit();
        twinkle.timeOffset = 6 * random.unit();
        twinkle.autoreverses = true;
        twinkle.repeatCount = Animation::repeatForever;
        twinkle.timing = Timing::easeInEaseOut;
        twinkle.from = litAlpha;
        twinkle.to = 0.62 * litAlpha;
        lits[i]->addAnimation(twinkle, twinkleKey);
        twinkle.from = haloAlpha;
        twinkle.to = 0.4 * haloAlpha;
        halos[i]->addAnimation(twinkle, twinkleKey);
    }
    const CordLook cordLook = tw::cordLook(palette, style);
    cord->setContentsScale(scale);
    cord->setStrokeColor(cordLook.color);
    cord->setLineWidth(cordLook.width);
}

void StrandLayer::placeTacks(const StrandShape& shape, Palette palette, double height, double scale) {
    while (tacks.size() < shape.points.size()) {
        auto tack = Layer::make();
        tack->setBounds(QRectF(0, 0, tackSize, tackSize));
        tack->setCornerRadius(tackSize / 2);
        tack->setShadowColor(QColor(0, 0, 0));
        tack->setShadowOpacity(0.35);
        tack->setShadowRadius(1.2);
        tack->setShadowOffset(QPointF(0, -0.8));
        // The shadow of the round pin, given as its outline: the renderer then keeps the blurred
        // shadow as a picture, instead of painting the tack apart and blurring its alpha again at
        // every repaint that meets it (a twinkling neighbour's, thirty times a second).
        QPainterPath round;
        round.addRoundedRect(QRectF(0, 0, tackSize, tackSize), tackSize / 2, tackSize / 2);
        tack->setShadowPath(round);
        auto highlight = Layer::make();
        highlight->setFrame(QRectF(1.6, 3.6, 2.2, 2.2));
        highlight->setCornerRadius(1.1);
        highlight->setBackgroundColor(QColor::fromRgbF(1, 1, 1, 0.75f));
        tack->addSublayer(highlight);
        container->addSublayer(tack);
        tacks.push_back(std::move(tack));
    }
    while (tacks.size() > shape.points.size()) {
        tacks.back()->removeFromSuperlayer();
        tacks.pop_back();
    }
    const QColor colour = tackColor(palette).color();
    for (std::size_t i = 0; i < tacks.size(); ++i) {
        tacks[i]->setBackgroundColor(colour);
        tacks[i]->setContentsScale(scale);
        tacks[i]->setPosition(QPointF(shape.points[i].x(), height - shape.points[i].y()));
    }
}

} // namespace tw
