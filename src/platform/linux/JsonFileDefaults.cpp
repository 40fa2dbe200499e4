/*
 * Keeps the settings in memory as one JSON object and leaves the saving to a StoreFile. The
 * constructor gives that file a callback that serializes the current values and then loads them.
 * set() and remove() change the object first and ask for a save afterwards; since the callback
 * reads the object when it runs, one write carries all changes made up to then.
 */
#include "platform/linux/JsonFileDefaults.h"

#include "platform/linux/StoreJson.h"

#include <QJsonDocument>
#include <QStandardPaths>

namespace tw {

JsonFileDefaults::JsonFileDefaults(QString path, MainQueue& queue)
    : file_(std::move(path), QStringLiteral("settings"), queue) {
    file_.setContents([this] { return serialize(values_); });
    load();
}

JsonFileDefaults::~JsonFileDefaults() { file_.flush(); }

QString JsonFileDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tindlewick/settings.json");
}

JsonFileDefaults::Parsed JsonFileDefaults::parse(const QByteArray& bytes) {
    QString error;
    const QJsonDocument doc = StoreJson::parse(bytes, &error);
    // A null document means that the parse failed, and its error is passed on. Valid JSON such as
    // [1] is not null and needs the second check.
    if (doc.isNull()) return {std::nullopt, error};
    if (!doc.isObject()) return {std::nullopt, QStringLiteral("the document is not an object")};
    return {doc.object(), QString()};
}

QByteArray JsonFileDefaults::serialize(const QJsonObject& values) {
    return QJsonDocument(values).toJson(QJsonDocument::Indented);
}

void JsonFileDefaults::load() {
    const StoreFile::Reading reading = file_.read();
    // Each early return leaves values_ empty, so stored() gives an undefined value for any key
    // until one is set.
    switch (reading.kind) {
    case StoreFile::Reading::Kind::absent:
        return;
    case StoreFile::Reading::Kind::unreadable:
        file_.refuse(reading);
        return;
    case StoreFile::Reading::Kind::bytes:
        break;
    }
    Parsed parsed = parse(reading.bytes);
    if (!parsed.values) {
        file_.setAside(parsed.error);
        return;
    }
    values_ = std::move(*parsed.values);
}

QJsonValue JsonFileDefaults::stored(const QString& key) const { return values_.value(key); }

void JsonFileDefaults::set(const QString& key, const QJsonValue& value) {
    values_.insert(key, value);
    file_.save();
}

void JsonFileDefaults::remove(const QString& key) {
    // Removing a key that is not there changes nothing, so no write is asked for.
    if (!values_.contains(key)) return;
    values_.remove(key);
    file_.save();
}

} // namespace tw
