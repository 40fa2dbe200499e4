#pragma once

#include <optional>

namespace tw {

// The turntable's motion: the platter's angle and speed and the tonearm's resting angle, eased
// towards where the music wants them each time the card is drawn. Changing it announces nothing;
// the card's frames, not the motion, decide when it is drawn.
class DeckMotion {
public:
    struct Pose {
        double angle = 0; // the platter, degrees clockwise, 0 ≤ angle < 360
        double arm = 0;   // the tonearm, degrees clockwise from parked
    };

    // Full speed of the platter: 33⅓ turns a minute.
    static constexpr double fullSpeed = 200;
    // Where the arm rests over the record at the start and at the end of a song.
    static constexpr double armStart = 19.5, armEnd = 27;

    // Advances to `now` (seconds on the media clock) for the playing flag and the song's
    // progress (0 to 1) and gives the angles to draw. The first step counts as 1/30 s; a later
    // one as the time since the previous step, at most 0.05 s, so that nothing jumps after a
    // pause of the frames.
    Pose step(double now, bool playing, double progress);

    double angle = 0;
    double vel = 0;
    double tone = 0;
    std::optional<double> last;
};

} // namespace tw
