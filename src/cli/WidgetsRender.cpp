/*
 * Lays the three desk cards side by side on a painted or plain background and writes the picture.
 * A pretended date goes into the static DeskWidgets::pretend, which the advent card reads while it
 * is being made, so it has to be set before widgetsPicture runs.
 */
#include "cli/WidgetsRender.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "desk/AdventCard.h"
#include "desk/Card.h"
#include "desk/ClockCard.h"
#include "desk/DeskWidgets.h"
#include "desk/NotesCard.h"

#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tw::Snapshot {
namespace {

constexpr double cardPad = 56, gap = 18;
// The light window background that stands in for a missing painting.

} // namespace

bool pretendDate(const QString& date) {
    // The time is added before parsing, so "2026-12-24" is read as 10:10:36 local time that day,
    // and text with a time of its own fails.
    const QDateTime at = QDateTime::fromString(date + QStringLiteral(" 10:10:36"), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid()) return false;
    DeskWidgets::pretend = double(at.toSecsSinceEpoch());
    return true;
}

QImage widgetsPicture(double scale) {
    // Declared before the cards, which refer to it, so it is destroyed after them.
    DeskWidget::Handle handle;
    handle.visible = true;
    NotesCard notes(handle, NotesStore::shared(), Lang::shared(), {});
    AdventCard advent(handle, Lang::shared(), {});
    ClockCard clock(handle, Prefs::shared(), Lang::shared(), {});
    QWidget* const row[] = {&notes, &advent, &clock};

    // Starts one gap short because the loop adds a gap after each card, the last one included: 112
    // - 18 + three widths + 54 leaves two gaps and both margins.
    double width = 2 * cardPad - gap, height = 0;
    for (QWidget* w : row) {
        width += w->width() + gap;
        height = std::max(height, double(w->height()));
    }
    height += 2 * cardPad;
    QImage image(QSize(int(std::ceil(width * scale)), int(std::ceil(height * scale))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The snow day behind the cards, drawn at the picture's pixel size: filled and centred.
    if (const std::optional<QImage> snowday = painting(QStringLiteral("snowday"), image.size())) {
        image = snowday->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The assignment replaced the whole image, its pixel ratio included, so the ratio is set
        // again.
        image.setDevicePixelRatio(scale);
    } else
        image.fill(standardGrey);
    QPainter p(&image);
    double x = cardPad;
    for (QWidget* w : row) {
        Card::paintCard(p, QPointF(x, cardPad), w->size());
        // Only the children are drawn, without the widget's own background, which would cover the
        // card just painted.
        w->render(&p, QPoint(int(x), int(cardPad)), QRegion(), QWidget::DrawChildren);
        x += w->width() + gap;
    }
    p.end();
    return image;
}

int widgets(const QString& path, const std::optional<QString>& date, bool twice) {
    if (date) pretendDate(*date);
    return writeRender(widgetsPicture(renderScale(twice)), path);
}

} // namespace tw::Snapshot
