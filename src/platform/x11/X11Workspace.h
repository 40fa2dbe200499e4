#pragma once

#include "platform/Workspace.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>

namespace tw {

// The desktop's settings on X11.
//
// Reduced motion: the owner of the _XSETTINGS_S<screen> selection (the desktop's settings daemon)
// publishes _XSETTINGS_SETTINGS; its integer "Gtk/EnableAnimations" at 0 asks for less motion.
// No owner, no such setting or an unreadable blob: motion is not reduced. Read afresh on every
// call (two round trips; the snow asks at most every 2 s).
//
// Low power: power-profiles-daemon's "ActiveProfile" on the system bus is "power-saver". Asked
// asynchronously on each call (unless an answer is awaited) and answered from the last reply, so
// a frame never waits on the bus; no bus or no daemon reads as off.
//
// Workspaces: the window manager's _NET_CURRENT_DESKTOP on the root, heard on a connection of
// its own, so a change costs nothing until it comes.
class X11Workspace final : public Workspace {
public:
    X11Workspace();
    ~X11Workspace() override;
    bool reduceMotion() const override;
    bool lowPower() const override;
    std::optional<QString> start(const QString& program, const QStringList& arguments) override;
    void watchSpaces(std::function<void()> changed) override;
    void openUrl(const QUrl& url) override;

    // The workspace on screen, counted from 0; nothing without a window manager that says.
    static std::optional<std::uint32_t> current();

private:
    struct Power;
    struct Spaces;
    std::unique_ptr<Power> power_;
    std::unique_ptr<Spaces> spaces_;
};

} // namespace tw
