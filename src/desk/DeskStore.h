#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tw {

// Where desk places are kept: a small key-value store of JSON values. The settings document is
// the real one (`SettingsDeskStore`); the desk check keeps its places in memory.
class DeskStore {
public:
    virtual ~DeskStore() = default;

    // The value under `key` when it is an object (a string-keyed dictionary), else none.
    std::optional<QJsonObject> dictionary(const QString& key) const;
    // The value under `key` when it is an array, else none.
    std::optional<QJsonArray> array(const QString& key) const;
    // The value under `key`, whatever it is; none when nothing is stored.
    virtual std::optional<QJsonValue> object(const QString& key) const = 0;
    // Stores `value` under `key`; none removes the key.
    virtual void set(const std::optional<QJsonValue>& value, const QString& key) = 0;
};

// The desk places in the settings document (`Defaults::shared()`, looked up on every call so a
// replaced settings store is the one used).
class SettingsDeskStore final : public DeskStore {
public:
    std::optional<QJsonValue> object(const QString& key) const override;
    void set(const std::optional<QJsonValue>& value, const QString& key) override;
};

} // namespace tw
