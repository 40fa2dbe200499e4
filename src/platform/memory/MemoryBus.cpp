#include "platform/memory/MemoryBus.h"

#include <vector>

namespace tw {
namespace {

// Takes its entry out of the bus when it goes; a bus gone first leaves it nothing to do.
class MemorySubscription final : public Bus::Subscription {
public:
    MemorySubscription(std::weak_ptr<std::map<int, MemoryBus::Entry>> entries, int id) : entries_(std::move(entries)), id_(id) {}
    ~MemorySubscription() override {
        if (const auto entries = entries_.lock()) entries->erase(id_);
    }

private:
    std::weak_ptr<std::map<int, MemoryBus::Entry>> entries_;
    int id_;
};

} // namespace

std::unique_ptr<Bus::Subscription> MemoryBus::subscribe(const QString& member, Heard heard) {
    const int id = next_++;
    entries_->emplace(id, Entry{member, std::move(heard)});
    return std::make_unique<MemorySubscription>(entries_, id);
}

void MemoryBus::post(const QString& member, const QVariantList& arguments) {
    const QString text = Bus::text(arguments);
    // A receiver may end its own or another's subscription while it hears the signal.
    std::vector<int> ids;
    for (const auto& [id, entry] : *entries_)
        if (entry.member == member) ids.push_back(id);
    for (const int id : ids) {
        const auto it = entries_->find(id);
        if (it == entries_->end()) continue;
        const Heard heard = it->second.heard;
        if (heard) heard(text);
    }
}

int MemoryBus::subscribers(const QString& member) const {
    int n = 0;
    for (const auto& [id, entry] : *entries_) n += entry.member == member;
    return n;
}

} // namespace tw
