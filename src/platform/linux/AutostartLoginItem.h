#pragma once

#include "platform/LoginItem.h"
#include "platform/linux/StoreFile.h"

#include <QByteArray>

namespace tw {

// The login item as an XDG autostart entry: $XDG_CONFIG_HOME/autostart/tindlewick.desktop.
class AutostartLoginItem final : public LoginItem {
public:
    // `path` is the autostart file; `exec` the program to start (this program when empty).
    explicit AutostartLoginItem(QString path = standardPath(), QString exec = QString());

    Status status() const override;
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;

    static QString standardPath();
    // The Exec value for a program path, quoted as the Desktop Entry Specification requires of a
    // value that is a quoted argument; nothing for a path that no entry can hold (one with a line
    // break or another control character, or that is not valid text).
    static std::optional<QString> execLine(const QString& program);
    // What an entry's text says: switched off in place (Hidden=true, or
    // X-GNOME-Autostart-enabled=false in its [Desktop Entry] group) or on.
    static Status statusOf(const QByteArray& entry);

private:
    StoreFile file_;
    QString exec_;
};

} // namespace tw
