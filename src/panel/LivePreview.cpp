/*
 * Paints a small night scene with a string of bulbs, optional snow and a countdown line, and
 * animates it only while its window can be seen. OnScreen reports visibility to seen, which
 * creates or drops a display link; each tick merely asks for a repaint, and paintEvent reads the
 * clock and passes the time through paintAt to draw. Positions come from a fixed random seed and
 * the time, not from accumulated steps, so the order in which random numbers are drawn is part of
 * the picture. Glow pictures are kept between frames in a store shared by all previews.
 */
#include "panel/LivePreview.h"

#include "app/SplitMix.h"
#include "gfx/RoundedRect.h"
#include "lights/LightShow.h"
#include "panel/OnScreen.h"
#include "platform/Clock.h"
#include "platform/DisplayLink.h"
#include "ui/Fonts.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace tw {

namespace {

// Seconds from the Unix epoch to 1 January 2001, the preview's time origin.
constexpr double since2001 = 978307200;
constexpr double side = 14;  // where the cord starts and ends
constexpr double frames = 30;
const QColor sky = QColor(17, 26, 51);

RGB lighten(const RGB& c, double by) { return {c.r + (1 - c.r) * by, c.g + (1 - c.g) * by, c.b + (1 - c.b) * by}; }

// A drift: from the bottom-left corner up to h, then a quadratic bump to each (f·W, H − h).
QPainterPath drift(double w, double h, double depth, std::initializer_list<std::pair<double, double>> bumps) {
    QPainterPath p;
    p.moveTo(0, h);
    p.lineTo(0, h - depth);
    double previous = 0;
    for (const auto& [f, d] : bumps) {
        // The control point stands d above the base line, but a quadratic curve reaches only half
        // of that: at height 78 a bump of 0.13 h is 10.14, and its crest rises 5.07.
        p.quadTo((previous + f * w) / 2, h - depth - d, f * w, h - depth);
        previous = f * w;
    }
    p.lineTo(w, h);
    p.closeSubpath();
    return p;
}

double fraction(double s) { return s - std::floor(s); }

// The brightest a bulb glows; its glow picture is kept at that brightness and drawn at the
// bulb's share of it (the gradient's stops scale with the brightness, so that is the same glow).
constexpr double brightest = 1.1;

// A bulb's glow, a radial gradient of its colour from 0.55 b through 0.12 b to clear, as a
// picture kept by colour, radius and pixel scale: filling a gradient per bulb and frame cost
// more than the rest of the frame together.
const QImage& glowPicture(const RGB& c, double radius, double scale) {
    // The returned reference points into kept, so it holds only until the next call, which may
    // clear or grow the vector; draw uses it at once.
    struct Kept {
        QRgb colour;
        double radius, scale;
        QImage picture;
    };
    static std::vector<Kept> kept;
    const QRgb key = c.color().rgb();
    for (const Kept& k : kept)
        if (k.colour == key && k.radius == radius && k.scale == scale) return k.picture;
    // Each palette and style has few colours and one radius; a long run of changes starts over.
    if (kept.size() > 64) kept.clear();
    // In device pixels, rounded up: radius 9 at scale 1.5 gives 27, radius 18 at scale 2 gives 72.
    const int side = int(std::ceil(2 * radius * scale));
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    picture.setDevicePixelRatio(scale);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF centre(side / scale / 2, side / scale / 2);
        QRadialGradient glow(centre, radius);
        glow.setColorAt(0, c.color(0.55 * brightest));
        glow.setColorAt(0.5, c.color(0.12 * brightest));
        glow.setColorAt(1, c.color(0));
        p.setBrush(glow);
        p.drawEllipse(centre, radius, radius);
    }
    kept.push_back({key, radius, scale, std::move(picture)});
    return kept.back().picture;
}

} // namespace

LivePreview::Style LivePreview::style(BulbStyle style) {
    switch (style) {
    case BulbStyle::classic: return {13, 1.5, 0.12, 10, 18};
    case BulbStyle::fairy: return {22, 0.9, 0.1, 0, 9};
    case BulbStyle::globe: return {9, 1.5, 0.12, 12, 22};
    }
    return {13, 1.5, 0.12, 10, 18};
}

// Scene holds the colours as a span, not a copy, so the storage behind colors(palette) must
// outlive the scene.
LivePreview::Scene LivePreview::scene(BulbStyle bulbs, Palette palette, bool on, bool snow) {
    return {bulbs, colors(palette), cordColor(palette, bulbs), on, snow};
}

// Each unit of s is one swag, a parabola 4f(1 − f) that is 0 at both ends and 1 in the middle. For
// a 300 × 78 picture y0 is 16 and the sag 17, so s = 0.5 lies at (82, 33) and s = 1, where the
// swags meet, at (150, 16).
QPointF LivePreview::cordPoint(double s, double width, double height) {
    const double y0 = std::round(0.205 * height);
    const double sag = std::round(0.218 * height);
    const double half = (width - 2 * side) / 2;
    const double f = fraction(s);
    return {side + s * half, y0 + 4 * sag * f * (1 - f)};
}

QPointF LivePreview::bulbPoint(int index, int count, double width, double height) {
    const double t = (index + 0.5) / count;
    return cordPoint(std::min(2 * t, 1.9999), width, height);
}

// Repeats draw's arithmetic without painting. The seed, the 48 skipped sparkle draws and the five
// draws per flake must match draw, including the two whose results are dropped, or the flakes land
// elsewhere.
std::array<QPointF, 26> LivePreview::flakes(double width, double height, double t) {
    SplitMix random(0x5EED);
    // The sparkles' draws come first in the stream.
    for (int i = 0; i < 16 * 3; ++i) random.next();
    const double tm = std::fmod(t, 3600);
    std::array<QPointF, 26> centres;
    for (int k = 0; k < 26; ++k) {
        const double v = 7 + 9 * random.unit();
        const double x0 = random.unit() * width;
        const double s0 = random.unit() * (height + 8);
        random.next(); // radius
        random.next(); // opacity
        // The fall wraps over the height plus 8, so a flake enters at −4 and leaves at h + 4,
        // beyond both edges. At height 78 a flake of speed 10 needs 8.6 seconds for one pass.
        const double y = std::fmod(v * tm + s0, height + 8) - 4;
        centres[std::size_t(k)] = {x0 + 5 * std::sin(2.1 * k + 0.7 * t), y};
    }
    return centres;
}

void LivePreview::draw(QPainter& p, QSizeF size, double t, const Scene& scene, const Level& level) {
    const double w = size.width(), h = size.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);

    // With a constant seed each frame deals the same sparkles, three draws apiece; only their
    // opacity changes, between 0.3 and 0.75.
    SplitMix random(0x5EED);
    for (int j = 0; j < 16; ++j) {
        const double x = random.unit() * w;
        const double y = 6 + random.unit() * 0.62 * h;
        const double r = 0.55 + 0.6 * random.unit();
        const double a = 0.3 + 0.45 * (0.5 + 0.5 * std::sin(1.7 * j + (0.6 + 0.23 * (j % 5)) * t));
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(a)));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    // Flakes are the last to draw from the stream, so leaving them out shifts nothing else. They
    // are painted before the drifts and so vanish behind them.
    if (scene.snow) {
        const double tm = std::fmod(t, 3600);
        for (int k = 0; k < 26; ++k) {
            const double v = 7 + 9 * random.unit();
            const double x0 = random.unit() * w;
            const double s0 = random.unit() * (h + 8);
            const double r = 0.7 + 0.9 * random.unit();
            const double a = 0.55 + 0.4 * random.unit();
            const double y = std::fmod(v * tm + s0, h + 8) - 4;
            const double x = x0 + 5 * std::sin(2.1 * k + 0.7 * t);
            p.setBrush(QColor::fromRgbF(1, 1, 1, float(a)));
            p.drawEllipse(QPointF(x, y), r, r);
        }
    }

    p.fillPath(drift(w, h, 0.15 * h, {{0.3, 0.13 * h}, {0.62, 0.08 * h}, {1.0, 0.14 * h}}), QColor(201, 214, 234));
    p.fillPath(drift(w, h, 0.09 * h, {{0.22, 0.10 * h}, {0.55, 0.15 * h}, {0.8, 0.07 * h}, {1.0, 0.11 * h}}), Qt::white);

    const Style st = style(scene.style);
    QPainterPath cord;
    cord.moveTo(cordPoint(0, w, h));
    // With 80 steps, k = 40 falls exactly on s = 1, so the corner between the swags stays sharp.
    for (int k = 1; k <= 80; ++k) cord.lineTo(cordPoint(std::min(2.0 * k / 80, 1.9999), w, h));
    p.strokePath(cord, QPen(lighten(scene.cord, st.lightening).color(0.9), st.cordWidth, Qt::SolidLine, Qt::FlatCap,
                            Qt::MiterJoin));

    const int n = std::max<int>(1, int(scene.colors.size()));
    const RGB fallback{1, 1, 1};
    for (int i = 0; i < st.bulbs; ++i) {
        const double bt = (i + 0.5) / st.bulbs;
        const QPointF at = cordPoint(std::min(2 * bt, 1.9999), w, h);
        // Points a hundredth of the cord after and before the bulb give its slope; y is negated
        // below because it grows downwards. The bulb leans by 0.6 of that angle, plus or minus
        // 0.18 radians (about 10°) by turns, so a bulb right at the join, where both points are
        // level, leans by 0.18 alone.
        const double plus = bt + 0.01 < 1 ? std::min(2 * (bt + 0.01), 1.9999) : 1.9999;
        const double minus = bt - 0.01 >= 0 ? std::min(2 * (bt - 0.01), 1.9999) : 0;
        const QPointF a = cordPoint(plus, w, h), b = cordPoint(minus, w, h);
        const double angle = std::atan2(-(a.y() - b.y()), a.x() - b.x());
        const double tilt = 0.6 * angle + (i % 2 == 0 ? 0.18 : -0.18);
        const RGB c = scene.colors.empty() ? fallback : scene.colors[std::size_t(i % n)];

        double bright = 0.06;
        if (scene.on) {
            const double l = level ? level(i, i % n, n, 1.9 * i, 0.8 + 0.3 * (i % 4)) : 0;
            // A level that is not finite counts as 0, since clamp would let a NaN through. The cap
            // equals brightest, which keeps the glow's opacity at 1 or less.
            bright = std::isfinite(l) ? std::clamp(l, 0.0, 1.1) : 0;
        }

        p.save();
        p.translate(at);
        p.rotate(-tilt * 180 / M_PI);
        if (bright > 0) {
            // The glow is round: drawn upright at its centre's place, which the lean moves.
            const QPointF centre = p.transform().map(QPointF(0, st.drop));
            const double scale = p.device() ? p.device()->devicePixelRatioF() : 1;
            const QImage& glow = glowPicture(c, st.glow, scale);
            const QTransform leaning = p.transform();
            p.resetTransform();
            // A brightness of 0.55 draws the picture at opacity 0.5, so its centre has 0.55 × 1.1
            // × 0.5 = 0.3025, the same as 0.55 × 0.55.
            p.setOpacity(bright / brightest);
            p.drawImage(QPointF(centre.x() - glow.width() / scale / 2, centre.y() - glow.height() / scale / 2), glow);
            p.setOpacity(1);
            p.setTransform(leaning);
        }

        const double v = std::min(bright, 1.0);
        // A dim bulb is darkened by up to half, a bright one tinted towards white: a channel of
        // 0.8 becomes 0.87 at v = 1 and about 0.44 at v = 0.06.
        const double darken = 0.5 * (1 - v);
        const RGB c1{c.r * (1 - darken), c.g * (1 - darken), c.b * (1 - darken)};
        const RGB c2 = lighten(c1, 0.35 * v);
        switch (scene.style) {
        case BulbStyle::classic: {
            p.fillPath(continuousRoundedRect(QRectF(-2.1, 0, 4.2, 5), 1), lighten(scene.cord, 0.1).color());
            QPainterPath bulb;
            bulb.moveTo(-2.1, 4.4);
            bulb.cubicTo(-4.4, 7, -2.9, 13, 0, 16.5);
            bulb.cubicTo(2.9, 13, 4.4, 7, 2.1, 4.4);
            bulb.closeSubpath();
            p.fillPath(bulb, c2.color());
            break;
        }
        case BulbStyle::fairy:
            p.setBrush(c2.color());
            p.drawEllipse(QRectF(-1.6, -1.6, 3.2, 3.2));
            break;
        case BulbStyle::globe:
            p.fillPath(continuousRoundedRect(QRectF(-2.6, 0, 5.2, 5), 1), scene.cord.color());
            p.setBrush(c2.color(0.95));
            p.drawEllipse(QRectF(-5.6, 6.4, 11.2, 11.2));
            break;
        }
        p.restore();
    }
    p.restore();
}

LivePreview::LivePreview(QWidget* parent) : QWidget(parent) {
    setFixedHeight(78);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    level_ = [](int seq, int color, int colors, double phase, double speed) {
        return LightShow::shared().level(seq, color, colors, phase, speed);
    };
    // The probe is a QObject child of this widget, which deletes it. Its first report comes
    // through the main queue, so no frames run before that.
    probe_ = new OnScreen(*this, [this](bool visible) { seen(visible); });
}

LivePreview::~LivePreview() {
    if (link_) link_->invalidate();
}

void LivePreview::setScene(const Scene& scene) {
    scene_ = scene;
    update();
}

void LivePreview::setCountdown(const QString& line) {
    if (line == countdown_) return;
    countdown_ = line;
    update();
}

void LivePreview::seen(bool visible) {
    // Comparing with running() makes a repeated report harmless and guarantees that link_ exists
    // when it is invalidated.
    if (visible == running()) return;
    if (!visible) {
        link_->invalidate();
        link_.reset();
        return;
    }
    link_ = DisplayLink::make(0, [this](DisplayLink&) { update(); });
    link_->setPreferredFrameRateRange({frames, frames, frames});
}

void LivePreview::paintAt(QPainter& p, double t) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    const QPainterPath shape = continuousRoundedRect(frame, 16);
    p.setClipPath(shape);
    p.fillPath(shape, sky);
    draw(p, frame.size(), t, scene_, level_);
    if (!countdown_.isEmpty()) {
        p.setFont(ui::font(10.5, QFont::DemiBold, this));
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.9f));
        const QFontMetricsF m(p.font());
        p.drawText(QPointF(13, frame.height() - 21 - m.descent()), countdown_);
    }
    p.setClipping(false);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 0.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width of 0.5, so the whole line lies within the widget; the radius
    // shrinks by the same 0.25 to follow the clipped shape.
    p.drawPath(continuousRoundedRect(frame.adjusted(0.25, 0.25, -0.25, -0.25), 15.75));
    p.restore();
}

void LivePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintAt(p, Clock::shared().wall() - since2001);
}

} // namespace tw
