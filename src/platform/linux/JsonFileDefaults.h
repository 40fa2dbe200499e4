#pragma once

#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "platform/linux/StoreFile.h"

namespace tw {

// The settings as one JSON object in a file. Every change is kept in memory at once and written
// at most once per 100 ms (a burst of changes makes one write), and at once at quit, on a
// terminating signal and when this store is destroyed; each write replaces the file atomically.
// A file too large or that cannot be parsed is moved aside, with a log line, and never
// overwritten; when it cannot even be moved, nothing is written to it for this run. A file that
// cannot be opened or is no regular file is left as it is, and nothing is written this run.
class JsonFileDefaults final : public Defaults {
public:
    explicit JsonFileDefaults(QString path = standardPath(), MainQueue& queue = MainQueue::shared());
    ~JsonFileDefaults() override;

    QJsonValue stored(const QString& key) const override;
    void set(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;
    QJsonObject all() const override { return values_; }

    const QString& path() const { return file_.path(); }
    // False while writes are held back to protect a file that could not be moved aside.
    bool writable() const { return file_.writable(); }
    // Writes a waiting change now.
    void flush() { file_.flush(); }

    struct Parsed {
        std::optional<QJsonObject> values;
        QString error; // why there are none
    };
    // The settings a file's bytes hold. A number out of the range of a double reads as null, so
    // the key falls back to its default and is written back as null, never as another number.
    static Parsed parse(const QByteArray& bytes);
    static QByteArray serialize(const QJsonObject& values);

    // $XDG_CONFIG_HOME/Tindlewick/settings.json
    static QString standardPath();

private:
    void load();

    QJsonObject values_;
    // Declared last, so that it is destroyed first: its final flush still finds the values.
    StoreFile file_;
};

} // namespace tw
