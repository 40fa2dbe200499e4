#pragma once

#include "platform/AudioTap.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace tw {

// Listens to whatever the computer is playing so that the lights can dance to it: a tap on the
// sound server carried by a listener device, whose input block splits the sound into bass, mid
// and treble with one-pole filters and adds the energies into one shared record. The light show
// takes and zeroes that record once a frame.
//
// Everything but `process` and `takeBands` runs on the main thread; `process` runs on the tap's
// capture thread, which alone touches the filter states while the device runs.
class AudioReactor {
public:
    // Sums since the last take.
    struct Bands {
        double bass = 0; // sum of squares of the bass signal
        double mid = 0;  // ... of the mid signal
        double high = 0; // ... of the treble signal
        double full = 0; // ... of the mono signal itself
        long long frames = 0;
    };

    // A set-up step that failed, with the status it answered.
    struct TapError {
        QString step;
        AudioTap::Status status = 0;
        // e.g. "Creating the audio tap failed (6)"
        QString localizedDescription() const;
    };

    explicit AudioReactor(AudioTap& tap);
    ~AudioReactor();
    AudioReactor(const AudioReactor&) = delete;
    AudioReactor& operator=(const AudioReactor&) = delete;

    // The listener of the running program, on the shared audio tap; made on first use.
    static AudioReactor& shared();

    // The engine's switch, called every frame: only a change of the wish starts or tears down,
    // so a failed start is not retried every frame.
    void setListening(bool on);
    // Brings the listener up; failures are logged, never thrown.
    void start();
    // The set-up steps; throws TapError.
    void startTap();
    // Removes the input block, the listener device and the tap.
    void teardown();
    // Installs, once, the watcher that restarts the listener when the default output changes.
    void watchDefaultDevice();
    // The input block's body: one capture cycle.
    void process(const AudioBufferList& list);
    // The identity under which the default output's sound is captured; throws TapError.
    static QString defaultOutputUID(AudioTap& tap);
    // Under the lock: the record as it stands, leaving zeros behind.
    Bands takeBands();

    bool isRunning() const { return isRunning_; }
    bool listening() const { return listening_; }
    // The media time at which the engine last asked to listen, while it still asks; none while it
    // does not. Whatever it heard before counts for nothing after that moment.
    std::optional<double> listeningSince() const { return listeningSince_; }
    double sampleRate() const { return sampleRate_; }
    AudioTap::ObjectID tapID() const { return tapID_; }
    AudioTap::ObjectID aggregateID() const { return aggregateID_; }
    AudioTap::ObjectID procID() const { return procID_; }

private:
    AudioTap& tap_;
    std::mutex lock_;
    Bands bands_; // guarded by lock_
    AudioTap::ObjectID tapID_ = 0;
    AudioTap::ObjectID aggregateID_ = 0;
    AudioTap::ObjectID procID_ = 0;
    bool listening_ = false;
    std::optional<double> listeningSince_;
    bool watching_ = false;
    double sampleRate_ = 48000;
    // Filter states and coefficients: written by `startTap` before the device starts, then the
    // capture thread's alone.
    double lp1_ = 0, lp2_ = 0, midLo_ = 0, midHi_ = 0, hpState_ = 0;
    double aBass_ = 0, aMidLo_ = 0, aMidHi_ = 0, aHigh_ = 0;
    bool isRunning_ = false;
    // Blocks handed to the tap and the main queue hold this weakly, so none reaches a listener
    // that is gone.
    std::shared_ptr<AudioReactor*> self_;
};

} // namespace tw
