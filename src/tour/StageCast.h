#pragma once

#include <QPainter>
#include <QRectF>

namespace tw {

class ElfLife;
class Prefs;
class Snowman;

// Which desk things the desk scene shows.
struct DeskThings {
    bool record = true;
    bool snowman = true;
    bool cabin = true;
    bool notes = true;
    bool clock = true;
    bool advent = true;

    DeskThings() = default;
    // The things as the settings have them.
    explicit DeskThings(const Prefs& prefs);
    friend bool operator==(const DeskThings&, const DeskThings&) = default;
};

// The stage's own models for the desk scene's real views, made once and never saved.
namespace StageCast {
// An elf life of the stage's own, at home by the door (x 170) for good, with nothing to say: the
// desk scene's cabin draws it at a frozen moment.
ElfLife& life();
// A complete snowman in the default hat and scarf, apart from the user's own.
Snowman& snowman();
} // namespace StageCast

// The record player in miniature at scale k: a turning record and two track lines on a cream
// plate. `t` turns the glint.
namespace MiniRecordPlayer {
QSizeF size(double k);
void draw(QPainter& p, QPointF topLeft, double k, double t);
} // namespace MiniRecordPlayer

// The notes, clock and advent cards in miniature, each only when it is on.
namespace MiniCards {
// The row's width: 50k a card and 8k between two.
double width(const DeskThings& things, double k);
// The clock's text for the wall-clock time `wall` (Unix seconds) in `locale`: the hour and the
// minute, never AM or PM.
QString clockText(double wall, const QLocale& locale);
void draw(QPainter& p, QPointF topLeft, const DeskThings& things, double k, double wall);
} // namespace MiniCards

} // namespace tw
