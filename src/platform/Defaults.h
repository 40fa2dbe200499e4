#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace tw {

// The user's stored settings: a typed key-value document. Values keep their JSON type, so a
// reader can tell a Bool from a number from a string. Reads fall back to the registration
// domain (values registered at start, never stored); a stored value of another type than the
// reader asks for reads as absent.
class Defaults {
public:
    virtual ~Defaults() = default;

    // The stored value of `key`, or an undefined value when nothing is stored.
    virtual QJsonValue stored(const QString& key) const = 0;
    virtual void set(const QString& key, const QJsonValue& value) = 0;
    virtual void remove(const QString& key) = 0;
    // Every stored key and value (not the registration domain).
    virtual QJsonObject all() const = 0;

    // Values read when nothing (or nothing of the right type) is stored; never written.
    void registerDefaults(const QJsonObject& values);

    // The stored value, else the registered one, else undefined.
    QJsonValue value(const QString& key) const;
    bool has(const QString& key) const { return !stored(key).isUndefined(); }

    // Typed reads: the value when it has that type (stored first, then registered).
    std::optional<bool> boolean(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<QString> string(const QString& key) const;

    // Typed reads with the platform's usual answers for absence: false, 0, 0.
    bool boolValue(const QString& key) const { return boolean(key).value_or(false); }
    double doubleValue(const QString& key) const { return number(key).value_or(0.0); }
    // The same held to [low, high]: a stored number outside it reads as the nearest bound (the
    // file may have been edited by hand or damaged; one that is not finite reads as absent).
    double doubleValue(const QString& key, double low, double high) const;
    long long integerValue(const QString& key) const;

    static Defaults& shared();
    static void install(Defaults* defaults);

private:
    template <class T, class Check, class Get>
    std::optional<T> typed(const QString& key, Check check, Get get) const;
    QJsonObject registered_;
};

} // namespace tw
