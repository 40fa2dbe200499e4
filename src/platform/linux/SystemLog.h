#pragma once

#include "platform/Log.h"

namespace tw {

// One line to syslog (identity "Tindlewick") and the same line to standard error.
class SystemLog final : public Log {
public:
    void write(const QString& text) override;
};

} // namespace tw
