#pragma once

#include "app/L10n.h"
#include "app/Signal.h"
#include "panel/PanelPage.h"

#include <QPointer>
#include <QWidget>
#include <functional>

namespace tw {

namespace ui {
class ControlTrace;
class ScrollColumn;
} // namespace ui

class PageBody;
class PageTitle;
class WhenClosed;

// The control panel shown under the tray icon (or as a window where there is no tray): a column
// 344 points wide with a 16-point margin, holding the page shown, 14 points between its parts.
// Pages but Home sit under a PageTitle. It opens on the page stored under "panelPage" (Home for
// anything else), goes back to Home whenever its window closes, and is rebuilt in the new
// language on the turn after a language change, keeping the page.
//
// The panel is kept between openings. It listens to the models and refreshes the page once per
// burst of changes on the next turn of the event loop; while it is hidden it only notes that it
// is stale and refreshes at the next opening (`opening`).
//
// With TINDLEWICK_PANEL_TRACE set, the controls of each page shown are written to standard
// error (ui::ControlTrace), with the page's name, so that the desktop tests can click by name.
class ControlPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 344;
    static constexpr int margin = 16;
    static constexpr int spacing = 14;

    // `dark`: the panel's look; by default the desktop palette's.
    explicit ControlPanel(QWidget* parent = nullptr);
    explicit ControlPanel(bool dark, QWidget* parent = nullptr);
    ~ControlPanel() override;

    PanelPage page() const { return page_; }
    // Shows `page` (Home for a page whose body is not built).
    void go(PanelPage page);
    // Back to Home.
    void back() { go(PanelPage::home); }

    // The shown page's body and, on pages but Home, its title bar.
    PageBody* body() const { return body_; }
    PageTitle* pageTitle() const { return title_; }

    // The panel is about to show: brings a stale page up to date and reads the countdown again.
    void opening();
    // The tallest the panel may be (the available height of its screen); a taller page scrolls.
    void setHeightCap(int points);
    QSize sizeHint() const override;

    // Closes the panel's window (Escape on Home).
    void close();
    // Before an action that opens another window or program: a panel dropped under the tray icon
    // goes first; a panel in an ordinary window stays.
    void makeWay();
    // The models changed: refresh on the next turn, or at the next opening while hidden.
    void modelsChanged();
    // Makes the shown page anew (a language change does it; so does every page change). The old
    // page's widgets are deleted on the next turn.
    void rebuild();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void build();
    void refreshNow();
    // For the desktop tests: the page shown, then its controls.
    void tracePage();

    PanelPage page_ = PanelPage::home;
    ui::ScrollColumn* scroll_;
    QWidget* column_;
    PageTitle* title_ = nullptr;
    PageBody* body_ = nullptr;
    WhenClosed* whenClosed_;
    ui::ControlTrace* trace_ = nullptr;
    int heightCap_ = 1 << 20;
    bool stale_ = false;
    bool refreshQueued_ = false;
    bool rebuildQueued_ = false;
    Language language_;
    Bag subscriptions_;
};

} // namespace tw
