#pragma once

#include "platform/DesktopPicture.h"

#include <memory>

namespace tw {

// The desktop picture of GNOME, Cinnamon and MATE, in their settings through GIO in process: one
// picture for every display, filled and cropped ("zoom"). A key the administrator locked, or a
// value that does not read back as written, is a failure.
class GSettingsPicture final : public DesktopPicture {
public:
    // The store for "gnome", "cinnamon" or "mate", or nothing when its schema is not installed
    // (asking GIO for a missing schema would end the process).
    static std::unique_ptr<GSettingsPicture> make(const QString& store);
    ~GSettingsPicture() override;

    QString store() const override { return store_; }
    bool perDisplay() const override { return false; }
    std::optional<StoredPicture> shown(const DisplayRecord& display) const override;
    void set(const DisplayRecord& display, const QString& file, Done done) override;
    void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) override;
    std::set<QString> referenced() const override;

    // Which schema and keys a store uses.
    struct Shape;

private:
    GSettingsPicture(QString store, const Shape& shape, void* settings);
    // Writes the picture keys and, when given, the options; nothing on success.
    std::optional<QString> write(const QString& value, const std::optional<QString>& options);

    QString store_;
    const Shape& shape_;
    void* settings_; // GSettings*
};

} // namespace tw
