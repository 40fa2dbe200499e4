#include "panel/HintRules.h"

namespace tw::HintRules {

std::vector<Note> evaluate(const HintInputs& in, Language language, bool soundSettings) {
    std::vector<Note> cards;
    if (!in.enabled || !in.lights) return cards;

    // The listener runs only while window or Dock lights are on: with both off its silence is
    // on purpose. Under twinkle or steady the silence counter grows without bound, so it counts
    // only once the listener has had the threshold's time to hear something.
    const bool listened = in.listeningFor && *in.listeningFor > quietSeconds;
    if ((in.windowLights || in.dock) && in.rhythm == Rhythm::music && in.silentFor > quietSeconds && listened) {
        // Asked to listen but not running: the sound server could not be reached.
        const QString text =
            in.listenerRunning
                ? QStringLiteral("Play something in your music player. If the lights don't react, check in your "
                                 "sound settings that Tindlewick Listener records the output you hear.")
                : QStringLiteral("Tindlewick can't reach a sound server, so the lights can't hear your music. Start "
                                 "PulseAudio or PipeWire, or pick another rhythm.");
        cards.push_back({Note::Card::music, localized(text, language),
                         soundSettings ? localized(QStringLiteral("Sound Settings"), language) : QString()});
    }
    if (in.dock && in.dockFound == false) {
        cards.push_back({Note::Card::dock,
                         localized(QStringLiteral("Tindlewick finds no dock or panel at the bottom, left or right of "
                                                  "your screen, so the Dock lights have nowhere to hang."),
                                   language),
                         QString()});
    }
    return cards;
}

} // namespace tw::HintRules
