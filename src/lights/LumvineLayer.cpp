#include "lights/LumvineLayer.h"

#include "lights/BulbArt.h"
#include "lights/DockBough.h"
#include "lights/DockShape.h"
#include "lights/Lumvine.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// How long a chain takes to fade in when it appears and out when it goes, in seconds.
constexpr double fadeIn = 0.25;
constexpr double fadeOut = 0.3;

} // namespace

LumvineLayer::LumvineLayer(Layer& parent) : container(Layer::make()), cord(ShapeLayer::make()) {
    container->setFrame(parent.bounds());
    cord->setFillColor(std::nullopt);
    cord->setLineCap(Qt::RoundCap);
    cord->setLineJoin(Qt::RoundJoin);
    container->addSublayer(cord);
    parent.addSublayer(container);
}

LumvineLayer::~LumvineLayer() { container->removeFromSuperlayer(); }

void LumvineLayer::dressSprites(const Lumvine& chain, Palette palette, double scale) {
    const std::span<const RGB> colours = colors(palette);
    const RGB socket = cordColor(palette, chain.style);
    for (std::size_t i = 0; i < chain.bulbs.size(); ++i) {
        const RGB& colour = colours[std::size_t(chain.bulbs[i].color) % colours.size()];
        dressBulb(i, BulbArt::sprites(chain.style, colour, socket, scale), scale);
    }
    const CordLook look = cordLook(palette, chain.style);
    cord->setContentsScale(scale);
    cord->setStrokeColor(look.color);
    cord->setLineWidth(look.width);
}

void LumvineLayer::cordPath(const Lumvine& chain, const ScreenInfo& screen, QPointF offset, QPainterPath& path) {
    path.clear();
    auto at = [&](int i) { return toLayer(QPointF(chain.x[std::size_t(i)], chain.y[std::size_t(i)]), screen, offset); };
    for (const std::vector<int>& points : chain.chains) {
        const std::size_t n = points.size();
        if (n < 2) continue;
        path.moveTo(at(points[0]));
        for (std::size_t j = 1; j + 1 < n; ++j) {
            const QPointF p = at(points[j]);
            const QPointF q = at(points[j + 1]);
            path.quadTo(p, (p + q) / 2);
        }
        path.lineTo(at(points[n - 1]));
    }
}

void LumvineLayer::render(const Lumvine& chain, const ScreenInfo& screen, Palette palette, double brightness, double now,
                          QPointF offset) {
    const int count = int(chain.bulbs.size());
    resizeBulbs(*container, count, screen.scale);

    const SpriteKey key{chain.style, palette, screen.scale, count};
    if (key != spriteKey_) {
        spriteKey_ = key;
        dressSprites(chain, palette, screen.scale);
    }

    // Slow changes wait for the beats of the slow pace (SlowPace), shared by every chain: the
    // glow and the sway for the glow's, the halos for theirs.
    const bool swayBeat = SlowPace::beat(renderedAt_, now, SlowPace::swayBeats);
    const bool glowBeat = SlowPace::beat(renderedAt_, now, SlowPace::glowBeats);
    const bool haloBeat = SlowPace::beat(renderedAt_, now, SlowPace::haloBeats);
    const bool restingHaloBeat = SlowPace::beat(renderedAt_, now, SlowPace::restingHaloBeats);
    renderedAt_ = now;

    // The cord is laid again only when some rope point moved by what shows (the bulbs' rule,
    // BulbHolders::placeBulb), or the display or the offset changed; its bulbs then follow it.
    const double pixel = 1 / screen.scale;
    const bool relaid = cordMoved(chain, screen, offset, (swayBeat ? BulbHolders::unseenMove : 1.0) * pixel);
    if (relaid) {
        QPainterPath& path = paths_[nextPath_];
        cordPath(chain, screen, offset, path);
        if (path != cord->path()) {
            cord->setPath(path);
            nextPath_ ^= 1;
        }
    }

    if (chain.kind.type() == LumvineKind::Case::bough) dressBough(chain, chain.kind.edge(), screen, palette, offset);
    else dropBough();

    const double in = std::clamp((now - chain.born) / fadeIn, 0.0, 1.0);
    const double out = chain.dying ? std::clamp(1 - (now - *chain.dying) / fadeOut, 0.0, 1.0) : 1.0;
    container->setOpacity(in * out);

    // The setting dims the glow more than the glass: at its lowest the glass keeps about a third
    // of its light and the halo a fifth.
    const double h = std::isnan(brightness) ? 0.2 : std::clamp(brightness, 0.2, 1.4);
    const double l = std::min(0.15 + h, 1.0);
    const double scale = bulbScale(chain.style);
    // The bough's row of bulbs glowing steadily keeps a resting pace (SlowPace::restingDue),
    // which needs each glass's level at the glow beat before. (A twinkle's halos move too fast
    // for it: they keep the halos' pace.)
    const bool resting = steadyGlow && chain.kind.type() == LumvineKind::Case::bough;
    if (resting) beatLevels_.resize(std::size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const Bulb& bulb = chain.bulbs[std::size_t(i)];
        const double b = std::max(bulb.bright, 0.0);
        // A turn by the swing angle (counter-clockwise in this y-up space is the same turn as the
        // angle's in top-left screen space) of the sprite scaled up by its style.
        placeBulb(std::size_t(i), toLayer(QPointF(chain.x[std::size_t(bulb.p)], chain.y[std::size_t(bulb.p)]), screen, offset),
                  bulb.angle, scale, pixel, swayBeat || relaid);
        const double glass = std::min(std::pow(b, 1.15) * l, 1.0);
        const double halo = std::min(std::pow(b, 1.7) * h * 0.95, 1.0);
        if (resting) {
            int& glassAtBeat = beatLevels_[std::size_t(i)];
            lits[std::size_t(i)]->setRestingOpacity(glass, glowBeat, glassAtBeat, SlowPace::restingGlassLevels, SlowPace::restingGlassSoon);
            if (glowBeat) glassAtBeat = visibleLevel(glass);
            halos[std::size_t(i)]->setPacedOpacity(halo, restingHaloBeat, SlowPace::restingHaloSoon);
        } else {
            lits[std::size_t(i)]->setPacedOpacity(glass, glowBeat, SlowPace::glowLevels);
            halos[std::size_t(i)]->setHaloOpacity(halo, glowBeat, haloBeat);
        }
    }
}

bool LumvineLayer::cordMoved(const Lumvine& chain, const ScreenInfo& screen, QPointF offset, double still) {
    bool moved = screen.quartz != cordQuartz_ || offset != cordOffset_ || chain.chains != cordChains_ ||
                 chain.x.size() != cordX_.size() || chain.y.size() != cordY_.size();
    for (std::size_t i = 0; !moved && i < cordX_.size(); ++i)
        moved = !(std::hypot(chain.x[i] - cordX_[i], chain.y[i] - cordY_[i]) < still);
    if (!moved) return false;
    cordQuartz_ = screen.quartz;
    cordOffset_ = offset;
    if (chain.chains != cordChains_) cordChains_ = chain.chains;
    cordX_.assign(chain.x.begin(), chain.x.end());
    cordY_.assign(chain.y.begin(), chain.y.end());
    return true;
}

void LumvineLayer::dressBough(const Lumvine& chain, DockEdge edge, const ScreenInfo& screen, Palette palette,
                              QPointF offset) {
    if (!boughBack) {
        boughBack = Layer::make();
        boughFront = Layer::make();
        boughBack->setContentsGravity(Gravity::resize);
        boughFront->setContentsGravity(Gravity::resize);
        // The band lies behind the wire and the bulbs; the holly and bows over the wire but
        // under the bulbs.
        container->insertSublayer(boughBack, 0);
        container->insertSublayerAbove(boughFront, cord.get());
    }

    const DockShape shape(chain.size, edge);
    const BoughKey key{std::lround(shape.length), std::lround(shape.depth), palette, screen.scale};
    if (key != boughKey_) {
        boughKey_ = key;
        const DockBough::Art art = DockBough::art(shape, ribbon(palette), screen.scale);
        const QRectF bounds(QPointF(0, 0), art.size);
        boughBack->setContents(art.back);
        boughFront->setContents(art.front);
        for (const LayerPtr& l : {boughBack, boughFront}) {
            l->setContentsScale(screen.scale);
            l->setAnchorPoint(art.anchor);
            l->setBounds(bounds);
        }
    }

    // The art is drawn for a bottom Dock, its anchor on the corner where the bough starts: the
    // Dock's top-left. A side Dock's bough starts at its top (left Dock) or its bottom (right
    // Dock), on the side that faces the screen, and the art is turned a quarter so that its
    // top faces the screen too. Turns are counter-clockwise in this y-up space.
    const QRectF dock(chain.origin, chain.size);
    QPointF corner = dock.topLeft();
    QTransform turn;
    switch (edge) {
    case DockEdge::bottom: break;
    case DockEdge::left:
        corner = dock.topRight();
        turn = QTransform(0, -1, 1, 0, 0, 0); // -pi/2: along the Dock runs down the screen
        break;
    case DockEdge::right:
        corner = dock.bottomLeft();
        turn = QTransform(0, 1, -1, 0, 0, 0); // +pi/2: along the Dock runs up the screen
        break;
    }
    const QPointF at = toLayer(corner, screen, offset);
    for (const LayerPtr& l : {boughBack, boughFront}) {
        l->setPosition(at);
        l->setTransform(turn);
    }
}

void LumvineLayer::dropBough() {
    if (!boughBack) return;
    boughBack->removeFromSuperlayer();
    boughFront->removeFromSuperlayer();
    boughBack.reset();
    boughFront.reset();
    boughKey_ = {};
}

void LumvineLayer::setMask(std::optional<std::span<const QRectF>> rects) {
    if (!rects) {
        if (!maskRects) return;
        maskRects.reset();
        container->setMaskRects(std::nullopt);
        return;
    }
    if (maskRects && std::ranges::equal(*maskRects, *rects)) return;
    maskRects.emplace(rects->begin(), rects->end());
    container->setMaskRects(maskRects);
}

} // namespace tw
