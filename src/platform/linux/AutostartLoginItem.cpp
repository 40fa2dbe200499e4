#include "platform/linux/AutostartLoginItem.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace tw {

AutostartLoginItem::AutostartLoginItem(QString path, QString exec)
    : file_(std::move(path), QStringLiteral("autostart entry")), exec_(std::move(exec)) {}

QString AutostartLoginItem::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tindlewick.desktop");
}

std::optional<QString> AutostartLoginItem::execLine(const QString& program) {
    // A line break would end the value and start keys of its own; other control characters
    // cannot be written in a value at all. A lone surrogate has no UTF-8 form: the path written
    // would name another file.
    for (QChar c : program)
        if (c.category() == QChar::Other_Control) return std::nullopt;
    if (QString::fromUtf8(program.toUtf8()) != program) return std::nullopt;

    // First the quoting rule of the Exec key: the path as one argument in double quotes, with
    // ", `, $ and \ escaped by a backslash; a literal % is %%, since the field codes use it.
    QString quoted = QStringLiteral("\"");
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    // Then the escape rule of every string value, which readers undo first: each backslash
    // doubled (so a path's own backslash is written as four).
    return QString(quoted).replace(u'\\', QStringLiteral("\\\\"));
}

LoginItem::Status AutostartLoginItem::statusOf(const QByteArray& entry) {
    bool inEntryGroup = false;
    for (const QByteArray& raw : entry.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntryGroup || line.startsWith('#')) continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0) continue;
        // Spaces around the equals sign are no part of the key or the value.
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // A user (or another tool) may switch the entry off in place rather than remove it.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return Status::notRegistered;
    }
    return Status::enabled;
}

LoginItem::Status AutostartLoginItem::status() const {
    const StoreFile::Reading reading = file_.read();
    // A file that is no regular one (or too large to be an entry) starts nothing either.
    if (reading.kind != StoreFile::Reading::Kind::bytes) return Status::notRegistered;
    return statusOf(reading.bytes);
}

std::optional<QString> AutostartLoginItem::enable() {
    const QString program = exec_.isEmpty() ? QCoreApplication::applicationFilePath() : exec_;
    if (program.isEmpty()) return QStringLiteral("the program's own path is unknown");
    const auto exec = execLine(program);
    // The path itself stays out of the message: it would carry its line breaks into the log.
    if (!exec)
        return QStringLiteral("the program's path can't be written in an autostart entry (it has a line break, "
                              "another control character or a broken character in it)");
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tindlewick\n"
                                         "Comment=Christmas decorations for your desktop\n"
                                         "Exec=%1\n"
                                         "Icon=tindlewick\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(*exec);
    return file_.write(entry.toUtf8());
}

std::optional<QString> AutostartLoginItem::disable() {
    QFile file(file_.path());
    if (!file.exists()) return std::nullopt;
    if (!file.remove()) return file.errorString();
    return std::nullopt;
}

} // namespace tw
