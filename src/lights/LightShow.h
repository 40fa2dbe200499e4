#pragma once

#include "app/Look.h"

namespace tw {

class AudioReactor;

// Turns the rhythm in force, and under the music rhythm the sound being played, into a
// brightness for every bulb. The engine sets `rhythm` and calls `update` once a frame with the
// frame's time; `level` then answers for each bulb without changing anything. Time comes
// through `update`, unless the show keeps time (`keepTime`): then `level` reads the media clock.
class LightShow {
public:
    explicit LightShow(AudioReactor& audio);
    LightShow(const LightShow&) = delete;
    LightShow& operator=(const LightShow&) = delete;

    // The show of the running program, on the shared listener; made on first use.
    static LightShow& shared();

    // One frame: `dt` is the engine's clamped frame time (1/240 to 0.05 s), `now` the media
    // clock in seconds.
    void update(double dt, double now);
    // The brightness of one bulb now, from 0.3 to 1.45 (a twinkle's sparkle lifts a bulb above 1
    // for a moment). `seq` is its order along its chain, `color` its palette colour index,
    // `colors` the palette's size, `phase` (radians) and `speed` (radians a second) its own.
    double level(int seq, int color, int colors, double phase, double speed) const { return levelAt(time(), seq, color, colors, phase, speed); }
    // The same at time `when`: a frame's bulbs all at the frame's time, the clock read once.
    double levelAt(double when, int seq, int color, int colors, double phase, double speed) const;

    // From now on `level` reads the media clock when asked instead of the latest update's `now`,
    // so bulbs drawn between frames, or while no frame comes at all, twinkle on at the same pace:
    // the running program's show, once its engine starts. A show that does not keep time (a
    // render's, a test's) stands still between updates.
    void keepTime() { keepsTime_ = true; }
    // The time `level` reads.
    double time() const;

    AudioReactor& audio;
    double t = 0;        // the `now` of the latest update, the clock `level` reads
    double presence = 0; // 0...1: how much music is heard
    double bass = 0;     // 0...1: smoothed, peak-normalised band levels
    double mid = 0;
    double high = 0;
    double pulse = 0;     // 0...1: 1 at a beat, decaying
    long long beats = 0;  // beats since creation
    int pattern = 0;      // 0 alternating groups, 1 pulse, 2 chase
    long long group = 0;  // the lit group of pattern 0; one step a beat
    double chase = 0;     // the chase head along a chain, in bulbs
    double silentFor = 0; // seconds since sound was last heard
    double chaseTarget = 0;
    double peakB = 0.02; // decaying peaks of the band loudness
    double peakM = 0.02;
    double peakH = 0.02;
    double avgB = 0; // running mean of the normalised bass: the beat threshold's base
    double lastBeat = 0;
    Rhythm rhythm = Rhythm::music;

private:
    bool keepsTime_ = false;
};

} // namespace tw
