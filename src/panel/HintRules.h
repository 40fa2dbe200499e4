#pragma once

#include "app/L10n.h"
#include "app/Look.h"

#include <QString>
#include <optional>
#include <vector>

namespace tw {

// What the advice cards of the Lights page are decided from, all of it values in memory: the
// settings, the light show's silence counter, the listener's state and the engine's latest look
// for the Dock.
struct HintInputs {
    bool enabled = true;
    bool lights = true;
    bool windowLights = true;
    bool dock = true;
    Rhythm rhythm = Rhythm::twinkle;
    double silentFor = 0;                // seconds without sound (the light show's counter)
    std::optional<double> listeningFor;  // seconds since the listener was asked to listen; none while not
    bool listenerRunning = false;        // the listener reached a sound server
    std::optional<bool> dockFound;       // the engine's latest Dock search (made while wanted)
};

// One advice card: its explanation and its button's title (empty: no button), both translated.
struct Note {
    enum class Card { music, dock };
    Card card = Card::music;
    QString text;
    QString action;
    bool operator==(const Note&) const = default;
};

namespace HintRules {

// The silence, and the listener's time, after which the music card shows (strictly more).
inline constexpr double quietSeconds = 6;

// The cards that show for `in`, in the table's order, worded in `language`; `soundSettings` says
// whether the music card has a program to open. Nothing is remembered between calls.
std::vector<Note> evaluate(const HintInputs& in, Language language, bool soundSettings);

} // namespace HintRules
} // namespace tw
