/*
 * Plays the audio system in memory: taps, listener devices and input callbacks are ids in plain
 * containers, and most calls are noted in `calls` in the order they come. A step listed in
 * `failures` returns its status instead of working. Samples reach a callback only after
 * attachInput has stored it and startDevice has named it as the running one; detaching or stopping
 * that one ends the flow.
 */
#include "platform/memory/MemoryAudioTap.h"

namespace tw {

AudioTap::Status MemoryAudioTap::fails(Step step) const {
    auto it = failures.find(step);
    // Zero means success, so a step without an entry goes through.
    return it == failures.end() ? 0 : it->second;
}

AudioTap::Status MemoryAudioTap::createProcessTap(const QString& name, ObjectID& tap) {
    calls << QStringLiteral("createProcessTap ") + name;
    // The call is noted before this check, so a failed one still shows in `calls`, while `tap`
    // keeps its old value and no id is used up.
    if (Status s = fails(Step::createTap)) return s;
    // Taps, devices and inputs draw from one counter, so an id given to one is not given to
    // another.
    tap = next_++;
    taps_.insert(tap);
    return 0;
}

void MemoryAudioTap::destroyProcessTap(ObjectID tap) {
    calls << QStringLiteral("destroyProcessTap %1").arg(tap);
    taps_.erase(tap);
}

std::optional<double> MemoryAudioTap::tapSampleRate(ObjectID tap) {
    if (!taps_.count(tap)) return std::nullopt;
    return sampleRate;
}

AudioTap::Status MemoryAudioTap::defaultSystemOutput(QString& device) {
    calls << QStringLiteral("defaultSystemOutput");
    if (Status s = fails(Step::defaultOutput)) return s;
    device = output;
    return 0;
}

AudioTap::Status MemoryAudioTap::deviceUID(const QString& device, QString& answer) {
    calls << QStringLiteral("deviceUID ") + device;
    if (Status s = fails(Step::deviceUID)) return s;
    answer = uid;
    return 0;
}

AudioTap::Status MemoryAudioTap::createListenerDevice(const ListenerDescription& description,
                                                      ObjectID& device) {
    calls << QStringLiteral("createListenerDevice ") + description.name;
    // Kept even when the step then fails, so a test can look at what was asked for.
    lastDescription = description;
    if (Status s = fails(Step::createListener)) return s;
    device = next_++;
    devices_.insert(device);
    return 0;
}

void MemoryAudioTap::destroyListenerDevice(ObjectID device) {
    calls << QStringLiteral("destroyListenerDevice %1").arg(device);
    devices_.erase(device);
}

AudioTap::Status MemoryAudioTap::attachInput(ObjectID device, InputBlock block, ObjectID& proc) {
    calls << QStringLiteral("attachInput %1").arg(device);
    if (Status s = fails(Step::attach)) return s;
    proc = next_++;
    procs_[proc] = std::move(block);
    return 0;
}

void MemoryAudioTap::detachInput(ObjectID device, ObjectID proc) {
    calls << QStringLiteral("detachInput %1").arg(proc);
    procs_.erase(proc);
    // Zero stands for nothing running. Detaching another input leaves the running one alone.
    if (running_ == proc) running_ = 0;
}

AudioTap::Status MemoryAudioTap::startDevice(ObjectID device, ObjectID proc) {
    calls << QStringLiteral("startDevice %1").arg(device);
    if (Status s = fails(Step::start)) return s;
    // One input runs at a time: starting a second replaces the first.
    running_ = proc;
    return 0;
}

void MemoryAudioTap::stopDevice(ObjectID device, ObjectID proc) {
    calls << QStringLiteral("stopDevice %1").arg(device);
    if (running_ == proc) running_ = 0;
}

void MemoryAudioTap::watchDefaultOutput(std::function<void()> changed) {
    calls << QStringLiteral("watchDefaultOutput");
    watchers_.push_back(std::move(changed));
}

bool MemoryAudioTap::deliver(const AudioBufferList& list) {
    auto it = procs_.find(running_);
    // False tells the caller that no callback heard the samples, as when an input is attached but
    // not started.
    if (!running_ || it == procs_.end()) return false;
    it->second(list);
    return true;
}

bool MemoryAudioTap::feed(const std::vector<float>& samples, std::uint32_t channels) {
    // The size is in bytes over all channels: six floats make 24. The buffer points into
    // `samples`, so a callback must copy what it wants to keep.
    const AudioBuffer buffer{channels, static_cast<std::uint32_t>(samples.size() * sizeof(float)),
                             samples.empty() ? nullptr : samples.data()};
    return deliver({1, &buffer});
}

void MemoryAudioTap::changeDefaultOutput() {
    // A copy: a watcher may install another while we call them.
    const auto watchers = watchers_;
    for (const auto& changed : watchers)
        changed();
}

} // namespace tw
