#pragma once

#include "app/Published.h"
#include "panel/Cue.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

class Cabin;
class DeskWidget;
class Demo;
class Director;
class Engine;
class Prefs;
class RecordPlayer;
class Snowman;
class Strands;
class Updates;
class Wallpapers;
class Welcome;

// The cue a link names: the link's last path component in lower case, when its scheme is
// "lumvine" and its host "cue", both exactly as written; nothing for any other link.
std::optional<QString> cueName(const QString& link);
// The action of the cue a link names, when the table has one; nothing otherwise.
const Cue::Action* cueFor(const Cue::Table& cues, const QString& link);

// What happens once the program has started: the start-up sequence, the visibility of the
// desktop things, and the cue links handed to the program.
class AppDelegate {
public:
    // Everything the start-up drives. `shared()` names the program's own instances; tests give
    // their own.
    struct Parts {
        Engine& engine;
        Prefs& prefs;
        Demo& demo;
        RecordPlayer& recordPlayer;
        Cabin& cabin;
        Snowman& snowman;
        DeskWidget& notes;
        DeskWidget& clock;
        DeskWidget& advent;
        Strands& strands;
        Welcome& welcome;
        Wallpapers& wallpapers;
        Updates& updates;
        Director& director;
        const Cue::Table& cues;

        static Parts shared();
    };

    explicit AppDelegate(Parts parts);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The start-up sequence, once, in its order.
    void applicationDidFinishLaunching();
    // Runs the cue of each link, in order; links that name no cue do nothing.
    void open(const QStringList& links);

    // Keeps the visibility subscriptions for the life of the program.
    Bag bag;

private:
    // Gives the engine its ways to the tour preview, the elf, the record player, the desk cards
    // and the snowman, which come after it in the chain of libraries.
    void connectEngine();
    template <class Thing>
    void wire(Published<bool>& own, Thing& thing);

    Parts p;
};

} // namespace tw
