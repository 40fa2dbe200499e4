#pragma once

#include "platform/DesktopPicture.h"

#include <QString>

#include <memory>

namespace tw {

// Which store keeps the desktop picture, from XDG_CURRENT_DESKTOP: its entries split at ":",
// compared without regard to case, the first one known deciding. Anything else, or nothing,
// is "root" (the X root window's picture).
QString desktopStoreFor(const QString& currentDesktop);

// A saved picture's fill option as a whole number, when it came from `store` (its options mean
// something only there) and is one in a sane range.
std::optional<int> wholeOption(const StoredPicture& picture, const QString& store);

// Whether a service's name on the session bus is owned or can be started.
bool sessionServiceAvailable(const QString& name);

// The store of this session: the one XDG_CURRENT_DESKTOP names when it is there, else the
// fallback. The choice is logged once.
std::unique_ptr<DesktopPicture> makeDesktopPicture();

// A store that cannot set anything: every set and put-back reports why, and nothing shows.
class UnavailableDesktopPicture final : public DesktopPicture {
public:
    explicit UnavailableDesktopPicture(QString why) : why_(std::move(why)) {}
    QString store() const override { return QStringLiteral("none"); }
    bool perDisplay() const override { return false; }
    std::optional<StoredPicture> shown(const DisplayRecord&) const override { return std::nullopt; }
    void set(const DisplayRecord&, const QString&, Done done) override { done(why_); }
    void putBack(const DisplayRecord&, const StoredPicture&, Done done) override { done(why_); }
    std::set<QString> referenced() const override { return {}; }

private:
    QString why_;
};

} // namespace tw
