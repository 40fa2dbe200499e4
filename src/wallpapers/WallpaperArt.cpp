/*
 * Keeps the list of paintings and renders one by its id, either onto a caller's painter or into a
 * new image. For an image, the design is scaled to cover it and the overhang is cropped; the
 * painting step itself works in design units and sets no scale.
 */
#include "wallpapers/WallpaperArt.h"

#include "app/SplitMix.h"
#include "wallpapers/WallpaperArtPieces.h"

#include <QPainter>

#include <cmath>

namespace tw::WallpaperArt {

void paintCabin(QPainter&, SplitMix&);
void paintSnowDay(QPainter&, SplitMix&);
void paintVillage(QPainter&, SplitMix&);
void paintTreeFarm(QPainter&, SplitMix&);
void paintSweater(QPainter&, SplitMix&);
void paintFireside(QPainter&, SplitMix&);
void paintAurora(QPainter&, SplitMix&);
void paintCandy(QPainter&, SplitMix&);
void paintSleigh(QPainter&, SplitMix&);
void paintNook(QPainter&, SplitMix&);
void paintCookies(QPainter&, SplitMix&);
void paintOrnaments(QPainter&, SplitMix&);

// The order matters: a painting's index goes into its random seed ("cookies", at 10, gets
// 0x7A11000A), so inserting or moving an entry changes the seeds of those that shift. The list is
// built once and stays constant, which keeps pointers into it valid.
const std::vector<Painting>& paintings() {
    static const std::vector<Painting> all{
        {"cabin", "Cabin", paintCabin},
        {"snowday", "Snow Day", paintSnowDay},
        {"village", "Village", paintVillage},
        {"treefarm", "Tree Farm", paintTreeFarm},
        {"sweater", "Sweater", paintSweater},
        {"fireside", "Fireside", paintFireside},
        {"aurora", "Northern Lights", paintAurora},
        {"candy", "Candy Cane", paintCandy},
        {"sleigh", "Moonlit Sleigh", paintSleigh},
        {"nook", "Window Seat", paintNook},
        {"cookies", "Cookies", paintCookies},
        {"ornaments", "Ornaments", paintOrnaments},
    };
    return all;
}

namespace {

const Painting* find(const QString& id) {
    for (const Painting& p : paintings())
        if (id == QLatin1String(p.id)) return &p;
    return nullptr;
}

// Halves away from zero, as std::round does.
long long roundHalfAway(double v) { return static_cast<long long>(std::round(v)); }

} // namespace

// Takes the larger of the two ratios so that the design covers the pixels on both axes. A 100 by
// 100 design on 200 by 101 pixels gets scale 2 and becomes 200 by 200; cropY is 49.5 rounded to
// 50, and top is 200 - 101 - 50 = 49.
Placement placement(QSizeF design, QSize pixels) {
    Placement out;
    const double sx = pixels.width() / design.width();
    const double sy = pixels.height() / design.height();
    out.scale = sx > sy ? sx : sy;
    const double scaledW = design.width() * out.scale, scaledH = design.height() * out.scale;
    out.cropX = roundHalfAway(scaledW / 2 - pixels.width() / 2.0);
    out.cropY = roundHalfAway(scaledH / 2 - pixels.height() / 2.0);
    // The crop's origin counts from the bottom; the painter's rows count from the top.
    out.left = static_cast<double>(out.cropX);
    out.top = scaledH - pixels.height() - static_cast<double>(out.cropY);
    return out;
}

bool known(const QString& id) { return find(id) != nullptr; }

bool paint(QPainter& painter, const QString& id) {
    const Painting* painting = find(id);
    if (!painting) return false;
    // Each painting's scatters come from its own seed, taken from its place in the list, so a
    // painting never changes because another one drew more or less.
    SplitMix random(0x7A11'0000ULL + static_cast<std::uint64_t>(painting - paintings().data()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painting->paint(painter, random);
    painter.restore();
    return true;
}

std::optional<QImage> draw(const QString& id, QSize pixels, QImage::Format format) {
    if (!known(id) || pixels.isEmpty()) return std::nullopt;
    QImage image(pixels, format);
    if (image.isNull()) return std::nullopt;
    // A new QImage starts with undefined contents.
    image.fill(Qt::black);
    QPainter p(&image);
    const Placement at = placement(QSizeF(designWidth, designHeight), pixels);
    // The shift is in image pixels, so it comes before the scale: a design x lands at x * scale -
    // left.
    p.translate(-at.left, -at.top);
    p.scale(at.scale, at.scale);
    paint(p, id);
    // The painter must let go of the image before the return moves it out.
    p.end();
    return image;
}

} // namespace tw::WallpaperArt
