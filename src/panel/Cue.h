#pragma once

#include "app/Look.h"
#include "cabin/ElfLife.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace tw {

class Engine;
class Prefs;

// Show cues: named, ready-made moments of the decorations that cue links run by name. Every cue
// switches on what it needs through the settings store, so its change is stored like any other.
namespace Cue {

using Action = std::function<void()>;
using Table = QHash<QString, Action>;

// The cues by lower-case name. So far it holds the cues that act on the settings alone; the ones
// that act on the snow, Santa, the snowman, the elf and the director join as those are built.
const Table& names();

// Master switch and lights on, each only when off.
void lights(Prefs& prefs);
// Master switch, snow and snow piling on, each only when off, in that order; then the amount,
// when one is given and differs from the current one.
void snow(Prefs& prefs, std::optional<SnowAmount> amount);
// Lights on, then the next bulb style (classic, fairy, globe, around again).
void nextStyle(Prefs& prefs);
// Lights on, then the next palette (classic, warm, candy, frost, gold, around again).
void nextPalette(Prefs& prefs);
// Fresh snow on the piles of the engine's target display (every display's without one): each
// open column gains `amount` of its capacity now, and half of it again after 0.15 s and 0.5 s.
// Each later dusting finds the target and the piles anew.
void pile(Engine& engine, double amount);
// Snow on, the piles dusted with 0.75 of their capacity, and 0.7 s later the snowplough sent.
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

} // namespace Cue
} // namespace tw
