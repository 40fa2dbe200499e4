/*
 * Keeps one stored picture for each display number, or a single shared one under key 0 when
 * `perDisplay_` is off, so `shown` looks where `set` and `putBack` write. Both count the call
 * first, then call `done` before they return, with an error or with nothing.
 */
#include "platform/memory/MemoryDesktopPicture.h"

namespace tw {

std::optional<StoredPicture> MemoryDesktopPicture::shown(const DisplayRecord& display) const {
    const auto it = pictures.find(perDisplay_ ? display.number : 0);
    if (it == pictures.end()) return std::nullopt;
    return it->second;
}

void MemoryDesktopPicture::set(const DisplayRecord& display, const QString& file, Done done) {
    ++sets;
    if (failSet.count(display.number)) return done(QStringLiteral("the store refused display %1").arg(display.number));
    pictures[perDisplay_ ? display.number : 0] = {QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded), QJsonValue(QStringLiteral("zoom")), store()};
    done(std::nullopt);
}

void MemoryDesktopPicture::putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) {
    ++putBacks;
    if (failPutBack.count(display.number)) return done(QStringLiteral("the store refused display %1").arg(display.number));
    StoredPicture back = picture;
    // A picture from another store keeps its path but loses its options.
    if (picture.store != store()) back.options = QJsonValue();
    back.store = store();
    pictures[perDisplay_ ? display.number : 0] = back;
    done(std::nullopt);
}

std::set<QString> MemoryDesktopPicture::referenced() const {
    std::set<QString> out = elsewhere;
    for (const auto& [number, picture] : pictures) {
        const QUrl url(picture.path);
        out.insert(url.isLocalFile() ? url.toLocalFile() : picture.path);
    }
    return out;
}

} // namespace tw
