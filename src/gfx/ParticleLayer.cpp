#include "gfx/ParticleLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr std::uint64_t golden = 0x9E3779B97F4A7C15ULL;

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
    // Always the same nine draws, in this order, so that a particle that dies at birth leaves
    // the sequence of the next ones unchanged.
    const double uLife = unit(), uX = unit(), uY = unit(), uDir = unit(), uSpeed = unit();
    const double uScale = unit(), uSpin = unit(), uAlpha = unit(), uSpare = unit();
    (void)uSpare;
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
            const float reach = float(look.halfDiagonal) * std::max(p.scale, 0.0f);
            if (p.y + reach < cullBottom) continue;  // below the cull rectangle for good
        }
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    // Births: each cell's rate accumulates; a birth happens each time the sum passes a whole
    // number, at the moment it does, so a particle born early in the step has already flown.
    for (std::size_t ci = 0; ci < cells_.size(); ++ci) {
        const double rate = cells_[ci].birthRate * birthRate_;
        if (rate <= 0) continue;
        const double before = pending_[ci];
        const double total = before + rate * dt;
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
            grow = std::max(grow, float(looks_[p.cell].halfDiagonal) * std::max(p.scale, 0.0f));
        }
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

void ParticleLayer::drawContent(DrawContext& context) const {
    if (particles_.empty()) return;
    const bool culling = cull_.has_value();
    for (const Particle& p : particles_) {
        const QImage& image = imageFor(p.cell);
        if (image.isNull() || p.scale <= 0) continue;
        const float alpha = std::min(p.alpha, 1.0f);
        if (alpha <= 0) continue;
        if (culling) {
            const double r = looks_[p.cell].halfDiagonal * p.scale;
            if (p.x + r < cull_->left() || p.x - r > cull_->right() || p.y + r < cull_->top() || p.y - r > cull_->bottom())
                continue;
        }
        const ParticleCell& c = cells_[p.cell];
        // Image pixels to layer points: centred on the particle, scaled, turned by its angle,
        // and upright (the first row at the top of y-up space).
        const double k = p.scale / (c.contentsScale > 0 ? c.contentsScale : 1);
        const double cs = std::cos(p.angle) * k, sn = std::sin(p.angle) * k;
        const double hx = image.width() / 2.0, hy = image.height() / 2.0;
        const QTransform t(cs, sn, sn, -cs, p.x - hx * cs - hy * sn, p.y - hx * sn + hy * cs);
        context.drawImage(image, t, alpha);
    }
}

} // namespace tw
