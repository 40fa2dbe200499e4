#pragma once

#include "platform/AudioTap.h"

#include <memory>
#include <string>

struct pa_context;
struct pa_operation;
struct pa_stream;
struct pa_threaded_mainloop;
struct pa_time_event;

namespace tw {

// The audio tap on the sound server's native protocol (PulseAudio, or PipeWire's pulse server).
// The tap is a connection to the server for the client "Tindlewick"; the output device is the
// default sink; the captured identity of a sink is its monitor source; the listener device is a
// record stream of 32-bit floats on that monitor, attached corked and started by uncorking.
// A second connection watches the server's default sink and reconnects by itself when the
// server goes away, so a restarted server is noticed.
//
// All of it runs on one libpulse threaded main loop, started on first use: its thread calls the
// input block and the server callbacks; the main thread's calls take the loop's lock and wait,
// each for a bounded time, for the server's answer.
class PulseAudioTap final : public AudioTap {
public:
    PulseAudioTap();
    ~PulseAudioTap() override;
    PulseAudioTap(const PulseAudioTap&) = delete;
    PulseAudioTap& operator=(const PulseAudioTap&) = delete;

    Status createProcessTap(const QString& name, ObjectID& tap) override;
    void destroyProcessTap(ObjectID tap) override;
    std::optional<double> tapSampleRate(ObjectID tap) override;
    Status defaultSystemOutput(QString& device) override;
    Status deviceUID(const QString& device, QString& uid) override;
    Status createListenerDevice(const ListenerDescription& description, ObjectID& device) override;
    void destroyListenerDevice(ObjectID device) override;
    Status attachInput(ObjectID device, InputBlock block, ObjectID& proc) override;
    void detachInput(ObjectID device, ObjectID proc) override;
    Status startDevice(ObjectID device, ObjectID proc) override;
    void stopDevice(ObjectID device, ObjectID proc) override;
    void watchDefaultOutput(std::function<void()> changed) override;

private:
    struct ServerReply;
    bool ensureLoop();
    // With the loop locked: waits until `done` or the timeout; false on timeout.
    template <class Done> bool waitUntil(Done done, double seconds);
    // Waits (up to the answer time) for an operation whose callback sets `done`, then drops it.
    Status awaitOperation(pa_operation* op, const bool& done);
    Status awaitServerInfo(ServerReply& reply);
    Status contextError(Status fallback) const;
    void closeStream();
    void closeContext(pa_context*& context);

    // The default-sink watcher, on the loop thread.
    void startWatching();
    void watcherFailed();
    void defaultSinkSeen(const std::string& name);
    void postChanged();

    static void signalLoop(void* self);
    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onRead(pa_stream* stream, std::size_t bytes, void* self);

    pa_threaded_mainloop* loop_ = nullptr;
    bool waitExpired_ = false;

    pa_context* context_ = nullptr;
    ObjectID tapID_ = 0;
    pa_stream* stream_ = nullptr;
    ObjectID deviceID_ = 0;
    std::string source_;
    std::uint32_t channels_ = 2;
    ObjectID procID_ = 0;
    InputBlock block_; // read on the loop thread, written under the loop lock
    ObjectID nextID_ = 1;

    std::function<void()> changed_; // main thread only
    pa_context* watcher_ = nullptr;
    pa_time_event* retry_ = nullptr;
    bool watching_ = false;
    bool seenSink_ = false; // whether `lastSink_` holds an answer yet
    std::string lastSink_;  // empty while the server is gone or has no default sink
    std::string lastFound_; // the default sink the tap found last (main thread)
    // Jobs posted to the main thread hold this weakly, so none outlives the tap.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

} // namespace tw
