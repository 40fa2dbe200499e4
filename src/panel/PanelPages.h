#pragma once

#include "app/Published.h"
#include "panel/PanelPage.h"

#include <QWidget>

namespace tw {

class ControlPanel;

// The body of one of the panel's pages: the widgets under its title bar (for Home, the whole
// page). The panel makes it when the page shows and deletes it when another page shows or the
// language changes; while it shows, `refresh` runs once after every burst of model changes and
// at every opening, so a body reads the models there.
class PageBody : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void refresh() {}
};

// What the panel's page switch knows of a page. A page whose `body` is null is not built yet:
// the rows that would open it have no `open`, and a stored "panelPage" naming it opens Home.
struct PageSpec {
    const char* title;                 // English, shown through `localized`; none for Home
    Published<bool>* (*isOn)();        // the title bar's switch, or null for none
    PageBody* (*body)(ControlPanel&);  // makes the page's body; null while it is not built
};

// The one place a page's body plugs into the switch.
const PageSpec& pageSpec(PanelPage page);
inline bool bodyBuilt(PanelPage page) { return pageSpec(page).body != nullptr; }

} // namespace tw
