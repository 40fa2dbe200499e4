/*
 * Paints round colour chips and keeps one of a row chosen. A click on a chip runs the slot its row
 * connected, which moves the choice with animation and then emits its index; a choice set through
 * setCurrent emits nothing. Each chip holds a spring of its own, and painting reads the spring's
 * value as the opacity of the ring.
 */
#include "ui/PaletteChips.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw::ui {

double PaletteChips::settleTime() { return Chip::spring.settlingDuration(); }

Chip::Chip(const QList<QColor>& colors, const QString& name, QWidget* parent) : Control(parent), colors_(colors) {
    setCheckable(true);
    setModelChecked(true);
    setName(name);
    setFixedSize(sizeHint());
}

// A spring can run past its target, while the colour's alpha takes only 0 to 1.
double Chip::ringOpacity() const { return std::clamp(ring_.value(), 0.0, 1.0); }

void Chip::setName(const QString& name) {
    setTitle(name);
    setToolTip(name);
}

void Chip::setChosen(bool chosen, bool animated) {
    setChecked(chosen);
    ring_.moveTo(chosen ? 1 : 0, animated);
}

bool Chip::hitButton(const QPoint& pos) const {
    // The half pixel moves the test to the pixel's centre. With a side of 32 the pixel (0, 16)
    // lies about 15.5 from the middle and counts; the corner (0, 0) lies about 21.9 away and does
    // not.
    const QPointF d = QPointF(pos) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    return std::hypot(d.x(), d.y()) <= side / 2;
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, side, side);
    const QRectF label = bounds.adjusted((side - face) / 2, (side - face) / 2, -(side - face) / 2, -(side - face) / 2);
    // The slices from the top, clockwise on screen (Qt's angles run the other way, from 3 o'clock).
    p.setPen(Qt::NoPen);
    const int n = int(colors_.size());
    for (int i = 0; i < n; ++i) {
        p.setBrush(colors_[i]);
        // Angles are in sixteenths of a degree and a negative span runs clockwise: of four
        // colours, the second starts at (90 - 90) * 16 = 0, three o'clock, and spans -1440.
        p.drawPie(label, int(std::lround((90 - i * 360.0 / n) * 16)), -int(std::lround(360.0 / n * 16)));
    }
    // The outline inside the face, and the highlight up and to the left.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, int(0.35 * 255)), 0.5));
    p.drawEllipse(label.adjusted(0.25, 0.25, -0.25, -0.25));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, int(0.55 * 255)));
    p.drawEllipse(QRectF(label.center() - QPointF(5, 5) - QPointF(2.5, 2.5), QSizeF(5, 5)));
    if (const double opacity = ringOpacity(); opacity > 0) {
        QColor tint = colors().tint;
        tint.setAlphaF(float(opacity));
        p.setPen(QPen(tint, ring));
        p.setBrush(Qt::NoBrush);
        // The pen straddles its path, so the inset of half its width keeps the ring inside the
        // widget.
        p.drawEllipse(bounds.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
    paintFocusRing(p, [&] {
        QPainterPath path;
        path.addEllipse(bounds.adjusted(1, 1, -1, -1));
        return path;
    }());
}

PaletteChips::PaletteChips(const std::vector<Entry>& entries, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(spacing));
    row->setAlignment(Qt::AlignCenter);
    for (const Entry& e : entries) {
        auto* chip = new Chip(e.colors, e.name, this);
        const int index = int(chips_.size());
        chips_ << chip;
        row->addWidget(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, index] {
            // The choice moves first, so a handler of `chosen` already reads the new current().
            setCurrent(index, true);
            Q_EMIT chosen(index);
        });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PaletteChips::setCurrent(int index, bool animated) {
    // An index outside the row, such as -1, clears every ring.
    if (index == current_) return;
    current_ = index;
    for (int i = 0; i < count(); ++i) chips_[i]->setChosen(i == index, animated);
}

void PaletteChips::setNames(const QStringList& names) {
    for (int i = 0; i < count() && i < names.size(); ++i) chips_[i]->setName(names[i]);
}

} // namespace tw::ui
