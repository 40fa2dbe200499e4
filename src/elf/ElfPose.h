#pragma once

#include <QtGlobal>
#include <optional>

namespace tw {

// One pose of the elf figure. Angles are radians, positive turning clockwise on screen; lengths
// are the painter's design units. The default value is the neutral pose: upright and still, eyes
// open and looking ahead, with the look's own mouth and held thing.
struct ElfPose {
    // Where the eyes look, each within −1…1: rightward for a positive width, down for a positive
    // height.
    struct Gaze {
        double width = 0, height = 0;
        friend bool operator==(const Gaze&, const Gaze&) = default;
    };

    double stride = 0;   // phase of the walk cycle
    double walking = 0;  // amplitude of the walk swing; 0 stands still
    double armLeft = 0;  // extra raise of each arm
    double armRight = 0;
    bool blink = false;
    bool asleep = false; // wins over blink
    Gaze gaze;
    double bob = 0;      // rise of the shoulders and all above them (breathing)
    double hop = 0;      // lift of the whole figure; the shadow stays
    double tilt = 0;     // turn of the head about the neck
    double lean = 0;     // turn of the whole figure about the point between the feet
    bool sitting = false;
    std::optional<qint64> mouth;   // replaces the look's mouth
    std::optional<qint64> holding; // replaces the look's thing; also 100 (broom), 101 (snowball)
    bool held = false;             // carried: limbs dangle, hands empty, one arm raised
    double dangle = 0;             // swing of the dangling limbs while held
    bool dizzy = false;
    std::optional<double> stars;   // phase of the stars circling the head, when they do

    // Field by field: a number that is not a number equals nothing, itself included.
    friend bool operator==(const ElfPose&, const ElfPose&) = default;
};

} // namespace tw
