/*
 * Sends each text as one line to syslog, opened once on the first write, and to standard error too
 * while that is switched on, flushing at once.
 */
#include "platform/linux/SystemLog.h"

#include <cstdio>
#include <syslog.h>

namespace tw {

void SystemLog::write(const QString& text) {
    const QByteArray line = QByteArrayLiteral("Tindlewick: ") + text.toUtf8();
    static const bool opened = [] {
        openlog("Tindlewick", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    // The text is data, never a format string.
    syslog(LOG_NOTICE, "%s", line.constData());
    if (!standardError) return;
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

} // namespace tw
