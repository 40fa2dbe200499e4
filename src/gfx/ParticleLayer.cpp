#include "gfx/ParticleLayer.h"

#include "gfx/Blit.h"
#include "gfx/SpriteDraw.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tw {

namespace {

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;

// Sprites are drawn at the nearest of their scale steps: at most 2^(1/32) larger than asked.
constexpr double stepGrowth = 1.0220;
static_assert(SpriteSheet::stepsPerOctave == 16);

// Half the width and height of the box a particle draws in (layer points): an upright one's
// image box, grown by what a sprite's scale step may add; a turned one's half diagonal both
// ways. The damage and the drawing must agree on it. (Templates: the particle and look types
// are the layer's own.)
struct Half {
    double w, h;
};
template <class Look, class Particle> inline Half halfBox(const Look& look, const Particle& p) {
    if (p.angle != 0) return {look.halfDiagonal * p.scale, look.halfDiagonal * p.scale};
    return {look.halfWidth * p.scale * stepGrowth, look.halfHeight * p.scale * stepGrowth};
}

// The cull rectangle as plain numbers for the test of every particle.
struct Cull {
    bool on = false;
    double left = 0, right = 0, bottom = 0, top = 0;  // y up: bottom is the rectangle's minY
    explicit Cull(const std::optional<QRectF>& r) {
        if (!r) return;
        on = true;
        left = r->left();
        right = r->right();
        bottom = r->top();
        top = r->bottom();
    }
    bool outside(double x, double y, const Half& half) const {
        return on && (x + half.w < left || x - half.w > right || y + half.h < bottom || y - half.h > top);
    }
};

bool emits(const std::vector<ParticleCell>& cells, double layerRate) {
    if (layerRate <= 0) return false;
    return std::any_of(cells.begin(), cells.end(), [](const ParticleCell& c) { return c.birthRate > 0 && c.lifetime + c.lifetimeRange > 0; });
}

} // namespace

bool ParticleLayer::isLive() const { return !particles_.empty() || emits(cells_, birthRate_); }

void ParticleLayer::wake() {
    // Coming to life after a quiet spell: the clock starts again at the next advance, so the
    // quiet time is not emitted all at once.
    if (particles_.empty()) time_.reset();
    becameLive();
}

void ParticleLayer::setBirthRate(double r) {
    const bool was = isLive();
    birthRate_ = r;
    if (!was && isLive()) wake();
}

void ParticleLayer::setSeed(std::uint64_t s) {
    seed_ = s;
    state_ = s + golden;
}

void ParticleLayer::setCells(std::vector<ParticleCell> cells) {
    const bool was = isLive();
    cells_ = std::move(cells);
    pending_.assign(cells_.size(), 0.0);
    looks_.clear();
    looks_.resize(cells_.size());
    // Particles of cells that no longer exist go; the others keep flying by their new cell.
    std::erase_if(particles_, [&](const Particle& p) { return p.cell >= cells_.size(); });
    std::size_t expected = 0;
    for (const auto& c : cells_) expected += std::size_t(std::max(0.0, c.birthRate * birthRate_ * (c.lifetime + c.lifetimeRange)) * 1.25);
    particles_.reserve(std::min<std::size_t>(expected, 200000));
    if (!was && isLive()) wake();
    changed();
}

ParticleCell* ParticleLayer::cell(const QString& name) {
    for (auto& c : cells_)
        if (c.name == name) {
            // The caller may switch the cell on after this returns: a quiet layer looks again at
            // the next frame, starting its clock then.
            if (!isLive()) wake();
            return &c;
        }
    return nullptr;
}

double ParticleLayer::unit() {
    // SplitMix64, the top 53 bits as a double in [0, 1).
    state_ += golden;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return double(z >> 11) * 0x1.0p-53;
}

void ParticleLayer::spawn(std::size_t index, double age) {
    const ParticleCell& c = cells_[index];
    // Always the same eight draws, in this order, so that a particle that dies at birth leaves
    // the draws of the next ones unchanged.
    const double uLife = unit(), uX = unit(), uY = unit(), uDir = unit(), uSpeed = unit();
    const double uScale = unit(), uSpin = unit(), uAlpha = unit();
    const double life = c.lifetime + (2 * uLife - 1) * c.lifetimeRange;
    if (life <= age) return;

    double x = emitterPosition_.x(), y = emitterPosition_.y();
    if (shape_ == Shape::line || shape_ == Shape::rectangle) x += (uX - 0.5) * emitterSize_.width();
    if (shape_ == Shape::rectangle) y += (uY - 0.5) * emitterSize_.height();
    const double a = c.emissionLongitude + (uDir - 0.5) * c.emissionRange;
    const double speed = c.velocity + (2 * uSpeed - 1) * c.velocityRange;
    double vx = std::sin(a) * speed, vy = -std::cos(a) * speed;
    const double ax = c.xAcceleration, ay = c.yAcceleration;
    x += vx * age + 0.5 * ax * age * age;
    y += vy * age + 0.5 * ay * age * age;
    vx += ax * age;
    vy += ay * age;
    const double spinSpeed = c.spin + (2 * uSpin - 1) * c.spinRange;

    Particle p;
    p.x = float(x);
    p.y = float(y);
    p.vx = float(vx);
    p.vy = float(vy);
    p.age = float(age);
    p.life = float(life);
    p.scale = float(std::max(0.0, c.scale + (2 * uScale - 1) * c.scaleRange) + c.scaleSpeed * age);
    p.scaleSpeed = float(c.scaleSpeed);
    p.angle = float(spinSpeed * age);
    p.spinSpeed = float(spinSpeed);
    p.alpha = float(c.color.alphaF() + (2 * uAlpha - 1) * c.alphaRange + c.alphaSpeed * age);
    p.alphaSpeed = float(c.alphaSpeed);
    p.cell = std::uint32_t(index);
    particles_.push_back(p);
}

void ParticleLayer::clear() {
    if (particles_.empty()) return;
    particles_.clear();
    reach_ = QRectF();
    changed();
}

void ParticleLayer::advance(double now) {
    if (!time_) {
        time_ = now;
        return;
    }
    const double dt = now - *time_;
    if (dt > 0) {
        step(dt);
        time_ = now;
    }
}

void ParticleLayer::step(double dt) {
    if (!(dt > 0)) return;
    if (time_) *time_ += dt;
    if (state_ == 0) state_ = seed_ + golden;

    const float fdt = float(dt);
    const float half = 0.5f * fdt * fdt;
    for (std::size_t ci = 0; ci < cells_.size(); ++ci) imageFor(ci);  // sizes the looks culling needs
    const bool culling = cull_.has_value();
    const float cullBottom = culling ? float(cull_->top()) : 0.0f;  // minY: the bottom in y-up space

    // Move the particles in place, keeping their order (oldest first) and dropping the dead.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += fdt;
        if (p.age >= p.life) continue;
        const ParticleCell& c = cells_[p.cell];
        const float ax = float(c.xAcceleration), ay = float(c.yAcceleration);
        p.x += p.vx * fdt + ax * half;
        p.y += p.vy * fdt + ay * half;
        p.vx += ax * fdt;
        p.vy += ay * fdt;
        p.scale += p.scaleSpeed * fdt;
        p.angle += p.spinSpeed * fdt;
        p.alpha += p.alphaSpeed * fdt;
        if (culling && p.vy <= 0 && ay <= 0) {
            const Look& look = looks_[p.cell];
            const float reach = float(look.reach) * std::max(p.scale, 0.0f);
            if (p.y + reach < cullBottom) continue;  // below the cull rectangle for good
        }
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Births: each cell's rate accumulates; a birth happens each time the sum passes a whole
    // number, at the moment it does, so a particle born early in the step has already flown.
    for (std::size_t ci = 0; ci < cells_.size(); ++ci) {
        const double rate = cells_[ci].birthRate * birthRate_;
        if (!(rate > 0) || !std::isfinite(rate)) continue;
        const double before = pending_[ci];
        const double total = before + rate * dt;
        if (!(total < 1e9)) continue;  // no memory holds such a step's births (nor is it a number)
        const auto births = static_cast<std::size_t>(std::floor(total));
        pending_[ci] = total - double(births);
        for (std::size_t k = 0; k < births; ++k) {
            const double bornAfter = (double(k) + 1 - before) / rate;  // seconds into the step
            spawn(ci, std::max(0.0, dt - bornAfter));
        }
    }

    // What the particles cover, for damage and culling.
    if (particles_.empty()) {
        reach_ = QRectF();
    } else {
        float minX = particles_[0].x, maxX = minX, minY = particles_[0].y, maxY = minY;
        float grow = 0;
        for (const Particle& p : particles_) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            grow = std::max(grow, float(looks_[p.cell].reach) * std::max(p.scale, 0.0f));
        }
        grow += float(pad_);
        reach_ = QRectF(minX - grow, minY - grow, maxX - minX + 2 * grow, maxY - minY + 2 * grow);
        if (culling) reach_ = reach_.intersected(*cull_);
    }
    changed();
}

const QImage& ParticleLayer::imageFor(std::size_t index) const {
    Look& look = looks_[index];
    const ParticleCell& c = cells_[index];
    const QRgb colour = c.color.rgb();
    if (look.sourceKey != c.contents.cacheKey() || look.colour != colour || look.image.isNull() != c.contents.isNull()) {
        look.sourceKey = c.contents.cacheKey();
        look.colour = colour;
        const double k = c.contentsScale > 0 ? c.contentsScale : 1;
        look.halfDiagonal = std::hypot(c.contents.width() / k, c.contents.height() / k) / 2;
        look.halfWidth = c.contents.width() / k / 2;
        look.reach = std::max(look.halfDiagonal, std::max(c.contents.width(), c.contents.height()) / k / 2 * stepGrowth);
        look.pointsPerPixel = 1 / k;
        look.halfHeight = c.contents.height() / k / 2;
        if (c.contents.isNull() || (qRed(colour) == 255 && qGreen(colour) == 255 && qBlue(colour) == 255)) {
            look.image = c.contents.format() == QImage::Format_ARGB32_Premultiplied
                             ? c.contents
                             : c.contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        } else {
            // The cell colour multiplies the image: a tinted copy made once per colour.
            QImage tinted = c.contents.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&tinted);
            p.setCompositionMode(QPainter::CompositionMode_Multiply);
            p.fillRect(tinted.rect(), QColor(qRed(colour), qGreen(colour), qBlue(colour)));
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, c.contents);
            p.end();
            look.image = tinted;
        }
    }
    return look.image;
}

bool ParticleLayer::damageByParts(const QTransform& toRoot, double pixel, bool shown, std::vector<QRectF>& out) {
    // Only particles: anything else the layer draws changes with its extent as a whole.
    const bool partsOnly = spritedraw::drawsOnlyParts(*this);
    for (std::size_t ci = 0; ci < cells_.size(); ++ci) imageFor(ci);  // the sizes of cells just set
    if (partsOnly && shown) {
        // Past the half box: sprites (upright) are placed on the nearest quarter pixel, up to an
        // eighth of a pixel off; turned particles sample a level with a transparent border, which
        // fades out within two pixels past the image.
        const double target = spritedraw::targetPixel(toRoot, pixel);
        pad_ = 2 * target;
        const Cull cull(cull_);
        for (const Particle& p : particles_) {
            if (p.scale <= 0 || p.alpha <= 0) continue;
            const Half half = halfBox(looks_[p.cell], p);
            if (cull.outside(p.x, p.y, half)) continue;
            const double pad = p.angle != 0 ? 2 * target : target / 8;
            const double w = half.w + pad, h = half.h + pad;
            spritedraw::addBox(*this, toRoot, QRectF(p.x - w, p.y - h, 2 * w, 2 * h), out);
        }
    }
    const bool report = partsOnly && boxesValid_;
    boxesValid_ = partsOnly;
    return report;
}

void ParticleLayer::drawContent(DrawContext& context) const {
    if (particles_.empty()) return;
    for (std::size_t ci = 0; ci < cells_.size(); ++ci) looks_[ci].sprites.setImage(imageFor(ci));

    // Upright particles are copied from pre-scaled sprites straight into the target when the
    // layer's map to it allows; the others sample the image averaged down to about the size drawn.
    const spritedraw::Direct direct(context, clipRows_);
    const double generalUnit = spritedraw::deviceUnit(context);

    // In birth order (overlapping dots composite in it). (Fetching the target rows of the dots to
    // come ahead of drawing them was tried: it cost more than it hid.)
    const Cull cull(cull_);
    for (const Particle& p : particles_) {
        Look& look = looks_[p.cell];
        if (look.sprites.image().isNull() || p.scale <= 0 || p.alpha <= 0) continue;
        const Half half = halfBox(look, p);
        if (cull.outside(p.x, p.y, half)) continue;
        const double k = p.scale * look.pointsPerPixel;
        if (p.angle == 0 && direct.upright(clipRows_, look.sprites, k, p.x, p.y, half.w, half.h, std::min(p.alpha, 1.0f)))
            continue;
        spritedraw::sampled(context, look.sprites, k, generalUnit, p.angle, p.x, p.y, std::min(p.alpha, 1.0f));
    }
}

} // namespace tw
