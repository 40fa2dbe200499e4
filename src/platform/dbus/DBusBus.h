#pragma once

#include "platform/Bus.h"

namespace tw {

// Text signals on the session bus, through QtDBus.
class DBusBus final : public Bus {
public:
    std::unique_ptr<Subscription> subscribe(const QString& member, Heard heard) override;
};

} // namespace tw
