#pragma once

#include "platform/memory/Memory.h"
#include "platform/memory/MemoryPlayers.h"
#include "support/TestPlatform.h"
#include "toys/NowPlaying.h"

#include <QDBusObjectPath>

#include <memory>

namespace tw::test {

inline const QString spotifyBus = QStringLiteral("org.mpris.MediaPlayer2.spotify");
inline const QString mpvBus = QStringLiteral("org.mpris.MediaPlayer2.mpv");
inline const QString vlcBus = QStringLiteral("org.mpris.MediaPlayer2.vlc");

// A player's Player properties as the bus gives them.
struct Props {
    QString status = QStringLiteral("Playing");
    QString title{};
    QString artist = QStringLiteral("Someone");
    QString album = QStringLiteral("Album");
    qint64 lengthUs = 200'000'000;
    QString trackid{};
    std::optional<qint64> positionUs{};

    QVariantMap map() const {
        QVariantMap meta;
        if (!title.isEmpty()) meta.insert(QStringLiteral("xesam:title"), title);
        if (!artist.isEmpty()) meta.insert(QStringLiteral("xesam:artist"), QStringList{artist});
        if (!album.isEmpty()) meta.insert(QStringLiteral("xesam:album"), album);
        meta.insert(QStringLiteral("mpris:length"), lengthUs);
        if (!trackid.isEmpty()) meta.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackid)));
        QVariantMap out{{QStringLiteral("PlaybackStatus"), status}, {QStringLiteral("Metadata"), meta}};
        if (positionUs) out.insert(QStringLiteral("Position"), *positionUs);
        return out;
    }
};

// A now-playing model on in-memory players and web, a manual clock and a queue pumped by hand.
struct NowPlayingRig {
    ManualClock clock;
    ManualQueue queue{clock};
    MemoryDefaults defaults;
    MemoryPlayers players;
    MemoryHttp http;
    std::unique_ptr<NowPlaying> model;
    int trackChanges = 0;
    int playingChanges = 0;
    Bag bag;

    NowPlayingRig() {
        Clock::install(&clock);
        MainQueue::install(&queue);
        Defaults::install(&defaults);
        defaults.set(QStringLiteral("recordCatalogueBase"), QStringLiteral("https://catalogue.test"));
        defaults.set(QStringLiteral("recordOEmbedBase"), QStringLiteral("https://embed.test"));
        defaults.set(QStringLiteral("recordWebBase"), QStringLiteral("https://web.test/"));
        model = std::make_unique<NowPlaying>(players, http);
        bag.push_back(model->track.subscribe([this](const auto&) { ++trackChanges; }));
        bag.push_back(model->playing.subscribe([this](const auto&) { ++playingChanges; }));
        trackChanges = playingChanges = 0;
    }
    ~NowPlayingRig() {
        bag.clear();
        model.reset();
        installSharedPlatform();
    }
    void handle(const Props& p, const QString& bus) { model->handle(NowPlaying::report(p.map(), NowPlaying::isSpotifyName(bus)), bus); }
    // Answers every call as the players would, running what the answers queue.
    void settle() {
        for (int i = 0; i < 100 && (players.answer() || queue.runPending() > 0);) ++i;
    }
    // Lets the shown track stay until its cover is looked up, then answers the look-ups (files
    // are read on the queue's worker, web requests by `http.bodies`).
    void lookUpCovers() {
        clock.advance(NowPlaying::coverDelay);
        for (int i = 0; i < 10 && (queue.runPending() > 0) + (http.answerAll() > 0) > 0;) ++i;
    }
    QString title() const { return model->track.get() ? model->track.get()->title : QStringLiteral("-"); }
    double now() const { return clock.wall(); }
};

} // namespace tw::test
