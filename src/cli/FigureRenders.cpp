/*
 * Makes two still pictures, Santa's flights over a night display and the elf hung under a pointer.
 * The flights are simulated in the constructor, which leaves their layers in one root and keeps
 * the gift count and latest stop time for the printed line and the render. The elf row is painted
 * straight onto a canvas, with pointer and figure placed from the same body centre. Fixed seeds
 * and fixed frame steps stand in for chance and the clock.
 */
#include "cli/FigureRenders.h"

#include "app/SplitMix.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutFigure.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "gfx/Canvas.h"
#include "snow/Santa.h"

#include <QPainterPath>

#include <cmath>

namespace tw::Snapshot {
namespace {

constexpr QRectF flightArea{0, 0, 1440, 620};
constexpr double frame = 1.0 / 60;

ScreenInfo flightDisplay() {
    ScreenInfo s;
    s.id = 1;
    s.cocoa = s.quartz = s.visible = flightArea;
    s.scale = 1;
    s.notch = 0;
    return s;
}

} // namespace

SantaFlights::SantaFlights() : root(Layer::make()) {
    root->setFrame(flightArea);
    root->setBackgroundColor(QColor(27, 42, 94));
    // Added before the flights, so the painting lies beneath the sleighs. Aspect fill can spill
    // past the frame, hence the clipping.
    if (const std::optional<QImage> cabin = painting(QStringLiteral("cabin"), flightArea.size().toSize())) {
        backdrop = Layer::make();
        backdrop->setFrame(root->bounds());
        backdrop->setContents(*cabin);
        backdrop->setContentsGravity(Gravity::resizeAspectFill);
        backdrop->setMasksToBounds(true);
        root->addSublayer(backdrop);
    }
    const ScreenInfo screen = flightDisplay();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        // Each flight leaves its layers in the root when it is let go: the picture shows all four.
        SantaRide ride(screen, true, root, 42);
        // The callback holds `this`, but the ride ends with its loop turn, so it can't outlast the
        // constructor.
        ride.onGift = [this](QPointF, QPointF) { ++presents; };
        double t = 0;
        // Time moves before each step, so a flight stops at the first frame at or just past its
        // stop.
        while (stops[i] > t) {
            t += frame;
            ride.step(t, frame);
        }
        // The 18 extra frames add 0.3 s, so the second sleigh is recorded near 3.6 s, not 3.3.
        if (i == 1) {
            ride.cheer(t);
            for (int k = 0; k < cheerFrames; ++k) {
                t += frame;
                ride.step(t, frame);
            }
        }
        sleighs[i] = ride.target();
        last = std::max(last, t);
    }
}

int santa(const QString& path, QTextStream& out) {
    SantaFlights flights;
    // Said before the picture is written, whatever becomes of the picture.
    out << "presents dropped along the way: " << flights.presents << Qt::endl;
    return renderLayers(*flights.root, path, flights.last);
}

ElfLook carriedLook() {
    SplitMix rng(5);
    return ElfLook::random(rng);
}

QPointF carriedTip(double swing) {
    // The hand hangs `reach` above his body centre (80, 90) along the swing.
    return QPointF(80 - ElfOut::reach * std::sin(swing), 90 - ElfOut::reach * std::cos(swing));
}

QImage carriedStrip(double scale) {
    const ElfLook random = carriedLook();
    const QSizeF size(carriedCells.size() * carriedCellWidth * carriedZoom, carriedCellHeight * carriedZoom);
    Canvas canvas(size, scale, Canvas::Origin::topLeft);
    QPainter& p = canvas.painter();
    p.fillRect(QRectF(QPointF(), size), QColor(39, 64, 122));
    p.scale(carriedZoom, carriedZoom);
    for (std::size_t i = 0; i < carriedCells.size(); ++i) {
        const CarriedCell& cell = carriedCells[i];
        p.save();
        p.translate(double(i) * carriedCellWidth, 0);
        ElfOutFigure figure = ElfOut::sample(cell.dazed() ? std::nullopt : std::optional<double>(cell.value));
        if (cell.randomLook) figure.look = random;
        // Taking off `bodyDrop` brings the body centre to (80, 90), the point `carriedTip`
        // measures from; move both together.
        figure.paint(p, QPointF(80, 90 - ElfOutFigure::bodyDrop));
        if (!cell.dazed()) {
            const QPointF t = carriedTip(cell.value);
            QPainterPath arrow;
            arrow.moveTo(t);
            // Offsets run from the tip, so the arrow's point sits exactly at the hand.
            for (const QPointF d : {QPointF(0, 17), QPointF(4.2, 13.2), QPointF(7.2, 20), QPointF(9.8, 18.8),
                                    QPointF(6.9, 12.2), QPointF(12, 12)})
                arrow.lineTo(t + d);
            arrow.closeSubpath();
            p.setPen(QPen(Qt::white, 1));
            p.setBrush(Qt::black);
            p.drawPath(arrow);
        }
        p.restore();
    }
    return canvas.image();
}

int carried(const QString& path, bool twice) { return writeRender(carriedStrip(renderScale(twice)), path); }

} // namespace tw::Snapshot
