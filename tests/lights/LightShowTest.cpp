#include "lights/LightShow.h"
#include "lights/Audio.h"
#include "lights/Sound.h"

#include <gtest/gtest.h>

using namespace tw;
using test::tone;

namespace {

constexpr double dt = 1.0 / 60;
constexpr std::size_t framesPerUpdate = 800; // 1/60 s at 48 kHz

// The light show on a running in-memory listener, stepped frame by frame at 60 frames a second
// with sound fed to the listener before each frame.
class Show : public test::ListenerWorld {
protected:
    void SetUp() override {
        ListenerWorld::SetUp();
        audio.setListening(true);
        ASSERT_TRUE(audio.isRunning());
    }

    // One frame of a continuing sine (amplitude 0: silence that still delivers frames).
    void frameOf(double hz, double amplitude, LightShow& on) {
        tap.feed(tone(hz, amplitude, framesPerUpdate, 2, 48000, at), 2);
        at += framesPerUpdate;
        step(on);
    }
    void frameOf(double hz, double amplitude) { frameOf(hz, amplitude, show); }
    // One frame in which no sound arrives at all.
    void quietFrame(LightShow& on) { step(on); }
    // One frame of a treble bed that keeps the sound loud enough, with a bass surge of one
    // 60 Hz cycle on top when `surge`.
    void bedFrame(bool surge, LightShow& on) {
        std::vector<float> samples = tone(8000, 0.05, framesPerUpdate, 2, 48000, at);
        if (surge) {
            const std::vector<float> bass = tone(60, 0.5, framesPerUpdate, 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] += bass[i];
        }
        tap.feed(samples, 2);
        at += framesPerUpdate;
        step(on);
    }
    void step(LightShow& on) {
        now += dt;
        on.update(dt, now);
    }

    AudioReactor audio{tap};
    LightShow show{audio};
    double now = 100;
    std::size_t at = 0;
};

TEST_F(Show, MusicFadesInWithinAQuarterSecondAndOutOverSeconds) {
    frameOf(1200, 0.3);
    EXPECT_DOUBLE_EQ(show.presence, 4 * dt);
    EXPECT_EQ(show.silentFor, 0);
    for (int i = 1; i < 15; ++i)
        frameOf(1200, 0.3);
    EXPECT_NEAR(show.presence, 0.645, 0.001) << "a quarter second in";
    for (int i = 0; i < 120; ++i)
        frameOf(1200, 0.3);
    EXPECT_GT(show.presence, 0.999);

    // Another rhythm hears nothing although the music goes on: presence falls by dt/1.6 a frame,
    // from 1 to under 0.01 in 440 frames (7.3 s).
    show.presence = 1;
    show.rhythm = Rhythm::twinkle;
    int frames = 0;
    double before = show.presence;
    while (show.presence >= 0.01 && frames < 1000) {
        frameOf(1200, 0.3);
        ++frames;
        ASSERT_LT(show.presence, before);
        before = show.presence;
    }
    EXPECT_EQ(frames, 440);
    EXPECT_NEAR(show.silentFor, 440 * dt, 1e-9);
}

TEST_F(Show, SilenceLetsMusicFade) {
    for (int i = 0; i < 60; ++i)
        frameOf(1200, 0.3);
    const double heard = show.presence;
    for (int i = 0; i < 96; ++i)
        quietFrame(show);
    // 1.6 s without sound: about 1/e of the presence is left.
    EXPECT_NEAR(show.presence / heard, 0.366, 0.01);
    EXPECT_NEAR(show.silentFor, 1.6, 1e-9);
}

TEST_F(Show, OnlyLoudEnoughSoundCounts) {
    struct Case {
        double rms;
        bool heard;
    };
    // 1200 Hz fits 20 whole cycles in a frame, so a frame's RMS is the sine's.
    for (const Case c : {Case{0.0034, false}, Case{0.0036, true}}) {
        LightShow fresh(audio);
        for (int i = 0; i < 30; ++i)
            frameOf(1200, c.rms * std::sqrt(2.0), fresh);
        if (c.heard) {
            EXPECT_EQ(fresh.silentFor, 0) << c.rms;
            EXPECT_GT(fresh.presence, 0.8) << c.rms;
        } else {
            EXPECT_NEAR(fresh.silentFor, 30 * dt, 1e-9) << c.rms << ": frames arrive but count as silence";
            EXPECT_EQ(fresh.presence, 0) << c.rms;
        }
    }
}

TEST_F(Show, AWildSampleInTheMusicLeavesTheShowDancing) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (float wild : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 3e38f}) {
        SCOPED_TRACE(wild);
        LightShow fresh(audio);
        for (int i = 0; i < 60; ++i) frameOf(1200, 0.3, fresh);
        // One frame of the same music with a wild sample in it, then a second more of music.
        std::vector<float> samples = tone(1200, 0.3, framesPerUpdate, 2, 48000, at);
        samples[samples.size() / 2] = wild;
        tap.feed(samples, 2);
        at += framesPerUpdate;
        step(fresh);
        for (int i = 0; i < 60; ++i) frameOf(1200, 0.3, fresh);
        for (double v : {fresh.presence, fresh.bass, fresh.mid, fresh.high, fresh.pulse, fresh.peakB, fresh.peakM, fresh.peakH}) {
            EXPECT_TRUE(std::isfinite(v));
            EXPECT_GE(v, 0);
        }
        EXPECT_GT(fresh.presence, 0.99) << "the music is still heard";
        // The mid band (1200 Hz) is as loud as before against its peak: one sample did not raise
        // the peak so far that the music looks dark.
        EXPECT_GT(fresh.mid, 0.9);
        for (int seq = 0; seq < 10; ++seq) {
            const double level = fresh.level(seq, seq % 5, 5, 0.7 * seq, 1 + 0.3 * seq);
            EXPECT_TRUE(level >= 0.3 && level <= 1.45) << level;
        }
    }
}

TEST_F(Show, WithoutARunningListenerMusicLooksLikeTwinkle) {
    audio.setListening(false);
    ASSERT_FALSE(audio.isRunning());
    const std::vector<float> loud = tone(1200, 0.3, framesPerUpdate);
    const AudioBuffer buffer{2, std::uint32_t(loud.size() * 4), loud.data()};
    for (int i = 0; i < 120; ++i) {
        // Sound that reaches the listener although it is not running.
        audio.process({1, &buffer});
        step(show);
    }
    EXPECT_EQ(show.presence, 0);
    EXPECT_NEAR(show.silentFor, 2, 1e-9);
    for (int seq = 0; seq < 12; ++seq) {
        show.rhythm = Rhythm::music;
        const double music = show.level(seq, seq % 5, 5, 0.7 * seq, 1 + 0.3 * seq);
        show.rhythm = Rhythm::twinkle;
        EXPECT_EQ(music, show.level(seq, seq % 5, 5, 0.7 * seq, 1 + 0.3 * seq)) << seq;
    }
}

TEST_F(Show, BeatsComeAtMostEveryQuarterSecond) {
    struct Case {
        int framesApart;
        long long beats;
    };
    for (const Case c : {Case{12, 1}, Case{15, 2}}) { // 0.2 s and 0.25 s
        LightShow fresh(audio);
        for (int i = 0; i < 60; ++i)
            bedFrame(false, fresh);
        ASSERT_EQ(fresh.beats, 0) << "a steady bed has no beats";
        bedFrame(true, fresh);
        for (int i = 1; i < c.framesApart; ++i)
            bedFrame(false, fresh);
        bedFrame(true, fresh);
        for (int i = 0; i < 30; ++i)
            bedFrame(false, fresh);
        EXPECT_EQ(fresh.beats, c.beats) << c.framesApart << " frames apart";
    }
}

TEST_F(Show, ABeatFlashesAndMovesTheLightsOn) {
    for (int i = 0; i < 60; ++i)
        bedFrame(false, show);
    bedFrame(true, show);
    ASSERT_EQ(show.beats, 1);
    // The pulse already decays in the frame of its beat.
    EXPECT_DOUBLE_EQ(show.pulse, std::exp(-dt / 0.17));
    EXPECT_EQ(show.group, 1);
    EXPECT_EQ(show.chaseTarget, 3);
    EXPECT_DOUBLE_EQ(show.lastBeat, now);
    for (int i = 0; i < 10; ++i)
        bedFrame(false, show);
    EXPECT_NEAR(show.pulse, std::exp(-11 * dt / 0.17), 1e-12);
    for (int i = 0; i < 50; ++i)
        bedFrame(false, show);
    EXPECT_NEAR(show.chase, 3, 1e-3) << "the chase head has finished its move";
}

TEST_F(Show, EverySixteenthBeatChangesThePattern) {
    for (int i = 0; i < 60; ++i)
        bedFrame(false, show);
    for (int beat = 1; beat <= 48; ++beat) {
        bedFrame(true, show);
        for (int i = 1; i < 18; ++i)
            bedFrame(false, show); // 0.3 s apart
        ASSERT_EQ(show.beats, beat);
        EXPECT_EQ(show.pattern, (beat / 16) % 3) << "after beat " << beat;
    }
    EXPECT_EQ(show.group, 48);
    EXPECT_EQ(show.chaseTarget, 144);
}

TEST_F(Show, PeaksKeepTheirFloorsSoQuietMusicIsNotBlownUp) {
    for (int i = 0; i < 600; ++i)
        quietFrame(show);
    EXPECT_EQ(show.peakB, 0.004);
    EXPECT_EQ(show.peakM, 0.003);
    EXPECT_EQ(show.peakH, 0.002);
    // Quiet bass whose RMS (0.0034) lies under the bass floor: normalised against the floor it
    // stays below full, where its own peak would have made it 1.
    for (int i = 0; i < 120; ++i)
        frameOf(60, 0.004 * std::sqrt(2.0));
    EXPECT_EQ(show.peakB, 0.004);
    EXPECT_NEAR(show.bass, 0.86, 0.01);
}

// The brightness rules, read from the state as it stands.
class Levels : public Show {
protected:
    void dance(int pattern, double pulse, double band) {
        show.rhythm = Rhythm::music;
        show.presence = 1;
        show.pattern = pattern;
        show.pulse = pulse;
        show.bass = show.mid = show.high = band;
    }
};

TEST_F(Levels, SteadyGlowsNearlyEvenAndIgnoresSpeed) {
    show.rhythm = Rhythm::steady;
    show.t = 0;
    for (double speed : {0.5, 3.0}) {
        EXPECT_NEAR(show.level(0, 0, 5, M_PI / 2, speed), 0.99, 1e-12);
        EXPECT_NEAR(show.level(0, 0, 5, 3 * M_PI / 2, speed), 0.91, 1e-12);
    }
    show.t = M_PI / 2 / 1.3;
    EXPECT_NEAR(show.level(3, 1, 5, 0, 2), 0.99, 1e-12);
}

TEST_F(Levels, TwinkleStaysInRangeAndSparklesNowAndThen) {
    show.rhythm = Rhythm::twinkle;
    show.t = 0;
    EXPECT_NEAR(show.level(0, 0, 5, 0, 1), 0.7, 1e-12) << "half way up its sine, no sparkle";
    // A bulb whose sparkle sine is at its top.
    EXPECT_NEAR(show.level(0, 0, 5, M_PI / 3.4, 1), 1.373287, 1e-6);

    double lowest = 2, highest = 0;
    int above = 0, samples = 0;
    for (int bulb = 0; bulb < 24; ++bulb) {
        for (double t = 0; t < 60; t += 0.05) {
            show.t = t;
            const double level = show.level(bulb, bulb % 5, 5, 0.37 * bulb, 1 + 0.13 * bulb);
            lowest = std::min(lowest, level);
            highest = std::max(highest, level);
            above += level > 1;
            ++samples;
        }
    }
    EXPECT_GE(lowest, 0.6);
    EXPECT_LE(highest, 1.45);
    EXPECT_GT(highest, 1.35) << "sparkles reach well above full";
    // The sparkle sine is above 0.985 about 5.5% of the time.
    EXPECT_GT(above, samples * 0.02);
    EXPECT_LT(above, samples * 0.09);
}

TEST_F(Levels, AlternatingGroupsLightOneColourOrEveryOtherBulb) {
    dance(0, 1, 0);
    show.group = 0;
    // One colour: even and odd bulbs take turns.
    EXPECT_NEAR(show.level(0, 0, 1, 0, 1), 1.0, 1e-12);
    EXPECT_NEAR(show.level(1, 0, 1, 0, 1), 0.3, 1e-12);
    EXPECT_NEAR(show.level(2, 0, 1, 0, 1), 1.0, 1e-12);
    show.group = 1;
    EXPECT_NEAR(show.level(0, 0, 1, 0, 1), 0.3, 1e-12);
    EXPECT_NEAR(show.level(1, 0, 1, 0, 1), 1.0, 1e-12);
    // Five colours: only colour group mod 5 is lit, whatever the bulb's place.
    show.group = 7;
    for (int color = 0; color < 5; ++color)
        for (int seq : {0, 1, 6})
            EXPECT_NEAR(show.level(seq, color, 5, 0, 1), color == 2 ? 1.0 : 0.3, 1e-12)
                << color << " " << seq;
    // An unlit bulb follows its band.
    show.bass = show.mid = show.high = 1;
    EXPECT_NEAR(show.level(0, 0, 5, 0, 1), 0.6, 1e-12);
}

TEST_F(Levels, PulseLightsEveryBulbTogether) {
    dance(1, 1, 0);
    for (int seq : {0, 5, 11})
        EXPECT_NEAR(show.level(seq, seq % 3, 5, 0, 1), 0.966, 1e-12);
    dance(1, 0, 1);
    EXPECT_NEAR(show.level(4, 1, 5, 0, 1), 0.932, 1e-12);
}

TEST_F(Levels, ChaseHeadsStandEveryNinthBulb) {
    for (int pattern : {2, 7}) { // any pattern past 1 chases
        dance(pattern, 1, 0);
        show.chase = 4;
        EXPECT_NEAR(show.level(4, 0, 5, 0, 1), 1.0, 1e-12) << pattern;
        EXPECT_NEAR(show.level(13, 0, 5, 0, 1), 1.0, 1e-12) << pattern;
        EXPECT_NEAR(show.level(0, 0, 5, 0, 1), 0.300486, 1e-6) << pattern;
    }
    // Between two bulbs the head lights both alike.
    show.chase = 4.5;
    EXPECT_NEAR(show.level(4, 0, 5, 0, 1), 0.924808, 1e-6);
    EXPECT_NEAR(show.level(5, 0, 5, 0, 1), 0.924808, 1e-6);
    // The distance wraps around every nine bulbs: a head between bulbs 0 and 1 lights bulb 9
    // as it lights bulb 0.
    show.chase = 0.5;
    EXPECT_NEAR(show.level(0, 0, 5, 0, 1), show.level(1, 0, 5, 0, 1), 1e-12);
    EXPECT_NEAR(show.level(9, 0, 5, 0, 1), show.level(1, 0, 5, 0, 1), 1e-12);
}

TEST_F(Levels, PresenceBlendsTwinkleIntoTheDance) {
    dance(1, 1, 0);
    show.t = 3.1;
    const double dancing = show.level(2, 1, 5, 0.4, 2.2);
    show.rhythm = Rhythm::twinkle;
    const double twinkling = show.level(2, 1, 5, 0.4, 2.2);
    show.rhythm = Rhythm::music;
    show.presence = 0.5;
    EXPECT_NEAR(show.level(2, 1, 5, 0.4, 2.2), (dancing + twinkling) / 2, 1e-12);
    show.presence = 0.01;
    EXPECT_EQ(show.level(2, 1, 5, 0.4, 2.2), twinkling) << "at 0.01 and below the music is not shown";
    show.presence = 0.011;
    EXPECT_NE(show.level(2, 1, 5, 0.4, 2.2), twinkling);
}

TEST_F(Levels, MusicLevelsStayBetweenDimAndSparkle) {
    double lowest = 2, highest = 0;
    for (int pattern = 0; pattern < 3; ++pattern)
        for (double pulse : {0.0, 0.5, 1.0})
            for (double band : {0.0, 0.4, 1.0})
                for (double presence : {0.02, 0.5, 1.0})
                    for (int seq = 0; seq < 20; ++seq)
                        for (double t = 0; t < 30; t += 0.1) {
                            dance(pattern, pulse, band);
                            show.presence = presence;
                            show.group = seq / 3;
                            show.chase = 0.7 * seq;
                            show.t = t;
                            const double level = show.level(seq, seq % 4, seq % 3 + 1, 0.3 * seq, 1.7);
                            lowest = std::min(lowest, level);
                            highest = std::max(highest, level);
                        }
    EXPECT_GE(lowest, 0.3 - 1e-12);
    EXPECT_LE(highest, 1.45);
    EXPECT_LT(lowest, 0.31) << "the dim end is reached";
}

} // namespace
