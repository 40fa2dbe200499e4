/*
 * Flies one sleigh ride as a small physics simulation and shows it through layers. The constructor
 * draws the path's random shape and the drop times, then builds the rig; from then on step() moves
 * the lead along the path, lets the other nodes follow and be hauled by the harness, updates
 * sparks and presents, and hands over to draw(), which turns the state into layer positions. The
 * lead's place follows from elapsed time alone, while the nodes behind carry their motion in the
 * previous position, so code that moves one of them also changes its speed.
 */
#include "app/L10n.h"
#include "gfx/TextLayer.h"
#include "snow/Santa.h"
#include "snow/SantaArt.h"

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tw {

namespace {

constexpr double rideShortestFrame = 1.0 / 240;
constexpr double rideLongestFrame = 0.05;
// How long a bubble shows, and how quickly it fades in and out.
constexpr double bubbleTime = 1.9;

QColor srgb(int r, int g, int b) { return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f); }

// The reindeer: their node, whether they run behind the sleigh, and where in the gallop they are.
struct DeerPlace {
    int node;
    bool far;
    int beat;
};
constexpr std::array<DeerPlace, 5> deerPlaces{{{2, true, 5}, {1, true, 3}, {2, false, 2}, {1, false, 6}, {0, false, 0}}};

} // namespace

// Members initialise in declared order, so scale_ has to stay declared before from_, which uses
// it. A display 2560 wide gets scale 1.2, a speed of 2560 / 8.5 = 301 points a second and a start
// 132 points outside its edge; one 1440 wide would work out at 169 and gets the floor of 250.
SantaRide::SantaRide(const ScreenInfo& screen, bool leftToRight, const LayerPtr& root, std::uint64_t seed)
    : screen_(screen), dir_(leftToRight ? 1 : -1), scale_(screen.quartz.width() > 2000 ? 1.2 : 1.0),
      speed_(std::max(screen.quartz.width() / 8.5, 250.0)),
      from_(leftToRight ? screen.quartz.left() - 110 * scale_ : screen.quartz.right() + 110 * scale_), rng_(seed) {
    const double width = screen.quartz.width();
    const double height = screen.quartz.height();

    base_ = screen.quartz.top() + height * uniform(0.2, 0.3);
    swell_ = uniform(34, 62) * scale_;
    ripples_ = uniform(1.4, 2.2);
    phase_ = uniform(0, 6.28);
    arc_ = uniform(40, 90) * scale_;
    const int presents = static_cast<int>(uniform(2, 3.99));
    // The time at which the lead reaches 22 to 80 % of the width. The sleigh trails it by up to
    // the three traces, so the present leaves from further back along the path.
    for (int i = 0; i < presents; ++i) drops_.push_back((110 * scale_ + uniform(0.22, 0.8) * width) / speed_);
    // step() looks only at the front entry, so the times have to be in order.
    std::sort(drops_.begin(), drops_.end());

    traces_ = {80 * scale_, 76 * scale_, 104 * scale_};
    double x = from_;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (i > 0) x -= dir_ * traces_[i - 1];
        Node& n = nodes_[i];
        n.x = x;
        n.y = this->height(x);
        // One frame of travel back at 60 a second, which the Verlet step reads as full speed.
        n.px = x - dir_ * speed_ / 60;
        n.py = n.y;
    }
    wakes_.resize(nodes_.size());

    rig_ = Layer::make();
    rig_->setFrame(root->bounds());
    rig_->setZPosition(4700);
    towline_ = ShapeLayer::make();
    reins_ = ShapeLayer::make();
    for (const auto& line : {towline_, reins_}) {
        line->setFillColor(std::nullopt);
        line->setLineCap(Qt::RoundCap);
        line->setLineJoin(Qt::RoundJoin);
        line->setContentsScale(screen.scale);
        rig_->addSublayer(line);
    }
    reins_->setStrokeColor(srgb(91, 58, 33));
    reins_->setLineWidth(1.3 * scale_);
    towline_->setStrokeColor(srgb(237, 185, 60));
    towline_->setLineWidth(1.6 * scale_);
    for (const DeerPlace& p : deerPlaces) {
        LayerPtr layer = Layer::make();
        layer->setBounds(QRectF(QPointF(0, 0), SantaArt::reindeerSize));
        layer->setContentsScale(SantaArt::scale);
        layer->setZPosition(p.far ? 1 : 3);
        rig_->addSublayer(layer);
        deer_.push_back({std::move(layer), p.node, p.far, p.beat});
    }
    sleigh_ = Layer::make();
    sleigh_->setContents(SantaArt::sleigh());
    sleigh_->setContentsScale(SantaArt::scale);
    sleigh_->setBounds(QRectF(QPointF(0, 0), SantaArt::sleighSize));
    sleigh_->setZPosition(2);
    rig_->addSublayer(sleigh_);
    sparks_.reserve(maxSparks);
    sparkLayers_.reserve(maxSparks);
    spare_.reserve(maxSparks);
    root->addSublayer(rig_);
}

double SantaRide::progress(double x) const {
    // from_ lies 110 scaled points outside the entry edge, which are taken off again. Left to
    // right on a display 2560 wide at x = 0, x = 1280 gives (1412 - 132) / 2560 = 0.5.
    return (dir_ * (x - from_) - 110 * scale_) / screen_.quartz.width();
}

double SantaRide::height(double x) const {
    const double u = progress(x);
    // Subtracting the arc lifts the path on screen, most at mid-display. The clamp holds the arc
    // at zero beyond the edges, where the sine would change sign and push the path down.
    return base_ + swell_ * std::sin(2 * std::numbers::pi * ripples_ * u + phase_) - arc_ * std::sin(std::numbers::pi * std::clamp(u, 0.0, 1.0));
}

QPointF SantaRide::local(const Node& n, double a, double b) const {
    a *= scale_;
    b *= scale_;
    const double c = std::cos(n.pitch), s = std::sin(n.pitch);
    // The offset is turned before it is mirrored by dir_, so a positive pitch lifts the nose in
    // both directions. With pitch 0 and scale 1, a = -36 and b = 26 is 36 points behind the node
    // and 26 above it.
    return QPointF(n.x + dir_ * (a * c - b * s), n.y - (b * c + a * s));
}

QPointF SantaRide::toLayer(QPointF p) const {
    return QPointF(p.x() - screen_.quartz.left(), screen_.quartz.height() - (p.y() - screen_.quartz.top()));
}

QRectF SantaRide::target() const {
    const Node& s = nodes_[3];
    return QRectF(s.x - 46 * scale_, s.y - 36 * scale_, 92 * scale_, 66 * scale_);
}

void SantaRide::step(double now, double dt) {
    // The clamp below would pass a NaN through, so it is replaced first.
    if (std::isnan(dt)) dt = 1.0 / 60;
    dt = std::clamp(dt, rideShortestFrame, rideLongestFrame);
    // The springs see at most 1/30 s, while the lead and the clock use the whole dt; after a slow
    // frame the harness hauls the followers along.
    const double h = std::min(dt, 1.0 / 30);
    const double width = screen_.quartz.width();

    t_ += dt;
    gallop_ += 10.5 * dt;

    // The lead is driven along the path.
    Node& lead = nodes_[0];
    lead.px = lead.x;
    lead.py = lead.y;
    lead.x = from_ + dir_ * speed_ * t_;
    lead.y = height(lead.x);

    // The others follow by damped Verlet steps pulled towards the path; the sleigh hangs a little
    // below it, swings more slowly and brakes its sideways drift.
    for (std::size_t i = 1; i < nodes_.size(); ++i) {
        Node& n = nodes_[i];
        double vx = 0.99 * (n.x - n.px);
        const double vy = 0.99 * (n.y - n.py);
        double nx, ny;
        if (i < 3) {
            nx = n.x + vx;
            ny = n.y + vy + (height(n.x) - n.y) * 34 * h * h + 60 * h * h;
        } else {
            vx -= 1.9 * vx * h;
            nx = n.x + vx;
            // vy is a move per step, so vy / h makes it a speed for the drag. At rest with scale 1
            // the spring and the pull balance 16 + 150 / 5 = 46 points below the path, as far as
            // the harness lets the sleigh hang there.
            ny = n.y + vy + (height(n.x) + 16 * scale_ - n.y) * 5 * h * h + (150 - 0.9 * vy / h) * h * h;
        }
        n.px = n.x;
        n.py = n.y;
        n.x = nx;
        n.y = ny;
    }

    // The harness: a trace never stretches past its length nor slackens below 82 % of it; only
    // the rear node of a trace moves.
    for (int pass = 0; pass < 4; ++pass) {
        // Goes front to back, so each trace is measured from a node already set in this pass. px
        // and py stay as they are, which turns the haul into speed for the next step.
        for (std::size_t s = 0; s < 3; ++s) {
            const double dx = nodes_[s + 1].x - nodes_[s].x, dy = nodes_[s + 1].y - nodes_[s].y;
            const double dist = std::max(std::hypot(dx, dy), 0.001);
            const double wanted = std::clamp(dist, 0.82 * traces_[s], traces_[s]);
            if (wanted == dist) continue;
            nodes_[s + 1].x = nodes_[s].x + dx * (wanted / dist);
            nodes_[s + 1].y = nodes_[s].y + dy * (wanted / dist);
        }
    }

    // Pitch: each node noses along its motion on a spring; the sleigh looks along its towline.
    for (std::size_t j = 0; j < nodes_.size(); ++j) {
        Node& n = nodes_[j];
        const double vx = (n.x - n.px) / h, vy = (n.y - n.py) / h;
        // The floor of 60 keeps a node that hardly moves sideways from pointing straight up or
        // down.
        const double a = std::atan2(-vy, std::max(std::abs(vx), 60.0));
        double target, stiffness, damping;
        if (j == 3) {
            const Node& pull = nodes_[2];
            target = 0.6 * std::atan2(-(pull.y - n.y), std::max(std::abs(pull.x - n.x), 1.0)) + 0.4 * a;
            stiffness = 46;
            damping = 5.5;
        } else {
            target = a;
            stiffness = 70;
            damping = 12;
        }
        target = std::clamp(target, -0.5, 0.5);
        n.turn += ((target - n.pitch) * stiffness - damping * n.turn) * h;
        n.pitch += n.turn * h;
    }

    // New sparks behind the sleigh, about 44 a second, never more than the cap.
    const Node& sleigh = nodes_[3];
    const double sleighVx = (sleigh.x - sleigh.px) / h;
    // Rounds at random so that the average holds at different frame rates: at 1/60 s, 44 * dt is
    // 0.73, which gives one spark in about 73 % of steps and none in the rest.
    const int born = static_cast<int>(rng_.unit() + 44 * dt);
    for (int i = 0; i < born && sparks_.size() < maxSparks; ++i) {
        const QPointF origin = local(sleigh, -45, -32);
        Spark s;
        s.x = origin.x() + uniform(-4, 4);
        s.y = origin.y() + uniform(-5, 5);
        s.vx = 0.22 * sleighVx - dir_ * uniform(10, 70);
        s.vy = -34 + uniform(0, 80);
        s.life = uniform(0.7, 1.5);
        s.size = uniform(5, 12) * scale_;
        s.spin = uniform(-3, 3);
        const QImage& image = SantaArt::sparkles()[rng_.unit() < 0.6 ? 0 : 1];
        LayerPtr layer;
        // Spare layers are used up before a new one is made, so spare and live ones together stay
        // within maxSparks, the size reserved for each list.
        if (!spare_.empty()) {
            layer = std::move(spare_.back());
            spare_.pop_back();
        } else {
            layer = Layer::make();
        }
        layer->setContents(image);
        layer->setContentsScale(SantaArt::scale);
        rig_->addSublayer(layer);
        sparks_.push_back(s);
        sparkLayers_.push_back(std::move(layer));
    }

    // Sparks fall and slow; a spent one gives its layer back and takes the last one's place.
    const double drag = std::exp(-1.2 * dt);
    // i stays put after a removal, as the spark moved in from the end has not been stepped yet.
    for (std::size_t i = 0; i < sparks_.size();) {
        Spark& s = sparks_[i];
        s.vy += 46 * dt;
        s.age += dt;
        s.vx *= drag;
        s.x += s.vx * dt;
        s.y += s.vy * dt;
        if (s.age < s.life) {
            ++i;
            continue;
        }
        sparkLayers_[i]->removeFromSuperlayer();
        spare_.push_back(std::move(sparkLayers_[i]));
        if (i + 1 < sparks_.size()) {
            sparks_[i] = sparks_.back();
            sparkLayers_[i] = std::move(sparkLayers_.back());
        }
        sparks_.pop_back();
        sparkLayers_.pop_back();
    }

    // Presents fall at their planned times; one that would fall outside the display (less a
    // margin at the sides) is lost.
    while (!drops_.empty() && t_ >= drops_.front()) {
        drops_.erase(drops_.begin());
        const QPointF at = local(sleigh, -36, 26);
        const QPointF velocity(0.5 * sleighVx, 30);
        const QRectF inside = screen_.quartz.adjusted(30, 0, -30, 0);
        if (at.x() >= inside.left() && at.x() <= inside.right() && at.y() >= inside.top() && at.y() <= inside.bottom())
            onGift(at, velocity);
    }

    if (!greeted_ && progress(sleigh.x) > 0.3) {
        greeted_ = true;
        say(QStringLiteral("Ho ho ho!"), now);
    }
    // The sleigh has to clear the exit edge by 260 scaled points, the length of the three traces
    // together (80 + 76 + 104).
    if (progress(sleigh.x) > 1 + 260 * scale_ / width) done_ = true;

    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const Node& n = nodes_[i];
        wakes_[i] = AirWake{QPointF(n.x, n.y), QPointF(n.x - n.px, n.y - n.py) * 60};
    }

    draw(now);
}

void SantaRide::cheer(double now) {
    static const std::array<QString, 3> lines{QStringLiteral("Ho ho ho!"), QStringLiteral("Good shot!"),
                                              QStringLiteral("Merry Christmas!")};
    // The draw comes from the ride's own generator, so a hit changes the random choices that
    // follow it.
    const int index = static_cast<int>(rng_.unit() * 2.99);
    say(lines[index], now);
    // A previous position 5 points lower on screen reads as upward motion: the next step carries
    // over 0.99 * 5, nearly 5 points of rise, which is the hop.
    nodes_[3].py += 5;
    drops_.push_back(t_ + 0.15);
    std::sort(drops_.begin(), drops_.end());
}

void SantaRide::say(const QString& english, double now) {
    const QString text = localized(english);
    if (bubble_) bubble_->removeFromSuperlayer();
    QFont font(QGuiApplication::font().family());
    font.setWeight(QFont::DemiBold);
    const double fontSize = 12.5;
    const double w = std::ceil(TextLayer::measure(text, font, fontSize).width()) + 2;

    auto label = TextLayer::make();
    label->setString(text);
    label->setFont(font);
    label->setFontSize(fontSize);
    label->setForegroundColor(srgb(46, 27, 20));
    label->setAlignment(TextLayer::Alignment::center);
    label->setContentsScale(std::max(screen_.scale, 2.0));
    label->setFrame(QRectF(10, 5, w, 16));

    bubble_ = Layer::make();
    bubble_->setBounds(QRectF(0, 0, w + 20, 27));
    bubble_->setCornerRadius(13.5);
    bubble_->setBackgroundColor(Qt::white);
    bubble_->setShadowColor(Qt::black);
    bubble_->setShadowOpacity(0.22);
    bubble_->setShadowRadius(4);
    bubble_->setShadowOffset(QPointF(0, -2));
    bubble_->setZPosition(9);
    bubble_->addSublayer(label);
    rig_->addSublayer(bubble_);
    bubbleUntil_ = now + bubbleTime;
}

void SantaRide::harness(QPainterPath& path, QPointF sleighOffset, QPointF deerOffset, double sag) const {
    path.clear();
    QPointF last = toLayer(local(nodes_[3], sleighOffset.x(), sleighOffset.y()));
    path.moveTo(last);
    // Runs from the rear pair to the lead, one curve per trace. The curve's middle drops by half
    // the control point's sag: 2.5 scaled points for the reins' 5.
    for (int i = 2; i >= 0; --i) {
        const QPointF next = toLayer(local(nodes_[i], deerOffset.x(), deerOffset.y()));
        // The control point sags: down on screen is a lower y in the rig's points.
        const QPointF control = (last + next) / 2 - QPointF(0, sag * scale_);
        path.quadTo(control, next);
        last = next;
    }
}

void SantaRide::draw(double now) {
    const auto turned = [this](double pitch, double k) {
        // QTransform applies the last call first: size, then pitch, then the mirror for a flight
        // to the left, so pitch lifts the nose either way.
        return QTransform().scale(dir_, 1).rotateRadians(pitch).scale(k, k);
    };
    for (const Deer& d : deer_) {
        const Node& n = nodes_[d.node];
        const SantaArt::Frames& frames =
            d.node == 0 ? SantaArt::rudolph() : d.far ? SantaArt::reindeerFar() : SantaArt::reindeer();
        const int frame = (static_cast<int>(gallop_) + d.beat) % 8;
        d.layer->setContents(frames[frame]);
        const QPointF at = d.far ? QPointF(n.x - 9 * dir_ * scale_, n.y - 7 * scale_) : QPointF(n.x, n.y);
        d.layer->setPosition(toLayer(at));
        d.layer->setTransform(turned(n.pitch, d.far ? 0.92 * scale_ : scale_));
    }
    const Node& s = nodes_[3];
    sleigh_->setPosition(toLayer(QPointF(s.x, s.y)));
    sleigh_->setTransform(turned(s.pitch, scale_));

    turn_ = 1 - turn_;
    harness(reinsPaths_[turn_], QPointF(21, -0.4), QPointF(11.6, -5), 5);
    harness(towlinePaths_[turn_], QPointF(40, -15), QPointF(-20, -1), 2.5);
    reins_->setPath(reinsPaths_[turn_]);
    towline_->setPath(towlinePaths_[turn_]);

    for (std::size_t i = 0; i < sparks_.size(); ++i) {
        const Spark& k = sparks_[i];
        // f runs from 1 at birth towards 0; step() has already removed the spent sparks. Size
        // shrinks towards 40 %, and opacity holds at 1 until f falls below 1 / 1.6 = 0.625.
        const double f = 1 - k.age / k.life;
        const double side = (0.4 + 0.6 * f) * k.size;
        Layer& l = *sparkLayers_[i];
        l.setBounds(QRectF(0, 0, side, side));
        l.setPosition(toLayer(QPointF(k.x, k.y)));
        l.setOpacity(std::min(1.6 * f, 1.0));
        l.setTransform(QTransform().rotateRadians(k.age * k.spin));
    }

    if (bubble_) {
        if (now >= bubbleUntil_) {
            bubble_->removeFromSuperlayer();
            bubble_.reset();
        } else {
            bubble_->setPosition(toLayer(QPointF(s.x - 6 * dir_ * scale_, s.y - 62 * scale_)));
            // Fades in over the first 1/8 s and out over the last 1/4 s.
            bubble_->setOpacity(std::min(8 * (now - (bubbleUntil_ - bubbleTime)), 1.0) *
                                std::min(4 * (bubbleUntil_ - now), 1.0));
        }
    }
}

} // namespace tw
