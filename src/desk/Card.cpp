/*
 * Draws the rounded card with its shadow beneath a content widget, and turns mouse input into
 * panel drags or a context menu. Painting goes through a cache of finished images shared by all
 * cards: the first paint at a given size and scale renders the image, and later ones only copy it.
 * Mouse events go to the press tracker, which opening the menu cancels. The menu's entries are
 * asked for afresh at each opening.
 */
#include "desk/Card.h"

#include "app/Look.h"
#include "gfx/Blur.h"

#include <QContextMenuEvent>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tw {
namespace {

constexpr double shadowBlur = 16, shadowDrop = 9, shadowAlpha = 0.28;

// The card and its shadow on a transparent image the size of the panel.
QImage cardImage(QSizeF size, double scale) {
    const double m = DeskWidget::inset;
    const QSize panel(int(std::ceil((size.width() + 2 * m) * scale)), int(std::ceil((size.height() + 2 * m) * scale)));
    QPainterPath card;
    card.addRoundedRect(QRectF(m, m, size.width(), size.height()), Card::corner, Card::corner);
    QImage shape(panel, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.fillPath(card, Brand::cream());
    }
    // A shadow radius is about two standard deviations of the blur.
    int margin = 0;
    // The blur works in device pixels, hence the scale: at scale 2 the deviation is 16 * 2 / 2 =
    // 16 pixels.
    const QImage shadow = shadowImage(shape, shadowBlur * scale / 2, QColor(0, 0, 0, int(std::lround(255 * shadowAlpha))), &margin);
    QImage out(panel, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The shadow image extends `margin` pixels beyond the shape on each side, so it starts that
    // far up and left, then drops.
    p.drawImage(QPointF(-margin, -margin + shadowDrop * scale), shadow);
    p.drawImage(QPointF(0, 0), shape);
    p.end();
    // Set only now, because the drawing above is placed in device pixels.
    out.setDevicePixelRatio(scale);
    return out;
}

} // namespace

void Card::paintCard(QPainter& painter, QPointF at, QSizeF size) {
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    static QHash<QString, QImage> cache;
    // For example "262x296@2"; a new scale gets its own image.
    const QString key = QStringLiteral("%1x%2@%3").arg(size.width()).arg(size.height()).arg(scale);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Cards change size a few times a run; a handful of images at most.
        if (cache.size() > 16) cache.clear();
        it = cache.insert(key, cardImage(size, scale));
    }
    // The image includes the inset around the card, so it starts that much before `at`.
    painter.drawImage(at - QPointF(DeskWidget::inset, DeskWidget::inset), *it);
}

Card::Card(DeskWidget::Handle& handle, std::function<QString()> hideTitle, std::function<void()> hide, QWidget* content,
           double margin)
    : hideTitle_(std::move(hideTitle)), hide_(std::move(hide)), content_(content), margin_(margin), press_(handle) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    const int m = int(margin_);
    layout->setContentsMargins(m, m, m, m);
    layout->setSpacing(0);
    // The alignment keeps the content at its own size instead of stretching it; paintEvent sizes
    // the card from it.
    layout->addWidget(content_, 0, Qt::AlignTop | Qt::AlignLeft);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintCard(p, QPointF(margin_, margin_), content_->size());
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (!press_.press(*event)) QWidget::mousePressEvent(event);
}

void Card::mouseMoveEvent(QMouseEvent* event) { press_.move(*event); }

void Card::mouseReleaseEvent(QMouseEvent* event) { press_.release(*event); }

// Must mirror the order in contextMenuEvent.
QStringList Card::menuTitles() const {
    QStringList titles;
    if (const std::optional<Item> extra = more()) titles << extra->title << QString();
    titles << hideTitle_();
    return titles;
}

void Card::contextMenuEvent(QContextMenuEvent* event) {
    // A drag that was in progress ends here: the menu takes the pointer.
    press_.cancel();
    QMenu menu(this);
    if (const std::optional<Item> extra = more()) {
        menu.addAction(extra->title, this, extra->action);
        menu.addSeparator();
    }
    menu.addAction(hideTitle_(), this, hide_);
    // Blocks until the menu closes, so the local menu outlives its use.
    menu.exec(event->globalPos());
}

} // namespace tw
