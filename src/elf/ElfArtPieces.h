#pragma once

// The elf painter's pieces, shared by ElfArt::draw and the per-frame cache (ElfSprites). Each
// piece paints in a frame of its own, so that a cache can draw it once and place it again with
// an affine transform; `layout` works out every placement for one look, pose and rectangle. Both
// users paint the pieces in the same order, which is the painter's layer order.

#include "app/Look.h"
#include "elf/ElfArt.h"

#include <QPainterPath>
#include <QTransform>
#include <array>
#include <optional>

namespace tw::ElfArt::detail {

// The look's colours, each index clamped into its table.
struct Colours {
    RGB skin, hair, eye, hat, hatTrim, outfit, outfitTrim, leg, stripe, shoe;
    RGB skinShade; // for the inner ears, the freckles and the nose
    RGB shoeLight; // the shoe cuffs
    RGB sleeve, cuff;
    std::optional<RGB> scarf;
};
Colours colours(const ElfLook& look);

inline const RGB ink = RGB::bytes(46, 27, 20);
inline const RGB gold = RGB::bytes(237, 185, 60);
inline const RGB white{1, 1, 1};

// What decides the head's picture, besides the look.
struct Face {
    enum class Eyes { open, blink, asleep, dizzy };
    Eyes eyes = Eyes::open;
    double gazeX = 0, gazeY = 0;
    qint64 mouth = 0;
    friend bool operator==(const Face&, const Face&) = default;
};
Face face(const ElfLook& look, const ElfPose& pose);

// The thing in the right hand once the pose has had its say: 0 while carried.
qint64 heldThing(const ElfLook& look, const ElfPose& pose);
// The thing is drawn about the hand (everything but the broom, which stands on the ground).
inline bool thingFollowsHand(qint64 thing) { return (thing >= 1 && thing <= 4) || thing == 101; }

// Where every piece goes, as transforms from its own frame to the caller's coordinates before
// the caller's own world transform.
struct Layout {
    Anchors a;
    QTransform fit;       // design box: the ground shadow
    QTransform body;      // after the lift and the lean: the broom
    QTransform shoulders; // body, origin on the shoulder line: back hair, torso, neck, raised arm
    std::array<QTransform, 2> legs;  // left, right: origin at the hip joint, turned
    std::array<QTransform, 2> arms;  // left, right: origin at the shoulder, the arm along +y
    QTransform hand;      // origin at the right hand
    QPointF handPoint;    // the right hand in body coordinates
    QTransform head;      // shoulder-line origin, turned with the head
    double drawnLeg;      // the leg's drawn length
};
// Nothing when the pose has a number that is not finite or the rectangle gives no scale.
std::optional<Layout> layout(const ElfLook& look, const ElfPose& pose, const QRectF& rect, Part part);

// The pieces, in layer order. "Shoulder frame": design units with the shoulder line at y = 0.
// The ground shadow's half width: it narrows as the elf rises, by at most 10 a side.
double shadowHalfWidth(double hop);
void shadow(QPainter& p, double halfWidth);                                  // fit frame
void backHair(QPainter& p, const ElfLook& look, const Colours& c);           // shoulder frame
void leg(QPainter& p, const ElfLook& look, const Colours& c, int side, double drawnLeg); // hip frame
// `hip` is the hip line's height in the shoulder frame.
void torso(QPainter& p, const ElfLook& look, const Colours& c, double hip);  // shoulder frame
void arm(QPainter& p, const Colours& c);                                     // arm frame
void thing(QPainter& p, qint64 thing);                                       // hand frame
void broom(QPainter& p, QPointF hand);                                       // body frame
void neck(QPainter& p, const ElfLook& look, const Colours& c);               // shoulder frame
void head(QPainter& p, const ElfLook& look, const Colours& c, const Face& f); // turned shoulder frame
// The front hair and the hat, painted by `head` after the mouth.
void hairAndHat(QPainter& p, const ElfLook& look, const Colours& c);         // turned shoulder frame
void raisedArm(QPainter& p, const Colours& c);                               // shoulder frame
void stars(QPainter& p, double phase);                                       // turned shoulder frame

// Drawing helpers shared by the pieces: fills with the non-zero rule, strokes with round caps
// and joins and a miter limit of 10 unless told otherwise.
QPainterPath ellipse(double x, double y, double w, double h);
QPainterPath circle(double cx, double cy, double r);
QPainterPath rect(double x, double y, double w, double h);
QPainterPath rounded(double x, double y, double w, double h, double radius);
QPainterPath polygon(std::initializer_list<QPointF> points);
QPainterPath star(double x, double y, double r);
// Adds an arc about (cx, cy) from `from` to `to` degrees, measured from +x toward +y (clockwise
// on screen) and running toward increasing angles; joined to the path's current point by a line
// unless the path is empty.
void arc(QPainterPath& path, double cx, double cy, double r, double from, double to);
void fill(QPainter& p, QPainterPath path, const RGB& colour, double opacity = 1);
struct Line {
    double width;
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    QList<qreal> dash = {}; // in units of the width, as QPen counts them
};
void stroke(QPainter& p, const QPainterPath& path, const RGB& colour, const Line& line, double opacity = 1);
RGB darker(const RGB& c, double f);
RGB lighter(const RGB& c, double f);

// The painters' frames: the shoulder line at y = 0 and the face's centre 21 above it.
constexpr double S = 0;
constexpr double H = S - 21;

} // namespace tw::ElfArt::detail
