/*
 * Draws a contact sheet of elves on one canvas: twelve looks with their names, eight poses, six
 * outdoor figures, and small figures on a dark and a white strip. The looks, poses and outing
 * figures come from fixed tables and a fixed seed, and the bands refer to looks by index. elfSheet
 * adds up the size of the bands first, then paints downwards with a running y, so the sums and the
 * drawing steps must agree.
 */
#include "cli/ElfSheet.h"

#include "app/Look.h"
#include "app/SplitMix.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutFigure.h"
#include "cli/Output.h"
#include "elf/ElfArt.h"
#include "gfx/Canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace tw::Snapshot {

// The first look stays the default one. The others are drawn in turn from a generator with a fixed
// seed, so each run gives the same elves; an extra draw in the middle would change those after it.
std::array<ElfLook, 12> sheetLooks() {
    std::array<ElfLook, 12> looks;
    SplitMix rng(2026);
    for (std::size_t i = 1; i < looks.size(); ++i) looks[i] = ElfLook::random(rng);
    return looks;
}

std::array<HomePose, 8> homePoses() {
    std::array<HomePose, 8> poses{{{"standing", {}},
                                   {"waving", {}},
                                   {"walking", {}},
                                   {"cocoa", {}},
                                   {"sweeping", {}},
                                   {"Santa!", {}},
                                   {"asleep", {}},
                                   {"dancing", {}}}};
    // These indices follow the order of the names above, so the two must be changed together. The
    // first pose keeps its defaults.
    poses[1].pose.armRight = 2.5, poses[1].pose.mouth = 1;
    poses[2].pose.stride = 1.2, poses[2].pose.walking = 1, poses[2].pose.lean = 0.05;
    poses[3].pose.armRight = 0.9, poses[3].pose.sitting = true, poses[3].pose.holding = 4;
    poses[4].pose.armLeft = 0.2, poses[4].pose.armRight = 0.5, poses[4].pose.holding = 100;
    poses[5].pose.armLeft = 2.6, poses[5].pose.armRight = 2.6, poses[5].pose.gaze = {0, -1};
    poses[5].pose.hop = 14, poses[5].pose.mouth = 1;
    poses[6].pose.asleep = true, poses[6].pose.tilt = 0.12;
    poses[7].pose.armLeft = 1.4, poses[7].pose.armRight = 0.4, poses[7].pose.bob = 3, poses[7].pose.tilt = -0.1;
    return poses;
}

// Each entry pairs an index into sheetLooks with a swing, which may be empty and goes to
// ElfOut::sample as it is. The table is built once, and callers share it by reference.
const std::array<OutingFigure, 6>& outingFigures() {
    static const std::array<OutingFigure, 6> figures{
        {{0, -0.7}, {0, 0.0}, {0, 0.7}, {0, std::nullopt}, {3, 0.3}, {3, std::nullopt}}};
    return figures;
}

namespace {

// Pixel sizes are whole numbers, so a fraction is cut off. They count in the painter's units.
QFont captionFont(double pixels, QFont::Weight weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(pixels));
    font.setWeight(weight);
    return font;
}

// A figure above its caption, centred in a column `width` wide; returns the cell's height.
double cell(QPainter& p, QPointF at, QSizeF figure, const ElfLook& look, const ElfPose& pose, const QString& caption,
            const QFont& font, const QColor& colour) {
    ElfArt::draw(p, look, pose, QRectF(at, figure));
    const QFontMetricsF metrics(font);
    const QRectF text(at.x(), at.y() + figure.height() + 2, figure.width(), metrics.height());
    p.setFont(font);
    p.setPen(colour);
    p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, caption);
    return figure.height() + 2 + metrics.height();
}

} // namespace

QImage elfSheet(double scale) {
    const auto looks = sheetLooks();
    const auto poses = homePoses();
    const QFont nameFont = captionFont(12, QFont::DemiBold);
    const QFont poseFont = captionFont(11, QFont::Normal);
    // Rows of whole points, so that every figure stands on the pixel grid.
    const double nameRow = 212 + 2 + std::ceil(QFontMetricsF(nameFont).height());
    // The figure's height and the 2 points above the caption repeat what cell lays out. Rounding
    // up keeps the next band on a whole point: a caption 12.8 high makes this row 171.
    const double poseRow = 156 + 2 + std::ceil(QFontMetricsF(poseFont).height());
    constexpr double outingRow = 6 + 130 + 6;
    constexpr double stripRow = 8 + 74 + 8;

    // Four bands, stacked with 10 between them and aligned on the left, padded 18 all round.
    const double lookWidth = 6 * 150 + 5 * 4, poseWidth = 8 * 110 + 7 * 4, outingWidth = 6 * 120 + 5 * 30;
    const double stripWidth = 8 * 52 + 7 * 2 + 16;
    // The widest band sets the width: 920 for the looks, against 908, 870 and 892 for the two
    // strips, gives 956 with the padding.
    const double width = 36 + std::max({lookWidth, poseWidth, outingWidth, 2 * stripWidth});
    // Each 10 here matches one added to y below; the strips come last and have none after them.
    const double height = 36 + 2 * nameRow + 10 + 10 + poseRow + 10 + outingRow + 10 + stripRow;

    Canvas canvas(QSizeF(width, height), scale, Canvas::Origin::topLeft);
    QPainter& p = canvas.painter();
    p.fillRect(QRectF(0, 0, width, height), Brand::cream());
    double y = 18;

    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 6; ++i) {
            const ElfLook& look = looks[std::size_t(row * 6 + i)];
            cell(p, QPointF(18 + i * 154, y), QSizeF(150, 212), look, {}, look.name, nameFont, Brand::ink());
        }
        y += nameRow + 10;
    }

    QColor faded = Brand::ink();
    faded.setAlphaF(0.6f);
    for (std::size_t i = 0; i < poses.size(); ++i) {
        // Standing, cocoa and asleep get the default look, the other five the fourth.
        const ElfLook& look = looks[i % 3 == 0 ? 0 : 3];
        cell(p, QPointF(18 + double(i) * 114, y), QSizeF(110, 156), look, poses[i].pose,
             QString::fromLatin1(poses[i].name), poseFont, faded);
    }
    y += poseRow + 10;

    // The outing row: the outdoor elf carried and dazed, each figure centred in a cell of its own.
    for (std::size_t i = 0; i < outingFigures().size(); ++i) {
        const OutingFigure& o = outingFigures()[i];
        ElfOutFigure figure = ElfOut::sample(o.swing);
        figure.look = looks[o.look];
        // Paints about a centre, not a corner: 60 and 65 are half of the 120 by 130 cell, 150 is
        // the cell with its 30-point space, and 6 is the band's upper padding.
        figure.paint(p, QPointF(18 + double(i) * 150 + 60, y + 6 + 65));
    }
    y += outingRow + 10;

    const QColor night = QColor::fromRgb(27, 42, 94);
    for (int strip = 0; strip < 2; ++strip) {
        const double x0 = 18 + strip * stripWidth;
        p.fillRect(QRectF(x0, y, stripWidth, stripRow), strip == 0 ? night : QColor(Qt::white));
        // The dark strip shows looks 0 to 7 and the white one 4 to 11, so the middle four can be
        // compared on both. Eight steps of 54 with 8 at each end fill the 446 points.
        for (int i = 0; i < 8; ++i)
            ElfArt::draw(p, looks[std::size_t(strip * 4 + i)], {}, QRectF(x0 + 8 + i * 54, y + 8, 52, 74));
    }
    return canvas.image();
}

int elves(const QString& path, bool twice) { return writeRender(elfSheet(renderScale(twice)), path); }

} // namespace tw::Snapshot
