/*
 * Lays out the program's drawn images on one contact sheet, so that they can be looked over
 * together on a dark and a light ground. The groups are gathered first, then filtered by name, and
 * the same list is walked twice: once to measure the sheet and once to draw it. Both walks must
 * use the same cell size and margin, or rows would run past the edge.
 */
#include "cli/ArtSheet.h"

#include "cli/Output.h"
#include "snow/SantaArt.h"
#include "snow/SnowArt.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>

namespace tw::Snapshot {
namespace {

constexpr double margin = 14;
constexpr double enlarge = 3;
constexpr double emptyWidth = 100;

} // namespace

std::vector<ToyArt::SheetGroup> artGroups() {
    const auto& rudolph = SantaArt::rudolph();
    const auto& team = SantaArt::reindeer();
    const auto& gifts = SantaArt::gifts();
    const auto& sparkles = SantaArt::sparkles();
    std::vector<ToyArt::SheetGroup> groups{
        {QStringLiteral("reindeer"), {rudolph.begin(), rudolph.end()}, SantaArt::reindeerSize},
        {QStringLiteral("team"), {team.begin(), team.begin() + std::min<std::ptrdiff_t>(4, std::ssize(team))}, SantaArt::reindeerSize},
        {QStringLiteral("sleigh"), {SantaArt::sleigh()}, SantaArt::sleighSize},
        {QStringLiteral("gifts"), {gifts[0], gifts[1], gifts[2], sparkles[0], sparkles[1]}, SantaArt::giftSize},
        {QStringLiteral("snow"), {SnowArt::ball(), SnowArt::face(), SnowArt::arms(), SnowArt::crystal(), SnowArt::dot()}, QSizeF(48, 48)},
    };
    for (ToyArt::SheetGroup& g : ToyArt::sheet()) groups.push_back(std::move(g));
    return groups;
}

QImage artSheet(const std::optional<QString>& only) {
    std::vector<ToyArt::SheetGroup> groups = artGroups();
    // The name only chooses among the fixed groups: it is compared, never used for anything else.
    if (only) std::erase_if(groups, [&](const ToyArt::SheetGroup& g) { return g.name != *only; });

    double panel = groups.empty() ? emptyWidth : 0, height = margin;
    for (const ToyArt::SheetGroup& g : groups) {
        // The widest row sets the width: five images 48 wide take 5 * (3 * 48 + 14) + 14 = 804
        // pixels.
        panel = std::max(panel, double(g.images.size()) * (enlarge * g.size.width() + margin) + margin);
        height += enlarge * g.size.height() + margin;
    }
    const int w = int(panel), h = int(height);
    QImage sheet(2 * w, h, QImage::Format_ARGB32_Premultiplied);
    if (sheet.isNull()) return {};
    sheet.setColorSpace(QColorSpace::SRgb);
    QPainter p(&sheet);
    p.fillRect(QRect(0, 0, w, h), QColor(27, 42, 94));
    p.fillRect(QRect(w, 0, w, h), QColor(238, 242, 247));
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    double top = margin;
    for (const ToyArt::SheetGroup& g : groups) {
        const QSizeF cell = g.size * enlarge;
        // The second pass draws the same row shifted by w, onto the light half.
        for (double left : {margin, w + margin}) {
            for (std::size_t i = 0; i < g.images.size(); ++i) {
                const QImage& image = g.images[i];
                // A missing image leaves its cell blank and the later ones in place, and the
                // division below never meets a zero size.
                if (image.isNull()) continue;
                // The smaller ratio keeps the proportions: a 96 by 48 image in a 144 by 144 cell
                // is scaled by 1.5 to 144 by 72, then centred with 36 above and below.
                const double s = std::min(cell.width() / image.width(), cell.height() / image.height());
                const QSizeF drawn(image.width() * s, image.height() * s);
                const double x = left + double(i) * (cell.width() + margin);
                p.drawImage(QRectF(QPointF(x + (cell.width() - drawn.width()) / 2, top + (cell.height() - drawn.height()) / 2), drawn),
                            image);
            }
        }
        top += cell.height() + margin;
    }
    p.end();
    return sheet;
}

int artSheet(const QString& path, const std::optional<QString>& only) { return writeRender(artSheet(only), path); }

} // namespace tw::Snapshot
