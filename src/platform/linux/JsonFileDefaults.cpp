#include "platform/linux/JsonFileDefaults.h"

#include "platform/Log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace tw {

JsonFileDefaults::JsonFileDefaults(QString path) : path_(std::move(path)) { load(); }

QString JsonFileDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tindlewick/settings.json");
}

void JsonFileDefaults::load() {
    QFile file(path_);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        setAside(error.errorString() + QStringLiteral(" at byte ") + QString::number(error.offset));
        return;
    }
    if (!doc.isObject()) {
        setAside(QStringLiteral("the document is not an object"));
        return;
    }
    values_ = doc.object();
}

void JsonFileDefaults::setAside(const QString& reason) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path_ + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path_ + QStringLiteral(".unreadable-") + stamp + u'-' + QString::number(n);
    if (QFile::rename(path_, aside)) {
        logLine(QStringLiteral("settings file unreadable (%1), moved aside to %2").arg(reason, aside));
    } else {
        writable_ = false;
        logLine(QStringLiteral("settings file unreadable (%1) and couldn't be moved aside; "
                               "settings won't be saved this run: %2")
                    .arg(reason, path_));
    }
}

QJsonValue JsonFileDefaults::stored(const QString& key) const { return values_.value(key); }

void JsonFileDefaults::set(const QString& key, const QJsonValue& value) {
    values_.insert(key, value);
    save();
}

void JsonFileDefaults::remove(const QString& key) {
    if (!values_.contains(key)) return;
    values_.remove(key);
    save();
}

void JsonFileDefaults::save() {
    if (!writable_) return;
    QString error;
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        error = QStringLiteral("couldn't create the folder");
    } else {
        QSaveFile file(path_);
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            file.write(QJsonDocument(values_).toJson(QJsonDocument::Indented));
            if (!file.commit()) error = file.errorString();
        }
    }
    // One line when saving starts to fail, not one per change.
    if (!error.isEmpty() && !saveFailing_) logLine(QStringLiteral("couldn't save the settings: ") + error);
    saveFailing_ = !error.isEmpty();
}

} // namespace tw
