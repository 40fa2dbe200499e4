/*
 * Renders a sheet of nine cabin stills that shows the scene's different states side by side. A
 * fixed table describes the cells; for each one a fresh ElfLife is posed by hand, wrapped in a
 * view frozen at a chosen time and world, and the view's picture is drawn into place. Nothing is
 * carried from one cell to the next except the two looks they share.
 */
#include "cli/CabinRender.h"

#include "app/SplitMix.h"
#include "cabin/CabinView.h"
#include "cabin/ElfLife.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "elf/ElfLook.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace tw::Snapshot {
namespace {

using Doing = ElfLife::Doing;

constexpr double cellWidth = 408, cellHeight = 314.4, pad = 16;
// The light window background that stands in for a missing painting.

struct Cell {
    Doing doing;
    double x;
    int hour;
    bool snowing;
    const char* words;
    bool random;
};
// Row by row.
constexpr Cell cells[9] = {
    {Doing::idle, 196, 14, false, nullptr, false},        {Doing::wave, 120, 15, false, "Hi! I'm Pip.", false},
    {Doing::sweep, 190, 11, true, nullptr, true},         {Doing::cocoa, 170, 21, false, nullptr, false},
    {Doing::cheer, 226, 22, false, nullptr, true},        {Doing::home, 170, 3, false, nullptr, false},
    {Doing::snooze, 150, 15, false, nullptr, true},       {Doing::nap, 170, 14, false, nullptr, false},
    {Doing::idle, 170, 10, false, nullptr, false},
};

} // namespace

QImage cabinSheet(double scale) {
    // The seed is fixed so that the random look comes from the same sequence on each run.
    SplitMix rng(7);
    const ElfLook random = ElfLook::random(rng);
    const ElfLook plain;
    const QSizeF size(3 * cellWidth + 2 * pad, 3 * cellHeight + 2 * pad);
    // Rounded up so that a fraction of a point is not cut off: at scale 2 the 1256 by 975.2 points
    // become 2512 by 1951 pixels.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // Stays as the background when there is no painting.
    image.fill(standardGrey);
    QPainter p(&image);
    if (const std::optional<QImage> painting = Snapshot::painting(QStringLiteral("snowday"), pixels))
        p.drawImage(QPointF(0, 0), *painting);
    for (int i = 0; i < 9; ++i) {
        const Cell& c = cells[i];
        const int row = i / 3, column = i % 3;
        // The columns stand one second apart, at 40.3, 41.3 and 42.3, which catches the motion at
        // different moments.
        const double time = 40.3 + column;
        // A life of its own, set by hand and never stepped past its moment.
        ElfLife life(0);
        life.doing = c.doing;
        life.x = c.x;
        // With no end time, the pose set here cannot run out.
        life.until = std::numeric_limits<double>::infinity();
        if (c.words) life.words = QString::fromUtf8(c.words);
        // The last cell shows the door swinging.
        if (i == 8) life.doorAt = time - 0.4;
        ElfLife::World world;
        world.snowing = c.snowing;
        world.santa = c.doing == Doing::cheer;
        world.hour = c.hour;
        CabinView view(life, c.random ? random : plain, true, false, CabinView::Frozen{time, world});
        const QImage still = view.picture(QSizeF(cellWidth, cellHeight), scale);
        // Cells touch, with padding only round the outside: the middle one starts at (16 + 408, 16
        // + 314.4) points, times the scale.
        p.drawImage(QPointF((pad + column * cellWidth) * scale, (pad + row * cellHeight) * scale), still);
    }
    p.end();
    return image;
}

int cabin(const QString& path, bool twice) {
    FixedLook look(false);
    return writeRender(cabinSheet(renderScale(twice)), path);
}

} // namespace tw::Snapshot
