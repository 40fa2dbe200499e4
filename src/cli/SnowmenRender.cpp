/*
 * Draws the desk snowman in eight fixed states, two rows of four, over the cabin painting, and
 * writes the result as a picture. The table gives each figure's state; a fresh model takes the
 * values, a view turns it into an image and the painter places that in its cell. Nothing carries
 * over from one figure to the next.
 */
#include "cli/SnowmenRender.h"

#include "cli/Output.h"
#include "cli/Painting.h"
#include "toys/Snowman.h"
#include "toys/SnowmanView.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace tw::Snapshot {
namespace {

constexpr double pad = 24;
// The light window background that stands in for a missing painting.

struct Dress {
    int stage, hat, scarf;
    double snow;
    const char* greeting;
};
// Row by row.
constexpr Dress dresses[8] = {{0, 0, 0, 0, nullptr},  {1, 0, 0, 0, nullptr},       {3, 0, 0, 0, nullptr},
                              {6, 0, 0, 0, nullptr},  {8, 0, 0, 0, nullptr},       {10, 0, 0, 0, "Ta-da!"},
                              {10, 1, 1, 0.8, nullptr}, {10, 2, 2, 0.8, nullptr}};

} // namespace

QImage snowmenPicture(double scale) {
    const QSizeF size(4 * Snowman::width + 2 * pad, 2 * Snowman::height + 2 * pad);
    // Rounded up, so a fractional scale does not cut off the last row or column.
    const QSize pixels(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(standardGrey);
    QPainter p(&image);
    // Drawn before the painter is scaled, because the painting was asked for in pixels; the
    // figures after it are placed in points.
    if (const std::optional<QImage> painting = Snapshot::painting(QStringLiteral("cabin"), pixels))
        p.drawImage(QPointF(0, 0), *painting);
    p.scale(scale, scale);
    for (int i = 0; i < 8; ++i) {
        // A model of its own, its values set in the order stage, hat, scarf, snow, greeting;
        // it saves nothing.
        Snowman model;
        const Dress& d = dresses[i];
        model.stage = d.stage;
        model.hat = d.hat;
        model.scarf = d.scarf;
        model.snow = d.snow;
        model.greeting = d.greeting ? std::optional<QString>(QString::fromUtf8(d.greeting)) : std::nullopt;
        SnowmanView view(model);
        const QImage figure = view.picture(scale);
        // Figure 5 goes to column 1 (5 % 4) and row 1 (5 / 4).
        p.drawImage(QRectF(pad + Snowman::width * (i % 4), pad + Snowman::height * (i / 4), Snowman::width, Snowman::height),
                    figure);
    }
    p.end();
    return image;
}

int renderSnowmen(const QString& path) {
    // Has to live until the picture is drawn.
    FixedLook look(false);
    return writeRender(snowmenPicture(1), path);
}

} // namespace tw::Snapshot
