#include "snow/SnowFall.h"

#include "snow/SnowArt.h"

#include <QRandomGenerator>

#include <array>
#include <cmath>

namespace tw {

namespace {

// One kind of dot. The far dots are smaller, slower, fainter and less moved by the wind than the
// mid ones, which gives the snowfall its depth.
struct Kind {
    const char* name;
    double scale;
    double scaleRange;
    double speed;  // points per second, before the amount's hurry
    double range;
    double alpha;
    float alphaRange;
    double drift;  // the share of the wind this kind feels
};

constexpr std::array<Kind, 2> kinds{{
    {"far", 0.24, 0.06, 26, 8, 0.62, 0.3f, 0.5},
    {"mid", 0.36, 0.08, 40, 10, 0.8, 0.2f, 0.75},
}};

float rateOf(const Kind& kind, SnowAmount amount) {
    return &kind == &kinds[0] ? SnowFall::farRate(amount) : SnowFall::midRate(amount);
}

const QString fadeKey = QStringLiteral("fade");

// The cells' names, made once: the wind looks its cells up by name a few times a second.
const QString& nameOf(const Kind& kind) {
    static const std::array<QString, 2> names{QString::fromLatin1(kinds[0].name), QString::fromLatin1(kinds[1].name)};
    return names[std::size_t(&kind - kinds.data())];
}

} // namespace

double SnowFall::hurry(SnowAmount amount) {
    switch (amount) {
    case SnowAmount::light: return 0.85;
    case SnowAmount::snowy: return 1.0;
    case SnowAmount::blizzard: return 1.55;
    }
    return 1.0;
}

float SnowFall::farRate(SnowAmount amount) {
    switch (amount) {
    case SnowAmount::light: return 1.6f;
    case SnowAmount::snowy: return 4.2f;
    case SnowAmount::blizzard: return 28.0f;
    }
    return 0;
}

float SnowFall::midRate(SnowAmount amount) {
    switch (amount) {
    case SnowAmount::light: return 0.9f;
    case SnowAmount::snowy: return 2.4f;
    case SnowAmount::blizzard: return 13.0f;
    }
    return 0;
}

double SnowFall::windStrength(SnowAmount amount) {
    switch (amount) {
    case SnowAmount::light: return 3;
    case SnowAmount::snowy: return 5;
    case SnowAmount::blizzard: return 14;
    }
    return 0;
}

SnowFall::SnowFall(Layer& root, std::optional<std::uint64_t> seed)
    : container_(Layer::make()), layer_(ParticleLayer::make()) {
    container_->setZPosition(900);
    layer_->setEmitterShape(ParticleLayer::Shape::line);
    layer_->setBirthRate(0);
    if (!seed) {
        std::uint32_t s = 0;
        while (s == 0) s = QRandomGenerator::system()->generate();
        seed = s;
    }
    layer_->setSeed(*seed);
    container_->addSublayer(layer_);
    root.addSublayer(container_);
}

float SnowFall::widthFactor() const {
    return float(calm_) * (float(layer_->emitterSize().width()) / 1000.0f);
}

void SnowFall::build(const QRectF& bounds, double h) {
    container_->setFrame(bounds);
    layer_->setFrame(bounds);
    const QRectF own = layer_->bounds();
    // y grows upwards: the line lies 16 pt above the top edge, where the dots are still unseen.
    layer_->setEmitterPosition({own.center().x(), own.y() + own.height() + 16});
    layer_->setEmitterSize({own.width() + 600, 1});
    // Dots are drawn only over the display and dropped once they have fallen below it.
    layer_->setCullRect(own);

    const float k = widthFactor();
    std::vector<ParticleCell> cells;
    cells.reserve(kinds.size());
    for (const Kind& kind : kinds) {
        ParticleCell c;
        c.name = nameOf(kind);
        c.contents = SnowArt::dot();
        c.contentsScale = SnowArt::scale;
        c.scale = kind.scale;
        c.scaleRange = kind.scaleRange;
        c.emissionLongitude = 0;  // straight down
        c.emissionRange = M_PI / 16;
        c.velocity = kind.speed * h;
        c.velocityRange = kind.range * h;
        // Long enough for the slowest dot at the lightest amount to fall past the bottom edge.
        c.lifetime = double(float((bounds.height() + 70) / ((kind.speed - kind.range) * 0.85)));
        c.color = QColor::fromRgbF(1, 1, 1, float(kind.alpha));
        c.alphaRange = double(kind.alphaRange);
        c.birthRate = double(rateOf(kind, *amount_) * k);
        cells.push_back(std::move(c));
    }
    layer_->setCells(std::move(cells));
}

void SnowFall::retune(double h) {
    const float k = widthFactor();
    for (const Kind& kind : kinds) {
        ParticleCell* c = layer_->cell(nameOf(kind));
        if (!c) continue;  // nothing built yet: the first frame with a size builds them tuned
        c->birthRate = double(rateOf(kind, *amount_) * k);
        c->velocity = kind.speed * h;
        c->velocityRange = kind.range * h;
    }
}

void SnowFall::update(const QRectF& bounds, SnowAmount amount, double calm, bool on, double now) {
    const double h = hurry(amount);
    if (bounds.width() != size_.width() || bounds.height() != size_.height()) {
        size_ = bounds.size();
        amount_ = amount;
        calm_ = calm;
        build(bounds, h);
        windAt_ = -std::numeric_limits<double>::infinity();
    } else if (!amount_ || *amount_ != amount || calm_ != calm) {
        amount_ = amount;
        calm_ = calm;
        retune(h);
        windAt_ = -std::numeric_limits<double>::infinity();
    }

    if (on != on_) {
        // Read before the old fade goes: a new fade starts from what is on screen.
        const double shown = layer_->presentedOpacity(now);
        on_ = on;
        layer_->setBirthRate(on ? 1 : 0);
        layer_->removeAnimation(fadeKey);
        if (on) {
            layer_->setOpacity(1);
        } else {
            // The dots in the air keep falling while they fade.
            stoppedAt_ = now;
            Animation fade;
            fade.key = Animation::Key::opacity;
            fade.from = shown;
            fade.to = 0.0;
            fade.duration = 5;
            fade.beginTime = now;
            layer_->addAnimation(fade, fadeKey);
            layer_->setOpacity(0);
        }
    }

    // Nothing in the air and nothing coming: the wind has nothing to move, and touching the
    // cells would wake the quiet layer.
    const bool live = on_ || layer_->particleCount() > 0;
    if (live && now - windAt_ > 0.3 && amount_) {
        windAt_ = now;
        const double g = calm_ * windStrength(*amount_);
        const double w = (0.7 * std::cos(0.23 * now) + 0.3 * std::cos(0.61 * now + 1.3)) * g;
        for (const Kind& kind : kinds)
            if (ParticleCell* c = layer_->cell(nameOf(kind))) c->xAcceleration = w * kind.drift;
    }

    // The dots move to this frame's time here, so what they do follows the frame's clock alone;
    // a renderer advancing the tree to the same time then has nothing left to do.
    if (live) layer_->advance(now);
}

void SnowFall::setMask(const std::optional<std::vector<QRectF>>& rects) {
    if (rects == maskRects_) return;
    maskRects_ = rects;
    container_->setMaskRects(rects);
}

} // namespace tw
