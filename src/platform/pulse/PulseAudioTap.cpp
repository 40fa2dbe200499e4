/*
 * Records a sink's sound through PulseAudio and reports when the default sink changes. Set-up runs
 * in order: the tap opens a context, the listener device makes a stream, `attachInput` connects it
 * corked and `startDevice` uncorks it. These calls lock the loop and wait a limited time, while
 * answers arrive on the loop's thread and wake them. Sound is handed to the input block on that
 * same thread. The watcher has a context of its own, so it goes on without a tap, and its notices
 * are queued to the Qt application.
 */
#include "platform/pulse/PulseAudioTap.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <pulse/pulseaudio.h>

namespace tw {
namespace {

// How long the main thread waits for one answer of the server. A local server answers in
// milliseconds; the bound only keeps a hung server from freezing the program.
constexpr double answerWait = 2.0;
// How often the watcher tries to reach a server that went away.
constexpr double reconnectDelay = 1.0;
// The capture block asked of the server: about one frame of the display at 100 frames a second,
// so that most frames of the light show find fresh sound, without waking the capture thread for
// every few samples.
constexpr pa_usec_t captureBlock = 10 * PA_USEC_PER_MSEC;

// Holds the loop's lock for a scope, early returns included. Callbacks run on the loop's thread
// with this lock already held, so the lock guards the fields both sides use. It must not be taken
// from inside a callback.
class Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// Gives an absolute wall-clock time, which is what the loop's `time_new` expects; 2.0 seconds adds
// 2,000,000 microseconds to now.
timeval after(double seconds) {
    timeval tv;
    pa_gettimeofday(&tv);
    pa_timeval_add(&tv, static_cast<pa_usec_t>(seconds * PA_USEC_PER_SEC));
    return tv;
}

// Lives on the stack of the waiting caller, so the operation that writes to it must be finished or
// cancelled before that caller returns.
struct SinkReply {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    bool failed = false;
    std::string monitor;
};

struct SuccessReply {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    bool success = false;
};

} // namespace

// `done` says that the answer came, `ok` that it held a server record; a refused request sets only
// `done`.
struct PulseAudioTap::ServerReply {
    pa_threaded_mainloop* loop = nullptr;
    bool done = false;
    bool ok = false;
    std::uint32_t rate = 0;
    std::string defaultSink;
};

PulseAudioTap::PulseAudioTap() = default;

PulseAudioTap::~PulseAudioTap() {
    if (!loop_) return;
    {
        Locked lock(loop_);
        // A waiting reconnect timer holds a pointer to this object, so it goes before the loop
        // does.
        if (retry_) {
            pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
            retry_ = nullptr;
        }
        closeContext(watcher_);
        closeStream();
        closeContext(context_);
    }
    // Stopping waits for the loop's thread to end, and that thread may need the lock to get there,
    // so the lock is released first.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

// Starts the one loop that tap and watcher share; it then runs until the destructor. `loop_` is
// set only once the thread runs, so a failed start leaves the next call free to try again.
bool PulseAudioTap::ensureLoop() {
    if (loop_) return true;
    pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    pa_threaded_mainloop_set_name(loop, "lumvine.audio");
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        return false;
    }
    loop_ = loop;
    return true;
}

// Needs the lock held. `pa_threaded_mainloop_wait` gives the lock up while it sleeps, which lets
// callbacks run, and any signal wakes it, so `done` is tested again after each one. The timer sets
// a flag and signals too, which ends the wait when no answer comes.
template <class Done> bool PulseAudioTap::waitUntil(Done done, double seconds) {
    if (done()) return true;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const timeval deadline = after(seconds);
    // One flag serves every wait, so what an earlier timeout left must be cleared.
    waitExpired_ = false;
    pa_time_event* timer = api->time_new(
        api, &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
            auto* tap = static_cast<PulseAudioTap*>(self);
            tap->waitExpired_ = true;
            pa_threaded_mainloop_signal(tap->loop_, 0);
        },
        this);
    while (!done() && !waitExpired_)
        pa_threaded_mainloop_wait(loop_);
    api->time_free(timer);
    // Asked once more, so an answer that came together with the timeout still counts.
    return done();
}

void PulseAudioTap::signalLoop(void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseAudioTap*>(self)->loop_, 0);
}

void PulseAudioTap::onContextState(pa_context*, void* self) {
    signalLoop(self);
}
void PulseAudioTap::onStreamState(pa_stream*, void* self) {
    signalLoop(self);
}

// Status 0 means success, so a context without an error of its own yields `fallback`. Call this
// before `closeContext`, which sets the pointer to null.
AudioTap::Status PulseAudioTap::contextError(Status fallback) const {
    const int error = context_ ? pa_context_errno(context_) : 0;
    return error ? error : fallback;
}

// Needs the lock held. The callbacks go first, so that disconnecting does not call back into this
// object, and clearing the ids makes later calls with the old device or proc fail their checks.
void PulseAudioTap::closeStream() {
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    block_ = nullptr;
    deviceID_ = 0;
    procID_ = 0;
}

// Takes the pointer by reference and sets it to null, so the same code serves `context_` and
// `watcher_`. With the state callback removed first, closing the watcher on purpose is not taken
// for a lost server.
void PulseAudioTap::closeContext(pa_context*& context) {
    if (!context) return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

// Waits for an operation on `context_` and releases it; the watcher's context must not be used
// here. `done` refers to the flag in the caller's reply, which the callback sets. The wait also
// ends when the connection breaks, as no answer would follow.
AudioTap::Status PulseAudioTap::awaitOperation(pa_operation* op, const bool& done) {
    if (!op) return contextError(PA_ERR_BADSTATE);
    const bool answered = waitUntil(
        [&] { return done || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }, answerWait);
    // After a cancel the callback can no longer write into the reply, which disappears when the
    // caller returns.
    if (!done) pa_operation_cancel(op);
    pa_operation_unref(op);
    // Not done although the wait ended in time means that the connection broke; otherwise the time
    // ran out.
    if (!done) return answered ? contextError(PA_ERR_CONNECTIONTERMINATED) : PA_ERR_TIMEOUT;
    return 0;
}

AudioTap::Status PulseAudioTap::awaitServerInfo(ServerReply& reply) {
    reply.loop = loop_;
    pa_operation* op = pa_context_get_server_info(
        context_,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* r = static_cast<ServerReply*>(data);
            if (info) {
                r->ok = true;
                r->rate = info->sample_spec.rate;
                r->defaultSink = info->default_sink_name ? info->default_sink_name : "";
            }
            r->done = true;
            pa_threaded_mainloop_signal(r->loop, 0);
        },
        &reply);
    if (Status status = awaitOperation(op, reply.done)) return status;
    return reply.ok ? 0 : contextError(PA_ERR_UNKNOWN);
}

// Returns only once the connection is ready or has been given up, so the later steps can send
// requests at once. Each failure closes the context again, which leaves room for another try.
AudioTap::Status PulseAudioTap::createProcessTap(const QString& name, ObjectID& tap) {
    if (!ensureLoop()) return PA_ERR_INTERNAL;
    Locked lock(loop_);
    if (context_) return PA_ERR_EXIST; // one tap at a time
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), name.toUtf8().constData());
    if (!context_) return PA_ERR_INTERNAL;
    pa_context_set_state_callback(context_, &PulseAudioTap::onContextState, this);
    // Never start a sound server of our own: without one the listener simply stays off.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const Status status = contextError(PA_ERR_CONNECTIONREFUSED);
        closeContext(context_);
        return status;
    }
    const bool answered = waitUntil(
        [&] {
            const pa_context_state_t s = pa_context_get_state(context_);
            return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
        },
        answerWait);
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        // The error is read before the context that holds it is closed.
        const Status status = answered ? contextError(PA_ERR_CONNECTIONREFUSED) : PA_ERR_TIMEOUT;
        closeContext(context_);
        return status;
    }
    // Taps, devices and procs draw from one counter, so an id left from an earlier set-up does not
    // match a newer one.
    tap = tapID_ = nextID_++;
    return 0;
}

void PulseAudioTap::destroyProcessTap(ObjectID tap) {
    if (!loop_ || tap != tapID_) return;
    Locked lock(loop_);
    // The stream belongs to the context and goes before it. The watcher is left running.
    closeStream();
    closeContext(context_);
    tapID_ = 0;
}

// Reports the server's default sample rate, not that of a particular sink. A rate of 0 counts as
// unreadable.
std::optional<double> PulseAudioTap::tapSampleRate(ObjectID tap) {
    if (!loop_ || tap != tapID_ || !context_) return std::nullopt;
    Locked lock(loop_);
    ServerReply reply;
    if (awaitServerInfo(reply) != 0 || reply.rate == 0) return std::nullopt;
    return double(reply.rate);
}

AudioTap::Status PulseAudioTap::defaultSystemOutput(QString& device) {
    if (!loop_ || !context_) return PA_ERR_BADSTATE;
    Locked lock(loop_);
    ServerReply reply;
    if (Status status = awaitServerInfo(reply)) return status;
    // A server without any sink names no default one.
    if (reply.defaultSink.empty()) return PA_ERR_NOENTITY;
    // Remembered as the starting point against which `watchDefaultOutput` compares later answers.
    lastFound_ = reply.defaultSink;
    device = QString::fromStdString(reply.defaultSink);
    return 0;
}

// The uid is the name of the sink's monitor source, the source that carries what the sink plays.
// Passed on as `outputUID`, it is what `attachInput` records from.
AudioTap::Status PulseAudioTap::deviceUID(const QString& device, QString& uid) {
    if (!loop_ || !context_) return PA_ERR_BADSTATE;
    Locked lock(loop_);
    SinkReply reply;
    reply.loop = loop_;
    pa_operation* op = pa_context_get_sink_info_by_name(
        context_, device.toUtf8().constData(),
        [](pa_context*, const pa_sink_info* info, int eol, void* data) {
            auto* r = static_cast<SinkReply*>(data);
            // The callback comes once with the sink and `eol` 0, then again with a positive `eol`
            // at the end; a negative one reports an error, such as an unknown sink. The name is
            // copied at once because `info` lasts only for the callback.
            if (eol < 0) r->failed = true;
            if (info && info->monitor_source_name) r->monitor = info->monitor_source_name;
            if (eol != 0) {
                r->done = true;
                pa_threaded_mainloop_signal(r->loop, 0);
            }
        },
        &reply);
    if (Status status = awaitOperation(op, reply.done)) return status;
    if (reply.failed) return contextError(PA_ERR_NOENTITY);
    uid = QString::fromStdString(reply.monitor);
    return 0;
}

// Only creates the stream object and remembers the source's name; nothing is asked of the server
// until `attachInput` connects it.
AudioTap::Status PulseAudioTap::createListenerDevice(const ListenerDescription& description,
                                                     ObjectID& device) {
    if (!loop_ || !context_ || description.tap != tapID_) return PA_ERR_BADSTATE;
    Locked lock(loop_);
    if (stream_) return PA_ERR_EXIST;
    pa_sample_spec format;
    format.format = PA_SAMPLE_FLOAT32NE;
    format.rate = static_cast<std::uint32_t>(std::lround(description.sampleRate));
    // Clamped before narrowing: 300 channels become 255 instead of wrapping round to 44. The
    // validity check below then refuses 255 as well as 0.
    format.channels = static_cast<std::uint8_t>(std::clamp(description.channels, 0, 255));
    if (!pa_sample_spec_valid(&format)) return PA_ERR_INVALID;
    stream_ = pa_stream_new(context_, description.name.toUtf8().constData(), &format, nullptr);
    if (!stream_) return contextError(PA_ERR_INVALID);
    source_ = description.outputUID.toStdString();
    channels_ = format.channels;
    device = deviceID_ = nextID_++;
    return 0;
}

void PulseAudioTap::destroyListenerDevice(ObjectID device) {
    if (!loop_ || device != deviceID_) return;
    Locked lock(loop_);
    closeStream();
}

// Runs on the loop's thread with the lock held, so a slow input block holds up every other answer
// and any caller waiting for the lock.
void PulseAudioTap::onRead(pa_stream* stream, std::size_t, void* self) {
    auto* tap = static_cast<PulseAudioTap*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        // Nothing at all comes back as no data and no length, and must not be dropped.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        // No data with a length is a hole in the capture: skipped, not heard as silence.
        if (data && tap->block_) {
            // The buffer points straight into the stream's memory, which is valid only until the
            // drop below, so a block that needs the samples later must copy them. The length is
            // capped before it is narrowed to 32 bits.
            const AudioBuffer buffer{
                tap->channels_, static_cast<std::uint32_t>(std::min<std::size_t>(bytes, 0x7ffffff0)), data};
            tap->block_(AudioBufferList{1, &buffer});
        }
        pa_stream_drop(stream);
    }
}

// Connects the stream and waits until the server has accepted it. The block and callbacks are in
// place before that, and a failure takes them out again without giving out a proc id.
AudioTap::Status PulseAudioTap::attachInput(ObjectID device, InputBlock block, ObjectID& proc) {
    if (!loop_ || !stream_ || device != deviceID_) return PA_ERR_BADSTATE;
    Locked lock(loop_);
    if (procID_) return PA_ERR_EXIST;
    block_ = std::move(block);
    pa_stream_set_state_callback(stream_, &PulseAudioTap::onStreamState, this);
    pa_stream_set_read_callback(stream_, &PulseAudioTap::onRead, this);
    pa_buffer_attr attr;
    // The largest value leaves a setting to the server. Of these fields, `tlength`, `prebuf` and
    // `minreq` matter only for playback.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    // At 48000 Hz with two float channels, 10 ms are 480 frames of 8 bytes, so 3840 bytes.
    attr.fragsize =
        static_cast<std::uint32_t>(pa_usec_to_bytes(captureBlock, pa_stream_get_sample_spec(stream_)));
    // Connected corked: attached but not running until started.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    auto detach = [&] {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        block_ = nullptr;
    };
    // An empty source name becomes null, which asks for the server's default source.
    if (pa_stream_connect_record(stream_, source_.empty() ? nullptr : source_.c_str(), &attr, flags) < 0) {
        const Status status = contextError(PA_ERR_INVALID);
        detach();
        return status;
    }
    const bool answered = waitUntil(
        [&] {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            return s == PA_STREAM_READY || !PA_STREAM_IS_GOOD(s);
        },
        answerWait);
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
        const Status status = answered ? contextError(PA_ERR_NOENTITY) : PA_ERR_TIMEOUT;
        detach();
        // After a timeout the stream may still be connecting, so it is broken off here; the object
        // itself stays until `closeStream`.
        if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
        return status;
    }
    proc = procID_ = nextID_++;
    return 0;
}

// As callbacks need the lock held here, the block is not called any more once this returns. A
// disconnected stream cannot be connected again, so attaching anew takes a new listener device.
void PulseAudioTap::detachInput(ObjectID device, ObjectID proc) {
    if (!loop_ || !stream_ || device != deviceID_ || proc != procID_) return;
    Locked lock(loop_);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    block_ = nullptr;
    procID_ = 0;
}

AudioTap::Status PulseAudioTap::startDevice(ObjectID device, ObjectID proc) {
    if (!loop_ || !stream_ || device != deviceID_ || proc != procID_) return PA_ERR_BADSTATE;
    Locked lock(loop_);
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return contextError(PA_ERR_BADSTATE);
    SuccessReply reply;
    reply.loop = loop_;
    pa_operation* op = pa_stream_cork(
        stream_, 0,
        [](pa_stream*, int success, void* data) {
            auto* r = static_cast<SuccessReply*>(data);
            r->success = success != 0;
            r->done = true;
            pa_threaded_mainloop_signal(r->loop, 0);
        },
        &reply);
    if (!op) return contextError(PA_ERR_BADSTATE);
    // Watches the stream rather than the context as `awaitOperation` does, because a stream can
    // fail while its connection lives on.
    const bool answered =
        waitUntil([&] { return reply.done || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); }, answerWait);
    if (!reply.done) pa_operation_cancel(op);
    pa_operation_unref(op);
    if (!reply.done) return answered ? contextError(PA_ERR_CONNECTIONTERMINATED) : PA_ERR_TIMEOUT;
    return reply.success ? 0 : contextError(PA_ERR_UNKNOWN);
}

void PulseAudioTap::stopDevice(ObjectID device, ObjectID proc) {
    if (!loop_ || !stream_ || device != deviceID_ || proc != procID_) return;
    Locked lock(loop_);
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    // The stream is disconnected right after, so nobody waits for the server's answer.
    if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
}

void PulseAudioTap::watchDefaultOutput(std::function<void()> changed) {
    // Set without the lock, since the loop's thread does not read it: the call queued by
    // `postChanged` does. Calling again replaces the callback but does not start a second watcher.
    changed_ = std::move(changed);
    if (!ensureLoop()) return;
    Locked lock(loop_);
    if (watching_) return;
    watching_ = true;
    // The sink the tap found is what the watcher compares against; a server that is already
    // gone when the watcher first asks is a change from it.
    seenSink_ = !lastFound_.empty();
    lastSink_ = lastFound_;
    startWatching();
}

// Runs with the lock held, from `watchDefaultOutput` or from the retry timer on the loop's thread.
// It therefore must not wait for answers; everything after the connect happens in callbacks.
void PulseAudioTap::startWatching() {
    watcher_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tindlewick");
    if (!watcher_) {
        watcherFailed();
        return;
    }
    pa_context_set_state_callback(
        watcher_,
        [](pa_context* context, void* self) {
            auto* tap = static_cast<PulseAudioTap*>(self);
            switch (pa_context_get_state(context)) {
            case PA_CONTEXT_READY: {
                pa_context_set_subscribe_callback(
                    context,
                    [](pa_context* c, pa_subscription_event_type_t type, std::uint32_t, void* me) {
                        if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SERVER)
                            return;
                        // The server's record changed; whether its default sink did, its answer says.
                        pa_operation* op = pa_context_get_server_info(
                            c,
                            [](pa_context*, const pa_server_info* info, void* t) {
                                if (info)
                                    static_cast<PulseAudioTap*>(t)->defaultSinkSeen(
                                        info->default_sink_name ? info->default_sink_name : "");
                            },
                            me);
                        if (op) pa_operation_unref(op);
                    },
                    tap);
                // Subscribing comes before the first question, so a change between the two still
                // brings an event. Releasing an operation gives up only our reference; the request
                // itself goes on.
                if (pa_operation* op =
                        pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr))
                    pa_operation_unref(op);
                pa_operation* op = pa_context_get_server_info(
                    context,
                    [](pa_context*, const pa_server_info* info, void* t) {
                        if (info)
                            static_cast<PulseAudioTap*>(t)->defaultSinkSeen(
                                info->default_sink_name ? info->default_sink_name : "");
                    },
                    tap);
                if (op) pa_operation_unref(op);
                break;
            }
            case PA_CONTEXT_FAILED:
            case PA_CONTEXT_TERMINATED:
                tap->watcherFailed();
                break;
            default:
                break;
            }
        },
        this);
    if (pa_context_connect(watcher_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) watcherFailed();
}

// Reports the loss and plans one new try. While the server stays away each try ends here again,
// but only the first posts a change: "a" to "" differs, "" to "" does not.
void PulseAudioTap::watcherFailed() {
    // A server that is gone has no default sink.
    defaultSinkSeen("");
    // The state callback and a failed connect may both report the same attempt; the second finds
    // the timer already set.
    if (retry_) return;
    // The failed connection is let go from the timer, never inside its own callback.
    const timeval when = after(reconnectDelay);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    retry_ = api->time_new(
        api, &when,
        [](pa_mainloop_api* a, pa_time_event* event, const timeval*, void* self) {
            auto* tap = static_cast<PulseAudioTap*>(self);
            a->time_free(event);
            // Cleared before the new attempt, so that if it fails at once it can set the next
            // timer.
            tap->retry_ = nullptr;
            tap->closeContext(tap->watcher_);
            tap->startWatching();
        },
        this);
}

// The first name seen only sets the starting point. If `lastFound_` was "a", an answer of "a"
// stays silent and "b" posts; if it was empty, the first answer posts nothing, whatever it is.
void PulseAudioTap::defaultSinkSeen(const std::string& name) {
    const bool changed = seenSink_ && name != lastSink_;
    seenSink_ = true;
    lastSink_ = name;
    if (changed) postChanged();
}

// Moves the notice from the loop's thread to the application's, where the callback may call back
// into the tap and take the lock. Without an application the notice is dropped, and it is not
// repeated, since `lastSink_` has already moved on.
void PulseAudioTap::postChanged() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // The queued call may run after this object is gone; the weak pointer has then lapsed, and the
    // call ends before it touches `changed_`.
    std::weak_ptr<char> alive = alive_;
    QMetaObject::invokeMethod(
        app,
        [this, alive] {
            if (alive.lock() && changed_) changed_();
        },
        Qt::QueuedConnection);
}

} // namespace tw
