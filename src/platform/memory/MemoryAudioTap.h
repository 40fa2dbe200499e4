#pragma once

#include "platform/AudioTap.h"

#include <QStringList>
#include <map>
#include <set>
#include <vector>

namespace tw {

// An audio tap in memory: every set-up step succeeds unless told to fail, every call is written
// down, and tests hand sound to the attached input block themselves (on the calling thread).
class MemoryAudioTap final : public AudioTap {
public:
    enum class Step { createTap, defaultOutput, deviceUID, createListener, attach, start };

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

    // A step listed here fails with that status and makes nothing.
    std::map<Step, Status> failures;
    // The tap's format; nothing when it cannot be read.
    std::optional<double> sampleRate = 48000.0;
    QString output = QStringLiteral("memory_sink");
    QString uid = QStringLiteral("memory_sink.monitor");

    // Every call in order, e.g. "createProcessTap Tindlewick", "destroyListenerDevice 2".
    QStringList calls;
    ListenerDescription lastDescription;

    // Objects made and not destroyed yet: taps, listener devices, attached input blocks.
    std::size_t liveObjects() const { return taps_.size() + devices_.size() + procs_.size(); }
    bool running() const { return running_ != 0; }
    std::size_t watchers() const { return watchers_.size(); }

    // Hands one capture cycle to the input block of the running device; false when none runs.
    bool deliver(const AudioBufferList& list);
    // One interleaved buffer of `channels` channels.
    bool feed(const std::vector<float>& samples, std::uint32_t channels);
    // Tells every watcher that the default output changed.
    void changeDefaultOutput();

private:
    Status fails(Step step) const;
    ObjectID next_ = 1;
    std::set<ObjectID> taps_, devices_;
    std::map<ObjectID, InputBlock> procs_;
    ObjectID running_ = 0; // the proc of the running device
    std::vector<std::function<void()>> watchers_;
};

} // namespace tw
