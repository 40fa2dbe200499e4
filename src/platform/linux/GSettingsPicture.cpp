/*
 * Reads and writes the desktop picture through GIO, led by a table that says which schema and keys
 * a store uses and whether they hold URIs or paths. make() finds the row and checks the schema and
 * its keys before a settings object is created. set() and putBack() both go through write(), which
 * checks, writes, syncs and reads back, and they call done before they return. The display
 * arguments are ignored, since one picture serves all displays.
 */
#include "platform/linux/GSettingsPicture.h"

#include <QUrl>

#include <gio/gio.h>

namespace tw {

struct GSettingsPicture::Shape {
    const char* store;
    const char* schema;
    std::vector<const char*> pictureKeys; // every key that names the picture, set alike
    bool uri;                             // URIs, else paths
    const char* optionsKey;
};

namespace {

QString readString(GSettings* settings, const char* key) {
    // GIO hands over a copy that the caller must free, hence the conversion to a QString before
    // g_free.
    gchar* v = g_settings_get_string(settings, key);
    QString out = QString::fromUtf8(v ? v : "");
    g_free(v);
    return out;
}

} // namespace

namespace {
const std::vector<GSettingsPicture::Shape>& shapes() {
    // Each GSettingsPicture keeps a reference to its row, so the table is static and constant and
    // outlives the objects made from it.
    static const std::vector<GSettingsPicture::Shape> all{
        {"gnome", "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true, "picture-options"},
        {"cinnamon", "org.cinnamon.desktop.background", {"picture-uri"}, true, "picture-options"},
        {"mate", "org.mate.background", {"picture-filename"}, false, "picture-options"},
    };
    return all;
}
} // namespace

std::unique_ptr<GSettingsPicture> GSettingsPicture::make(const QString& store) {
    for (const Shape& shape : shapes()) {
        if (store != QLatin1String(shape.store)) continue;
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source) return nullptr;
        // TRUE searches the parent sources as well, not only the first directory. The reference
        // that comes back is released below, once the keys have been checked.
        GSettingsSchema* schema = g_settings_schema_source_lookup(source, shape.schema, TRUE);
        if (!schema) return nullptr;
        // GIO ends the process when a key is used that the schema lacks, so one missing key rules
        // the store out. A GNOME schema without "picture-uri-dark" gives null here.
        bool complete = g_settings_schema_has_key(schema, shape.optionsKey);
        for (const char* key : shape.pictureKeys) complete = complete && g_settings_schema_has_key(schema, key);
        g_settings_schema_unref(schema);
        if (!complete) return nullptr;
        return std::unique_ptr<GSettingsPicture>(new GSettingsPicture(store, shape, g_settings_new(shape.schema)));
    }
    return nullptr;
}

GSettingsPicture::GSettingsPicture(QString store, const Shape& shape, void* settings)
    : store_(std::move(store)), shape_(shape), settings_(settings) {}

// Gives up the reference that make() got from g_settings_new; this object is its owner.
GSettingsPicture::~GSettingsPicture() { g_object_unref(static_cast<GSettings*>(settings_)); }

std::optional<StoredPicture> GSettingsPicture::shown(const DisplayRecord&) const {
    auto* settings = static_cast<GSettings*>(settings_);
    // The first key speaks for all of them; for GNOME that is "picture-uri". The value is kept as
    // stored, a URI or a path, so that putBack() can write it again unchanged.
    const QString path = readString(settings, shape_.pictureKeys.front());
    if (path.isEmpty()) return std::nullopt;
    return StoredPicture{path, QJsonValue(readString(settings, shape_.optionsKey)), store_};
}

std::optional<QString> GSettingsPicture::write(const QString& value, const std::optional<QString>& options) {
    auto* settings = static_cast<GSettings*>(settings_);
    std::vector<std::pair<const char*, QString>> writes;
    for (const char* key : shape_.pictureKeys) writes.emplace_back(key, value);
    if (options) writes.emplace_back(shape_.optionsKey, *options);
    // All keys are tested before the first one is written, so a locked key leaves the others as
    // they were.
    for (const auto& [key, v] : writes)
        if (!g_settings_is_writable(settings, key)) return QStringLiteral("the setting %1 is locked").arg(QLatin1String(key));
    for (const auto& [key, v] : writes) {
        // "picture-options" is an enumeration: a value it does not know is refused here.
        if (!g_settings_set_string(settings, key, v.toUtf8().constData()))
            return QStringLiteral("the setting %1 refused \"%2\"").arg(QLatin1String(key), v);
    }
    // GIO may pass writes on later; this waits until they have been handed over, and only then are
    // the values read back and compared.
    g_settings_sync();
    for (const auto& [key, v] : writes)
        if (readString(settings, key) != v) return QStringLiteral("the setting %1 did not keep its new value").arg(QLatin1String(key));
    return std::nullopt;
}

void GSettingsPicture::set(const DisplayRecord&, const QString& file, Done done) {
    const QString value = shape_.uri ? QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) : file;
    done(write(value, QStringLiteral("zoom")));
}

void GSettingsPicture::putBack(const DisplayRecord&, const StoredPicture& picture, Done done) {
    std::optional<QString> options;
    // Options from another store would mean nothing here. Without usable ones the options key is
    // not written and keeps its present value.
    if (picture.store == store_ && picture.options.isString()) options = picture.options.toString();
    done(write(picture.path, options));
}

std::set<QString> GSettingsPicture::referenced() const {
    std::set<QString> out;
    auto* settings = static_cast<GSettings*>(settings_);
    // Unlike shown(), this looks at every key, because the dark picture may be a different file.
    // Equal values fall together in the set.
    for (const char* key : shape_.pictureKeys) {
        const QString v = readString(settings, key);
        if (v.isEmpty()) continue;
        out.insert(shape_.uri ? QUrl(v).toLocalFile() : v);
    }
    return out;
}

} // namespace tw
