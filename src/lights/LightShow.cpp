#include "lights/LightShow.h"

#include "lights/Audio.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// Below this loudness of the whole signal the capture is only noise: silence.
constexpr double loudEnough = 0.0035;
// A beat is a bass level this far above its running mean...
constexpr double beatRatio = 1.32;
constexpr double beatMargin = 0.1;
// ...and no sooner than this after the previous one: at most about four beats a second.
constexpr double beatGap = 0.24;
// The pattern moves on every this many beats.
constexpr int beatsPerPattern = 16;
// Chase heads stand every this many bulbs and move three bulbs a beat.
constexpr double chaseSpacing = 9;

double twinkle(double phase, double a) {
    const double w = 0.5 * std::sin(a + phase) + 0.5;
    const double base = 0.6 + 0.4 * w * w;
    // A slower sine that peaks rarely: near its top the bulb sparkles.
    const double s = std::sin(1.7 * phase + 0.29 * a);
    return s > 0.985 ? base + (s - 0.985) / 0.015 * 0.45 : base;
}

} // namespace

LightShow::LightShow(AudioReactor& audio) : audio(audio) {}

LightShow& LightShow::shared() {
    static LightShow show(AudioReactor::shared());
    return show;
}

void LightShow::update(double dt, double now) {
    t = now;

    const AudioReactor::Bands b = audio.takeBands();
    double rb = 0, rm = 0, rh = 0;
    bool loud = false;
    if (b.frames > 0) {
        const double n = double(b.frames);
        // The listener's sums are finite and not negative; a loudness that is no number or
        // infinite would stay in the peaks and the levels for good: it counts as silence.
        auto rms = [n](double sum) {
            const double r = std::sqrt(sum / n);
            return std::isfinite(r) ? r : 0.0;
        };
        rb = rms(b.bass);
        rm = rms(b.mid);
        rh = rms(b.high);
        loud = rms(b.full) > loudEnough;
    }
    const bool heard = rhythm == Rhythm::music && b.frames > 0 && audio.isRunning() && loud;

    // Music fades in with a time constant of a quarter second and out with one of 1.6 s.
    const double target = heard ? 1.0 : 0.0;
    const double rate = target > presence ? 4 * dt : dt / 1.6;
    presence += (target - presence) * std::min(rate, 1.0);

    silentFor = heard ? 0 : silentFor + dt;

    // The peaks follow the sound whether or not it counts; their floors keep very quiet music
    // from being divided by almost nothing.
    const double k = std::exp(-0.25 * dt);
    peakB = std::max({k * peakB, rb, 0.004});
    peakM = std::max({k * peakM, rm, 0.003});
    peakH = std::max({k * peakH, rh, 0.002});

    const double nb = heard ? std::min(rb / peakB, 1.0) : 0;
    const double nm = heard ? std::min(rm / peakM, 1.0) : 0;
    const double nh = heard ? std::min(rh / peakH, 1.0) : 0;

    // Quick attack, slower release.
    auto follow = [dt](double& level, double n) {
        level += (n - level) * std::min(dt * (level < n ? 30 : 7), 1.0);
    };
    follow(bass, nb);
    follow(mid, nm);
    follow(high, nh);

    avgB += (nb - avgB) * std::min(3 * dt, 1.0);

    if (heard && nb > beatRatio * avgB + beatMargin && now - lastBeat > beatGap) {
        lastBeat = now;
        ++beats;
        pulse = 1;
        ++group;
        chaseTarget += 3;
        if (beats % beatsPerPattern == 0) pattern = (pattern + 1) % 3;
    }

    pulse *= std::exp(-dt / 0.17);
    chase += (chaseTarget - chase) * std::min(9 * dt, 1.0);
}

double LightShow::time() const { return keepsTime_ ? Clock::shared().media() : t; }

double LightShow::levelAt(double now, int seq, int color, int colors, double phase, double speed) const {
    const double a = now * speed;
    switch (rhythm) {
    case Rhythm::twinkle:
        return twinkle(phase, a);
    case Rhythm::steady:
        return 0.95 + 0.04 * std::sin(1.3 * now + phase);
    case Rhythm::music:
        break;
    }

    const double tw = twinkle(phase, a);
    if (presence <= 0.01) return tw;

    const int band = color % 3;
    const double m = band == 0 ? bass : band == 1 ? mid : high;
    double r;
    if (pattern == 0) {
        // Alternating groups: one palette colour at a time, or odd and even bulbs for a
        // single-colour palette.
        const bool lit = colors > 1 ? color % colors == group % colors : seq % 2 == group % 2;
        r = lit ? 0.5 + 0.5 * std::max(pulse, 0.8 * m) : 0.3 + 0.3 * m;
    } else if (pattern == 1) {
        r = 0.32 + 0.68 * std::max(0.95 * pulse, 0.9 * m);
    } else {
        double d = std::fmod(seq - chase, chaseSpacing);
        if (d < 0) d += chaseSpacing;
        d = std::min(d, chaseSpacing - d);
        const double g = std::exp(-d * d / 2.2);
        r = 0.3 + 0.7 * std::max((0.55 + 0.45 * pulse) * g, 0.35 * m);
    }
    // While music fades in or out the bulbs blend between twinkling and dancing.
    return tw + presence * (r - tw);
}

} // namespace tw
