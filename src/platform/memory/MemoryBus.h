#pragma once

#include "platform/Bus.h"

#include <QVariantList>

#include <map>
#include <memory>

namespace tw {

// A bus in memory: tests post signals, which reach the subscriptions of their member at once.
class MemoryBus final : public Bus {
public:
    std::unique_ptr<Subscription> subscribe(const QString& member, Heard heard) override;
    // A signal `member` with these arguments, sorted out as the session bus's are.
    void post(const QString& member, const QVariantList& arguments);
    // How many subscriptions to `member` exist now.
    int subscribers(const QString& member) const;

    struct Entry {
        QString member;
        Heard heard;
    };

private:
    // Shared with the subscriptions, which take their entry out when they go.
    std::shared_ptr<std::map<int, Entry>> entries_ = std::make_shared<std::map<int, Entry>>();
    int next_ = 0;
};

} // namespace tw
