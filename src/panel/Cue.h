#pragma once

#include "app/Look.h"
#include "cabin/ElfLife.h"
#include "cabin/Cabin.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tw {

class Engine;
class Prefs;
class Snowman;

// Show cues: named, ready-made moments of the decorations that cue links run by name. Every cue
// switches on what it needs through the settings store, so its change is stored like any other.
namespace Cue {

using Action = std::function<void()>;
using Table = QHash<QString, Action>;

// The cues by lower-case name, in the order of `order()`.
const Table& names();
// Every cue name, in the order the table is written.
const QStringList& order();

// What the cues ask of the elf, bound to the cabin's home life and the outdoor elf by `shared()`:
// an activity for some seconds with an optional line, a line to say for his name, an outing, and
// the call home while he is out.
struct ElfCalls {
    std::function<void(ElfLife::Doing, double, const std::optional<QString>&)> perform;
    std::function<QString()> line;
    std::function<void()> goOut;
    std::function<bool()> outdoors;
    std::function<void()> goHome;
    static ElfCalls shared();
};

// Master switch and lights on, each only when off.
void lights(Prefs& prefs);
// Master switch, snow and snow piling on, each only when off, in that order; then the amount,
// when one is given and differs from the current one.
void snow(Prefs& prefs, std::optional<SnowAmount> amount);
// Lights on, then the next bulb style (classic, fairy, globe, around again).
void nextStyle(Prefs& prefs);
// Lights on, then the next palette (classic, warm, candy, frost, gold, around again).
void nextPalette(Prefs& prefs);
// Snow on as `snow` does, then fresh snow on the piles of the engine's target display (every
// display's without one): each open column gains `amount` of its capacity now, and half of it
// again after 0.15 s and 0.5 s. Each later dusting finds the target and the piles anew.
void pile(Prefs& prefs, Engine& engine, double amount);
// The piles dusted with 0.75 of their capacity (snow on first), and 0.7 s later the snowplough sent.
void plough(Prefs& prefs, Engine& engine);
// The snowplough sent: the snow model's plough request raised, and nothing else (no snow added,
// no setting changed). The model acts on it at its next plough look and clears it. The Snow
// page's "Send it" is this alone.
void sendPlough(Engine& engine);
// Snow on, and one present dropped on the engine's target display.
void present(Prefs& prefs, Engine& engine);
// Master switch and Santa on, each only when off; then Santa asked to fly at the next frame (a
// burst asks once: the request is one flag).
void santa(Prefs& prefs, Engine& engine);
// Lights flipped; lights that come on also switch the master switch on.
void toggleLights(Prefs& prefs);
// Master switch and the cabin on, each only when off; then the elf at home does `doing` for
// `seconds` where he stands, saying `line` (nothing while he is away or dazed).
void elf(Prefs& prefs, ElfLife& life, ElfLife::Doing doing, double seconds, const std::optional<QString>& line);
// One of the elf's lines for `name`, said with a wave of 1.6 s.
void elfSays(Prefs& prefs, ElfLife& life, const QString& name);

// Master switch on, then one piece more on the snowman ("snowman" itself is left as it is).
void snowmanPiece(Prefs& prefs, Snowman& snowman);
// A wave and "Ho ho ho!" when his panel shows and his head is on; nothing otherwise.
void snowmanHi(Snowman& snowman);
// Knocked down to nothing, and stage 0 stored, whatever is switched on.
void snowmanStartOver(Snowman& snowman);
// Master switch and snowman on; a complete snowman is knocked down first; then ten steps 0.55 s
// apart (from 0.2 s, or 0.9 s after a knock-down) each add a piece while he is not complete.
void buildSnowman(Prefs& prefs, Snowman& snowman);
// Master switch and cabin on, then the elf asked to do `doing` for `seconds`.
void elf(Prefs& prefs, const ElfCalls& elf, ElfLife::Doing doing, double seconds,
         const std::optional<QString>& line = std::nullopt);
// The elf waves for 1.6 s saying a line of his.
void elfSays(Prefs& prefs, const ElfCalls& elf);
// Master switch and cabin on, then the elf out through the door.
void elfOut(Prefs& prefs, const ElfCalls& elf);
// The elf back in his cabin at once, not dazed, when he is out; nothing when he is home.
void callHome(const ElfCalls& elf);
// Every flake, pile and ball gone, the snowman knocked down and the elf called home; no setting
// changes. Pokes still pending from an earlier build go on and rebuild the snowman.
void reset(Engine& engine, Snowman& snowman, const ElfCalls& elf);
// The whole show: lights, snow and its piles, the cabin at once; Santa at 0.6 s, a present at
// 1.8 s, the elf dancing at 2.4 s, the snowman greeting or being built at 3 s, the plough at
// 6.5 s. A second show within those seconds runs beside the first.
void everything(Prefs& prefs, Engine& engine, Snowman& snowman, const ElfCalls& elf);

} // namespace Cue
} // namespace tw
