#pragma once

#include "app/Look.h"
#include "gfx/Layer.h"
#include "gfx/RoundLayer.h"

#include <QColor>

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace tw {

struct BulbSprites;

// A bulb's lit glass: it carries the light (its opacity, set or animated, damages where the glass
// is when 8 bits show the change) but draws nothing itself: the body under it draws the light
// together with the unlit bulb (BulbBody).
class BulbGlass : public Layer {
public:
    static std::shared_ptr<BulbGlass> make() { return std::make_shared<BulbGlass>(); }
    // The glowing glass, on the body's canvas.
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    // (It draws nothing itself.)
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override { return picture_.isNull() ? QRectF() : bounds(); }

private:
    QImage picture_;
};

// The unlit bulb with its socket and, over it, its glass at the light the glass shows, as one
// picture composed once per level of that light that 8 bits show and kept: a bulb's body is one
// image drawn, however its light changes. The composed pictures are kept per pair of pictures
// until they come to `budget` bytes, then all forgotten at once (a palette's eight colours at
// two pixels a point, every level, come to about 8 MB; a twinkle uses a few dozen levels).
class BulbBody : public Layer {
public:
    static constexpr std::size_t budget = std::size_t(16) << 20;
    static std::shared_ptr<BulbBody> make() { return std::make_shared<BulbBody>(); }
    // The unlit bulb and the glass whose light goes over it (same frame, same canvas).
    void setPicture(const QImage& picture, std::shared_ptr<BulbGlass> glass);
    const QImage& picture() const { return picture_; }
    // The body composed with the glass's picture at `level` (0 ... 255). (For tests and
    // benchmarks: the bytes the kept pictures hold.)
    static const QImage& composed(const QImage& body, const QImage& glass, int level);
    static std::size_t composedBytes();

protected:
    void drawContent(DrawContext& context) const override;
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override { return picture_.isNull() ? QRectF() : bounds(); }
    int contentParts() const override { return picture_.isNull() ? 0 : 1; }

private:
    QImage picture_;
    std::weak_ptr<BulbGlass> glass_;
};

// The bulbs of a chain or a strand as layers: per bulb a holder (a zero-size layer at the
// bulb's point on the cord, turned and scaled) holding, from bottom to top, the halo, the unlit
// base and the lit glass (the base draws the glass's light with it: BulbBody). The lists always
// have the same length. The halo is round: it is drawn
// upright from pre-scaled sprites whatever the bulb's turn (gfx/RoundLayer.h), so that a frame
// copies a glow's pixels instead of sampling a turned picture.
//
// A bulb is drawn again only when that shows: its light by a level 8 bits show (the layers see
// to that, gfx/Layer.h), its halo's at the halos' pace (SlowPace::haloDue: set a chain's with
// setHaloOpacity; an animated one is paced by the renderer), its place and turn by an eighth of
// a device pixel (placeBulb). A breeze
// that sways a bulb by fractions of a pixel so repaints it a few times a second, not every frame.
struct BulbHolders {
    std::vector<LayerPtr> holders;
    std::vector<std::shared_ptr<RoundLayer>> halos;
    std::vector<std::shared_ptr<BulbBody>> bases;
    std::vector<std::shared_ptr<BulbGlass>> lits;

    // How far a bulb may move unseen: an eighth of a device pixel. Less moves no edge of its
    // glass or glow by more than an eighth of its step across a pixel, which the eye cannot tell
    // from a still bulb.
    static constexpr double unseenMove = 0.125;

    // Grows or shrinks to `count` bulbs in place: new holders go into `container` just below
    // `below` (on top when it is null), the last ones are taken out. Kept holders keep their
    // images and animations.
    void resizeBulbs(Layer& container, int count, double scale, const Layer* below = nullptr);
    // Gives bulb i its images at `scale`: base and lit hang below the holder's origin (the
    // socket end at the cord), the halo is centred on the glass.
    void dressBulb(std::size_t i, const BulbSprites& sprites, double scale);
    // Places bulb i's holder at `at` (its parent's points), turned by `angle` (radians,
    // counter-clockwise) and scaled by `size`, unless no point of the bulb would move by
    // unseenMove device pixels (`pixel`: points per device pixel) from where it was last placed,
    // or, without a beat of its sway's pace in this frame (`beat`: a chain's is SlowPace::swayBeats),
    // by a whole pixel: a
    // sway of fractions of a pixel is shown on the beats, a drag at once. A bulb newly made or
    // dressed is always placed.
    void placeBulb(std::size_t i, QPointF at, double angle, double size, double pixel, bool beat = true);

private:
    struct Placed {
        QPointF at{std::numeric_limits<double>::quiet_NaN(), 0};
        double angle = 0, size = 0;
        // How far from the holder's origin, in points, lie the farthest point a turn moves (the
        // glass's corners, or the halo's centre: the halo is drawn upright, so a turn only
        // carries it along) and the farthest point a change of size moves (the halo's rim).
        double turnReach = 0, sizeReach = 0;
    };
    std::vector<Placed> placed_;
};

// The wire of a chain or a strand with these bulbs: its width in points and its colour, the
// palette's cord colour, darkened a tenth for the heavier wires so they read as wire against a
// light background, at the style's alpha.
struct CordLook {
    double width;
    QColor color;
};
CordLook cordLook(Palette palette, BulbStyle style);

} // namespace tw
