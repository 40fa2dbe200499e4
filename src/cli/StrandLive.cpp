/*
 * Puts sample strands on the real desktop, brings the editor out and puts it away again, and
 * prints the window stack at each stage. The event loop runs for a while before each listing,
 * because windows are mapped and raised only as events are handled. A listing walks the X server's
 * top-level windows, finds the client in each frame, and gives it a level: from the widget if it
 * is this program's, otherwise from its window manager hints. The property reader also serves the
 * strand checks.
 */
#include "cli/StrandLive.h"

#include "app/ScreenInfo.h"
#include "cli/Output.h"
#include "cli/StrandsRender.h"
#include "lights/StrandBar.h"
#include "lights/StrandEditor.h"
#include "lights/StrandWindow.h"
#include "lights/Strands.h"
#include "platform/WindowList.h"
#include "platform/x11/Overlay.h"
#include "platform/x11/X11.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace tw::Snapshot {
namespace {

// The editor's panels and bar lie above every window, the panels and docks included.
constexpr int editorLevel = WindowLevel::mainMenu + 1;
// Other programs' windows are listed only below this: the desktop's own band.
constexpr int desktopBand = -2000000000;

// xcb hands over replies allocated with malloc, so they are released with free. The deleter is a
// function pointer and has to be passed each time.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Blocks the caller while events go on being handled; 1.2 seconds become a 1200 ms timer. Zero or
// less returns at once, without handling any.
void runFor(double seconds) {
    if (seconds <= 0) return;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

// Window states and types are lists of atoms, so the name is turned into its atom before the
// search.
bool holds(const std::vector<std::uint32_t>& list, const char* name) {
    return std::find(list.begin(), list.end(), x11::atom(name)) != list.end();
}

// The class name of a window (the second string of WM_CLASS); "?" without one.
QString className(xcb_connection_t* c, std::uint32_t window) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr),
        &std::free);
    // An absent property comes back with format 0, so this covers it as well as data that isn't
    // text.
    if (!reply || reply->format != 8) return QStringLiteral("?");
    const QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
    // The property holds two strings, each ended by a zero byte: "xterm\0XTerm\0" splits into
    // "xterm", "XTerm" and an empty rest, and part 1 is the class.
    const QList<QByteArray> parts = bytes.split('\0');
    const QString name = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

// The client window a root child shows: itself, or the one the window manager framed in it.
std::uint32_t clientOf(xcb_connection_t* c, std::uint32_t window) {
    // Either property marks the window as a client in its own right; a plain frame has neither,
    // and then its direct children are searched.
    if (!windowWords(window, "_NET_WM_WINDOW_TYPE").empty() || !windowWords(window, "_NET_WM_STATE").empty()) return window;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
    if (!tree) return window;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_property_reply_t> cls(
            xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1),
                                   nullptr),
            &std::free);
        // Only whether the property exists matters, so a single word was asked for; the type is
        // none when it doesn't.
        if (cls && cls->type != XCB_NONE) return children[i];
    }
    return window;
}

// This program's level for one of its windows; none when the window is not its own.
std::optional<int> ourLevel(std::uint32_t window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // winId() would create a native window for a widget that has none yet, so the created flag
        // is tested first.
        if (!w->testAttribute(Qt::WA_WState_Created) || static_cast<std::uint32_t>(w->winId()) != window) continue;
        if (const auto* overlay = qobject_cast<const Overlay*>(w); overlay && overlay->stacking() == Overlay::Stacking::desk)
            return StrandWindow::level;
        // The desk overlays are already dealt with, so an overlay that gets here belongs to the
        // editor.
        if (qobject_cast<const Overlay*>(w) || dynamic_cast<const StrandBar*>(w)) return editorLevel;
        return WindowLevel::normal;
    }
    return std::nullopt;
}

void list(const QString& heading, QTextStream& out) {
    out << heading << '\n';
    out.flush();
    xcb_connection_t* c = x11::connection();
    // Without a connection the heading is all that is printed.
    if (!c) return;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x11::root()), nullptr), &std::free);
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The root's children run from the bottom of the stack to the top.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        const xcb_window_t frame = children[i];
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, frame), nullptr), &std::free);
        Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr), &std::free);
        // A window can vanish between the tree query and these requests, which leaves a null
        // reply; it is skipped, as are windows not on view.
        if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        const std::uint32_t client = clientOf(c, frame);
        QString name;
        int level = 0;
        // Own windows are listed whatever their level; the desktop band limits other programs'
        // windows only.
        if (const std::optional<int> ours = ourLevel(client)) {
            name = QStringLiteral("ours");
            level = *ours;
        } else {
            const std::vector<std::uint32_t> types = windowWords(client, "_NET_WM_WINDOW_TYPE");
            const std::vector<std::uint32_t> states = windowWords(client, "_NET_WM_STATE");
            // X has no level numbers, so one is assigned from the hints. The desktop type is
            // tested first, so it wins for a window that also asks to be kept below.
            if (holds(types, "_NET_WM_WINDOW_TYPE_DESKTOP"))
                level = WindowLevel::desktop;
            else if (holds(states, "_NET_WM_STATE_BELOW"))
                level = StrandWindow::level;
            else
                continue;
            if (level >= desktopBand) continue;
            name = className(c, client);
        }
        // The size and place are the frame's, which is a child of the root, so they are in root
        // coordinates; a client's own would be relative to its frame.
        out << QString::asprintf("  %-8s level %11d   %5d × %-5d at %5d, %-5d", name.toUtf8().constData(), level,
                                 int(geometry->width), int(geometry->height), int(geometry->x), int(geometry->y))
            << '\n';
    }
    out.flush();
}

// Whether the X input focus is on one of the editor's panels.
bool panelHasFocus() {
    xcb_connection_t* c = x11::connection();
    if (!c) return false;
    // The focus must be on the panel's own window; a focused child window of it wouldn't match.
    Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr), &std::free);
    if (!focus) return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const auto* overlay = qobject_cast<const Overlay*>(w);
        if (overlay && overlay->stacking() == Overlay::Stacking::edit && overlay->testAttribute(Qt::WA_WState_Created) &&
            static_cast<std::uint32_t>(overlay->winId()) == focus->focus)
            return true;
    }
    return false;
}

} // namespace

// Reads up to 64 words of any type, so it serves atom lists and plain numbers alike. No
// connection, no such property and a format other than 32 bits all give an empty list.
std::vector<std::uint32_t> windowWords(std::uint32_t window, const char* name) {
    xcb_connection_t* c = x11::connection();
    if (!c) return {};
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, x11::atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                               nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, four to a word: 8 bytes give 2 words.
    return {v, v + xcb_get_property_value_length(reply.get()) / 4};
}

// A word that isn't a number counts as none and gives 1.5; numbers are held to 0…10, so "25" gives
// 10 and "-3" gives 0. Not-a-number is sorted out first because clamp would let it through.
double liveSeconds(const std::optional<QString>& word) {
    constexpr double fallback = 1.5, most = 10;
    if (!word) return fallback;
    bool number = false;
    const double v = word->toDouble(&number);
    if (!number || std::isnan(v)) return fallback;
    return std::clamp(v, 0.0, most);
}

int strandLive(double seconds, QTextStream& out) {
    // Set before the store is fetched, so that the sample strands are put into a scratch store.
    Strands::scratch = true;
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    if (screens.empty()) return failedForNoDisplay();
    Strands& store = Strands::shared();
    // The samples carry the first display's key, so they hang on that one.
    store.all = sampleStrands(Strands::key(Strands::id(screens.front())));
    store.on = true;
    store.setVisible(true);
    runFor(seconds);
    list(QStringLiteral("On the desktop (icons are at %1, the wallpaper under %2):")
             .arg(WindowLevel::desktopIcon)
             .arg(WindowLevel::desktop + 2),
         out);
    StrandEditor& editor = StrandEditor::shared();
    editor.begin();
    // Gives the editor's windows time to appear and take the focus, which is asked for right after
    // the listing.
    runFor(1.2);
    list(QStringLiteral("With the editor out:"), out);
    out << "  the key window is the editor's: " << (panelHasFocus() ? "true" : "false") << '\n';
    out.flush();
    editor.end();
    runFor(0.6);
    list(QStringLiteral("After Done:"), out);
    // The listings are for reading, not checks: the status is 0 whatever they show.
    return 0;
}

} // namespace tw::Snapshot
