#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tw {

// One buffer of captured sound: 32-bit float samples, `channels` of them interleaved per frame
// (a buffer of a non-interleaved list carries one channel).
struct AudioBuffer {
    std::uint32_t channels = 0;
    std::uint32_t bytes = 0;
    const void* data = nullptr;
};

// The buffers of one capture cycle: either one interleaved buffer or one buffer per channel.
struct AudioBufferList {
    std::uint32_t count = 0;
    const AudioBuffer* buffers = nullptr;
};

// Capture of what the computer is playing, in the steps the listener takes to set it up: a tap
// on the sound server, the output device to follow, a listener device that carries the capture,
// an input block attached to it, and the start. Every step answers a status, 0 for success, and
// hands back an object id (never 0) for what it made; the listener keeps the ids and gives them
// back to tear down. All calls are made on the main thread.
class AudioTap {
public:
    using Status = std::int32_t;
    using ObjectID = std::uint32_t;
    // Runs on the tap's own capture thread, once per cycle, never on the main thread.
    using InputBlock = std::function<void(const AudioBufferList&)>;

    // What the listener device is made of.
    struct ListenerDescription {
        QString name;      // the device's visible name
        QString outputUID; // the output device whose sound it carries (from `deviceUID`)
        ObjectID tap = 0;  // the tap it carries
        double sampleRate = 48000;
        int channels = 2;
    };

    virtual ~AudioTap() = default;

    // Opens the tap under the client name `name`.
    virtual Status createProcessTap(const QString& name, ObjectID& tap) = 0;
    virtual void destroyProcessTap(ObjectID tap) = 0;
    // The tap's sample rate in Hz, or nothing when it cannot be read.
    virtual std::optional<double> tapSampleRate(ObjectID tap) = 0;

    // The default output device's name.
    virtual Status defaultSystemOutput(QString& device) = 0;
    // The identity under which the output's sound can be captured; status 0 with an empty `uid`
    // when the device answered but has none.
    virtual Status deviceUID(const QString& device, QString& uid) = 0;

    virtual Status createListenerDevice(const ListenerDescription& description, ObjectID& device) = 0;
    virtual void destroyListenerDevice(ObjectID device) = 0;
    virtual Status attachInput(ObjectID device, InputBlock block, ObjectID& proc) = 0;
    virtual void detachInput(ObjectID device, ObjectID proc) = 0;
    virtual Status startDevice(ObjectID device, ObjectID proc) = 0;
    virtual void stopDevice(ObjectID device, ObjectID proc) = 0;

    // Calls `changed` on the main thread whenever the default output device changes, for the
    // life of the tap. The sound server going away or coming back counts as such a change.
    virtual void watchDefaultOutput(std::function<void()> changed) = 0;

    static AudioTap& shared();
    static void install(AudioTap* tap);
};

} // namespace tw
