/*
 * Plays the snow model frame by frame on a made-up display, with no window or mouse needed. The
 * scripted actions change the pointer or the piles and then run frame(), which moves the clock on
 * by 1/60 s and hands the stage's whole state to the model. roll() leaves the pointer holding
 * Option with a ball, and setDown() takes over from there; the snowman builders chain three such
 * pairs and measure the balls already lying between them. The windows and switches are public, so
 * a script may change them between frames.
 */
#include "cli/SnowStage.h"

#include <QByteArray>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

ScreenInfo madeUpDisplay() {
    ScreenInfo s;
    s.id = 1;
    // One rectangle serves both coordinate systems, since a single display at the origin covers
    // the same area whether y runs up or down.
    s.cocoa = s.quartz = QRectF(0, 0, 1440, 900);
    // 80 pt kept free at the bottom and 24 pt at the top.
    s.visible = QRectF(0, 80, 1440, 796);
    s.scale = 1;
    return s;
}

LayerPtr overlayLayer() {
    LayerPtr l = Layer::make();
    l->setFrame(QRectF(0, 0, 1440, 900));
    return l;
}

} // namespace

// The fights' generator takes only the low 32 bits of the seed, while the snow gets all 64. It is
// handed over before the first frame, and that frame shows the model its surfaces, so heap() finds
// piles to fill.
SnowStage::SnowStage(SnowAmount amount_, std::uint64_t seed)
    : screen(madeUpDisplay()), overlay(overlayLayer()), fights(quint32(seed)), snow(seed), amount(amount_) {
    snow.fightRandom = &fights;
    frame();
}

void SnowStage::frame() {
    now += dt;
    const std::vector<Snow::Surface> surfaces{
        {frontID, front, 0, 1, 14, 14, nullptr, {}},
        {backID, back, 1, 1, 14, 14, nullptr, {}},
        {dockSurfaceID, dock, 0, 1, 22, 13, nullptr, {}},
    };
    // Built anew for each frame from the current rectangles, with the front window first, so a
    // window that a script has moved is in its new place at the next update.
    WindowSnapshot snap;
    snap.occluders = {front, back};
    snap.fresh = true;
    snap.interval = dt;
    snow.update({.falling = falling,
                 .amount = amount,
                 .surfaces = surfaces,
                 .snap = snap,
                 .screens = {screen},
                 .roots = {{1, overlay}},
                 .pointer = pointer,
                 .ploughs = ploughs,
                 .now = now,
                 .dt = dt});
}

void SnowStage::step(int frames) {
    for (int i = 0; i < frames; ++i) frame();
}

void SnowStage::move(QPointF to, double speed, std::optional<bool> option) {
    if (!(std::isfinite(to.x()) && std::isfinite(to.y()))) return;
    if (!pointer) {
        pointer.reset();
        frame();
        pointer = Snow::Pointer{to, option.value_or(false)};
        step(2);
        return;
    }
    // Read before the loop replaces the pointer, so that leaving the option out keeps the present
    // state for the whole way.
    const bool held = option.value_or(pointer->option);
    const QPointF from = pointer->at;
    const QPointF d = to - from;
    long n = 1;
    if (speed > 0 && std::isfinite(speed)) {
        const double frames = std::round(std::hypot(d.x(), d.y()) / speed / dt);   // halves away from zero
        // At least one frame runs even for no distance at all, and the cap keeps the conversion to
        // a whole number in range.
        n = frames >= 1 ? long(std::min(frames, 1e7)) : 1;
    }
    for (long i = 1; i <= n; ++i) {
        pointer = Snow::Pointer{from + d * (double(i) / double(n)), held};
        // Ends exactly on the target, which the sum above may miss by a rounding error.
        if (i == n) pointer->at = to;
        frame();
    }
}

void SnowStage::hold(double seconds, std::optional<bool> option) {
    // Takes effect even when the time given is too short for a frame; the model sees it at the
    // next one.
    if (option && pointer) pointer->option = *option;
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    // Part frames are dropped: 0.04 s is 2.4 frames and runs 2.
    step(int(std::min(seconds / dt, 1e7)));
}

void SnowStage::heap(double depth) {
    for (std::uint32_t id : {frontID, backID, dockSurfaceID}) {
        const auto it = snow.piles.find(id);
        // Piles the model does not hold are passed over, so heaping never creates one.
        if (it != snow.piles.end()) it->second.dust(depth);
    }
    frame();
}

double SnowStage::allSnow() const {
    double sum = 0;
    for (const auto& [id, v] : snow.census().piles) sum += v;
    return sum;
}

void SnowStage::setDown(double x, double bottom) {
    if (!pointer) return;
    const double carrying = snow.census().carrying;
    // The packed ball has half the area of the snow it took up: 2000 square points give a circle
    // of 1000, with a radius of about 17.8.
    const double r = carrying > 0 ? std::sqrt(carrying * 0.5 / M_PI) : 0;
    // The ball hangs a quarter of its radius below the pointer; 18 pt keep it clear of the snow.
    const double rest = bottom - 18 - r - r * 0.25;
    // Up, across and only then down, so the ball clears the snow and balls on its way. The height
    // is 70 pt above the higher of start and goal, but no nearer than 24 pt to the top of the
    // screen.
    const double lift = std::max(std::min(rest, pointer->at.y()) - 70, screen.quartz.top() + 24);
    move(QPointF(pointer->at.x(), lift), 500);
    move(QPointF(x, lift), 500);
    move(QPointF(x, rest), 300);
    // Holding still for 21 frames takes the speed out of the ball, which would otherwise be thrown
    // on release. The 55 frames after it let the ball come to rest before a caller measures it.
    step(21);
    if (pointer) pointer->option = false;
    step(55);
}

void SnowStage::roll(QPointF from, QPointF to) {
    pointer.reset();
    step(1);
    pointer = Snow::Pointer{from, true};
    step(2);
    move(to, 420, true);
}

double SnowStage::highestTop(double otherwise) const {
    const Snow::Census c = snow.census();
    if (c.lying.empty()) return otherwise;
    double top = c.lying.front().y - c.lying.front().r;
    for (const Snow::Lying& l : c.lying) top = std::min(top, l.y - l.r);
    return top;
}

void SnowStage::buildLittleSnowman(double x) {
    // The rolls are 270, 190 and 120 pt long over separate stretches of snow, so each ball has
    // less to gather than the one below it. The piles must be heaped beforehand.
    roll({back.left() + 60, back.top() - 5}, {back.left() + 330, back.top() - 5});
    setDown(x, front.top() - 14);
    // Looks at every ball on the stage, so no other ball may lie higher when this snowman is
    // built.
    const double top1 = highestTop(front.top());
    roll({dock.left() + 40, dock.top() - 5}, {dock.left() + 230, dock.top() - 5});
    setDown(x, top1);
    const double top2 = highestTop(top1);
    roll({dock.left() + 300, dock.top() - 5}, {dock.left() + 420, dock.top() - 5});
    setDown(x, top2);
}

void SnowStage::buildSecondSnowman(double x) {
    const bool debug = qEnvironmentVariableIsSet("SNOW_DEBUG");
    // Only reads the census and runs no frame, so the scene plays the same with the notes on or
    // off.
    auto note = [&](const char* label) {
        if (!debug) return;
        const Snow::Census c = snow.census();
        QString line = QStringLiteral("   [%1] carrying %2, resting %3, flying %4, snowmen %5, lying ")
                           .arg(QLatin1String(label))
                           .arg(qint64(c.carrying))
                           .arg(c.resting)
                           .arg(c.flying)
                           .arg(c.snowmen);
        QStringList balls;
        for (const Snow::Lying& l : c.lying)
            balls << QStringLiteral("(%1,%2 r%3 L%4)").arg(qint64(l.x)).arg(qint64(l.y)).arg(qint64(l.r)).arg(l.level);
        line += balls.join(u' ');
        QTextStream out(stdout);
        out << line << '\n';
        out.flush();
    };
    // The top of the balls lying within 30 pt of x.
    auto top = [&] {
        std::optional<double> best;
        for (const Snow::Lying& l : snow.census().lying)
            if (std::abs(l.x - x) < 30) best = std::min(best.value_or(l.y - l.r), l.y - l.r);
        // With no ball near x the aim is the window's own snow, at the height used for the first
        // ball.
        return best.value_or(back.top() - 14);
    };
    roll({front.left() + 30, front.top() - 5}, {front.left() + 250, front.top() - 5});
    note("rolled 1");
    setDown(x, back.top() - 14);
    note("set 1");
    roll({front.left() + 260, front.top() - 5}, {front.left() + 400, front.top() - 5});
    note("rolled 2");
    setDown(x, top());
    note("set 2");
    roll({front.left() + 460, front.top() - 5}, {front.left() + 540, front.top() - 5});
    note("rolled 3");
    setDown(x, top());
    note("set 3");
}

} // namespace tw
