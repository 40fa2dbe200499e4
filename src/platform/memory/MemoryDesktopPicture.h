#pragma once

#include "platform/DesktopPicture.h"

#include <QUrl>

#include <map>
#include <vector>

namespace tw {

// Desktop pictures kept in memory, per display number, as a store of URIs would keep them.
// Failures can be asked for per display; every call is counted.
class MemoryDesktopPicture final : public DesktopPicture {
public:
    QString store() const override { return QStringLiteral("memory"); }
    bool perDisplay() const override { return perDisplay_; }
    std::optional<StoredPicture> shown(const DisplayRecord& display) const override;
    std::optional<StoredPicture> keep(const DisplayRecord& display) override {
        ++keeps;
        return shown(display);
    }
    void forget(const StoredPicture& picture) override { forgotten.push_back(picture); }
    void set(const DisplayRecord& display, const QString& file, Done done) override;
    void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) override;
    std::set<QString> referenced() const override;

    bool perDisplay_ = true;
    std::map<std::uint32_t, StoredPicture> pictures; // by display number
    std::set<std::uint32_t> failSet, failPutBack;     // displays whose next calls fail
    std::set<QString> elsewhere;                       // files other workspaces show
    int sets = 0, putBacks = 0, keeps = 0;
    std::vector<StoredPicture> forgotten; // kept pictures let go, in order
};

} // namespace tw
