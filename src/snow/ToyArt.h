#pragma once

// The snowplough's pictures, drawn in code at two pixels a point (ARGB32 premultiplied, sRGB),
// 62 by 48 pt with the origin at the bottom left; the plough faces +x. Show them through a layer
// with contentsScale = ToyArt::scale. Main thread only.

#include "app/Look.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

namespace tw::ToyArt {

inline constexpr double scale = 2;
inline constexpr QSizeF plowSize{62, 48};

// The plough with its driver in the elf's hat colour and skin; drawn afresh on every call.
QImage plow(const RGB& hat, const RGB& skin);
// The lit roof lamp and its glow, over the plough picture; drawn once.
const QImage& plowLamp();
QImage drawPlowLamp();

// A row of the art contact sheet: images of one size in points, under a name that selects them.
struct SheetGroup {
    QString name;
    std::vector<QImage> images;
    QSizeF size;
};
// The toys' rows of the sheet: the plough, its driver in the green hat and a light skin, then
// its lamp. The plough is drawn anew on every call.
std::vector<SheetGroup> sheet();

} // namespace tw::ToyArt
