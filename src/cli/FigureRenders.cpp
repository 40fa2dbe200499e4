#include "cli/FigureRenders.h"

#include "cli/Output.h"
#include "cli/Painting.h"
#include "snow/Santa.h"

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
        ride.onGift = [this](QPointF, QPointF) { ++presents; };
        double t = 0;
        while (stops[i] > t) {
            t += frame;
            ride.step(t, frame);
        }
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

} // namespace tw::Snapshot
