#pragma once

#include "platform/Log.h"

namespace tw {

// One line to syslog (identity "Tindlewick") and the same line to standard error.
class SystemLog final : public Log {
public:
    void write(const QString& text) override;

    // Whether the lines go to standard error too: not in a command-line mode, whose standard
    // error carries nothing but the unknown-option message.
    static inline bool standardError = true;
};

} // namespace tw
