#include "platform/linux/AutostartLoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tw {

AutostartLoginItem::AutostartLoginItem(QString path, QString exec) : path_(std::move(path)), exec_(std::move(exec)) {}

QString AutostartLoginItem::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/tindlewick.desktop");
}

QString AutostartLoginItem::execLine(const QString& program) {
    // Desktop entry quoting: the whole path in double quotes, with ", `, $ and \ escaped; a
    // literal % is written %% because the field codes use it.
    QString quoted;
    for (QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

LoginItem::Status AutostartLoginItem::status() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return Status::notRegistered;
    // A user (or another tool) may switch the entry off in place rather than remove it.
    const QByteArray text = file.readAll();
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return Status::notRegistered;
    }
    return Status::enabled;
}

std::optional<QString> AutostartLoginItem::enable() {
    QString program = exec_.isEmpty() ? QCoreApplication::applicationFilePath() : exec_;
    if (program.isEmpty()) return QStringLiteral("the program's own path is unknown");
    if (!QDir().mkpath(QFileInfo(path_).absolutePath()))
        return QStringLiteral("couldn't create the folder of ") + path_;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tindlewick\n"
                                         "Comment=Christmas decorations for your desktop\n"
                                         "Exec=%1\n"
                                         "Icon=tindlewick\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(execLine(program));
    file.write(entry.toUtf8());
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<QString> AutostartLoginItem::disable() {
    QFile file(path_);
    if (!file.exists()) return std::nullopt;
    if (!file.remove()) return file.errorString();
    return std::nullopt;
}

} // namespace tw
