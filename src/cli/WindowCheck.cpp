#include "cli/WindowCheck.h"

#include "app/DockLocator.h"
#include "app/ScreenInfo.h"
#include "app/WindowTracker.h"
#include "platform/WindowList.h"

#include <QRectF>
#include <QString>
#include <cmath>
#include <cstdio>

namespace tw::Snapshot {
namespace {

// A coordinate as the report prints it: the whole number toward zero.
qint64 whole(double v) { return std::isfinite(v) ? static_cast<qint64>(std::trunc(v)) : 0; }

QString place(const QRectF& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(whole(r.x())).arg(whole(r.y())).arg(whole(r.width())).arg(whole(r.height()));
}

} // namespace

void checkWindows(QTextStream& out) {
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    WindowTracker tracker;

    auto report = [&](const QString& heading, const WindowSnapshot& snap) {
        out << heading << '\n';
        for (const ScreenInfo& s : screens) {
            out << "  display " << s.id << ' ' << whole(s.quartz.width()) << 'x' << whole(s.quartz.height()) << ": "
                << (snap.fullscreen.count(s.id) ? "full screen" : "desktop") << '\n';
        }
        for (const TrackedWindow& w : snap.decorated)
            out << "  lights on window " << w.id << " at " << place(w.frame) << " on display " << w.screen << '\n';
    };

    const WindowSnapshot now = tracker.snapshot(screens, 8);
    report(QStringLiteral("Now:"), now);

    // A display shows a full-screen window when the front-most application window on it asks
    // the window manager to fill it; this is that test alone, on a list read afresh.
    out << "Underneath each display (what tells a full-screen Space from a desktop):\n";
    std::vector<WindowRecord> records;
    WindowList::shared().read(records);
    std::vector<std::pair<std::uint32_t, QRectF>> displays;
    for (const ScreenInfo& s : screens) displays.emplace_back(s.id, s.quartz);
    const std::set<std::uint32_t> full = fullscreenDisplays(records, displays);
    for (const ScreenInfo& s : screens)
        out << "  display " << s.id << ": " << (full.count(s.id) ? "a full-screen Space" : "a desktop") << '\n';

    // A 30-point menu bar along the top of each full-screen display, as the system window list
    // would show one that slid down over it.
    std::vector<WindowRecord> menuBars;
    for (const ScreenInfo& s : screens) {
        if (!now.fullscreen.count(s.id)) continue;
        WindowRecord bar;
        bar.layer = WindowLevel::mainMenu;
        bar.owner = QStringLiteral("Window Server");
        bar.bounds = QRectF(s.quartz.x(), s.quartz.y(), s.quartz.width(), 30);
        menuBars.push_back(bar);
    }
    report(QStringLiteral("With a menu bar slid down over the full-screen displays:"),
           tracker.snapshot(screens, 8, menuBars));

    if (const std::optional<QRectF> dock = DockLocator::coreDockRect())
        out << "The Dock says it's at " << place(*dock) << '\n';
    if (const std::optional<DockLocator::Placement> placed = DockLocator::locate(screens)) {
        out << "Its lights go at " << place(placed->rect) << ", along the " << rawValue(placed->edge)
            << " of display " << placed->screen << '\n';
    } else {
        out << "The Dock is hidden: nothing goes on it\n";
    }
    out.flush();
}

void checkWindows() {
    QTextStream out(stdout);
    checkWindows(out);
}

} // namespace tw::Snapshot
