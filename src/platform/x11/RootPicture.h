#pragma once

#include "platform/DesktopPicture.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace tw {

// What we remember on the root window about the picture we set there: our pixmap and the file
// each display (by its key) shows. It counts only while `_XROOTPMAP_ID` still names the pixmap.
struct RootRecord {
    std::uint32_t pixmap = 0;
    std::map<QString, QString> files; // display key -> absolute local path
    bool operator==(const RootRecord&) const = default;
};

// The record as the root's property holds it (UTF-8 JSON), and back. Any client can write the
// property: what is not a record of ours reads as none, entries that are not a key and an
// absolute path of sane length are dropped.
QByteArray encodeRootRecord(const RootRecord& record);
std::optional<RootRecord> decodeRootRecord(std::span<const std::uint8_t> bytes);

// A display's rectangle in the root window's pixels: its pixel origin and its size in pixels.
QRect rootPixels(const DisplayRecord& display);

// The root window's picture, for X11 desktops that keep none of their own: one pixmap the size
// of the screen, each display's rectangle filled with its file, black between, made on a
// connection of its own off the main thread and kept after that connection closes. That thread
// also sets the root's background and the properties other programs read (`_XROOTPMAP_ID`,
// `ESETROOT_PMAP_ID`) and waits for the server to repaint, so a set is done before its callback
// runs and the main thread never waits behind the upload or the repaints it causes. The user's
// own picture has no file: `shown` names the PNG in `copies`
// that `keep` copies each display's part of it to before our first set; the copy goes once it
// is put back or forgotten.
class RootWindowPicture final : public DesktopPicture {
public:
    explicit RootWindowPicture(QString copies);
    QString store() const override { return QStringLiteral("root"); }
    bool perDisplay() const override { return true; }
    std::optional<StoredPicture> shown(const DisplayRecord& display) const override;
    std::optional<StoredPicture> keep(const DisplayRecord& display) override;
    void forget(const StoredPicture& picture) override;
    void set(const DisplayRecord& display, const QString& file, Done done) override;
    void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) override;
    std::set<QString> referenced() const override;

    // Whether there is an X server to set the root of.
    static bool available();

private:
    struct Wanted {
        QString key;
        QString file;
        Done done;
        bool copy; // a copy of the user's picture, removed once it shows again
    };
    void want(const DisplayRecord& display, const QString& file, Done done, bool copy);
    void upload();
    std::optional<RootRecord> ours() const;
    // The user's pixmap on the root when it is no picture of ours, and where its copy goes.
    struct Theirs {
        std::uint32_t pixmap;
        QString copy;
    };
    std::optional<Theirs> theirs(const DisplayRecord& display) const;
    bool isCopy(const QString& file) const;

    QString copies_;
    std::vector<Wanted> wanted_;
    bool scheduled_ = false;
    // Copies of the user's picture asked of the upload thread, by file.
    std::set<QString> copying_;
};

} // namespace tw
