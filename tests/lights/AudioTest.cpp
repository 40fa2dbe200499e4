/*
 * Drives an AudioReactor with synthetic tones and hand-built buffer lists, then checks the band
 * energies it sums and the calls it makes on an in-memory audio tap. Samples arrive either through
 * the tap's running device or straight through process(), and takeBands() both reads and clears
 * the sums, so helpers drain it before they measure. Filter state outlives a drain and is renewed
 * by switching listening off and on. Restarts after an output change wait for the test clock, and
 * happen once the clock has moved on and the queue is run.
 */
#include "lights/Audio.h"
#include "lights/Sound.h"

#include <gtest/gtest.h>

using namespace tw;
using test::tone;
using test::ToneFeeder;

namespace {

class Listener : public test::ListenerWorld {
protected:
    // Shares of each band in the whole signal's energy, in steady state, for a pure tone.
    struct Shares {
        double bass, mid, high;
        long long frames;
    };
    // Half a second goes in first and is thrown away, so the filters' start-up does not colour the
    // shares. Listening must already be on, and the tone must not be silent, since each band is
    // divided by the full energy. The shares need not add up to 1: at 60 Hz they come to about
    // 0.80.
    Shares sharesOf(double hz, double fs = 48000) {
        ToneFeeder feeder{tap, hz, 0.5, fs};
        feeder.seconds(0.5); // let the filters settle
        audio.takeBands();
        feeder.seconds(1.0);
        const AudioReactor::Bands b = audio.takeBands();
        return {b.bass / b.full, b.mid / b.full, b.high / b.full, b.frames};
    }
    // Calls process() directly, without the tap's device. The drain limits the result to this one
    // list, but the filters still remember earlier blocks, so callers that compare results restart
    // listening first.
    AudioReactor::Bands bandsOf(const AudioBufferList& list) {
        audio.takeBands();
        audio.process(list);
        return audio.takeBands();
    }
    // Creating the tap is the first step of a start, so this counts failed attempts as well as
    // successful ones.
    int starts() const { return int(tap.calls.filter(QStringLiteral("createProcessTap")).size()); }

    AudioReactor audio{tap};
};

void expectSameBands(const AudioReactor::Bands& a, const AudioReactor::Bands& b, const char* what) {
    EXPECT_EQ(a.frames, b.frames) << what;
    EXPECT_DOUBLE_EQ(a.bass, b.bass) << what;
    EXPECT_DOUBLE_EQ(a.mid, b.mid) << what;
    EXPECT_DOUBLE_EQ(a.high, b.high) << what;
    EXPECT_DOUBLE_EQ(a.full, b.full) << what;
}

TEST_F(Listener, EachToneLandsInItsBand) {
    audio.setListening(true);
    ASSERT_TRUE(audio.isRunning());
    struct Case {
        double hz, bass, mid, high;
    };
    // Steady-state shares of the whole signal's energy at 48 kHz.
    for (const Case& c :
         {Case{60, 0.743, 0.058, 0.000}, Case{1000, 0.000, 0.696, 0.058}, Case{8000, 0.000, 0.088, 0.558}}) {
        const Shares s = sharesOf(c.hz);
        // One second at 48 kHz. Without the drain in sharesOf() the settling half second would
        // make it 72000.
        EXPECT_EQ(s.frames, 48000) << c.hz;
        EXPECT_NEAR(s.bass, c.bass, 0.005) << c.hz << " Hz";
        EXPECT_NEAR(s.mid, c.mid, 0.005) << c.hz << " Hz";
        EXPECT_NEAR(s.high, c.high, 0.005) << c.hz << " Hz";
    }
}

TEST_F(Listener, SilenceCountsFramesAndNothingElse) {
    audio.setListening(true);
    // A tone of amplitude 0 through filters that have heard nothing yet gives exact zeros, so no
    // tolerance is needed. Frames still count the time: 0.25 × 48000 = 12000.
    ToneFeeder{tap, 1000, 0.0}.seconds(0.25);
    const AudioReactor::Bands b = audio.takeBands();
    EXPECT_EQ(b.frames, 12000);
    EXPECT_EQ(b.bass, 0);
    EXPECT_EQ(b.mid, 0);
    EXPECT_EQ(b.high, 0);
    EXPECT_EQ(b.full, 0);
}

TEST_F(Listener, TakingTheBandsLeavesZeros) {
    audio.setListening(true);
    ToneFeeder{tap, 60, 0.5}.seconds(0.1);
    const AudioReactor::Bands first = audio.takeBands();
    EXPECT_EQ(first.frames, 4800);
    EXPECT_GT(first.bass, 0);
    EXPECT_GT(first.full, 0);
    // Nothing is fed between the two calls, so whatever shows up here would be left over from the
    // first.
    const AudioReactor::Bands second = audio.takeBands();
    EXPECT_EQ(second.frames, 0);
    EXPECT_EQ(second.bass, 0);
    EXPECT_EQ(second.mid, 0);
    EXPECT_EQ(second.high, 0);
    EXPECT_EQ(second.full, 0);
}

TEST_F(Listener, FiltersFollowTheTapsSampleRate) {
    // At 96 kHz the same 60 Hz tone must keep its share of bass; filters left at 48 kHz would
    // put about 0.92 of it there.
    tap.sampleRate = 96000;
    // The rate is taken up during a start, so the tap's value has to be set before this call.
    audio.setListening(true);
    EXPECT_EQ(audio.sampleRate(), 96000);
    EXPECT_EQ(tap.lastDescription.sampleRate, 96000);
    EXPECT_NEAR(sharesOf(60, 96000).bass, 0.743, 0.005);

    // An unreadable format keeps the rate of the previous start.
    audio.setListening(false);
    // Leaves the tap with no rate to report. The off and on around it matter: a repeated
    // setListening(true) alone starts nothing.
    tap.sampleRate.reset();
    audio.setListening(true);
    EXPECT_TRUE(audio.isRunning());
    EXPECT_EQ(audio.sampleRate(), 96000);
}

// The channels carry the same tone, so averaging them gives the mono signal back. Adding them
// without halving would double the amplitude and make every energy four times too large.
TEST_F(Listener, EveryBufferLayoutMixesToTheSameMono) {
    const std::vector<float> mono = tone(440, 0.3, 700, 1);
    const std::vector<float> stereo = tone(440, 0.3, 700, 2);
    const auto bytes = [](const std::vector<float>& v) { return std::uint32_t(v.size() * sizeof(float)); };

    // Every layout starts from the same filter states.
    auto fresh = [&] {
        // Switching off first is what forces a new start and with it cleared filters. Otherwise
        // each layout would begin with the tail of the one before and could not match the
        // reference.
        audio.setListening(false);
        audio.setListening(true);
    };
    fresh();
    const AudioBuffer one{1, bytes(mono), mono.data()};
    const AudioReactor::Bands reference = bandsOf({1, &one});
    ASSERT_EQ(reference.frames, 700);
    ASSERT_GT(reference.mid, 0);
    fresh();
    const AudioBuffer interleaved{2, bytes(stereo), stereo.data()};
    expectSameBands(bandsOf({1, &interleaved}), reference, "interleaved stereo");
    fresh();
    const AudioBuffer noChannels{0, bytes(mono), mono.data()};
    expectSameBands(bandsOf({1, &noChannels}), reference, "zero channels read as mono");
    fresh();
    const AudioBuffer planar[] = {{1, bytes(mono), mono.data()}, {1, bytes(mono), mono.data()}};
    expectSameBands(bandsOf({2, planar}), reference, "one buffer a channel");
    fresh();
    // A third channel buffer is left out.
    const std::vector<float> other = tone(3000, 0.9, 700, 1);
    // The extra tone is louder and much higher than the other two, so even a small part of it in
    // the mix would shift the bands.
    const AudioBuffer three[] = {planar[0], planar[1], {1, bytes(other), other.data()}};
    expectSameBands(bandsOf({3, three}), reference, "third buffer");
}

TEST_F(Listener, WildSamplesReadAsSilenceOrFullScale) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float wild;  // what the sound server hands over
        float heard; // what the filters take it for
    };
    // Not a number or infinite: silence; beyond full scale: full scale.
    const Case cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0}, {inf, 0}, {-inf, 0}, {1e38f, 1},
                          {-3.4e38f, -1}, {1.5f, 1}, {0.99f, 0.99f}};
    const auto bytes = [](const std::vector<float>& v) { return std::uint32_t(v.size() * sizeof(float)); };
    for (const Case& c : cases) {
        for (bool planar : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.wild << (planar ? ", one buffer a channel" : ", interleaved"));
            // A block of music with the sample in its middle, then one more block of music: the
            // bands of both are those of the same music with the sample as heard.
            auto run = [&](float sample) {
                // Both runs begin with cleared filters, so the replaced sample is the only
                // difference between them.
                audio.setListening(false);
                audio.setListening(true);
                std::vector<AudioReactor::Bands> out;
                // The second block starts at frame 600, where the first ended, so the tone runs on
                // unbroken. It is there to catch a bad value that stayed in the filters' memory
                // after its own block had passed.
                for (std::size_t from : {0, 600}) {
                    std::vector<float> block = tone(220, 0.4, 600, planar ? 1 : 2, 48000, from);
                    const std::vector<float> other = tone(220, 0.4, 600, 1, 48000, from);
                    // Both indexes hit frame 300: planar in the first channel's buffer,
                    // interleaved in the second channel, as 300 × 2 + 1 = 601.
                    if (from == 0) block[planar ? 300 : 601] = sample;
                    // The second entry is part of the list only in the planar case; the
                    // interleaved list has a count of 1 and stops before it.
                    const AudioBuffer buffers[] = {{planar ? 1u : 2u, bytes(block), block.data()}, {1, bytes(other), other.data()}};
                    out.push_back(bandsOf({planar ? 2u : 1u, buffers}));
                }
                return out;
            };
            const auto wild = run(c.wild), heard = run(c.heard);
            for (std::size_t i = 0; i < wild.size(); ++i) {
                // Checked apart from the comparison below, because two equal infinities would pass
                // as the same bands.
                for (double sum : {wild[i].bass, wild[i].mid, wild[i].high, wild[i].full}) EXPECT_TRUE(std::isfinite(sum));
                expectSameBands(wild[i], heard[i], i == 0 ? "the block with the sample" : "the block after it");
            }
        }
    }
}

TEST_F(Listener, UnevenChannelBuffersAreSummedOverTheShorter) {
    audio.setListening(true);
    const std::vector<float> left = tone(440, 0.3, 700, 1);
    const std::vector<float> right = tone(440, 0.3, 500, 1);
    // Sizes are in bytes, four to a sample. Going by the left buffer's 700 frames would read 200
    // samples past the end of the right one.
    const AudioBuffer planar[] = {{1, 700 * 4, left.data()}, {1, 500 * 4, right.data()}};
    EXPECT_EQ(bandsOf({2, planar}).frames, 500);
    // An interleaved buffer with half a frame at its end counts whole frames only.
    const std::vector<float> odd(7, 0.1f);
    // Seven samples in two channels make three frames, and the seventh sample is left over.
    const AudioBuffer ragged{2, 7 * 4, odd.data()};
    EXPECT_EQ(bandsOf({1, &ragged}).frames, 3);
}

TEST_F(Listener, CyclesWithoutUsableSamplesAddNothing) {
    audio.setListening(true);
    const std::vector<float> samples(64, 0.5f);
    const AudioBuffer good{1, 64 * 4, samples.data()};
    // The size claims 64 samples although the pointer is null, so the size alone does not show
    // that there is something to read.
    const AudioBuffer empty{1, 64 * 4, nullptr};
    // Two samples spread over three channels make no whole frame.
    const AudioBuffer tooFew{3, 2 * 4, samples.data()};
    // Three bytes are less than one float, so the sample count rounds down to zero.
    const AudioBuffer tiny{1, 3, samples.data()};
    // In both pairs the first channel is fine. The whole cycle must still be dropped, not played
    // from the one good channel.
    const AudioBuffer noDataPair[] = {good, empty};
    const AudioBuffer tinyPair[] = {good, tiny};
    struct Case {
        const char* what;
        AudioBufferList list;
    } cases[] = {
        {"no buffers", {0, nullptr}},
        {"a buffer without data", {1, &empty}},
        {"fewer samples than channels", {1, &tooFew}},
        {"a channel buffer without data", {2, noDataPair}},
        {"a channel buffer under one sample", {2, tinyPair}},
    };
    for (const Case& c : cases) {
        const AudioReactor::Bands b = bandsOf(c.list);
        EXPECT_EQ(b.frames, 0) << c.what;
        EXPECT_EQ(b.full, 0) << c.what;
    }
}

TEST_F(Listener, StartsInTheOrderOfItsSteps) {
    audio.setListening(true);
    EXPECT_TRUE(audio.isRunning());
    EXPECT_TRUE(tap.running());
    // The exact list fixes the order: each step builds on what earlier ones made or looked up, and
    // the output is watched only once the device has started.
    EXPECT_EQ(tap.calls, QStringList({"createProcessTap Tindlewick", "defaultSystemOutput",
                                      "deviceUID memory_sink", "createListenerDevice Tindlewick Listener",
                                      "attachInput 2", "startDevice 2", "watchDefaultOutput"}));
    // The listener captures the output's monitor source, named by adding ".monitor" to the UID
    // that was read.
    EXPECT_EQ(tap.lastDescription.outputUID, "memory_sink.monitor");
    EXPECT_EQ(tap.lastDescription.tap, audio.tapID());
    EXPECT_EQ(tap.lastDescription.channels, 2);
    EXPECT_TRUE(log.lines.isEmpty());

    audio.setListening(false);
    EXPECT_FALSE(audio.isRunning());
    EXPECT_FALSE(tap.running());
    // Switching off must release the objects and also zero the ids, so that a later teardown has
    // nothing stale to release again.
    EXPECT_EQ(tap.liveObjects(), 0u);
    EXPECT_EQ(audio.tapID(), 0u);
    EXPECT_EQ(audio.aggregateID(), 0u);
    EXPECT_EQ(audio.procID(), 0u);
    EXPECT_FALSE(tap.feed(tone(60, 0.5, 512), 2)) << "nothing listens once switched off";
}

// The later a step fails, the more there is to undo: a failed createTap leaves nothing behind,
// while a failed start comes after the tap, the device and the input block were made.
TEST_F(Listener, AFailedStepIsLoggedAndUndone) {
    using Step = MemoryAudioTap::Step;
    struct Case {
        Step step;
        AudioTap::Status status;
        const char* line;
    };
    const Case cases[] = {
        {Step::createTap, -50, "Tindlewick: audio tap failed: Creating the audio tap failed (-50)"},
        {Step::defaultOutput, 5, "Tindlewick: audio tap failed: Finding the output device failed (5)"},
        {Step::deviceUID, 5, "Tindlewick: audio tap failed: Reading the output device failed (5)"},
        {Step::createListener, 3, "Tindlewick: audio tap failed: Creating the listener device failed (3)"},
        {Step::attach, 5, "Tindlewick: audio tap failed: Attaching the listener failed (5)"},
        {Step::start, 6, "Tindlewick: audio tap failed: Starting the listener failed (6)"},
    };
    for (const Case& c : cases) {
        // Each case has its own tap and reactor, so nothing carries over; the log is shared and
        // has to be cleared.
        MemoryAudioTap failing;
        failing.failures[c.step] = c.status;
        log.lines.clear();
        AudioReactor reactor(failing);
        reactor.setListening(true);
        EXPECT_EQ(log.lines, QStringList{c.line});
        EXPECT_FALSE(reactor.isRunning()) << c.line;
        // listening() keeps what was asked for, isRunning() what was achieved. After a failure
        // they differ, and that stops further calls from trying again.
        EXPECT_TRUE(reactor.listening()) << c.line;
        EXPECT_EQ(failing.liveObjects(), 0u) << c.line;
        EXPECT_EQ(reactor.tapID() + reactor.aggregateID() + reactor.procID(), 0u) << c.line;
        EXPECT_EQ(failing.watchers(), 0u) << "no watcher before a start succeeded: " << c.line;
    }
}

TEST_F(Listener, AnOutputWithNothingToCaptureFailsWithStatusZero) {
    // The lookup itself succeeds, but an empty UID names nothing to capture. It counts as a failed
    // step, and the log shows the call's own status, 0.
    tap.uid.clear();
    audio.setListening(true);
    EXPECT_EQ(log.lines, QStringList{"Tindlewick: audio tap failed: Reading the output device failed (0)"});
    EXPECT_FALSE(audio.isRunning());
    EXPECT_EQ(tap.liveObjects(), 0u);
}

TEST_F(Listener, AFailedStartIsTriedAgainOnlyAfterSwitchingOffAndOn) {
    tap.failures[MemoryAudioTap::Step::createTap] = 6;
    // setListening() may be called on every frame, so a start that failed must not be repeated,
    // nor logged, ten times over.
    for (int frame = 0; frame < 10; ++frame)
        audio.setListening(true);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(log.lines.size(), 1);
    audio.setListening(false);
    tap.failures.clear();
    audio.setListening(true);
    EXPECT_EQ(starts(), 2);
    EXPECT_TRUE(audio.isRunning());
}

TEST_F(Listener, EachOutputChangeRestartsAfterItsOwnDelay) {
    audio.setListening(true);
    ASSERT_EQ(tap.watchers(), 1u);
    tap.changeDefaultOutput();
    clock.advance(0.1);
    queue.runPending();
    tap.changeDefaultOutput();
    clock.advance(0.29);
    queue.runPending();
    EXPECT_EQ(starts(), 1) << "0.39 s after the first change";
    clock.advance(0.01);
    queue.runPending();
    EXPECT_EQ(starts(), 2) << "0.4 s after the first change";
    clock.advance(0.1);
    queue.runPending();
    EXPECT_EQ(starts(), 3) << "0.4 s after the second change";
    EXPECT_TRUE(audio.isRunning());
    EXPECT_EQ(tap.liveObjects(), 3u) << "one tap, one device, one input block";
    EXPECT_EQ(tap.watchers(), 1u) << "the watcher is installed once";
    ToneFeeder{tap, 60, 0.5}.seconds(0.01);
    EXPECT_EQ(audio.takeBands().frames, 480) << "the restarted device delivers";
}

// The change arrives after switching off, and a full second is well past the 0.4 s delay. The
// single start is the one from the beginning.
TEST_F(Listener, AnOutputChangeWhileSwitchedOffRestartsNothing) {
    audio.setListening(true);
    audio.setListening(false);
    tap.changeDefaultOutput();
    clock.advance(1);
    queue.runPending();
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(tap.liveObjects(), 0u);
}

TEST_F(Listener, ARestartThatFailsIsLoggedAndTheNextChangeRecovers) {
    audio.setListening(true);
    tap.failures[MemoryAudioTap::Step::createTap] = 6;
    tap.changeDefaultOutput();
    clock.advance(0.4);
    queue.runPending();
    EXPECT_EQ(log.lines, QStringList{"Tindlewick: audio tap failed: Creating the audio tap failed (6)"});
    // The old tap and device are already gone when the new start fails, so a failed restart leaves
    // silence, not the previous capture.
    EXPECT_EQ(tap.liveObjects(), 0u);
    EXPECT_FALSE(tap.running());

    tap.failures.clear();
    // No switching off and on is needed here: the watcher survives the failed restart, and an
    // output change starts again by itself.
    tap.changeDefaultOutput();
    clock.advance(0.4);
    queue.runPending();
    EXPECT_TRUE(tap.running());
    EXPECT_TRUE(tap.feed(tone(60, 0.5, 512), 2));
}

TEST_F(Listener, AChangeAfterTheListenerIsGoneReachesNothing) {
    {
        // The fixture's own reactor never listens in this test, so the tap's live objects all
        // belong to this one.
        AudioReactor gone(tap);
        gone.setListening(true);
        EXPECT_EQ(tap.liveObjects(), 3u);
    }
    EXPECT_EQ(tap.liveObjects(), 0u) << "a listener that goes tears down first";
    // Counted after the destructor, so its teardown calls are included and any later call would
    // come from the change.
    const int before = int(tap.calls.size());
    tap.changeDefaultOutput();
    clock.advance(1);
    queue.runPending();
    EXPECT_EQ(int(tap.calls.size()), before);
}

TEST_F(Listener, TeardownWithNothingMadeClearsEverything) {
    // With all ids zero there is nothing to release, so teardown must not reach the tap at all.
    audio.teardown();
    EXPECT_EQ(audio.tapID() + audio.aggregateID() + audio.procID(), 0u);
    EXPECT_TRUE(tap.calls.isEmpty());
}

} // namespace
