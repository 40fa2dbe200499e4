/*
 * Feeds made-up player properties to NowPlaying and PlayerCalls and checks what they show, send
 * and drop. The tests go from the inside out: first report(), which turns raw properties into a
 * track, then handle(), which merges reports of several players, and last the whole path of
 * signals, polls and commands through in-memory players. Time passes only where a test advances
 * the rig's clock, and work waiting in the queue or for an answer moves on only through
 * runPending(), answer() or settle(), so the order of these steps is part of what is checked. The
 * players' log holds the calls sent so far as "bus method" and is cleared where only later calls
 * count. The last test uses the platform shared by the test program and has to clean up after
 * itself.
 */
#include "toys/NowPlayingRig.h"
#include "support/FileBytes.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "platform/PlayerCache.h"
#include "toys/PlayerCalls.h"
#include "toys/RecordPlayer.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tw::test {
namespace {

using Source = NowPlaying::Source;

// The title is there so that a report has something to show besides the field under test, and so
// that a bad field can be seen to leave its neighbours alone.
QVariantMap withMeta(const QString& key, const QVariant& value) {
    QVariantMap meta{{QStringLiteral("xesam:title"), QStringLiteral("T")}, {key, value}};
    return {{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}, {QStringLiteral("Metadata"), meta}};
}

// Players disagree on the types of these fields, so a value of an unexpected type has to read as
// absent instead of spoiling the report. Absent means an empty artist and a duration of 0.
TEST(NowPlayingReport, ArtistAndLengthOfAnyType) {
    struct Case {
        const char* name;
        QVariantMap properties;
        QString artist;
        double duration;
    };
    // Lengths arrive in microseconds and are reported in seconds: 130'973'000 becomes 130.973.
    // Integers of either sign and width and doubles count, while text does not, even when it holds
    // digits. Negative, NaN and infinite lengths become 0, so later arithmetic on the duration
    // never meets them.
    const Case cases[] = {
        {"artist as a string", withMeta("xesam:artist", QStringLiteral("Solo")), "Solo", 0},
        {"artist as a list of three", withMeta("xesam:artist", QStringList{"A", "B", "C"}), "A, B, C", 0},
        {"artist as a number", withMeta("xesam:artist", 5), "", 0},
        {"length int64", withMeta("mpris:length", qint64(130'973'000)), "", 130.973},
        {"length uint64", withMeta("mpris:length", quint64(2'000'000)), "", 2},
        {"length int32", withMeta("mpris:length", qint32(1'500'000)), "", 1.5},
        {"length double", withMeta("mpris:length", 3'250'000.0), "", 3.25},
        {"length string", withMeta("mpris:length", QStringLiteral("3000000")), "", 0},
        {"length negative", withMeta("mpris:length", qint64(-5'000'000)), "", 0},
        {"length not finite", withMeta("mpris:length", std::numeric_limits<double>::quiet_NaN()), "", 0},
        {"length infinite", withMeta("mpris:length", std::numeric_limits<double>::infinity()), "", 0},
    };
    for (const auto& c : cases) {
        const auto r = NowPlaying::report(c.properties, false);
        EXPECT_EQ(r.artist, c.artist) << c.name;
        EXPECT_DOUBLE_EQ(r.duration, c.duration) << c.name;
        EXPECT_EQ(r.title, QStringLiteral("T")) << c.name;
    }
}

// The id tells one track from the next. For Spotify the last two parts of the object path make it,
// so "/com/spotify/track/0Xq7" becomes "spotify:track:0Xq7". Otherwise the track id is joined with
// title, artist and album, because the path alone need not change with the song.
TEST(NowPlayingReport, KeysFromTrackIds) {
    struct Case {
        const char* name;
        bool spotify;
        QVariant trackid;
        QString id;
    };
    // An invalid QVariant stands for a player that sends no track id; the loop below then leaves
    // the key out instead of inserting an empty value.
    const QVariant none;
    // The Spotify form needs both the flag and a track or episode path: the same path from another
    // player gets the joined form. NoTrack, a missing id and a number give an empty id, even
    // though title, artist and album are there.
    const Case cases[] = {
        {"spotify track", true, QVariant::fromValue(QDBusObjectPath("/com/spotify/track/0Xq7")), "spotify:track:0Xq7"},
        {"spotify episode", true, QVariant::fromValue(QDBusObjectPath("/com/spotify/episode/9Zz")), "spotify:episode:9Zz"},
        {"spotify other path", true, QVariant::fromValue(QDBusObjectPath("/com/spotify/ad/1")), "/com/spotify/ad/1|T|Ar|Al"},
        {"other player", false, QVariant::fromValue(QDBusObjectPath("/org/mpv/Track/3")), "/org/mpv/Track/3|T|Ar|Al"},
        {"spotify-like path from another player", false, QVariant::fromValue(QDBusObjectPath("/com/spotify/track/1")),
         "/com/spotify/track/1|T|Ar|Al"},
        {"trackid as a string", false, QStringLiteral("/x/1"), "/x/1|T|Ar|Al"},
        {"NoTrack", false, QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")), ""},
        {"absent", false, none, ""},
        {"wrong type", false, 12, ""},
    };
    for (const auto& c : cases) {
        QVariantMap meta{{"xesam:title", "T"}, {"xesam:artist", QStringList{"Ar"}}, {"xesam:album", "Al"}};
        if (c.trackid.isValid()) meta.insert("mpris:trackid", c.trackid);
        const auto r = NowPlaying::report({{"PlaybackStatus", "Playing"}, {"Metadata", meta}}, c.spotify);
        EXPECT_EQ(r.id, c.id) << c.name;
    }
}

// Status and metadata of the wrong type read as empty and do not stop the position from being
// read.
TEST(NowPlayingReport, PositionArtworkAndIllTypedFields) {
    const auto r = NowPlaying::report({{"PlaybackStatus", 3},
                                       {"Metadata", QStringLiteral("not a map")},
                                       {"Position", qint64(-4'000'000)}},
                                      false);
    EXPECT_TRUE(r.state.isEmpty());
    EXPECT_TRUE(r.title.isEmpty());
    ASSERT_TRUE(r.position);
    // The sign survives here: -4'000'000 microseconds is reported as -4 seconds. It is elapsed()
    // that later keeps the shown time from going below zero.
    EXPECT_DOUBLE_EQ(*r.position, -4.0);
    // A position given as text counts as none, which differs from a position of 0: without one,
    // the model has to go on from its own reckoning or ask the player.
    EXPECT_FALSE(NowPlaying::report({{"Position", "12"}}, false).position);
    const auto art = NowPlaying::report(withMeta("mpris:artUrl", QStringLiteral("file:///tmp/c.png")), false);
    ASSERT_TRUE(art.artwork);
    EXPECT_EQ(art.artwork->toLocalFile(), QStringLiteral("/tmp/c.png"));
    // An address without a scheme cannot be fetched or opened, so it gives no artwork at all
    // rather than an unusable URL.
    EXPECT_FALSE(NowPlaying::report(withMeta("mpris:artUrl", QStringLiteral("relative/c.png")), false).artwork);
}

// Counts user-visible characters. The finder starts at position 0 and toNextBoundary() returns -1
// past the end, so each step that succeeds closes one grapheme and an empty text gives 0.
int graphemes(const QString& s) {
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    while (f.toNextBoundary() >= 0) ++n;
    return n;
}

TEST(NowPlayingReport, ShownTextIsCutAndHasNoControls) {
    // Three emoji of two UTF-16 units each and two joiners make 8 QChars, so a cut that counted
    // QChars would end inside a family and show a broken one.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // one grapheme
    struct Case {
        const char* name;
        QString in;
        QString out; // empty: only the checks below
    };
    // Each control, line separator or direction mark becomes one space, and runs are not
    // collapsed: the "\r" and U+2028 before "here" leave two spaces. Replacing instead of deleting
    // keeps the words on both sides apart.
    const Case cases[] = {
        {"line breaks", "Two\nlines\r\u2028here", "Two lines  here"},
        {"controls", QString("a\tb") + QChar(0x07) + "c" + QChar(0x85), "a b c "},
        {"direction override", QString("abc") + QChar(0x202E) + "def", "abc def"},
        {"plain", "Frost at Eight", "Frost at Eight"},
    };
    for (const auto& c : cases) EXPECT_EQ(NowPlaying::shownText(c.in), c.out) << c.name;

    // About a million characters, each a grapheme of its own, so here the limit on graphemes is
    // also the length of the result.
    const QString huge(1 << 20, QLatin1Char('x'));
    EXPECT_EQ(NowPlaying::shownText(huge).size(), NowPlaying::maxGraphemes);
    QString families;
    // The check needs more families than maxGraphemes allows; with fewer, nothing would be cut and
    // the count below would not match the limit.
    for (int i = 0; i < 300; ++i) families += family;
    const QString cut = NowPlaying::shownText(families);
    EXPECT_EQ(graphemes(cut), NowPlaying::maxGraphemes);
    EXPECT_EQ(cut, families.left(NowPlaying::maxGraphemes * family.size())) << "cut inside a grapheme";
    // Texts are cut where a report is read.
    EXPECT_EQ(NowPlaying::report(withMeta("xesam:album", huge), false).album.size(), NowPlaying::maxGraphemes);
}

// Only the exact name, or that name followed by a dot and an instance, is Spotify. A plain prefix
// test would also accept "spotifyd" and "spotify_fake".
TEST(NowPlayingSources, SpotifyByBusName) {
    const std::pair<const char*, bool> cases[] = {
        {"org.mpris.MediaPlayer2.spotify", true},
        {"org.mpris.MediaPlayer2.spotify.instance4711", true},
        {"org.mpris.MediaPlayer2.spotifyd", false},
        {"org.mpris.MediaPlayer2.mpv", false},
        {"org.mpris.MediaPlayer2.spotify_fake", false},
    };
    for (const auto& [name, spotify] : cases) EXPECT_EQ(NowPlaying::isSpotifyName(name), spotify) << name;
    // Spotify moves to the front and the others are sorted by name, so the order in which players
    // are polled does not depend on the order in which the bus lists them.
    EXPECT_EQ(Players::spotifyFirst({"org.mpris.MediaPlayer2.vlc", "org.mpris.MediaPlayer2.mpv",
                                     "org.mpris.MediaPlayer2.spotify"}),
              (QStringList{"org.mpris.MediaPlayer2.spotify", "org.mpris.MediaPlayer2.mpv", "org.mpris.MediaPlayer2.vlc"}));
}

// A report from another source replaces the shown track if it is playing, or if the shown one is
// not. "Paused" and "Buffering" therefore leave a playing Spotify track alone, but "Paused" does
// take over from a paused one. The status is compared without regard to case.
TEST(NowPlayingMerge, OtherSourceTakesOverByState) {
    struct Case {
        const char* name;
        bool spotifyPlays;
        QString musicState;
        Source shown;
    };
    const Case cases[] = {
        {"paused music while spotify plays", true, "Paused", Source::spotify},
        {"buffering music while spotify plays", true, "Buffering", Source::spotify},
        {"playing music while spotify plays", true, "Playing", Source::music},
        {"playing in lower case", true, "playing", Source::music},
        {"paused music while spotify is paused", false, "Paused", Source::music},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        rig.handle({.status = c.spotifyPlays ? "Playing" : "Paused", .title = "S", .positionUs = 0}, spotifyBus);
        rig.handle({.status = c.musicState, .title = "M", .positionUs = 0}, mpvBus);
        // Stops this test when no track is shown, since the next line reads through the optional.
        ASSERT_TRUE(rig.model->track.get()) << c.name;
        EXPECT_EQ(rig.model->track.get()->source, c.shown) << c.name;
    }
}

// The takeover rule also holds between two players of the same source, so the model has to
// remember which bus the shown track came from, not just that it came from a music player.
TEST(NowPlayingMerge, MusicPlayersTakeOverFromEachOther) {
    NowPlayingRig rig;
    rig.handle({.status = "Playing", .title = "From mpv", .positionUs = 0}, mpvBus);
    rig.handle({.status = "Paused", .title = "From vlc", .positionUs = 0}, vlcBus);
    EXPECT_EQ(rig.title(), QStringLiteral("From mpv")) << "a paused player took over a playing one";
    // A stop clears the track only when it comes from the player that is shown; vlc is not shown
    // yet, so mpv's track stays.
    rig.handle({.status = "Stopped"}, vlcBus);
    EXPECT_EQ(rig.title(), QStringLiteral("From mpv")) << "another player's stop cleared the shown track";
    rig.handle({.status = "Playing", .title = "From vlc", .positionUs = 0}, vlcBus);
    EXPECT_EQ(rig.title(), QStringLiteral("From vlc"));
    EXPECT_EQ(rig.model->track.get()->source, Source::music);
    // So far the reports were handed straight to the model. Now the players are put on the bus as
    // well, so that their leaving can be seen. The Props for vlc name no status and so count as
    // playing, while mpv is paused and cannot take over when start() polls both.
    rig.players.add(vlcBus, Props{.title = "From vlc", .positionUs = 0}.map());
    rig.players.add(mpvBus, Props{.status = "Paused", .title = "From mpv", .positionUs = 0}.map());
    rig.model->start();
    rig.settle();
    rig.players.remove(mpvBus);
    EXPECT_EQ(rig.title(), QStringLiteral("From vlc")) << "the quit of a player not shown changed the track";
    rig.players.remove(vlcBus);
    EXPECT_FALSE(rig.model->track.get());
}

// Each report comes from the player already shown, so it is not turned away by the takeover rule.
// A track needs a title or an id to stay, and "Stopped" clears even when a title is still sent.
// Playing has to go false together with the track.
TEST(NowPlayingMerge, ReportsThatClear) {
    struct Case {
        const char* name;
        Props report;
    };
    const Case cases[] = {
        {"playing without title and id", {.status = "Playing", .title = ""}},
        {"stopped", {.status = "Stopped", .title = "A"}},
        {"NoTrack without title", {.status = "Playing", .title = "", .trackid = "/org/mpris/MediaPlayer2/TrackList/NoTrack"}},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        rig.handle({.title = "A", .positionUs = 0}, mpvBus);
        rig.handle(c.report, mpvBus);
        EXPECT_FALSE(rig.model->track.get()) << c.name;
        EXPECT_FALSE(rig.model->playing.get()) << c.name;
    }
}

// Views redraw on change signals, so an equal report must not raise any. Position and stamp form a
// pair, the needle at a moment, and are renewed silently: started at 0 and reported again 5
// seconds later, the pair becomes 5.0 and now.
TEST(NowPlayingMerge, SameReportTwiceAnnouncesNothingButRenewsPosition) {
    NowPlayingRig rig;
    const Props p{.title = "A", .trackid = "/t/1"};
    rig.handle(p, mpvBus);
    EXPECT_EQ(rig.trackChanges, 1);
    EXPECT_EQ(rig.playingChanges, 1);
    rig.clock.advance(5);
    rig.handle(p, mpvBus);
    EXPECT_EQ(rig.trackChanges, 1);
    EXPECT_EQ(rig.playingChanges, 1);
    EXPECT_DOUBLE_EQ(rig.model->stamp, rig.now());
    EXPECT_DOUBLE_EQ(rig.model->position, 5.0) << "the needle should run on through a report without a position";
}

// The pause carries no position, so the model fixes the needle itself: 10 seconds reported plus 7
// played is 17. The 30 seconds after the pause must add nothing.
TEST(NowPlayingMerge, PauseFreezesTheNeedle) {
    NowPlayingRig rig;
    rig.handle({.title = "A", .positionUs = 10'000'000}, mpvBus);
    rig.clock.advance(7);
    rig.handle({.status = "Paused", .title = "A"}, mpvBus);
    rig.clock.advance(30);
    EXPECT_FALSE(rig.model->playing.get());
    EXPECT_DOUBLE_EQ(rig.model->elapsed(rig.now()), 17.0);
}

// A signal often names the new track without its position. The model then shows 0, not the old
// track's 12 seconds, and asks the player once.
TEST(NowPlayingMerge, NewTrackStartsAtZeroAndPolls) {
    NowPlayingRig rig;
    rig.players.add(mpvBus, Props{.title = "B", .positionUs = 12'000'000}.map());
    rig.model->start();
    rig.settle();
    ASSERT_EQ(rig.title(), QStringLiteral("B"));
    rig.players.log.clear();
    // The stored properties are what a later GetAll answers with, so they are set before the
    // signal that triggers the poll. The signal itself leaves the position out.
    rig.players.setProperties(mpvBus, Props{.title = "C", .positionUs = 3'000'000}.map());
    rig.players.signal(mpvBus, Props{.title = "C"}.map());
    EXPECT_EQ(rig.title(), QStringLiteral("C"));
    EXPECT_DOUBLE_EQ(rig.model->position, 0.0);
    EXPECT_EQ(rig.players.log, QStringList{mpvBus + " GetAll"});
    // Until the poll is answered the needle stands at 0; the answer moves it to 3.
    rig.settle();
    EXPECT_DOUBLE_EQ(rig.model->position, 3.0);
}

// elapsed() adds the time since the stamp to the position and then limits the sum: 90 + 50 is held
// at the duration of 100, and -20 + 1 is raised to 0. A duration of 0 means the length is unknown,
// so nothing is capped and 10 + 1000 gives 1010.
TEST(NowPlayingMerge, ElapsedStaysWithinTheTrack) {
    struct Case {
        const char* name;
        double position;
        double duration;
        double later;
        double elapsed;
    };
    const Case cases[] = {
        {"runs", 10, 100, 5, 15},
        {"stops at the duration", 90, 100, 50, 100},
        {"position beyond the length", 250, 100, 0, 100},
        {"never negative", -20, 100, 1, 0},
        {"runs on without a duration", 10, 0, 1000, 1010},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        rig.handle({.title = "A", .lengthUs = qint64(c.duration * 1e6), .positionUs = qint64(c.position * 1e6)}, mpvBus);
        rig.clock.advance(c.later);
        EXPECT_DOUBLE_EQ(rig.model->elapsed(rig.now()), c.elapsed) << c.name;
    }
    // Without a track there is nothing to reckon from, and the answer is 0 instead of the time
    // since an unset stamp.
    NowPlayingRig none;
    EXPECT_EQ(none.model->elapsed(none.now()), 0.0);
}

// start() may be called again while running and must not poll twice. After stop() a new start()
// has to do the full work again, because the track was cleared and signals were missed in between.
TEST(NowPlayingMerge, StopThenStartListensAndPollsAgain) {
    NowPlayingRig rig;
    rig.players.add(spotifyBus, Props{.title = "S", .positionUs = 0}.map());
    rig.players.add(mpvBus, Props{.status = "Paused", .title = "M", .positionUs = 0}.map());
    rig.model->start();
    rig.model->start();
    // Only Spotify's call is out yet: calls go one at a time, and mpv's waits until the first is
    // answered in settle().
    EXPECT_EQ(rig.players.log, (QStringList{spotifyBus + " GetAll"}));
    rig.settle();
    EXPECT_EQ(rig.players.log, (QStringList{spotifyBus + " GetAll", mpvBus + " GetAll"}));
    EXPECT_EQ(rig.title(), QStringLiteral("S"));
    rig.model->stop();
    EXPECT_FALSE(rig.players.listening());
    EXPECT_FALSE(rig.model->track.get());
    rig.players.log.clear();
    rig.model->start();
    rig.settle();
    EXPECT_TRUE(rig.players.listening());
    EXPECT_EQ(rig.players.log, (QStringList{spotifyBus + " GetAll", mpvBus + " GetAll"}));
    EXPECT_EQ(rig.title(), QStringLiteral("S"));
}

// Signals carry the sender's connection, and only the connection that owns the player's bus name
// is believed. What passes is merged over the cached properties before a report is made.
TEST(NowPlayingSignals, OnlyTheOwnersMergedSignalsCount) {
    NowPlayingRig rig;
    rig.players.add(spotifyBus, Props{.title = "S", .positionUs = 0}.map());
    rig.model->start();
    rig.settle();
    ASSERT_EQ(rig.title(), QStringLiteral("S"));
    // Another connection pretends to be the player.
    rig.players.signal(spotifyBus, Props{.title = "Forged"}.map(), QStringLiteral(":1.999"));
    EXPECT_EQ(rig.title(), QStringLiteral("S"));
    // A partial signal keeps the cached metadata; a status in lower case counts.
    rig.players.signal(spotifyBus, {{"PlaybackStatus", "paused"}});
    EXPECT_EQ(rig.title(), QStringLiteral("S"));
    EXPECT_FALSE(rig.model->playing.get());
    // A signal without status or metadata makes no report.
    const int before = rig.trackChanges + rig.playingChanges;
    // Volume changes concern nothing that is shown, so they must cause no notifications.
    rig.players.signal(spotifyBus, {{"Volume", 0.5}});
    EXPECT_EQ(rig.trackChanges + rig.playingChanges, before);
    // A restarted player (a new owner) is a quit: its track goes.
    rig.players.add(spotifyBus, {});
    EXPECT_FALSE(rig.model->track.get());
}

// PlayerCalls sends the next call only when the last is answered. Otherwise "Next" and "Previous"
// could overtake each other, or a poll could read the state from before a command queued ahead of
// it.
TEST(PlayerCallsQueue, OneCallAtATimeInOrder) {
    NowPlayingRig rig;
    rig.players.add(spotifyBus, {});
    rig.players.add(mpvBus, {});
    PlayerCalls calls(rig.players);
    QStringList answered;
    calls.poll(spotifyBus, [&](auto p) { answered << "poll spotify"; });
    calls.poll(mpvBus, [&](auto p) { answered << "poll mpv"; });
    // A poll for a player that already has one waiting is dropped together with its callback, as
    // one answer serves both. Commands are not merged this way.
    calls.poll(mpvBus, [&](auto p) { answered << "poll mpv again"; });
    calls.command(mpvBus, "Next", [&](bool) { answered << "next"; });
    calls.command(mpvBus, "Previous", [&](bool) { answered << "previous"; });
    EXPECT_EQ(rig.players.pending.size(), 1u) << "a second call went out before the first answered";
    // Each answer lets the next call out, so the loop runs until answer() finds nothing pending.
    while (rig.players.answer()) {
    }
    EXPECT_EQ(answered, (QStringList{"poll spotify", "poll mpv", "next", "previous"}));
    EXPECT_EQ(rig.players.log, (QStringList{spotifyBus + " GetAll", mpvBus + " GetAll", mpvBus + " Next", mpvBus + " Previous"}));
}

// A player that hangs must not block the others. After the timeout its command counts as failed
// and the queue moves on, and an answer that comes later must not report a second result.
TEST(PlayerCallsQueue, TimeoutFreesTheQueueAndLateAnswersGoNowhere) {
    NowPlayingRig rig;
    rig.players.add(spotifyBus, {});
    rig.players.add(mpvBus, {});
    PlayerCalls calls(rig.players);
    std::vector<bool> results;
    calls.command(spotifyBus, "Play", [&](bool ok) { results.push_back(ok); });
    calls.command(mpvBus, "Pause", [&](bool ok) { results.push_back(ok); });
    // The platform call gets the same limit as the queue's own timer.
    EXPECT_DOUBLE_EQ(rig.players.pending.front().timeout, PlayerCalls::timeout);
    rig.clock.advance(PlayerCalls::timeout);
    rig.queue.runPending();
    EXPECT_EQ(results, std::vector<bool>{false});
    // The hung call is still pending at the platform while the second is already out, so both are
    // listed.
    ASSERT_EQ(rig.players.pending.size(), 2u) << "the hung call held the queue";
    rig.players.answer(); // the hung player answers at last
    EXPECT_EQ(results, std::vector<bool>{false});
    rig.players.answer();
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
}

// stop() has to cover three kinds of work: the Spotify poll already sent, whose answer must be
// ignored, and the mpv poll and the toggle still queued, which must not go out. Spotify is polled
// first although mpv was added first.
TEST(NowPlayingQueue, AnswersAskedBeforeStopAreDropped) {
    NowPlayingRig rig;
    rig.players.add(mpvBus, Props{.title = "Late", .positionUs = 0}.map());
    rig.players.add(spotifyBus, Props{.title = "S", .positionUs = 0}.map());
    rig.model->start();
    rig.model->toggle();
    rig.model->stop();
    rig.settle();
    EXPECT_FALSE(rig.model->track.get());
    EXPECT_FALSE(rig.model->playing.get());
    EXPECT_EQ(rig.players.log, QStringList{spotifyBus + " GetAll"}) << "calls queued before stop() still went out";
}

// The display changes at once, before the player answers, so a press feels immediate. The needle
// freezes at 20 + 3 = 23 and stays there ten seconds on. If the player refuses, playing has to
// come back, because no signal will correct it.
TEST(NowPlayingCommands, OptimisticToggleAndItsUndo) {
    NowPlayingRig rig;
    rig.players.add(spotifyBus, Props{.title = "S", .positionUs = 20'000'000}.map());
    rig.model->start();
    rig.settle();
    rig.clock.advance(3);
    rig.players.log.clear();
    rig.model->toggle();
    EXPECT_FALSE(rig.model->playing.get());
    EXPECT_DOUBLE_EQ(rig.model->elapsed(rig.now() + 10), 23.0);
    EXPECT_EQ(rig.players.log, QStringList{spotifyBus + " Pause"});
    rig.players.answer(false);
    EXPECT_TRUE(rig.model->playing.get());
    // A refusal by itself does not count as the player being blocked.
    EXPECT_FALSE(rig.model->blocked.get());
}

// A command goes to the player whose track is shown. If that player is gone or no track is shown,
// it goes to a running one, Spotify before others.
TEST(NowPlayingCommands, TargetsAndVerbs) {
    struct Case {
        const char* name;
        QStringList running;
        std::optional<QString> shownFrom; // a track reported by this player first
        void (NowPlaying::*command)();
        QString sent;
    };
    // In the last case the shown track is playing, yet "Play" is sent: its player has left, so its
    // state says nothing about mpv, the one now addressed.
    const Case cases[] = {
        {"previous on spotify", {spotifyBus}, std::nullopt, &NowPlaying::previous, spotifyBus + " Previous"},
        {"previous on music", {mpvBus}, std::nullopt, &NowPlaying::previous, mpvBus + " Previous"},
        {"both running, no track: spotify", {mpvBus, spotifyBus}, std::nullopt, &NowPlaying::next, spotifyBus + " Next"},
        {"the shown track's player", {mpvBus, spotifyBus}, mpvBus, &NowPlaying::next, mpvBus + " Next"},
        {"the shown track's player has gone", {mpvBus}, spotifyBus, &NowPlaying::toggle, mpvBus + " Play"},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        rig.model->start();
        for (const QString& name : c.running) rig.players.add(name, {});
        // Hands the model a report directly, so the track can come from a player that is not on
        // the bus.
        if (c.shownFrom) rig.handle({.title = "Shown", .positionUs = 0}, *c.shownFrom);
        // Taken before the polls are answered, to show that neither those empty answers nor the
        // command itself changes the state. Guessing ahead is only right for the player whose
        // state is known.
        const bool playing = rig.model->playing.get();
        rig.settle();
        rig.players.log.clear();
        (rig.model.get()->*c.command)();
        ASSERT_FALSE(rig.players.log.isEmpty()) << c.name;
        EXPECT_EQ(rig.players.log.first(), c.sent) << c.name;
        EXPECT_EQ(rig.model->playing.get(), playing) << c.name << ": the state changed before the answer";
    }
    // With no player on the bus nothing can be sent. The two commands together open a player once,
    // not twice.
    NowPlayingRig nobody;
    nobody.model->start();
    nobody.model->toggle();
    nobody.model->next();
    EXPECT_EQ(nobody.players.opened, 1);
    EXPECT_TRUE(nobody.players.log.isEmpty());
}

// A stopped player shows no track, so after "Play" there is no state to guess from and the model
// has to ask. Setting the new properties before settle() makes the one poll find the track.
TEST(NowPlayingCommands, PlayWithNoTrackShownPollsOnce) {
    NowPlayingRig rig;
    rig.players.add(mpvBus, Props{.status = "Stopped"}.map());
    rig.model->start();
    rig.settle();
    rig.players.log.clear();
    rig.model->toggle();
    rig.players.setProperties(mpvBus, Props{.title = "Now on", .positionUs = 1'000'000}.map());
    rig.settle();
    EXPECT_EQ(rig.players.log, (QStringList{mpvBus + " Play", mpvBus + " GetAll"}));
    EXPECT_EQ(rig.title(), QStringLiteral("Now on"));
    EXPECT_TRUE(rig.model->playing.get());
}

// A player may accept a command and then do nothing. The display, changed in advance, would stay
// wrong unless the model asks again, so it polls one second later if no report has come. The two
// waits of 0.9 and 0.2 seconds lie on both sides of that moment.
TEST(NowPlayingCommands, SilentPlayerIsPolledOneSecondAfterACommand) {
    for (bool reports : {false, true}) {
        NowPlayingRig rig;
        rig.players.add(mpvBus, Props{.status = "Paused", .title = "A", .positionUs = 0}.map());
        rig.model->start();
        rig.settle();
        rig.model->toggle();
        EXPECT_TRUE(rig.model->playing.get());
        rig.players.answer(); // accepted, but the player does nothing
        if (reports) rig.players.signal(mpvBus, {{"PlaybackStatus", "Playing"}});
        rig.players.log.clear();
        rig.clock.advance(0.9);
        rig.queue.runPending();
        EXPECT_TRUE(rig.players.log.isEmpty());
        rig.clock.advance(0.2);
        rig.queue.runPending();
        // A report after the command answers it; without one, one poll shows the truth.
        if (reports) {
            EXPECT_TRUE(rig.players.log.isEmpty()) << "a poll followed a command the player had answered";
        } else {
            EXPECT_EQ(rig.players.log, QStringList{mpvBus + " GetAll"});
            rig.settle();
            EXPECT_FALSE(rig.model->playing.get()) << "the optimistic play stood though the player stayed paused";
        }
    }
}

// How many calls of `method` the player was sent.
int calls(const NowPlayingRig& rig, const QString& bus, const char* method) {
    return int(rig.players.log.count(bus + QLatin1Char(' ') + QLatin1String(method)));
}

// A new track without a usable position triggers a poll. If the answer lacks one too, asking again
// would go on without end, so the model has to remember that it already asked for this track. A
// wrong type, a value out of bounds and infinity all count as no position.
TEST(NowPlayingPolls, PositionIsAskedForOncePerTrack) {
    struct Case {
        const char* name;
        QVariant position; // invalid: none
    };
    const Case cases[] = {
        {"no position", QVariant()},
        {"a position of another type", QStringLiteral("12")},
        {"a position beyond the bound", qint64(4'000'000'000'000'000)},
        {"a position that is not finite", std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        // Props leaves the position out, and the value under test is put in by hand because Props
        // takes only microseconds.
        auto properties = [&](const QString& title, const QString& status = "Playing") {
            QVariantMap p = Props{.status = status, .title = title}.map();
            if (c.position.isValid()) p.insert("Position", c.position);
            return p;
        };
        rig.players.add(mpvBus, properties("A"));
        rig.model->start();
        rig.settle();
        ASSERT_EQ(rig.title(), QStringLiteral("A")) << c.name;
        EXPECT_EQ(calls(rig, mpvBus, "GetAll"), 1) << c.name << ": the answer to a poll asked for another";

        // A new track is polled for its position once; pausing and playing it again is not.
        rig.players.setProperties(mpvBus, properties("B"));
        rig.players.signal(mpvBus, properties("B"));
        rig.settle();
        EXPECT_EQ(calls(rig, mpvBus, "GetAll"), 2) << c.name;
        // The status changes, but the track does not, so no new poll is due, however often this
        // repeats.
        for (const char* status : {"Paused", "Playing", "Paused", "Playing"}) {
            rig.clock.advance(1);
            rig.players.setProperties(mpvBus, properties("B", status));
            rig.players.signal(mpvBus, {{"PlaybackStatus", status}});
            rig.settle();
        }
        EXPECT_TRUE(rig.model->playing.get()) << c.name;
        EXPECT_EQ(calls(rig, mpvBus, "GetAll"), 2) << c.name;
        EXPECT_EQ(rig.title(), QStringLiteral("B")) << c.name;
    }
}

// A player that announces a new track thousands of times a second, and answers every call at
// once: what it costs is bounded by time, not by what it sends.
TEST(NowPlayingSignals, FloodIsMergedAndLooksUpNoCovers) {
    NowPlayingRig rig;
    // Each number gives a new title, id and cover address, so no two signals describe the same
    // track. The metadata is taken out as a copy and has to be written back after the change.
    auto track = [](int i) {
        QVariantMap p = Props{.title = QStringLiteral("T%1").arg(i), .trackid = QStringLiteral("/t/%1").arg(i)}.map();
        QVariantMap meta = p["Metadata"].toMap();
        meta["mpris:artUrl"] = QStringLiteral("https://img.test/%1.png").arg(i);
        p["Metadata"] = meta;
        return p;
    };
    rig.players.add(mpvBus, track(0));
    rig.model->start();
    rig.settle();
    // 4000 signals in 2 seconds leave half a millisecond between them, with each poll answered
    // right away.
    const double seconds = 2;
    const int signals = 4000;
    for (int i = 1; i <= signals; ++i) {
        rig.players.setProperties(mpvBus, track(i));
        rig.players.signal(mpvBus, track(i));
        rig.clock.advance(seconds / signals);
        rig.settle();
    }
    // The first signal at once, then at most one merged report in each interval; each report
    // brings a poll for the position, whose answer may name a newer track still.
    const int reports = int(seconds / NowPlaying::reportInterval) + 2;
    // The first 1 is the track from start(); each report can then change the track twice, once by
    // its signal and once by the poll's answer. If the interval were 0.5 seconds, reports would be
    // 2 / 0.5 + 2 = 6, allowing 13 changes and 7 polls.
    EXPECT_LE(rig.trackChanges, 1 + 2 * reports);
    EXPECT_LE(calls(rig, mpvBus, "GetAll"), 1 + reports);
    EXPECT_TRUE(rig.http.log.isEmpty()) << "a cover was looked up for a track shown "
                                        << NowPlaying::reportInterval << " s";
    // The last signal is not lost, and its cover is looked up once it has stayed.
    rig.clock.advance(NowPlaying::reportInterval);
    rig.settle();
    EXPECT_EQ(rig.title(), QStringLiteral("T%1").arg(signals));
    const QString last = QStringLiteral("https://img.test/%1.png").arg(signals);
    // The picture has to be in place before the lookup, since the request is answered from these
    // bodies.
    rig.http.bodies[last] = pngBytes(8, 8);
    rig.lookUpCovers();
    EXPECT_EQ(rig.http.log, QList<QUrl>{QUrl(last)});
    EXPECT_TRUE(rig.model->artwork.get());
}

// A seek signal makes the model poll for the new position, so dragging a slider would send one
// call per step. Seeks within an interval share one poll, but the last must still be followed by a
// poll or the needle would stay at an older place.
TEST(NowPlayingSignals, SeeksAreMerged) {
    NowPlayingRig rig;
    rig.players.add(mpvBus, Props{.title = "A", .positionUs = 0}.map());
    rig.model->start();
    rig.settle();
    const double seconds = 1;
    const int seeks = 1000;
    for (int i = 0; i < seeks; ++i) {
        rig.players.setProperties(mpvBus, Props{.title = "A", .positionUs = i * 1000}.map());
        rig.players.seek(mpvBus);
        rig.clock.advance(seconds / seeks);
        rig.settle();
    }
    rig.clock.advance(NowPlaying::reportInterval);
    rig.settle();
    EXPECT_LE(calls(rig, mpvBus, "GetAll"), 1 + int(seconds / NowPlaying::reportInterval) + 2);
    // The last seek is followed by a poll: the needle stands where the player does.
    EXPECT_DOUBLE_EQ(rig.model->position, (seeks - 1) * 1000 / 1e6);
}

// The first signal is reported at once, and the second is held until the interval ends. When the
// player quits in between, the held report has to be dropped along with the track.
TEST(NowPlayingSignals, SignalsOfAPlayerThatQuitAreNotReported) {
    NowPlayingRig rig;
    rig.players.add(mpvBus, Props{.title = "A", .positionUs = 0}.map());
    rig.model->start();
    rig.settle();
    rig.players.signal(mpvBus, Props{.title = "B"}.map());
    rig.players.signal(mpvBus, Props{.title = "C"}.map()); // merged, due later
    ASSERT_EQ(rig.title(), QStringLiteral("B"));
    rig.players.remove(mpvBus);
    rig.clock.advance(NowPlaying::reportInterval);
    rig.settle();
    EXPECT_FALSE(rig.model->track.get()) << "a merged signal brought back the track of a player that quit";
}

// PlayerCache shortens what it stores to bound its memory. That is only correct if report() reads
// the same from the shortened copy, so the cache's limits have to stay wide enough for the limits
// applied when reading.
TEST(NowPlayingReport, ReadsTheSameFromWhatTheCacheKeeps) {
    const QString huge(1 << 20, QLatin1Char('x'));
    QStringList manyArtists;
    for (int i = 0; i < 1000; ++i) manyArtists << QString(300, QChar(u'a' + i % 26));
    // The first artist ends one character before the cache's text bound, so the separator and "B"
    // fall across it. A joined text cut in the wrong place would show up here.
    QStringList nearTheBound{QString(PlayerCache::maxText - 1, QLatin1Char('n')), "B"};
    auto with = [](std::initializer_list<std::pair<QString, QVariant>> entries) {
        QVariantMap meta{{"xesam:title", "T"}};
        // insert() replaces an existing key, so a case can override the title "T".
        for (const auto& [k, v] : entries) meta.insert(k, v);
        return QVariantMap{{"PlaybackStatus", "Playing"}, {"Metadata", meta}, {"Position", qint64(3'000'000)}};
    };
    struct Case {
        const char* name;
        QVariantMap properties;
    };
    const Case cases[] = {
        {"a megabyte title and album", with({{"xesam:title", huge}, {"xesam:album", "Line\n" + huge}})},
        {"a thousand long artists", with({{"xesam:artist", manyArtists}})},
        {"artists ending near the bound", with({{"xesam:artist", nearTheBound}})},
        {"a megabyte artist", with({{"xesam:artist", huge}})},
        {"a long object path", with({{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/" + QString(5000, 'p')))}})},
        {"a long spotify path", with({{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/com/spotify/track/" + QString(2000, 'A')))}})},
        {"a long id text", with({{"mpris:trackid", huge}})},
        {"a long artwork address", with({{"mpris:artUrl", "https://img.test/" + huge}})},
        {"numbers of other types", with({{"mpris:length", quint64(5'000'000)}, {"xesam:title", 7}})},
        {"a long status", {{"PlaybackStatus", "Playing" + huge}, {"Metadata", QVariantMap{{"xesam:title", "T"}}}}},
        {"metadata of another type", {{"PlaybackStatus", "Paused"}, {"Metadata", huge}, {"Position", huge}}},
    };
    for (const auto& c : cases) {
        const QVariantMap kept = PlayerCache::kept(c.properties);
        // The id is built differently for Spotify, so both readings have to survive the
        // shortening.
        for (bool spotify : {false, true}) {
            const auto whole = NowPlaying::report(c.properties, spotify), cut = NowPlaying::report(kept, spotify);
            EXPECT_EQ(cut.state, whole.state) << c.name;
            EXPECT_EQ(cut.title, whole.title) << c.name;
            EXPECT_EQ(cut.artist, whole.artist) << c.name;
            EXPECT_EQ(cut.album, whole.album) << c.name;
            EXPECT_EQ(cut.id, whole.id) << c.name;
            EXPECT_EQ(cut.duration, whole.duration) << c.name;
            EXPECT_EQ(cut.position, whole.position) << c.name;
            EXPECT_EQ(cut.artwork, whole.artwork) << c.name;
        }
    }
}

// Showing the record starts the shared model and hiding it stops it, so nothing listens to players
// while nobody looks. Showing it twice in a row counts as one showing.
TEST(RecordPlayerMonitor, ListensOnlyWhileShownAndPollsOncePerShowing) {
    installSharedPlatform();
    MemoryPlayers& players = sharedPlatform().players;
    players.add(mpvBus, Props{.title = "Shared", .positionUs = 0}.map());
    RecordPlayer player(NowPlaying::shared(), Prefs::shared(), Lang::shared());
    player.setVisible(true);
    player.setVisible(true);
    EXPECT_TRUE(players.listening());
    EXPECT_EQ(players.log, QStringList{mpvBus + " GetAll"});
    while (players.answer()) {
    }
    EXPECT_TRUE(NowPlaying::shared().track.get());
    player.setVisible(false);
    EXPECT_FALSE(players.listening());
    EXPECT_FALSE(NowPlaying::shared().track.get());
    // Nothing listens now, so the new title must not reach the model even though the player is
    // still on the bus.
    players.signal(mpvBus, Props{.title = "While hidden"}.map());
    EXPECT_FALSE(NowPlaying::shared().track.get());
    players.log.clear();
    player.setVisible(true);
    EXPECT_EQ(players.log, QStringList{mpvBus + " GetAll"});
    player.setVisible(false);
    // Players, unanswered calls and log belong to the shared platform and outlive this test. What
    // stayed behind would turn up in later tests, such as the poll of the last showing, which was
    // never answered.
    players.remove(mpvBus);
    players.pending.clear();
    players.log.clear();
}

} // namespace
} // namespace tw::test
