#pragma once

#include "platform/DesktopPicture.h"

#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace tw {

// Where Xfce's desktop keeps its pictures in its configuration service (xfconf, channel
// "xfce4-desktop"): one per monitor, by its RandR output name, and per workspace.
namespace XfconfBackdrop {

inline constexpr char channel[] = "xfce4-desktop";
inline constexpr int zoomed = 5; // "image-style": filled and cropped

// The monitor's folder of properties, or nothing for an output name the service could not hold
// (the X server reports it; any client can name a monitor).
std::optional<QString> monitor(const QString& output);
// A property of a monitor's workspace ("last-image", "image-style").
std::optional<QString> property(const QString& output, std::uint32_t workspace, const char* name);
// The workspace whose picture shows: the single workspace's when the desktop is in single
// workspace mode, else the one on screen.
std::uint32_t shownWorkspace(const QVariant& singleMode, const QVariant& singleNumber, std::uint32_t current);
// Every picture path the properties under "/backdrop" name, for any monitor and workspace.
std::set<QString> images(const QVariantMap& properties);

} // namespace XfconfBackdrop

// The desktop picture of Xfce, through xfconf's D-Bus service: the file goes to the workspace
// each monitor shows now, zoomed.
class XfconfPicture final : public DesktopPicture {
public:
    // `workspace` gives the workspace on screen now.
    explicit XfconfPicture(std::function<std::uint32_t()> workspace);
    static bool available();

    QString store() const override { return QStringLiteral("xfce"); }
    bool perDisplay() const override { return true; }
    std::optional<StoredPicture> shown(const DisplayRecord& display) const override;
    void set(const DisplayRecord& display, const QString& file, Done done) override;
    void putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) override;
    std::set<QString> referenced() const override;

    static constexpr int answerTimeout = 5000;
    static constexpr int readTimeout = 1500;

private:
    QVariant get(const QString& property) const;
    std::uint32_t workspaceShown() const;
    void write(const DisplayRecord& display, const QString& path, std::optional<int> style, Done done);

    std::function<std::uint32_t()> workspace_;
};

} // namespace tw
