#pragma once

#include "platform/LoginItem.h"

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
    // The Exec value for a program path, quoted as desktop entries require.
    static QString execLine(const QString& program);

private:
    QString path_;
    QString exec_;
};

} // namespace tw
