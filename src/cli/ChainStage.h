#pragma once

#include "app/Look.h"
#include "gfx/Layer.h"
#include "lights/LightShow.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>

namespace tw {
class Lumvine;
}

// What the offline renders of bulb chains ("--snapshot", "--dock") share: a root layer over a
// drawn backdrop, a short run of fixed frames that hangs, swings and lights real chains, and the
// picture of the layer tree. Nothing here reads a clock, so the same choices always give the
// same picture.
namespace tw::Snapshot {

// The length of one frame of a settling run.
constexpr double settleFrame = 1.0 / 60;
// When the chain layers are drawn: long after every chain's fade-in.
constexpr double drawnAt = 5;

// The root of a render: `size` points (its bounds, y up), with `backdrop` (an image of the same
// size at `scale` pixels a point) as its bottom layer. Chain layers go on top of it.
LayerPtr stageRoot(QSizeF size, const QImage& backdrop, double scale);

// A run of fixed frames with a twinkling light show of its own (the program's shared show is left
// as it is). Each frame: frame(k), then step() for every chain, in a fixed order.
class SettlingRun {
public:
    explicit SettlingRun(Palette palette);
    SettlingRun(const SettlingRun&) = delete;
    SettlingRun& operator=(const SettlingRun&) = delete;

    // Frame k: the chains' clock reads k frames; the show's runs 2 s ahead, so the twinkle is
    // past its first moments.
    void frame(int k);
    // One chain's step towards `to` at the frame's time, in a breeze, with `swing` of a move left
    // to the physics; then every bulb takes the show's level for it.
    void step(Lumvine& chain, QPointF to, double swing);

    double now() const { return now_; }

private:
    LightShow show_;
    int colourCount_;
    double now_ = 0;
};

// The layer tree drawn as presented at `now`: the root's bounds at `scale` pixels a point,
// ARGB32 premultiplied, sRGB.
QImage renderPicture(const LayerPtr& root, double scale, double now);

} // namespace tw::Snapshot
