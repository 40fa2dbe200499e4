#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tw {

// The colour at the left and right edges of a picture of the tray icon as the screen shows it:
// the tray's own colour, where the icon leaves those edges transparent. The middle value of each
// channel, so that a stray pixel of the icon or of a neighbour does not sway it; invalid for an
// empty picture.
QColor colourAtSides(const QImage& shot);

// Where the panel goes: what is known of the icon, the pointer and the screens.
struct PanelPlacement {
    struct Screen {
        QRect frame;     // the whole display, points
        QRect available; // less the panels and docks that keep space free
    };
    QRect icon;                  // the icon's rectangle as the tray host told it; empty when not told
    std::optional<QPoint> click; // the pointer, when the opening came from a click in an X11 session
    QPoint pointer;              // the pointer now (for the screen to open on without an anchor)
    bool pointerKnown = false;   // false in a Wayland session: X does not see the pointer there
    std::vector<Screen> screens; // the primary first
    QSize panel;                 // the panel's fitting size
};
// The panel's frame: centred on its anchor (the icon, else the click, else the top-right corner
// of the available area of the screen under the pointer), 4 points from it, under it when the
// anchor lies in the upper half of its screen and above it otherwise, beside it when the icon
// sits in a strip kept free on the left or right edge; no taller than the anchor screen's
// available height less 8 points above and below, and kept inside that area with 8 to spare.
// Anything senseless (an icon rectangle that is empty, negative, huge or on no screen; a pointer
// on no screen) falls back to the next anchor, in the end the primary screen.
QRect placePanel(const PanelPlacement& input);

// The popup's hold on the pointer and the keyboard, for the decisions about closing it. A tray
// host that activates on the press may still hold the pointer when the popup shows, and another
// client (a screen locker, a game) may hold the keyboard: the grab is tried at once and again
// every `every` ms until it takes or `span` ms have passed. Until it takes, nothing keeps the
// focus in the popup, so losing it closes the popup even if it never had it; once it took, only
// a popup that had the keyboard closes when another client takes it.
class PopupGrab {
public:
    static constexpr int every = 50, span = 500; // ms
    enum class Next { taken, retry, giveUp };

    // The popup shows: nothing is taken yet.
    void shown();
    // A try at `elapsed` ms after the popup showed, and whether it took: what to do next.
    Next tried(bool took, int elapsed);
    // The popup got the keyboard's focus.
    void activated() { activated_ = true; }
    // Whether losing the focus to another client closes the popup.
    bool closesOnDeactivation() const { return activated_ || !taken_; }
    bool taken() const { return taken_; }

private:
    bool taken_ = false;
    bool activated_ = false;
};

// The program's item in the system tray: an icon, and one panel that drops under it when clicked,
// kept between openings. Where no tray host runs at launch, the panel opens as an ordinary window
// instead; the icon still appears once a tray host does.
//
// The popup closes on a press outside it, when another client takes the keyboard from it, on a
// click on the icon while it is open (that click does not open it again), when its screen goes
// away, and when the panel asks (Escape, an action that opens another window).
class StatusItem : public QObject {
    Q_OBJECT
public:
    // The icon's art at a pixel size, for the colour behind it (invalid while it is not known).
    // It must leave the columns at its left and right edges transparent: that is where the
    // colour behind it is read.
    using Art = std::function<QImage(int pixels, const QColor& behind)>;
    // The panel: made once, at the first idle moment after start-up; told before every opening
    // (`opening`) and of the tallest it may be there (`capHeight`, points).
    struct Panel {
        std::function<QWidget*()> make;
        std::function<void()> opening;
        std::function<void(int)> capHeight;
    };

    StatusItem(QString title, Art art, Panel panel);
    ~StatusItem() override;

    // Shows the icon; opens the panel as a window when there is no tray to show it in.
    void install();
    // Opens the panel: under the icon while the tray shows it, else as a window.
    void open();
    // The panel's window while it shows, else null.
    QWidget* panel() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    QWidget* content();
    void openWindow();
    void openUnder(const QRect& icon, std::optional<QPoint> click);
    void place();
    // The ordinary window takes the height the page fits in, as the popup does when placed.
    void fitWindow();
    void close();
    void grab();
    void paintIcon();
    // Reads the colour behind the icon where the tray shows it, and repaints the icon when that
    // calls for other art.
    void lookBehind();

    QString title_;
    Art art_;
    Panel panel_;
    QSystemTrayIcon tray_;
    QPointer<QWidget> content_;
    QPointer<QWidget> popup_;
    QPointer<QWidget> window_;
    QTimer look_;
    QColor behind_;
    PanelPlacement placement_;
    QElapsedTimer opened_;     // since the activation that opened the panel
    bool painted_ = true;      // the opening's first paint was traced
    QElapsedTimer closedAt_;   // since the popup last closed by an outside press
    PopupGrab grabbing_;
    QElapsedTimer shownAt_;    // since the popup last showed
    QTimer grabRetry_;
};

} // namespace tw
