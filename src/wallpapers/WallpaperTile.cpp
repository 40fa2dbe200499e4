/*
 * Draws one painting's tile and keeps a grid of tiles in step with the manager. `showPaintings`
 * pushes the manager's state through `setSelected` and `setBusy`, which ask for a repaint only on
 * a change. While a tile is busy, its timer advances `spin_` and repaints. `paintEvent` asks the
 * thumbnail source for the picture on every paint and layers hairline, spinner and rings over it.
 */
#include "wallpapers/WallpaperTile.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "gfx/RoundedRect.h"
#include "ui/Label.h"

#include <QPainter>

#include <cmath>

namespace tw {

namespace {

constexpr double aspect = 1.6;
// Both the number of lines and the steps in a turn: 1000 / 8 is 125 ms a step, so one turn takes a
// second.
constexpr int spokes = 8;

} // namespace

WallpaperTile::WallpaperTile(Wallpapers::Item item, double corner, QWidget* parent, Thumbnails thumbnails)
    : ui::Control(parent), item_(std::move(item)), corner_(corner), thumbnails_(std::move(thumbnails)) {
    // The shared manager is reached only when a thumbnail is asked for, so a tile given its own
    // source never creates it here.
    if (!thumbnails_) thumbnails_ = [](const QString& id) { return Wallpapers::shared().thumbnail(id); };
    const QString name = localized(item_.name);
    setTitle(name);
    setToolTip(name);
    setCheckable(true);
    setModelChecked(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    spinner_.setInterval(1000 / spokes);
    connect(&spinner_, &QTimer::timeout, this, [this] {
        spin_ = (spin_ + 1) % spokes;
        update();
    });
}

void WallpaperTile::setSelected(bool selected) {
    if (selected == isChecked()) return;
    setChecked(selected);
    update();
}

void WallpaperTile::setBusy(bool busy) {
    // Without this, repeated calls from `showPaintings` would restart the timer's interval and
    // hold the spinner back.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) spinner_.start();
    else spinner_.stop();
    update();
}

QRectF WallpaperTile::pictureRect() const { return QRectF(rect()).adjusted(margin, margin, -margin, -margin); }

QSize WallpaperTile::sizeHint() const { return QSize(166, heightForWidth(166)); }

int WallpaperTile::heightForWidth(int width) const {
    // The ratio applies to the picture, not the tile: 166 wide leaves 160, 160 / 1.6 is 100, and
    // the margins make it 106.
    return static_cast<int>(std::lround((width - 2 * margin) / aspect + 2 * margin));
}

void WallpaperTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect();
    if (picture.width() <= 0 || picture.height() <= 0) return;
    const QPainterPath shape = continuousRoundedRect(picture, corner_);

    p.save();
    p.setClipPath(shape);
    // The larger ratio wins: a 320 × 240 thumbnail in a 160 × 100 picture is scaled by 0.5 to 160
    // × 120, losing 10 at the top and bottom.
    if (const auto thumb = thumbnails_(item_.id); thumb && !thumb->isNull()) {
        // Scaled to fill and centred; what overflows is cut by the clip.
        const double s = std::max(picture.width() / thumb->width(), picture.height() / thumb->height());
        const QSizeF drawn(thumb->width() * s, thumb->height() * s);
        p.drawImage(QRectF(picture.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), *thumb);
    } else {
        p.fillPath(shape, colors().primaryAt(0.1));
    }
    p.restore();

    // The hairline, inside the edge.
    p.setPen(QPen(QColor(0, 0, 0, 31), 0.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the stroke ends at the picture's edge; the radius shrinks
    // equally to stay parallel.
    p.drawPath(continuousRoundedRect(picture.adjusted(0.25, 0.25, -0.25, -0.25), std::max(corner_ - 0.25, 0.0)));

    if (busy_) {
        // A small spinner (16 points) padded 5 points on a light disc.
        const QPointF c = picture.center();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(246, 246, 246, 230));
        p.drawEllipse(c, 13.0, 13.0);
        for (int k = 0; k < spokes; ++k) {
            const double a = 2 * M_PI * k / spokes;
            const int age = (spin_ - k + spokes) % spokes;
            QColor ink(60, 60, 60);
            ink.setAlphaF(static_cast<float>(1.0 - 0.8 * age / spokes));
            p.setPen(QPen(ink, 2.0, Qt::SolidLine, Qt::RoundCap));
            const QPointF dir(std::sin(a), -std::cos(a));
            p.drawLine(c + dir * 4.0, c + dir * 7.5);
        }
    }

    // The ring: around the whole tile, inside its edge, its corners parallel to the picture's.
    const QPainterPath outer = continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), corner_ + 2);
    // The path lies 1 inside the tile, half the 2-wide pen, so the stroke isn't cut off. That is 2
    // outside the picture, hence `corner_ + 2`.
    if (isChecked()) {
        p.setPen(QPen(Brand::red(), 2.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outer);
    }
    if (keyboardFocus()) paintFocusRing(p, continuousRoundedRect(QRectF(rect()), corner_ + 3));
}

void showPaintings(const Wallpapers& walls, const std::vector<WallpaperTile*>& tiles,
                   const std::vector<ui::Label*>& names) {
    const std::optional<QString> current = walls.current(), working = walls.working();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const QString& id = tiles[i]->item().id;
        // An empty `current` equals no id, so every tile is then deselected.
        tiles[i]->setSelected(current == id);
        tiles[i]->setBusy(working == id);
        if (i < names.size()) names[i]->setInk(current == id ? std::optional<QColor>(Brand::red()) : std::nullopt);
    }
}

} // namespace tw
