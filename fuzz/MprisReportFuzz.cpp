// A music player's MPRIS properties, as any connection on the bus may send them, read into a
// report: the first bytes pick the playback status, then each entry picks a metadata key and a
// value type and takes its value from the bytes. Whatever comes in, the texts are bounded and
// free of controls, the numbers finite and never negative where they must not be, the same
// properties read the same way twice, and what the player cache keeps of them reads the same.
//
// Then the same bytes, read again from the start, are a script of two players talking to the
// now-playing model (signals, seeks, answers to its calls, floods of new tracks, quitting, time
// passing on a manual clock). Whatever they do: the answer to a poll never brings another poll;
// polls, shown tracks and cover look-ups grow with the time that passed, not with what the
// players send; and the cache holds only a bounded few properties of each player.
#include "toys/NowPlaying.h"
#include "Fuzzing.h"

#include "platform/PlayerCache.h"
#include "platform/memory/Memory.h"
#include "platform/memory/MemoryPlayers.h"

#include <QDBusObjectPath>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <cstring>

using tw::fuzz::require;

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool empty() const { return at >= size; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    QString text() {
        const std::size_t n = std::min<std::size_t>(byte() * 4, size - std::min(at, size));
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return s;
    }
    template <class T>
    T number() {
        T v{};
        const std::size_t n = std::min(sizeof(T), size - std::min(at, size));
        std::memcpy(&v, data + at, n);
        at += n;
        return v;
    }
};

QVariant value(Reader& r) {
    switch (r.byte() % 10) {
    case 0: return r.text();
    case 1: return QStringList{r.text(), r.text(), r.text()};
    case 2: return r.number<qint64>();
    case 3: return r.number<quint64>();
    case 4: return r.number<qint32>();
    case 5: return r.number<double>();
    case 6: return QVariant::fromValue(QDBusObjectPath(r.text()));
    case 7: return r.byte() % 2 == 0;
    case 8: return QVariantMap{{r.text(), r.text()}};
    default: return QVariant();
    }
}

void sameReport(const QVariantMap& properties, bool spotify) {
    const auto whole = tw::NowPlaying::report(properties, spotify);
    const auto kept = tw::NowPlaying::report(tw::PlayerCache::kept(properties), spotify);
    require(kept.state == whole.state && kept.title == whole.title && kept.artist == whole.artist &&
            kept.album == whole.album && kept.id == whole.id && kept.duration == whole.duration &&
            kept.position == whole.position && kept.artwork == whole.artwork);
}

// A player's properties from the script: a status, a track (often one of a few, so that tracks
// repeat), at times an artwork address, a position of any type, and junk under any name.
QVariantMap properties(Reader& r) {
    static const char* const states[] = {"Playing", "Paused", "Stopped", "playing"};
    QVariantMap p;
    const std::uint8_t pick = r.byte();
    if (pick % 5 < 4) p.insert(QStringLiteral("PlaybackStatus"), QString::fromLatin1(states[pick % 5]));
    else p.insert(QStringLiteral("PlaybackStatus"), value(r));
    const std::uint8_t track = r.byte();
    if (track % 7 != 0) {
        QVariantMap meta{{QStringLiteral("xesam:title"), QStringLiteral("T%1").arg(track % 16)},
                         {QStringLiteral("mpris:trackid"),
                          QVariant::fromValue(QDBusObjectPath(QStringLiteral("/t/%1").arg(track % 16)))}};
        if (track & 0x80)
            meta.insert(QStringLiteral("mpris:artUrl"), QStringLiteral("https://img.test/%1.png").arg(track % 16));
        p.insert(QStringLiteral("Metadata"), meta);
    }
    const std::uint8_t extra = r.byte();
    if (extra & 1) p.insert(QStringLiteral("Position"), value(r));
    if (extra & 2) p.insert(QStringLiteral("Junk%1").arg(r.byte()), QString(r.byte() * 1024, QLatin1Char('j')));
    if (extra & 4) {
        QVariantMap meta = p.value(QStringLiteral("Metadata")).toMap();
        meta.insert(QStringLiteral("xesam:comment"), QString(r.byte() * 1024, QLatin1Char('c')));
        meta.insert(QStringLiteral("xesam:title"), r.byte() % 2 ? value(r) : QVariant(QString(r.byte() * 512, QLatin1Char('t'))));
        p.insert(QStringLiteral("Metadata"), meta);
    }
    return p;
}

void session(const std::uint8_t* data, std::size_t size) {
    using tw::NowPlaying;
    tw::ManualClock clock;
    tw::ManualQueue queue{clock};
    tw::MemoryDefaults defaults;
    tw::Clock::install(&clock);
    tw::MainQueue::install(&queue);
    tw::Defaults::install(&defaults);
    defaults.set(QStringLiteral("recordCatalogueBase"), QStringLiteral("https://catalogue.test"));
    defaults.set(QStringLiteral("recordOEmbedBase"), QStringLiteral("https://embed.test"));
    defaults.set(QStringLiteral("recordWebBase"), QStringLiteral("https://web.test/"));
    {
        tw::MemoryPlayers players;
        tw::MemoryHttp http;
        const QString names[] = {QStringLiteral("org.mpris.MediaPlayer2.spotify"), QStringLiteral("org.mpris.MediaPlayer2.mpv")};
        Reader r{data, size};
        for (const QString& name : names) players.add(name, properties(r));
        NowPlaying model(players, http);
        int trackChanges = 0;
        auto token = model.track.subscribe([&](const auto&) { ++trackChanges; });
        model.start();
        const double begun = clock.media();
        int removals[2] = {0, 0};
        int answered = 0;
        auto polls = [&](int p) { return int(players.log.count(names[p] + QStringLiteral(" GetAll"))); };
        auto check = [&] {
            const double elapsed = clock.media() - begun;
            const int flushes = int(elapsed / NowPlaying::reportInterval) + 1;
            for (int p = 0; p < 2; ++p) {
                // The poll at start, then at most one a report, which is one an interval.
                require(polls(p) <= 1 + flushes + removals[p] + 1);
                const QVariantMap cached = players.cached(names[p]);
                for (const QString& key : cached.keys())
                    require(key == QLatin1String("PlaybackStatus") || key == QLatin1String("Metadata") ||
                            key == QLatin1String("Position"));
                require(tw::MemoryPlayers::footprint(cached) <= 8 * tw::PlayerCache::maxText * 2);
            }
            // Tracks change with the reports of signals (each quit starts the interval afresh, and
            // clears), and with the answers to polls.
            require(trackChanges <= 2 * (flushes + 1) + 2 * (removals[0] + removals[1]) + answered);
            // A look-up starts only for a track shown a whole `coverDelay`: one at a time, and
            // each at most three requests (the player's address, the catalogue, its picture).
            require(http.log.size() <= 3 * (int(elapsed / NowPlaying::coverDelay) + 1));
        };
        auto answer = [&](bool ok) {
            if (players.pending.empty()) return;
            const auto call = players.pending.front();
            const int p = call.name == names[0] ? 0 : 1;
            const int before = polls(p);
            players.answer(ok);
            ++answered;
            if (call.method == QLatin1String("GetAll")) require(polls(p) == before);
        };
        auto pass = [&](double seconds) {
            clock.advance(seconds);
            queue.runPending();
        };
        for (int step = 0; step < 400 && !r.empty(); ++step) {
            const std::uint8_t op = r.byte();
            const int p = (op >> 4) & 1;
            switch (op % 8) {
            case 0: {
                const QVariantMap changed = properties(r);
                sameReport(changed, p == 0);
                players.signal(names[p], changed);
                break;
            }
            case 1: {
                const QVariantMap answer = properties(r);
                sameReport(answer, p == 0);
                players.setProperties(names[p], answer);
                break;
            }
            case 2: answer(op & 0x20); break;
            case 3: pass(r.byte() / 64.0); break;
            case 4: players.seek(names[p]); break;
            case 5: http.answerAll(); break;
            case 6:
                if (players.running().contains(names[p])) {
                    players.remove(names[p]);
                    ++removals[p];
                } else {
                    players.add(names[p], properties(r));
                }
                break;
            default: {
                // A flood: a new track every millisecond, the player answering every call.
                const int count = r.byte() * 2;
                for (int i = 0; i < count; ++i) {
                    players.signal(names[p], {{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                                              {QStringLiteral("Metadata"),
                                               QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("F%1").arg(i)}}}});
                    pass(0.001);
                    while (!players.pending.empty()) answer(true);
                }
                break;
            }
            }
            check();
        }
        model.stop();
    }
    tw::MainQueue::install(nullptr);
    tw::Clock::install(nullptr);
    tw::Defaults::install(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    tw::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const keys[] = {"xesam:title", "xesam:artist", "xesam:album", "mpris:length",
                                       "mpris:trackid", "mpris:artUrl", "xesam:url"};
    Reader r{data, size};
    const bool spotify = r.byte() % 2 == 0;
    QVariantMap properties;
    properties.insert(QStringLiteral("PlaybackStatus"), value(r));
    if (r.byte() % 2) properties.insert(QStringLiteral("Position"), value(r));
    QVariantMap meta;
    while (!r.empty()) {
        const char* key = keys[r.byte() % std::size(keys)];
        meta.insert(QString::fromLatin1(key), value(r));
    }
    properties.insert(QStringLiteral("Metadata"), r.byte() % 8 == 0 ? value(r) : QVariant(meta));

    const auto report = tw::NowPlaying::report(properties, spotify);
    for (const QString* t : {&report.title, &report.artist, &report.album}) {
        require(t->size() <= tw::NowPlaying::maxGraphemes * 32);
        for (QChar c : *t) require(c != QLatin1Char('\n') && c != QLatin1Char('\r') && c.unicode() >= 0x20);
        // Shown texts are already as shown: reading them again changes nothing.
        require(tw::NowPlaying::shownText(*t) == *t);
    }
    require(std::isfinite(report.duration) && report.duration >= 0);
    if (report.position) require(std::isfinite(*report.position));
    if (report.id.startsWith(QLatin1String("spotify:"))) require(spotify);
    const auto again = tw::NowPlaying::report(properties, spotify);
    require(again.title == report.title && again.id == report.id && again.duration == report.duration);
    sameReport(properties, spotify);

    session(data, size);
    return 0;
}
