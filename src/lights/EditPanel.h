#pragma once

#include "app/OverlayHost.h"
#include "lights/EditView.h"
#include "lights/StrandEditor.h"

#include <memory>

namespace tw {

// The window of the strand editor over one display: above every window, left alone by the window
// manager (so it is never moved, decorated or taken for a full-screen window), taking the pointer
// and the keys, and showing the display's edit view. Without a compositor its translucent parts
// would show black, so it then shows the picture of the display taken as it opens, dimmed.
class EditPanel : public StrandEditor::Surface {
public:
    // `key`: it takes the keys at once (the window manager does not give them to such a window).
    EditPanel(EditView::Parts parts, const ScreenInfo& screen, bool key);
    ~EditPanel() override;

    void forward() override;

    EditView& view() { return *view_; }
    OverlayHost& host() { return host_; }

private:
    bool input(QEvent& event);

    OverlayHost host_;
    MainQueue& queue_;
    Strands& strands_;
    LayerPtr backdrop_;
    std::unique_ptr<EditView> view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tw
