#pragma once

#include "app/Published.h"
#include "app/Signal.h"

#include <QImage>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tw {

class Players;
class Http;

// The one model of what the music players on the session bus are playing. While the record
// player is shown it listens to the players (`start()`), merges every report from a signal or a
// poll into the published state below, and gives the playback position at any moment.
//
// Source spotify is the player that owns org.mpris.MediaPlayer2.spotify; source music is one
// other MPRIS player at a time, the followed one (see `handle`).
class NowPlaying {
public:
    enum class Source { spotify, music };
    static QString rawValue(Source source);
    static std::optional<Source> parseSource(const QString& raw);

    struct Track {
        Source source = Source::spotify;
        QString key;
        QString title;
        QString artist;
        QString album;
        double duration = 0; // seconds, 0 when the player gives none
        bool operator==(const Track&) const = default;
    };

    // One report of a player, read from its MPRIS properties (a signal merged into the cached
    // properties, or a poll). Texts are already cut to `maxGraphemes` with controls as spaces.
    struct Report {
        QString state; // PlaybackStatus as given
        QString title;
        QString artist;
        QString album;
        QString id; // the track's key part from the player: a Spotify URI or the trackid
        double duration = 0;
        std::optional<double> position;
        std::optional<QUrl> artwork;
    };

    // Titles, artists and albums are cut to this many graphemes where a report is read.
    static constexpr int maxGraphemes = 256;
    // A player's signals are reported at most once in this time: the first at once, the ones
    // that follow it merged into one at the end of the time. A player may signal thousands of
    // times a second, and each report may change the card and ask for a poll.
    static constexpr double reportInterval = 0.25;
    // A cover is looked up only for a track still shown this long after it came: tracks that
    // flash by start no look-ups (each may wait seconds for a web answer).
    static constexpr double coverDelay = 1.0;

    static NowPlaying& shared();
    // A model on the given players and web layers (tests; the shared one uses the installed ones).
    NowPlaying(Players& players, Http& http);
    ~NowPlaying();
    NowPlaying(const NowPlaying&) = delete;
    NowPlaying& operator=(const NowPlaying&) = delete;

    // Fires before any published property below changes.
    Signal<> willChange;

    // The track shown, whether it plays, its cover (one pixel a point), the player that refused
    // control (never set here: every player may be commanded).
    Published<std::optional<Track>> track{std::nullopt, &willChange};
    Published<bool> playing{false, &willChange};
    Published<std::optional<QImage>> artwork{std::nullopt, &willChange};
    Published<std::optional<Source>> blocked{std::nullopt, &willChange};

    // Seconds of playback at `stamp`, a wall-clock time (`Clock::wall`). Plain fields: rewritten on
    // every accepted report, never announced.
    double position = 0;
    double stamp = 0;

    // Listens to the players and polls the running ones once; nothing while already started.
    void start();
    // Stops listening, clears the shown track and drops every answer still to come.
    void stop();
    bool started() const { return started_; }

    // Seconds played at the wall-clock time `at`: never negative, held at the duration when the
    // track has one.
    double elapsed(double at) const;

    // The transport: play or pause (or open a player when none runs), next and previous track.
    void toggle();
    void next();
    void previous();

    // The player's own name (its MPRIS Identity) of the shown track, empty when it gives none.
    QString identity() const;

    // Runs the scripted reports of the command-line self-test and hands over its seven lines.
    void selfTest(std::function<void(const QStringList& lines)> done);

    // A report from a player's MPRIS Player properties (`PlaybackStatus`, `Metadata`,
    // `Position`), for the player whose bus name is given. Outside input: every type checked.
    static Report report(const QVariantMap& properties, bool spotify);
    // A text as shown: at most `maxGraphemes` graphemes, line breaks and controls as spaces.
    static QString shownText(const QString& text);
    // Whether a bus name is Spotify's player (with or without an instance suffix).
    static bool isSpotifyName(const QString& busName);

    // Merges one report of one player (by bus name) into the state, as from a signal.
    void handle(const Report& report, const QString& busName);

private:
    // `polled`: the report is a poll's answer.
    void merge(const Report& report, const QString& busName, bool polled);
    struct Impl;
    std::unique_ptr<Impl> d;
    bool started_ = false;
    friend struct Impl;
};

} // namespace tw
