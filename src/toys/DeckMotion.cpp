#include "toys/DeckMotion.h"

#include <algorithm>
#include <cmath>

namespace tw {

DeckMotion::Pose DeckMotion::step(double now, bool playing, double progress) {
    const double dt = last ? std::clamp(now - *last, 0.0, 0.05) : 1.0 / 30;
    last = now;

    const double speedTarget = playing ? fullSpeed : 0, speedRate = playing ? 2.6 : 1.2;
    vel += (speedTarget - vel) * std::min(speedRate * dt, 1.0);
    // The coast ends in a stop rather than an endless crawl.
    if (!playing && vel < 0.4) vel = 0;
    angle = std::fmod(angle + vel * dt, 360.0);

    // A progress that is not a number puts the arm at the start of the song.
    const double p = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    const double armTarget = playing ? armStart + (armEnd - armStart) * p : 0, armRate = playing ? 2.2 : 1.8;
    tone += (armTarget - tone) * std::min(armRate * dt, 1.0);

    // At full speed the arm rocks by up to 0.35° with each turn, as on a slightly warped record.
    return {angle, tone + 0.35 * (vel / fullSpeed) * std::sin(angle * M_PI / 180)};
}

} // namespace tw
