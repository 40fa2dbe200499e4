#pragma once

// Where the prepared paintings live and what their names say: the folder, each display's file,
// which stored desktop picture is one of ours and which painting it shows, the displays' keys,
// and the folder's tidying. What the desktop stores is outside data: a value that is not a local
// path of ours reads as "not one of our paintings".

#include "platform/Screens.h"

namespace tw {
class Defaults;
}

#include <QJsonObject>
#include <QSize>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace tw::WallpaperFiles {

// $XDG_DATA_HOME/Tindlewick/Wallpapers: the desktop keeps pointing at these files for months, so
// not the cache folder, which cleaners empty.
QString folder();

// A display's size in pixels: its frame times its scale, each rounded half away from zero.
QSize pixelSize(const DisplayRecord& display);

// The prepared file's name for a painting at a size: "cabin-3024x1964.png", or JPEG above
// 9,000,000 pixels ("aurora-5120x2880.jpg"), which every desktop can read.
QString fileName(const QString& id, QSize size);

// The local path a desktop's stored picture names: a "file:" URI decoded, or an absolute path as
// it is; nothing for another scheme, a relative path, an empty or oversized value.
std::optional<QString> localPath(const QString& stored);

// Whether `path` lies directly in `folder` (both cleaned).
bool isOurs(const QString& path, const QString& folder);
// The painting a prepared file of ours shows: the first non-empty piece of its name, without its
// extension, split at "-", when that is one of the twelve ids; else nothing.
std::optional<QString> painting(const QString& path, const QString& folder);

// Each display's key for the saved pictures: its stable key (else its number), never "main"
// (which holds the first display's copy) and never shared: a second display with the same key
// gets "#2", a third "#3", and so on.
std::vector<QString> keys(const std::vector<DisplayRecord>& displays);

// One entry of the prepared folder, as listed without following links.
struct Entry {
    enum class Kind { file, link, folder, other };
    QString name;
    Kind kind = Kind::file;
    std::optional<double> modified; // seconds since 1970
};
std::vector<Entry> list(const QString& folder);

// What tidying does with a listing: hidden leftovers older than 600 s go; of the rest (files and
// links only), those in use stay, and besides them the eight newest by when they were last seen
// in use (else modified), each only within 30 days. `use` is the stored "wallpaperUse" (file
// name → seconds since 1970); the answer's `use` keeps only the kept names.
struct Tidy {
    std::vector<QString> remove;
    QJsonObject use;
};
Tidy tidy(const std::vector<Entry>& entries, const std::set<QString>& inUse, const QJsonObject& use, double now);

// Tidies `folder` for real: notes `inUse` as seen now in "wallpaperUse", removes what `tidy`
// says (unlinking: a link goes, never what it points at; never a folder) and stores the kept
// names' dates back.
void sweep(const QString& folder, const std::set<QString>& inUse, Defaults& defaults, double now);

// "wallpaperUse" as stored, read with care: an object's number entries; anything else is empty.
QJsonObject readUse(const QJsonValue& stored);

} // namespace tw::WallpaperFiles
