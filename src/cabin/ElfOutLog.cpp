// The outdoor elf's log: with ELF_CHECK naming a file, every landing, take-off, plane change and
// bump is one time-stamped line appended to it.
#include "cabin/ElfOut.h"

#include "platform/Clock.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace tw {

std::optional<QString>& ElfOut::checkLog() {
    static std::optional<QString> path = []() -> std::optional<QString> {
        const char* value = std::getenv("ELF_CHECK");
        if (!value) return std::nullopt;
        return QFile::decodeName(value);
    }();
    return path;
}

QString ElfOut::whole(double v) {
    if (std::isnan(v)) return QStringLiteral("nan");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // Held to 64 bits before the cut: beyond them the conversion is undefined.
    constexpr double top = 9223372036854775807.0; // rounds to 2^63
    if (v >= top) return QString::number(std::numeric_limits<std::int64_t>::max());
    if (v <= -top) return QString::number(std::numeric_limits<std::int64_t>::min());
    return QString::number(std::int64_t(v));
}

void ElfOut::writeNote(const QString& message) {
    const std::optional<QString>& path = checkLog();
    if (!path) return;
    QByteArray line = QByteArray::number(Clock::shared().media(), 'f', 2);
    line += ' ';
    line += message.toUtf8();
    line += '\n';
    append(*path, line);
}

void ElfOut::append(const QString& path, const QByteArray& line) {
    // Appended, created when missing, never truncated or read. Without blocking: a FIFO that no
    // one reads fails to open (and one whose reader lags loses the line) instead of freezing the
    // program at the elf's first event.
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return;
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return;
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data += n;
        left -= n;
    }
    ::close(fd);
}

} // namespace tw
