#pragma once

#include <QString>

namespace tw {

// The system log. Every line the program reports starts with "Tindlewick: ".
class Log {
public:
    virtual ~Log() = default;
    // Writes one line; `text` is what follows the "Tindlewick: " prefix.
    virtual void write(const QString& text) = 0;

    static Log& shared();
    static void install(Log* log);
};

// Writes "Tindlewick: " + text to the shared log.
void logLine(const QString& text);

} // namespace tw
