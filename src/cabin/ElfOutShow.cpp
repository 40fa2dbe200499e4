// What the outdoor elf's frame shows: his window's contents, and the desk trace's line.
#include "cabin/ElfLife.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutView.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace tw {

namespace {

bool elfTracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    return on;
}

double inSteps(double v, double perUnit) { return std::isfinite(v) ? std::round(v * perUnit) / perUnit : v; }

} // namespace

ElfPose ElfOut::drawnPose(ElfPose pose, bool walking) {
    const ElfPose::Gaze gaze = pose.gaze;
    // The breath and the gaze in the steps the sprites draw them in anyway.
    pose.bob = inSteps(pose.bob, 16);
    pose.gaze = {inSteps(pose.gaze.width, 32), inSteps(pose.gaze.height, 32)};
    if (pose.walking > 0) {
        // A walk's stride in 20 steps a cycle, about one a frame at his pace (62 points a second
        // at 60 frames), and within its first cycle (it is drawn through its sine), so that a
        // walk comes round to the pictures of its last cycle; the swing in sixteenths.
        if (std::isfinite(pose.stride)) {
            const double step = std::round(pose.stride * strideSteps / (2 * std::numbers::pi));
            pose.stride = (step - strideSteps * std::floor(step / strideSteps)) * (2 * std::numbers::pi / strideSteps);
        }
        pose.walking = inSteps(pose.walking, 16);
        if (walking) pose.bob = inSteps(ElfLife::walkBob(pose.stride), 16);
    }
    // The arms in 32nds of a radian (a hand moves a quarter of a point at most), which brings
    // a flight's flailing to a few pictures; a hanging elf's limbs swing in 32nds too, and his
    // eyes, which follow the swing's speed, in eighths (a pupil moves a fifteenth of a point).
    pose.armLeft = inSteps(pose.armLeft, 32);
    pose.armRight = inSteps(pose.armRight, 32);
    if (pose.held) {
        pose.dangle = inSteps(pose.dangle, 32);
        pose.gaze = {inSteps(gaze.width, 8), inSteps(gaze.height, 8)};
    }
    return pose;
}

double ElfOut::drawnTurn(double turn) {
    // A turn too small to move any point of him a sixteenth of a point shows as none.
    return std::abs(turn) < 1e-3 ? 0 : turn;
}

double ElfOut::drawnSquash(double squash) { return std::abs(squash - 1) < 5e-4 ? 1 : squash; }

void ElfOut::present(double now) {
    if (view && mode != Mode::home) {
        const Shown& s = shown();
        view->show(drawnPose(s.pose, mode == Mode::stand && act == Act::walk), drawnTurn(s.turn), drawnSquash(s.squash), s.zzz,
                   words(), now);
    } else if (view) {
        view->rest();
    }
    if (!elfTracing()) return;
    // His window's restacks, at each one: how often his place had to be kept against the window
    // manager's restacking.
    if (panel) {
        const int restacks = panel->window().restacks(), kept = panel->window().placesKept();
        if (restacks != tracedRestacks_) {
            tracedRestacks_ = restacks;
            std::fprintf(stderr, "Tindlewick desk: elf-window restacks %d places kept %d\n", restacks, kept);
        }
    }
    // A line at each change of his mode, act, rate or plane, and four a second while he is out
    // (his place goes with each line, not into what counts as a change).
    const QString key = QStringLiteral("mode %1 act %2 rate %3 plane %4")
                            .arg(QLatin1String(name(mode)), QLatin1String(name(act)))
                            .arg(double(rate))
                            .arg(plane ? plane->text() : QStringLiteral("none"));
    if (key == traced_ && (mode == Mode::home || now - tracedAt_ < 0.25)) return;
    traced_ = key;
    tracedAt_ = now;
    std::fprintf(stderr, "Tindlewick desk: elf %s at %lld,%lld\n", key.toUtf8().constData(), (long long)std::lround(pos.x),
                 (long long)std::lround(pos.y));
}

} // namespace tw
