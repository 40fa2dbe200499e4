#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

namespace tw {

struct DisplayRecord;

// One display. `quartz` is in the global top-left coordinates that windows, the pointer and the
// frame loop use; `cocoa` and `visible` keep the bottom-left origin, whose y axis runs up from
// the bottom of the first display.
struct ScreenInfo {
    std::uint32_t id = 0;
    QRectF cocoa;
    QRectF quartz;
    QRectF visible;
    double scale = 1.0;
    double notch = 0.0;
    QString key; // stable across sessions (see DisplayRecord); empty for displays made up by hand

    // The displays, primary first.
    static std::vector<ScreenInfo> all();
    // The same from the displays a Screens layer gives.
    static std::vector<ScreenInfo> from(const std::vector<DisplayRecord>& displays);

    // Moves a rectangle or point between the top-left and the bottom-left coordinates, given H,
    // the height of the first display. The one formula serves both ways: it is its own inverse.
    static QRectF flipped(const QRectF& r, double H) { return QRectF(r.x(), H - r.y() - r.height(), r.width(), r.height()); }
    static QPointF flipped(QPointF p, double H) { return QPointF(p.x(), H - p.y()); }

    bool operator==(const ScreenInfo&) const = default;
};

} // namespace tw
