#pragma once

#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "snow/Snow.h"

#include <QPointF>
#include <QRandomGenerator>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <QString>

namespace tw {

// A headless rig for the snow model: one made-up 1440 × 900 pt display with two windows and a
// Dock, a plain layer in place of the display's overlay, fixed frames of 1/60 s and a scripted
// pointer. Chance enters only through the seed, so the same seed and script replay the
// same snow (with the same reduced-motion and low-power settings, which the model follows).
//
// The snow check and the scene render play their scenarios on it; the unit tests do too.
class SnowStage {
public:
    SnowStage(SnowAmount amount, std::uint64_t seed);

    // Runs n frames; none when n is not above 0.
    void step(int frames);
    // Moves the pointer in a straight line to `to`, one frame per step, at `speed` pt/s; option
    // none keeps the Option state. Without a pointer, the pointer jumps there (three frames).
    // A speed that is not above 0 or not finite jumps in one frame; a target that is not finite
    // runs no frame.
    void move(QPointF to, double speed, std::optional<bool> option = std::nullopt);
    // Keeps the pointer still for `seconds` (no frame when not finite or not above 0).
    void hold(double seconds, std::optional<bool> option = std::nullopt);
    // Dusts the front, back and Dock piles to `depth` of their capacity, then one frame.
    void heap(double depth);
    // The snow lying in all the piles, square points.
    double allSnow() const;
    // Carries the held ball over to x and lowers it gently onto a surface whose top is at
    // `bottom`, then lets Alt go; nothing without a pointer.
    void setDown(double x, double bottom);
    // Rolls three balls from the back window and the Dock and stacks them at x on the front
    // window: a little snowman.
    void buildLittleSnowman(double x);
    // Rolls three balls along the front window and stacks them at x on the back window. With
    // SNOW_DEBUG in the environment, notes each roll and set-down on standard output.
    void buildSecondSnowman(double x);

    const ScreenInfo screen;
    const LayerPtr overlay;
    // The snowball fights' choices of thrower and target, seeded with the stage (the model takes
    // them from the system's generator otherwise).
    QRandomGenerator fights;
    Snow snow;
    QRectF front{170, 230, 620, 440};
    QRectF back{760, 150, 560, 420};
    const QRectF dock{420, 822, 600, 66};
    SnowAmount amount;
    bool falling = true;
    bool ploughs = false;
    double now = 100;
    std::optional<Snow::Pointer> pointer;

    static constexpr std::uint32_t frontID = 7;
    static constexpr std::uint32_t backID = 3;

private:
    void frame();
    // Takes the pointer away, then rolls a ball with Alt held from `from` to `to` at 420 pt/s.
    void roll(QPointF from, QPointF to);
    // The top of the highest lying ball, or `otherwise` when none lies.
    double highestTop(double otherwise) const;
    static constexpr double dt = 1.0 / 60;
};

} // namespace tw
