#include "cli/MenuIconRender.h"

#include "app/MenuIcon.h"
#include "cli/Output.h"

#include <QPainter>
#include <cmath>

namespace tw::Snapshot {

QImage menuIconPicture(double scale) {
    // 176 points: the cane's 18-point drawing blown up into a centred 144-point frame with 16
    // points of white around it.
    const int pixels = static_cast<int>(std::floor(176 * scale));
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    p.translate(16, 16);
    p.scale(144 / MenuIcon::size, 144 / MenuIcon::size);
    MenuIcon::draw(p, Qt::black);
    return img;
}

int renderMenuIcon(const QString& path, bool twice) { return writeRender(menuIconPicture(renderScale(twice)), path); }

} // namespace tw::Snapshot
