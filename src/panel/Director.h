#pragma once

#include <QJsonValue>
#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tw {

class Defaults;
class DirectorView;
class Engine;
class Prefs;
struct DisplayRecord;

// The director panel, "Estudio de grabación": a small floating window for running the show by
// hand, above the user's windows on every workspace, that never takes the keyboard from the
// program the user types in. Made by the first `show()` and kept for the life of the process;
// closing it only hides it.
class Director {
public:
    Director(Defaults& defaults, Prefs& prefs, Engine& engine);
    ~Director();
    static Director& shared();

    // Reopens the panel when it was open when the program last ended ("directorOpen" true).
    void restore();
    // Opens the panel or brings it forward, never taking the keyboard; a minimised panel comes
    // back. With two or more displays and no target chosen, the target becomes the primary.
    void show();
    // Every way of closing the panel ends here: "directorOpen" becomes false.
    void windowWillClose();

    // The panel and its content; none before the first `show()`.
    QWidget* panel() const;
    DirectorView* view() const;
    bool open() const;

    static constexpr int width = 392, height = 700;
    // Room kept above the content for the window manager's title bar, whose height is not known
    // before the window is mapped: a content as high as the display would leave the title bar,
    // and with it the way to move or close the panel, above the display's top edge.
    static constexpr int titleRoom = 40;

    // Where a saved frame ({"x", "y", "display"}: the content's top-left in global points and
    // the key of the display it was on) puts the content now: only where that display still
    // exists and a 40-point strip along the top of the content lies on its visible frame.
    static std::optional<QPoint> savedPlace(const QJsonValue& stored, const std::vector<DisplayRecord>& displays);
    // The content's top-left for a panel without a usable saved frame: centred on the visible
    // frame of the first display that is not the primary, else of the primary, but at least
    // `titleRoom` below its top; with no display at all, none.
    static std::optional<QPoint> place(const std::vector<DisplayRecord>& displays, QSize size);
    // The content's size on a display: 392 wide and 700 high, capped at the display's visible
    // height less `titleRoom`.
    static QSize size(const DisplayRecord* display);

private:
    class Panel;
    void make();
    void saveFrame();

    Defaults& d_;
    Prefs& prefs_;
    Engine& engine_;
    std::unique_ptr<Panel> panel_;
    DirectorView* view_ = nullptr;
};

} // namespace tw
