#include "lights/Audio.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace tw {
namespace {

// The failed steps' texts, in the order of the steps.
const char* const creatingTap = "Creating the audio tap";
const char* const findingOutput = "Finding the output device";
const char* const readingOutput = "Reading the output device";
const char* const creatingListener = "Creating the listener device";
const char* const attachingListener = "Attaching the listener";
const char* const startingListener = "Starting the listener";

// A default-output change settles for a moment before the listener follows it.
constexpr double restartDelay = 0.4;

void check(AudioTap::Status status, const char* step) {
    if (status != 0) throw AudioReactor::TapError{QString::fromLatin1(step), status};
}

// A captured sample as the filters take it. The sound server may hand over anything: one that
// is not a number or infinite is silence, and one beyond full scale (±1) is full scale, as the
// loudspeakers would play it. The filter states and the sums then stay finite, and one wild
// sample cannot raise the light show's peaks so far that the music looks dark for minutes.
inline double sampleOf(float s) {
    return std::isfinite(s) ? std::clamp(double(s), -1.0, 1.0) : 0.0;
}

// The coefficient of a one-pole low-pass with corner `hz` at `fs` samples a second.
double onePole(double hz, double fs) {
    return std::exp(-2.0 * std::numbers::pi * hz / fs);
}

} // namespace

QString AudioReactor::TapError::localizedDescription() const {
    return step + QStringLiteral(" failed (") + QString::number(status) + u')';
}

AudioReactor::AudioReactor(AudioTap& tap) : tap_(tap), self_(std::make_shared<AudioReactor*>(this)) {}

AudioReactor::~AudioReactor() {
    // After this no input block can still be running on the capture thread.
    teardown();
}

AudioReactor& AudioReactor::shared() {
    static AudioReactor reactor(AudioTap::shared());
    return reactor;
}

void AudioReactor::setListening(bool on) {
    if (on == listening_) return;
    listening_ = on;
    listeningSince_ = on ? std::optional<double>(Clock::shared().media()) : std::nullopt;
    if (on) {
        start();
    } else {
        teardown();
        isRunning_ = false;
    }
}

void AudioReactor::start() {
    try {
        startTap();
        isRunning_ = true;
        watchDefaultDevice();
    } catch (const TapError& error) {
        logLine(QStringLiteral("audio tap failed: ") + error.localizedDescription());
        teardown();
    }
}

void AudioReactor::startTap() {
    // The tap: a stereo mix of everything that plays, left audible.
    check(tap_.createProcessTap(QStringLiteral("Tindlewick"), tapID_), creatingTap);

    // An unreadable format is no failure: the rate stays what it was.
    if (auto rate = tap_.tapSampleRate(tapID_); rate && *rate > 0 && std::isfinite(*rate)) sampleRate_ = *rate;

    const double fs = sampleRate_;
    aBass_ = onePole(150, fs);
    aMidLo_ = onePole(220, fs);
    aMidHi_ = onePole(2600, fs);
    aHigh_ = onePole(3200, fs);
    lp1_ = lp2_ = midLo_ = midHi_ = hpState_ = 0;

    const QString output = defaultOutputUID(tap_);

    AudioTap::ListenerDescription description;
    description.name = QStringLiteral("Tindlewick Listener");
    description.outputUID = output;
    description.tap = tapID_;
    description.sampleRate = sampleRate_;
    description.channels = 2;
    check(tap_.createListenerDevice(description, aggregateID_), creatingListener);

    std::weak_ptr<AudioReactor*> weak = self_;
    check(tap_.attachInput(
              aggregateID_,
              [weak](const AudioBufferList& list) {
                  if (auto self = weak.lock()) (*self)->process(list);
              },
              procID_),
          attachingListener);

    check(tap_.startDevice(aggregateID_, procID_), startingListener);
}

QString AudioReactor::defaultOutputUID(AudioTap& tap) {
    QString device;
    check(tap.defaultSystemOutput(device), findingOutput);
    QString uid;
    check(tap.deviceUID(device, uid), readingOutput);
    // The device answered but has nothing to capture from.
    if (uid.isEmpty()) throw TapError{QString::fromLatin1(readingOutput), 0};
    return uid;
}

void AudioReactor::teardown() {
    if (aggregateID_ != 0) {
        if (procID_ != 0) {
            tap_.stopDevice(aggregateID_, procID_);
            tap_.detachInput(aggregateID_, procID_);
        }
        tap_.destroyListenerDevice(aggregateID_);
    }
    procID_ = 0;
    aggregateID_ = 0;
    if (tapID_ != 0) tap_.destroyProcessTap(tapID_);
    tapID_ = 0;
}

void AudioReactor::watchDefaultDevice() {
    if (watching_) return;
    watching_ = true;
    std::weak_ptr<AudioReactor*> weak = self_;
    tap_.watchDefaultOutput([weak] {
        // Every change schedules its own restart; they are not merged.
        MainQueue::shared().after(restartDelay, [weak] {
            auto self = weak.lock();
            if (!self || !(*self)->listening_) return;
            (*self)->teardown();
            (*self)->start();
        });
    });
}

void AudioReactor::process(const AudioBufferList& list) {
    if (list.count == 0 || !list.buffers) return;

    const float* first = nullptr;
    const float* second = nullptr;
    std::uint32_t channels = 1;
    std::size_t frames = 0;
    if (list.count == 1) {
        const AudioBuffer& buffer = list.buffers[0];
        channels = std::max<std::uint32_t>(buffer.channels, 1);
        const std::size_t samples = buffer.bytes / sizeof(float);
        if (!buffer.data || samples < channels) return;
        first = static_cast<const float*>(buffer.data);
        frames = samples / channels;
    } else {
        // One channel a buffer: the first two make the mix.
        const AudioBuffer& left = list.buffers[0];
        const AudioBuffer& right = list.buffers[1];
        if (!left.data || !right.data) return;
        const std::uint32_t bytes = std::min(left.bytes, right.bytes);
        if (bytes < sizeof(float)) return;
        first = static_cast<const float*>(left.data);
        second = static_cast<const float*>(right.data);
        frames = bytes / sizeof(float);
    }

    // The filters run in locals and the sums stay local: the lock is taken once a cycle.
    double lp1 = lp1_, lp2 = lp2_, midLo = midLo_, midHi = midHi_, hp = hpState_;
    const double aBass = aBass_, aMidLo = aMidLo_, aMidHi = aMidHi_, aHigh = aHigh_;
    double sb = 0, sm = 0, sh = 0, sf = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        double x;
        if (second) {
            x = (sampleOf(first[i]) + sampleOf(second[i])) * 0.5;
        } else {
            const float* frame = first + i * channels;
            double sum = 0;
            for (std::uint32_t c = 0; c < channels; ++c)
                sum += sampleOf(frame[c]);
            x = sum / channels;
        }
        midLo = (midLo - x) * aMidLo + x;
        hp = (hp - x) * aHigh + x;
        const double treble = x - hp;
        lp1 = (lp1 - x) * aBass + x;
        midHi = (midHi - x) * aMidHi + x;
        // Two cascaded 150 Hz low-passes make the bass; the mid is what lies between 220 and
        // 2600 Hz.
        lp2 = (lp2 - lp1) * aBass + lp1;
        const double mid = midHi - midLo;
        sb += lp2 * lp2;
        sm += mid * mid;
        sh += treble * treble;
        sf += x * x;
    }
    lp1_ = lp1;
    lp2_ = lp2;
    midLo_ = midLo;
    midHi_ = midHi;
    hpState_ = hp;

    std::lock_guard guard(lock_);
    bands_.bass += sb;
    bands_.mid += sm;
    bands_.high += sh;
    bands_.full += sf;
    bands_.frames += static_cast<long long>(frames);
}

AudioReactor::Bands AudioReactor::takeBands() {
    std::lock_guard guard(lock_);
    return std::exchange(bands_, Bands{});
}

} // namespace tw
