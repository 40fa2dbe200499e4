#pragma once

#include "platform/Screens.h"

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <set>

namespace tw {

// A desktop picture as the desktop's own store keeps it.
struct StoredPicture {
    QString path;       // exactly as stored: a URI or a path, depending on the store
    QJsonValue options; // the store's own fill option, in its own type (absent when it has none)
    QString store;      // which store it came from: its options mean something only there
    bool operator==(const StoredPicture&) const = default;
};

// The desktop's picture behind the windows, through the desktop's own store. What a store holds
// is outside data: the caller reads paths with care.
class DesktopPicture {
public:
    using Done = std::function<void(std::optional<QString> error)>;
    virtual ~DesktopPicture() = default;

    // The store's name ("gnome", "cinnamon", "mate", ..., "memory").
    virtual QString store() const = 0;
    // Whether each display has a picture of its own; otherwise one picture shows on all of them
    // and setting it for one display sets it for every display.
    virtual bool perDisplay() const = 0;
    // What `display` shows, or nothing when the store has no picture for it.
    virtual std::optional<StoredPicture> shown(const DisplayRecord& display) const = 0;
    // What `display` shows, in a form that can be put back later: what the store holds, or for
    // a store whose pictures have no file, a copy it keeps until the picture is put back.
    virtual std::optional<StoredPicture> keep(const DisplayRecord& display) { return shown(display); }
    // A kept picture that will not be put back: the store drops whatever it kept for it.
    virtual void forget(const StoredPicture& picture) { (void)picture; }
    // Shows the file at the local path `file` on `display`, filled and cropped. `done` runs on the
    // main thread once it is known, with the reason when it failed.
    virtual void set(const DisplayRecord& display, const QString& file, Done done) = 0;
    // Puts a saved picture back on `display`: its path on any store, its options only on the
    // store it came from.
    virtual void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) = 0;
    // Every local file the store references for any display and any workspace.
    virtual std::set<QString> referenced() const = 0;

    static DesktopPicture& shared();
    static void install(DesktopPicture* picture);
};

} // namespace tw
