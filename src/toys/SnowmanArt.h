#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "ui/Bubble.h"

#include <array>
#include <optional>

class QPainter;

namespace tw::SnowmanArt {

// The figure's colours.
QColor white();
QColor shade();
QColor coal();
QColor carrot();
QColor carrotDark();
QColor twig();
QColor green();
QColor navy();
QColor hatBlack();
// The scarf's colour for the model's `scarf`: 1 green, 2 navy, anything else the brand red.
QColor scarfColor(int scarf);

// The pieces of the figure that come and go with the stage, back to front (the snow mound is
// always there and is not among them).
enum class Part { arms, bottom, middle, buttons, head, scarf, mouth, eyes, nose, hat };
inline constexpr int partCount = 10;
// The stage from which a part is built.
int fromStage(Part part);
// The point a part grows from when it is added (figure coordinates).
QPointF anchor(Part part);

// What one picture of the figure shows, in the figure's own space: 220 × 270 points, origin top
// left, y downward, the centre line x = 110 and the base y = 246.
struct Figure {
    int stage = 0;
    int hat = 0;
    QColor scarf = scarfColor(0);
    double snow = 0;
    QSizeF look{0, 0};
    double eyeHeight = 1;   // 1 open, 0.12 shut
    double wave = 0;        // how far the right arm is raised, 0 to 1 (−26°)
    double tilt = 0;        // degrees, clockwise, about the base
    double hatOff = 0;      // how far the hat is knocked up, 0 to 1
    // Each part's presence (1 built, 0 absent) and whether it is growing in (else it fades).
    std::array<double, partCount> presence{};
    std::array<bool, partCount> growing{};
    // A hat on its way out while the new one comes in, and how far the change has gone.
    std::optional<int> oldHat;
    double hatChange = 1;

    // The figure at rest at `stage`: the parts built, nothing animating.
    static Figure at(int stage, int hat, int scarf, double snow);
    bool operator==(const Figure&) const = default;
};

// Draws the figure without its shadow into the figure's space.
void drawFigure(QPainter& p, const Figure& f);
void drawHat(QPainter& p, int style, double snow);
void drawScarf(QPainter& p, const QColor& color, const QColor& stripe);

// The top hat's snow cap before the hat's tilt: none while `snow` is 0.04 or less.
std::optional<QRectF> snowCap(double snow);
// The bobble hat's bobble and the Santa hat's pompom: their diameters.
double bobble(double snow);
double pompom(double snow);
// The rectangle of the eye at `dx` (−9 or 9) from the centre line, `open` its height's share.
QRectF eye(double dx, QSizeF look, double open);

// The speech bubble's type, padding, tail and shadow.
ui::BubbleStyle bubbleStyle();
// The speech bubble's text size and lines: its ideal size, unless that is wider than `room`,
// in which case it wraps onto further lines within it, centred.
QFont bubbleFont();
QSizeF bubbleText(const QString& text, double room);
// The bubble's capsule for `text` centred at `centre`, and the bubble drawn there.
QRectF bubbleRect(const QString& text, QPointF centre, double room);
void drawBubble(QPainter& p, const QString& text, QPointF centre, bool tail, double room);
// The bubble with its shadow on a transparent picture at `scale` pixels a point; `centre` gets
// the capsule's centre in it, in points.
QImage bubblePicture(const QString& text, bool tail, double scale, QPointF* centre);
// The widest a bubble may be in the panel: its width less a margin on each side.
double bubbleRoom();

// The puff of snow about `centre`, `out` of the way through (0 gathered, 1 flown out and gone).
void drawPuff(QPainter& p, QPointF centre, double out);

// A figure with its one shadow, drawn again only when what it shows changes. The images are
// kept, so drawing a changed figure at the same scale allocates nothing.
class Picture {
public:
    // Paints `f` with its shadow, its top-left at `at` in the painter's points.
    void paint(QPainter& p, QPointF at, const Figure& f, double scale);
    // How many times the figure was drawn anew.
    int draws = 0;

private:
    void redraw(const Figure& f, double scale);
    std::optional<Figure> drawn_;
    double scale_ = 0;
    QImage image_, plane_, shadow_;
    int margin_ = 0;
};

} // namespace tw::SnowmanArt
