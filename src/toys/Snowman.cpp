/*
 * Turns clicks, snowball hits and fallen snow into published values for a view to draw, and saves
 * the stage, hat and scarf as they change. A hit on an unfinished figure takes the same path as a
 * click, so both build and save alike. Values that animate are assigned inside animated(), so
 * whoever hears the change can read `motion` at that moment. Speech goes through say(), which
 * shares one cancel flag with startOver() and the destructor, so at most one pending clearing
 * counts. The last two methods turn the panel's place into top-left screen points.
 */
#include "toys/Snowman.h"

#include "app/L10n.h"
#include "desk/DeskWidget.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"

#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

const QString stageKey = QStringLiteral("snowmanStage");
const QString hatKey = QStringLiteral("snowmanHat");
const QString scarfKey = QStringLiteral("snowmanScarf");

// The bubble stays this long from the moment its line is said.
constexpr double hushAfter = 2.4;

Snowman::Motion springing(double response, double damping) { return {Spring{response, damping}, Timing::linear, 0}; }
Snowman::Motion timed(Timing timing, double seconds) { return {std::nullopt, timing, seconds}; }

// A stored hat or scarf as 0 to 2, whatever integer was stored.
int threeWay(long long stored) { return int(((stored % 3) + 3) % 3); }

} // namespace

const std::array<const char*, 9> Snowman::greetings{"Hello!",        "Merry Christmas!", "Brrr!",
                                                    "Nice desktop!", "Let it snow!",     "Ho ho ho!",
                                                    "Cocoa time?",   "Hold Alt in the snow!", "Throw one at me!"};
const std::array<const char*, 5> Snowman::ouches{"Hey!", "Oof!", "Got me!", "Nice shot!", "Right in the carrot!"};

double Snowman::Motion::progress(double t) const {
    if (spring) return t >= spring->settlingDuration() ? 1.0 : spring->progress(std::max(0.0, t));
    // The negated test also catches a NaN duration, and it comes before the division, so a zero
    // duration jumps straight to the end.
    if (!(duration > 0) || t >= duration) return 1;
    return timingCurve(timing, std::max(0.0, t) / duration);
}

Snowman& Snowman::shared() {
    // Made on first use and never destroyed: the engine and the start-up hold on to it.
    static Snowman* snowman = [] {
        auto* s = new Snowman(Defaults::shared());
        // Replaces the constructor's fixed seed of 0, which would repeat the same greetings on
        // every run.
        s->random = SplitMix(QRandomGenerator::global()->generate64());
        return s;
    }();
    return *snowman;
}

Snowman::Snowman() : Snowman(Defaults::shared()) {}

Snowman::Snowman(Defaults& defaults) : random(0), d_(defaults), self_(std::make_shared<Snowman*>(this)) {
    // Read into range: the file may have been edited by hand (integerValue clamps before it
    // converts, so no stored number overflows).
    stage.setQuietly(int(std::clamp(d_.integerValue(stageKey), 0LL, 10LL)));
    // A negative remainder is wrapped upward: a stored -1 gives 2, and 5 gives 2 as well.
    hat.setQuietly(threeWay(d_.integerValue(hatKey)));
    scarf.setQuietly(threeWay(d_.integerValue(scarfKey)));
}

Snowman::~Snowman() {
    // The panel is destroyed in the body while all members still exist; left to member order, bag_
    // and self_ would go before it.
    if (hush_) *hush_ = true;
    stopWatching();
    desk_.reset();
}

// The previous motion is put back afterwards, so a change nested in another leaves the outer one's
// motion intact.
void Snowman::animated(const Motion& m, const std::function<void()>& change) {
    const std::optional<Motion> outer = std::exchange(motion, m);
    change();
    motion = outer;
}

// With 5 lines, 0.5 gives index 2; the cap keeps a draw that rounds up to the count inside the
// array.
int Snowman::draw(int count) { return std::min(count - 1, int(random.unit() * count)); }

void Snowman::poke() {
    if (stage() >= complete) {
        waves = waves() + 1;
        int i = draw(int(greetings.size()));
        // Never the same greeting twice running.
        if (i == lastGreeting) i = (i + 1) % int(greetings.size());
        lastGreeting = i;
        say(QString::fromUtf8(greetings[std::size_t(i)]));
        return;
    }
    animated(springing(0.36, 0.52), [&] { stage = stage() + 1; });
    puffs = puffs() + 1;
    d_.set(stageKey, stage());
    if (stage() == complete) {
        waves = waves() + 1;
        say(QStringLiteral("Ta-da!"));
    }
}

void Snowman::cheer(const QString& line) {
    if (!panelShown() || stage() < 3) return;
    waves = waves() + 1;
    say(line);
}

void Snowman::nextHat() {
    animated(springing(0.3, 0.5), [&] { hat = (hat() + 1) % 3; });
    d_.set(hatKey, hat());
}

void Snowman::nextScarf() {
    animated(springing(0.25, 0.85), [&] { scarf = (scarf() + 1) % 3; });
    d_.set(scarfKey, scarf());
}

void Snowman::startOver() {
    // Without this, a clearing queued earlier could still run and cut short a line said after the
    // restart.
    if (hush_) *hush_ = true;
    hush_.reset();
    animated(timed(Timing::easeIn, 0.3), [&] {
        stage = 0;
        greeting = std::nullopt;
    });
    d_.set(stageKey, 0);
}

void Snowman::say(const QString& line) {
    // Said at 0 s and again at 1 s, the first clearing finds its flag set at 2.4 s, and the second
    // clears at 3.4 s.
    if (hush_) *hush_ = true;
    animated(springing(0.3, 0.6), [&] { greeting = localized(line); });
    auto cancelled = std::make_shared<bool>(false);
    hush_ = cancelled;
    std::weak_ptr<Snowman*> weak = self_;
    MainQueue::shared().after(hushAfter, [weak, cancelled] {
        const auto self = weak.lock();
        if (!self || *cancelled) return;
        Snowman& s = **self;
        s.hush_.reset();
        s.animated(timed(Timing::easeOut, 0.25), [&] { s.greeting = std::nullopt; });
    });
}

void Snowman::pelted() {
    if (stage() < complete) return poke();
    knocks = knocks() + 1;
    say(QString::fromUtf8(ouches[std::size_t(draw(int(ouches.size())))]));
}

void Snowman::setSnow(double amount) {
    if (!panelShown()) return;
    // The snow model gives 0 to 1; anything else is held to it.
    amount = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
    const double now = snow();
    // The comparison is with the last published amount, so slow drift adds up: from 0.50, 0.52 is
    // skipped and 0.54 published. Reaching or leaving zero is published however small the step.
    if (std::abs(amount - now) > 0.03 || ((amount == 0) != (now == 0))) snow = amount;
}

std::optional<QRectF> Snowman::target(double primaryHeight) const {
    if (!desk_ || !desk_->visible() || !desk_->seen() || stage() == 0) return std::nullopt;
    const QRectF f = desk_->panelFrame();
    // The box reaches the highest ball built, around the figure's centre line.
    const double top = stage() == 1 ? 156 : stage() == 2 ? 100 : 56;
    // The panel's frame counts upward from the bottom, hence the flip. With a height of 1000 and a
    // 292-high panel at 100, its top is at 608; at stage 1 the box runs from 786 to 876.
    return QRectF(f.left() + 68, primaryHeight - (f.top() + f.height()) + figureTop + top, 84, 246 - top);
}

std::optional<QPointF> Snowman::throwingHand(double primaryHeight) const {
    if (!panelShown() || stage() < 8) return std::nullopt;
    const QRectF f = desk_->panelFrame();
    return QPointF(f.left() + 184, primaryHeight - (f.top() + f.height()) + figureTop + 98);
}

} // namespace tw
