#pragma once

#include "app/Look.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <functional>
#include <vector>

namespace tw::Art {

// The stage's colours.
inline constexpr RGB sky = RGB::bytes(17, 26, 51);
inline constexpr RGB shade = RGB::bytes(201, 214, 234);
inline constexpr RGB pine = RGB::bytes(42, 138, 87);
inline constexpr RGB pineDark = RGB::bytes(31, 122, 77);
inline constexpr RGB needle = RGB::bytes(22, 92, 58);
inline constexpr RGB trunk = RGB::bytes(110, 69, 38);
inline constexpr RGB gold = RGB::bytes(237, 185, 60);
inline constexpr RGB cream = RGB::bytes(246, 235, 221);

// The application's icon with room for its shadow around it: drawn once per whole side and pixel
// ratio and kept. `pad` is the margin in points on every side.
struct Icon {
    QImage image;
    double pad;
};
Icon icon(double side, double pixelRatio = 2);
// How many icons the cache holds (for the tests).
std::size_t iconsCached();

// The miniature panel's applications, in order: a file manager, a web browser, a chat program,
// mail, music, photos, a calendar and notes (their entries of AppIcons).
const std::vector<const char*>& dockApps();
// The miniature panel's pictures: those the icon theme has of dockApps(), then the
// application's own icon last. Looked up once per process.
const std::vector<QImage>& dockIcons();
// The same from a lookup of the caller's, given an application's name (the tests' by hand).
std::vector<QImage> dockIcons(const std::function<QImage(const char* name)>& themed);

// Draws `picture` into `r` (points) through a copy made once at the pixel size it takes there:
// a picture scaled down smoothly on every frame would cost the frame far more than drawing it.
void drawFitted(QPainter& p, const QImage& picture, const QRectF& r);

// Draws what `paint` draws inside `area` (the painter's points) through a picture of that area
// kept under `key` with the area and the painter's pixel ratio: what stands still in a moving
// layer is drawn once and copied each frame. The picture lies on whole device pixels, so the copy
// puts every pixel where drawing afresh would have. Only for painters that do not turn or stretch
// (the stage's); others draw afresh.
void kept(QPainter& p, const QRectF& area, const QString& key, const std::function<void(QPainter&)>& paint);

// Sky and land.
void stars(QPainter& p, QSizeF size);
// The star positions of a stage (centre and radius, opacity), in drawing order.
struct Star {
    QPointF at;
    double radius, opacity;
};
std::vector<Star> starList(QSizeF size);
void moon(QPainter& p, QPointF at, double r);
QPainterPath drift(QSizeF size, double top, const std::vector<std::pair<double, double>>& bumps);
void backDrift(QPainter& p, QSizeF size, double k);
void frontDrift(QPainter& p, QSizeF size, double k);
QPainterPath star(QPointF centre, double radius);
void tree(QPainter& p, QPointF base, double height);
void treeLights(QPainter& p, QPointF base, double height, double time, int seed);
// The colour index of each of a tree's eight bulbs, lowest tier first, left to right.
std::vector<int> treeBulbColors(int seed, int colorCount);

// The brightness of a stage bulb: the light show's while the rhythm is music, else a slow
// twinkle between 0.62 and 1.
double bulbLevel(int q, int color, int colors, double phase, double speed, double time);
// A palette colour lit to brightness f.
QColor litColor(const RGB& c, double f);
// A bulb's glow: a radial gradient from the colour at a·f through b·f to clear.
void glow(QPainter& p, QPointF centre, double radius, const RGB& c, double f, double a, double b);

// The miniature desktop.
void window(QPainter& p, const QRectF& r, bool dark, double k, bool dim);
void dock(QPainter& p, const QRectF& d, double iconSize, double k);
void lumvine(QPainter& p, const QRectF& d, double k, double time);
// How many bulbs a chain along `d` carries.
int lumvineBulbs(const QRectF& d, double k);
void bow(QPainter& p, QPointF at, double k, const RGB& color);
void strand(QPainter& p, QPointF from, QPointF to, int swags, double sag, int count, double time, double scale);
// The strand's cord width for a bulb style at `scale`.
double strandCordWidth(BulbStyle style, double scale);
void notes(QPainter& p, const QRectF& from, double k, double time);
// Santa's crossing, `time` seconds after the snow began; whether he is drawn at that time.
bool santaShown(double time);
void santa(QPainter& p, QSizeF size, double time, double k);

} // namespace tw::Art
