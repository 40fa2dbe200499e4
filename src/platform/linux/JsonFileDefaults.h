#pragma once

#include "platform/Defaults.h"

namespace tw {

// The settings as one JSON object in a file, rewritten atomically (temporary file, then rename)
// after every change. A file that cannot be read or parsed is moved aside, with a log line, and
// never overwritten; when it cannot even be moved, nothing is written to it for this run.
class JsonFileDefaults final : public Defaults {
public:
    explicit JsonFileDefaults(QString path = standardPath());

    QJsonValue stored(const QString& key) const override;
    void set(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;
    QJsonObject all() const override { return values_; }

    const QString& path() const { return path_; }
    // False while writes are held back to protect a file that could not be moved aside.
    bool writable() const { return writable_; }

    // $XDG_CONFIG_HOME/Tindlewick/settings.json
    static QString standardPath();

private:
    void load();
    void setAside(const QString& reason);
    void save();

    QString path_;
    QJsonObject values_;
    bool writable_ = true;
    bool saveFailing_ = false;
};

} // namespace tw
