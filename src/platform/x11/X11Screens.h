#pragma once

#include "platform/Screens.h"

#include <QObject>
#include <memory>
#include <optional>

class QScreen;

namespace tw {

class StrutWatch;

// Qt's screens, numbered by their RandR outputs, each with the space the panels on it keep free
// taken off its visible frame; none unless Qt runs on the X server (xcb).
class X11Screens final : public Screens {
public:
    X11Screens();
    ~X11Screens() override;

    // Read from the server once, then kept while the arrangement and the panels are watched:
    // read again only after a change of either was heard.
    std::vector<DisplayRecord> displays() const override;
    void watch(std::function<void()> changed) override;

private:
    std::vector<DisplayRecord> read() const;
    // Takes what the managed windows' struts keep free off each display's visible frame.
    static void keepPanelsOff(std::vector<DisplayRecord>& displays);
    void follow(QScreen* screen);
    void report();
    // After a panel came, moved or went: a report when a visible frame changed.
    void panelsChanged();

    std::vector<std::function<void()>> watchers_;
    std::unique_ptr<QObject> context_; // the Qt connections live as long as this
    std::unique_ptr<StrutWatch> struts_;
    std::vector<QRectF> visible_; // the visible frames as of the latest report
    bool pending_ = false;
    // The list as last read, while every change that would make it stale is heard.
    mutable std::optional<std::vector<DisplayRecord>> kept_;
};

} // namespace tw
