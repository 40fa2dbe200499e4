#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace tw {

// The music players on the session bus (MPRIS): which run, what they say, and calls to them.
// Players are named by their bus names (org.mpris.MediaPlayer2.*).
class Players {
public:
    struct Events {
        // The name got an owner. A new owner of a name comes as `vanished` then `appeared`.
        std::function<void(const QString& name)> appeared;
        // The name lost its owner: the player quit.
        std::function<void(const QString& name)> vanished;
        // The owner's `PlaybackStatus` or `Metadata` changed: `properties` is the player's
        // cached Player property map with the change merged in (signals are often partial).
        // A player may send this as often as it likes.
        std::function<void(const QString& name, const QVariantMap& properties)> changed;
        // The player jumped in its track (its `Seeked` signal).
        std::function<void(const QString& name)> seeked;
    };

    virtual ~Players() = default;

    // Starts listening (name owners, the players' signals) and lists the running players; events
    // come on the main thread until `unlisten()`. Only signals sent by the connection that owns
    // a player's name count.
    virtual void listen(Events events) = 0;
    // Removes every subscription from the bus; no event comes after it.
    virtual void unlisten() = 0;

    // The players whose names have an owner, Spotify first then by name (only while listening).
    virtual QStringList running() const = 0;
    // The player's `Identity` (org.mpris.MediaPlayer2), empty when unknown.
    virtual QString identity(const QString& name) const = 0;

    // One asynchronous call; `done` runs once on the main thread, never inside this call.
    // A call that gets no answer within `timeout` seconds fails.
    using Answer = std::function<void(bool ok, const QVariantMap& properties)>;
    // `GetAll` of org.mpris.MediaPlayer2.Player; `done` gets what a cache keeps of the answer
    // (PlayerCache::kept).
    virtual void getAll(const QString& name, double timeout, Answer done) = 0;
    // A method of org.mpris.MediaPlayer2.Player without arguments ("Play", "Pause", "Next",
    // "Previous"); the properties handed to `done` are empty.
    virtual void command(const QString& name, const QString& method, double timeout, Answer done) = 0;

    // Opens a music player: Spotify's desktop entry when one is installed, else the desktop's
    // default application for audio; nothing when neither exists.
    virtual void openPlayer() = 0;

    // Whether a bus name is Spotify's player, with or without an instance suffix.
    static bool isSpotify(const QString& name);
    // The names in the order `running()` gives them: Spotify's first, then the others by name.
    static QStringList spotifyFirst(QStringList names);

    static Players& shared();
    static void install(Players* players);
};

} // namespace tw
