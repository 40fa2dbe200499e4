// The command line's self-test of the now-playing model: scripted player reports, as a player on
// the bus would give them, fed straight to the model without listening to the bus.
#include "toys/NowPlaying.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"

#include <QDBusObjectPath>

#include <cmath>
#include <memory>

namespace tw {

namespace {

// The bus name decides the source in `merge`, while the flag given to `report` decides how the
// track id is read, so each scripted call must pass a name and a flag that agree.
const QString spotifyPlayer = QStringLiteral("org.mpris.MediaPlayer2.spotify");
// A music player that is not on the bus: polls of it find nothing.
const QString musicPlayer = QStringLiteral("org.mpris.MediaPlayer2.tindlewick-selftest");

// Empty texts, a zero length and a missing position are left out of the maps rather than stored as
// empty values, so `report` meets them as absent properties. The position goes from seconds to
// whole microseconds: 30.5 becomes 30500000.
QVariantMap sample(const QString& state, const QString& title, const QString& artist, const QString& album,
                   qint64 lengthMicroseconds, const QString& trackid, std::optional<double> position) {
    QVariantMap meta;
    if (!title.isEmpty()) meta.insert(QStringLiteral("xesam:title"), title);
    if (!artist.isEmpty()) meta.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    if (!album.isEmpty()) meta.insert(QStringLiteral("xesam:album"), album);
    if (lengthMicroseconds > 0) meta.insert(QStringLiteral("mpris:length"), lengthMicroseconds);
    // Stored as an object path, not a string, so this takes the first branch of `trackId`.
    if (!trackid.isEmpty()) meta.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackid)));
    QVariantMap properties{{QStringLiteral("PlaybackStatus"), state}, {QStringLiteral("Metadata"), meta}};
    if (position) properties.insert(QStringLiteral("Position"), qint64(std::llround(*position * 1e6)));
    return properties;
}

// Cuts the fraction instead of rounding, so the moments between a report and its line seldom show:
// 30.5 s and a little more still prints 30.
QString whole(double seconds) { return QString::number(qint64(std::trunc(seconds))); }

struct Run {
    // Held by reference through all the delayed steps, so the model has to outlive the run.
    NowPlaying& model;
    std::function<void(const QStringList&)> done;
    QStringList lines;

    QString artworkSize() const {
        const auto& art = model.artwork.get();
        if (!art) return QStringLiteral("none");
        return QString::number(art->width()) + QChar(0x00D7) + QString::number(art->height());
    }
    // Waits up to 10 s for a cover, looking every 0.2 s.
    static void waitForArt(std::shared_ptr<Run> run, int tries, std::function<void()> then) {
        // With a cover already there, `then` runs at once, inside the caller. Otherwise 50 looks
        // of 0.2 s make up the 10 s, which include the `coverDelay` that passes before a look-up
        // starts.
        if (run->model.artwork.get() || tries >= 50) return then();
        MainQueue::shared().after(0.2, [run, tries, then] { waitForArt(run, tries + 1, then); });
    }
};

} // namespace

// Returns after the first line is written; the other steps run later from the main queue, and the
// shared `run` keeps the lines and `done` alive until then. Each step relies on the state the one
// before it left, so their order matters.
void NowPlaying::selfTest(std::function<void(const QStringList& lines)> done) {
    auto run = std::make_shared<Run>(Run{*this, std::move(done), {}});
    const QString title = QStringLiteral("Pinecone Parlour"), artist = QStringLiteral("Tobias Wren");
    const QString trackid = QStringLiteral("/com/spotify/track/0Xq7mWv2LrT9bZn4KsD1hY");
    constexpr qint64 length = 130973000;

    handle(report(sample(QStringLiteral("Playing"), title, artist, title, length, trackid, 30.5), true), spotifyPlayer);
    {
        const auto& t = track.get();
        run->lines << QStringLiteral("spotify plays: ") + (t ? t->title : QStringLiteral("-")) + QStringLiteral(" / ") +
                          (t ? t->artist : QStringLiteral("-")) + QStringLiteral(", playing ") +
                          (playing.get() ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", ") +
                          whole(elapsed(Clock::shared().wall())) + QStringLiteral("s of ") +
                          whole(t ? t->duration : 0) + QStringLiteral("s");
    }
    // The texts are captured by copy because this function has returned by the time a delayed step
    // runs; `length` is a compile-time constant and needs no capture.
    Run::waitForArt(run, 0, [run, title, artist, trackid] {
        NowPlaying& m = run->model;
        run->lines << QStringLiteral("spotify artwork: ") + run->artworkSize();

        // Spotify still counts as playing, so `merge` drops this paused report before it makes the
        // music player the followed one.
        m.handle(report(sample(QStringLiteral("Paused"), QStringLiteral("Quiet Meadow"), QStringLiteral("Somebody"),
                               QStringLiteral("Carols"), 200000000, {}, std::nullopt),
                        false),
                 musicPlayer);
        const auto& t = m.track.get();
        const QString showing = !t ? QStringLiteral("-")
                                : t->source == Source::spotify
                                    ? QStringLiteral("Spotify")
                                    : (m.identity().isEmpty() ? QStringLiteral("music") : m.identity());
        run->lines << QStringLiteral("music pauses while spotify plays: still showing ") + showing;

        // The same id and texts give the same key, so the track and any cover stay, and only the
        // playing flag, position and stamp change. While paused, `elapsed` adds no time to the 42
        // s.
        m.handle(report(sample(QStringLiteral("Paused"), title, artist, title, length, trackid, 42.0), true),
                 spotifyPlayer);
        MainQueue::shared().after(0.6, [run] {
            NowPlaying& m = run->model;
            run->lines << QStringLiteral("spotify pauses at 42s: playing ") +
                              (m.playing.get() ? QStringLiteral("true") : QStringLiteral("false")) +
                              QStringLiteral(", needle at ") + whole(m.elapsed(Clock::shared().wall())) +
                              QStringLiteral("s");

            // The state alone makes `merge` clear the shown track, and its cover goes too, so the
            // second wait can't take the old picture for the new one.
            m.handle(report(sample(QStringLiteral("Stopped"), {}, {}, {}, 0, {}, std::nullopt), true), spotifyPlayer);
            run->lines << QStringLiteral("spotify quits: ") +
                              (m.track.get() ? QStringLiteral("still there") : QStringLiteral("cleared"));

            // Without a trackid the key is built from the texts, here "Frost at Eight|Zing!|Frost
            // at Eight". No position is given either, so the needle starts at 0.
            m.handle(report(sample(QStringLiteral("Playing"), QStringLiteral("Frost at Eight"), QStringLiteral("Zing!"),
                                   QStringLiteral("Frost at Eight"), 262000000, {}, std::nullopt),
                            false),
                     musicPlayer);
            const auto& t = m.track.get();
            run->lines << QStringLiteral("music plays: ") + (t ? t->title : QStringLiteral("-")) +
                              QStringLiteral(" / ") + (t ? t->artist : QStringLiteral("-")) + QStringLiteral(", key ") +
                              (t ? t->key : QStringLiteral("-")) + QStringLiteral(", ") + whole(t ? t->duration : 0) +
                              QStringLiteral("s");
            Run::waitForArt(run, 0, [run] {
                run->lines << QStringLiteral("music artwork: ") + run->artworkSize();
                if (run->done) run->done(run->lines);
            });
        });
    });
}

} // namespace tw
