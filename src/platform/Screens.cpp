#include "platform/Screens.h"

#include <algorithm>

namespace tw {

std::vector<QRectF> visibleFrames(const std::vector<QRectF>& displays, QSizeF desktop, const std::vector<Strut>& struts) {
    std::vector<QRectF> out;
    out.reserve(displays.size());
    for (const QRectF& d : displays) {
        double left = d.left(), right = d.right(), top = d.top(), bottom = d.bottom();
        for (const Strut& s : struts) {
            for (int e = Strut::left; e <= Strut::bottom; ++e) {
                const double r = s.reserve[e];
                if (!(r > 0) || !(s.end[e] >= s.start[e])) continue;
                // The band in desktop coordinates; its stretch runs from the first to the last
                // row or column it names, both included. It moves the display's edge on its side
                // in to its inner edge.
                const double from = s.start[e], length = s.end[e] - s.start[e] + 1;
                switch (e) {
                case Strut::left:
                    if (const QRectF band(0, from, r, length); band.intersects(d) && band.right() < d.right())
                        left = std::max(left, band.right());
                    break;
                case Strut::right:
                    if (const QRectF band(desktop.width() - r, from, r, length); band.intersects(d) && band.left() > d.left())
                        right = std::min(right, band.left());
                    break;
                case Strut::top:
                    if (const QRectF band(from, 0, length, r); band.intersects(d) && band.bottom() < d.bottom())
                        top = std::max(top, band.bottom());
                    break;
                case Strut::bottom:
                    if (const QRectF band(from, desktop.height() - r, length, r); band.intersects(d) && band.top() > d.top())
                        bottom = std::min(bottom, band.top());
                    break;
                }
            }
        }
        // Bands from opposite edges that meet leave nothing between them.
        out.emplace_back(left, top, std::max(right - left, 0.0), std::max(bottom - top, 0.0));
    }
    return out;
}

} // namespace tw
