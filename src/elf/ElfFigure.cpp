/*
 * Stores one figure and draws it afresh through ElfArt::draw at each paint; setting a figure only
 * schedules that paint.
 */
#include "elf/ElfFigure.h"

#include <QPainter>

namespace tw {

ElfFigureView::ElfFigureView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ElfFigureView::setFigure(const ElfFigure& figure) {
    // A pose holding a NaN never compares equal, so setting it again still repaints.
    if (figure == figure_) return;
    figure_ = figure;
    update();
}

void ElfFigureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    ElfArt::draw(p, figure_.look, figure_.pose, QRectF(rect()), figure_.part);
}

} // namespace tw
