#pragma once

#include "gfx/Blit.h"
#include "gfx/Layer.h"
#include "gfx/Sprites.h"

#include <cstdint>

namespace tw {

// One kind of particle a ParticleLayer emits. Every "range" spreads a value evenly over
// value ± range for each particle; rates are per second.
struct ParticleCell {
    QString name;
    QImage contents;            // the particle's image, shown upright at its centre
    double contentsScale = 1;   // image pixels per point
    double birthRate = 0;       // particles per second (times the layer's birthRate)
    double lifetime = 0;        // seconds
    double lifetimeRange = 0;
    double velocity = 0;        // points per second
    double velocityRange = 0;
    // Direction: longitude 0 points down (-y); angles turn counter-clockwise, so π/2 points
    // right. Each particle's direction is spread over longitude ± range / 2.
    double emissionLongitude = 0;
    double emissionRange = 0;
    double xAcceleration = 0;   // points per second²
    double yAcceleration = 0;
    double scale = 1;           // of the image's size in points
    double scaleRange = 0;
    double scaleSpeed = 0;
    double spin = 0;            // radians per second, counter-clockwise
    double spinRange = 0;
    QColor color{255, 255, 255};  // multiplies the image; its alpha is the starting alpha
    double alphaRange = 0;
    double alphaSpeed = 0;
};

// A particle emitter. Particles are born at random places on the emitter shape (centred on
// emitterPosition, emitterSize wide and high) and fly by their cell's rules, in the layer's space.
// Everything random comes from one generator seeded by `seed`, and the layer moves only when it
// is stepped: the renderer advances it to each frame's media time, or a caller steps it by hand,
// so the same seed and the same steps give the same particles, pixel for pixel.
//
// The cull rectangle (layer space), when set, bounds what is drawn, and a particle that has left
// it downwards and cannot come back (falling, with no upward acceleration) is dropped early.
//
// Drawing. A cell's image is averaged down to the size drawn, never merely sampled, so a small
// particle is equally bright wherever it falls between pixels (gfx/Sprites.h). Upright particles
// (no spin) drawn by the renderer straight into its bitmap are copied from pre-scaled sprites:
// their size to the nearest 1/16 octave, their place to the nearest quarter pixel, a few rows of
// vector loads each (the fast path of a snowfall's thousands of dots). Turned ones, and drawing
// through a painter, sample an averaged level of the image through the particle's transform. A
// renderer repaints only the boxes of the particles, where they were and where they are.
class ParticleLayer : public Layer {
public:
    enum class Shape { point, line, rectangle };

    static std::shared_ptr<ParticleLayer> make() { return std::make_shared<ParticleLayer>(); }

    QPointF emitterPosition() const { return emitterPosition_; }
    void setEmitterPosition(QPointF p) { emitterPosition_ = p; }
    QSizeF emitterSize() const { return emitterSize_; }
    void setEmitterSize(QSizeF s) { emitterSize_ = s; }
    Shape emitterShape() const { return shape_; }
    void setEmitterShape(Shape s) { shape_ = s; }
    // Multiplies every cell's birth rate: 0 stops emitting (particles in the air keep flying).
    double birthRate() const { return birthRate_; }
    void setBirthRate(double r);
    std::uint64_t seed() const { return seed_; }
    // Restarts the generator.
    void setSeed(std::uint64_t s);
    const std::optional<QRectF>& cullRect() const { return cull_; }
    void setCullRect(std::optional<QRectF> r) { cull_ = r; }

    const std::vector<ParticleCell>& cells() const { return cells_; }
    void setCells(std::vector<ParticleCell> cells);
    // A cell by name, for changing it in place (rates, speeds, wind); null when none has it.
    // Accelerations apply to the particles already in the air (wind); the other values to the
    // particles born after the change.
    ParticleCell* cell(const QString& name);

    // Moves every particle on by dt seconds and emits the particles born meanwhile.
    void step(double dt);
    // Steps to a media time; the first call (and the first after the layer went quiet) only
    // takes the time.
    void advance(double now);
    // Drops every particle in the air.
    void clear();

    std::size_t particleCount() const { return particles_.size(); }

protected:
    void drawContent(DrawContext& context) const override;
    // (Sprites are copied into the target, or drawn through the context's drawImage.)
    bool drawsThroughContext() const override { return true; }
    QRectF contentRect() const override { return reach_; }
    // The particles count as one thing: faded with the layer, each is drawn at the layer's opacity
    // (overlapping dots do not need a group pass to look right).
    int contentParts() const override { return particles_.empty() ? 0 : 1; }
    bool isLive() const override;
    void advanceTo(double now) override { advance(now); }
    bool damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) override;

private:
    struct Particle {
        float x, y, vx, vy;
        float age, life;
        float scale, scaleSpeed;
        float angle, spinSpeed;
        float alpha, alphaSpeed;
        std::uint32_t cell;
    };
    struct Look {
        QImage image;   // the cell's image with its colour applied
        qint64 sourceKey = 0;
        QRgb colour = 0;
        double halfDiagonal = 0;  // points, at scale 1
        double halfWidth = 0, halfHeight = 0;
        double reach = 0;  // the larger of halfDiagonal and the upright half box's sides
        double pointsPerPixel = 1;  // of the image, at scale 1
        SpriteSheet sprites;  // of image: its scaled sprites and averaged levels
    };

    double unit();
    void spawn(std::size_t cellIndex, double age);
    void wake();
    const QImage& imageFor(std::size_t cellIndex) const;

    QPointF emitterPosition_;
    QSizeF emitterSize_;
    Shape shape_ = Shape::point;
    double birthRate_ = 1;
    std::uint64_t seed_ = 0;
    std::uint64_t state_ = 0;
    std::optional<QRectF> cull_;
    std::vector<ParticleCell> cells_;
    std::vector<double> pending_;  // per cell: fractional births carried to the next step
    std::vector<Particle> particles_;
    mutable std::vector<Look> looks_;
    mutable blit::RegionRows clipRows_;  // the clip of the last fast drawing, kept for its buffers
    std::optional<double> time_;
    // Whether damageByParts reported the particles' boxes at the last frame.
    bool boxesValid_ = false;
    // What the particles' boxes may reach past their half boxes (two target pixels, in points)
    // at the last damage: the extent includes it.
    double pad_ = 0;
    QRectF reach_;
};

} // namespace tw
