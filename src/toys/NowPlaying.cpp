#include "toys/NowPlaying.h"

#include "platform/Clock.h"
#include "platform/Http.h"
#include "platform/MainQueue.h"
#include "platform/Players.h"
#include "toys/CoverArt.h"
#include "toys/PlayerCalls.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>
#include <utility>

namespace tw {

namespace {

// At most this many covers stay in memory.
constexpr std::size_t maxCovers = 24;
// A command that the player accepted but answered with no report within this time is followed by
// one poll: a player with nothing to play accepts "Play" and says nothing.
constexpr double commandSettle = 1.0;

double now() { return Clock::shared().wall(); }

} // namespace

struct NowPlaying::Impl {
    NowPlaying& model;
    Players& players;
    Http& http;
    PlayerCalls calls{players};
    // The music player followed as the Music source, and the bus name of the shown track's player.
    QString followed;
    QString shown;
    // Reports seen per player, to tell whether a command was answered by one.
    std::map<QString, unsigned long long> reports;
    // Per player, its signals not yet reported: the latest properties, a seek, and when the last
    // report went out (media clock).
    struct Heard {
        unsigned long long id = 0;
        std::optional<QVariantMap> properties;
        bool seeked = false;
        double last = -1e300;
        bool waiting = false;
    };
    std::map<QString, Heard> heard;
    unsigned long long heardIds = 0;
    // The player and track whose position was polled for (once per track).
    std::optional<std::pair<QString, QString>> positionAsked;
    // Raised by every stop(): work asked before it finds a different value and does nothing.
    unsigned long long generation = 0;
    std::optional<QString> artKey;
    // Raised by every cover asked for: a look-up waits `coverDelay` and goes only if no other
    // was asked meanwhile.
    unsigned long long artAsk = 0;
    std::map<QString, QImage> artCache;
    std::deque<QString> artOrder;
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);

    Impl(NowPlaying& model, Players& players, Http& http) : model(model), players(players), http(http) {}
    ~Impl() { *self = nullptr; }

    // Runs `fn` with this Impl when it still exists and no stop() came in between.
    template <class F>
    auto guarded(F fn) {
        return [weak = std::weak_ptr<Impl*>(self), gen = generation, fn = std::move(fn)](auto&&... args) mutable {
            auto s = weak.lock();
            if (!s || !*s || (*s)->generation != gen) return;
            fn(**s, std::forward<decltype(args)>(args)...);
        };
    }

    static Source sourceOf(const QString& name) { return isSpotifyName(name) ? Source::spotify : Source::music; }

    void clear(const QString& name) {
        const auto& t = model.track.get();
        if (!t || shown != name) return;
        model.track = std::nullopt;
        if (model.playing.get()) model.playing = false;
        if (model.artwork.get()) model.artwork = std::nullopt;
        artKey.reset();
        shown.clear();
    }

    void refresh(const QString& name) {
        if (!model.started_ || !players.running().contains(name)) return;
        calls.poll(name, guarded([name](Impl& d, std::optional<QVariantMap> properties) {
                       if (properties) d.model.merge(report(*properties, isSpotifyName(name)), name, true);
                   }));
    }

    // A player's signal (its merged properties, or a seek): reported at once when the player's
    // last report is `reportInterval` old, else merged with what follows until then.
    void hear(const QString& name, const QVariantMap* properties, bool seeked) {
        auto [it, made] = heard.try_emplace(name);
        Heard& h = it->second;
        if (made) h.id = ++heardIds;
        if (properties) h.properties = *properties;
        h.seeked = h.seeked || seeked;
        if (h.waiting) return;
        const double wait = h.last + reportInterval - Clock::shared().media();
        if (wait <= 0) return deliver(name);
        h.waiting = true;
        MainQueue::shared().after(wait, guarded([name, id = h.id](Impl& d) {
                                      auto it = d.heard.find(name);
                                      if (it == d.heard.end() || it->second.id != id) return;
                                      it->second.waiting = false;
                                      d.deliver(name);
                                  }));
    }

    void deliver(const QString& name) {
        Heard& h = heard[name];
        h.last = Clock::shared().media();
        const bool seeked = std::exchange(h.seeked, false);
        if (auto properties = std::exchange(h.properties, std::nullopt)) {
            // No signal carries the position; one kept from an earlier poll would be stale.
            properties->remove(QStringLiteral("Position"));
            model.merge(report(*properties, isSpotifyName(name)), name, false);
        }
        if (seeked) refresh(name);
    }

    void loadArtwork(const Track& track, const std::optional<QUrl>& url) {
        const QString key = rawValue(track.source) + QLatin1Char('|') + track.key;
        artKey = key;
        const auto ask = ++artAsk;
        if (auto it = artCache.find(key); it != artCache.end()) {
            model.artwork = it->second;
            return;
        }
        if (model.artwork.get()) model.artwork = std::nullopt;
        std::weak_ptr<Impl*> weak = self;
        auto wanted = [weak, key] {
            auto s = weak.lock();
            return s && *s && (*s)->artKey == key;
        };
        MainQueue::shared().after(coverDelay, [weak, wanted, ask, track, url, key] {
            auto s = weak.lock();
            if (!s || !*s || (*s)->artKey != key || (*s)->artAsk != ask) return;
            CoverArt::find((*s)->http, CoverArt::Bases::fromSettings(), track.source == Source::spotify, track.key,
                           track.artist, track.title, url, wanted, [weak, key](QImage image) {
                               auto s = weak.lock();
                               if (!s || !*s) return;
                               (*s)->arrived(key, std::move(image));
                           });
        });
    }

    void arrived(const QString& key, QImage image) {
        if (!artKey || *artKey != key || image.isNull()) return;
        if (!artCache.count(key)) {
            if (artOrder.size() >= maxCovers) {
                artCache.erase(artOrder.front());
                artOrder.pop_front();
            }
            artOrder.push_back(key);
        }
        artCache[key] = image;
        model.artwork = image;
    }

    // The player commands go to: the shown track's while it runs, else Spotify, else the
    // followed music player, else the first other one.
    std::optional<QString> target() const {
        const QStringList running = players.running();
        if (model.track.get() && running.contains(shown)) return shown;
        for (const QString& name : running)
            if (isSpotifyName(name)) return name;
        if (!followed.isEmpty() && running.contains(followed)) return followed;
        if (!running.isEmpty()) return running.first();
        return std::nullopt;
    }

    void command(const QString& method, const QString& name, std::optional<bool> undo) {
        calls.command(name, method, guarded([method, name, undo](Impl& d, bool ok) {
                          NowPlaying& m = d.model;
                          if (ok) {
                              if (m.blocked.get()) m.blocked = std::nullopt;
                              if (!m.track.get() || d.shown != name) return d.refresh(name);
                              const auto seen = d.reports[name];
                              MainQueue::shared().after(commandSettle, d.guarded([name, seen](Impl& d) {
                                                            if (d.reports[name] == seen) d.refresh(name);
                                                        }));
                              return;
                          }
                          if (undo && m.track.get() && d.shown == name && m.playing.get() != *undo) m.playing = *undo;
                      }));
    }
};

QString NowPlaying::rawValue(Source source) {
    return source == Source::spotify ? QStringLiteral("spotify") : QStringLiteral("music");
}

std::optional<NowPlaying::Source> NowPlaying::parseSource(const QString& raw) {
    if (raw == QLatin1String("spotify")) return Source::spotify;
    if (raw == QLatin1String("music")) return Source::music;
    return std::nullopt;
}

NowPlaying& NowPlaying::shared() {
    static NowPlaying* model = new NowPlaying(Players::shared(), Http::shared());
    return *model;
}

NowPlaying::NowPlaying(Players& players, Http& http) : d(new Impl(*this, players, http)) { stamp = now(); }

NowPlaying::~NowPlaying() {
    if (started_) d->players.unlisten();
}

bool NowPlaying::isSpotifyName(const QString& busName) { return Players::isSpotify(busName); }

void NowPlaying::start() {
    if (started_) return;
    started_ = true;
    Players::Events events;
    events.vanished = d->guarded([](Impl& d, const QString& name) {
        d.heard.erase(name);
        d.clear(name);
        if (name == d.followed) d.followed.clear();
    });
    events.changed = d->guarded(
        [](Impl& d, const QString& name, const QVariantMap& properties) { d.hear(name, &properties, false); });
    events.seeked = d->guarded([](Impl& d, const QString& name) { d.hear(name, nullptr, true); });
    d->players.listen(std::move(events));
    for (const QString& name : d->players.running()) d->refresh(name);
}

void NowPlaying::stop() {
    if (started_) d->players.unlisten();
    started_ = false;
    d->calls.dropAll();
    ++d->generation;
    d->heard.clear();
    d->positionAsked.reset();
    d->followed.clear();
    track = std::nullopt;
    playing = false;
    artwork = std::nullopt;
    d->artKey.reset();
    d->shown.clear();
}

double NowPlaying::elapsed(double at) const {
    const auto& t = track.get();
    if (!t) return 0;
    double e = position;
    if (playing.get()) e += at - stamp;
    if (!(e > 0)) e = 0;
    if (t->duration > 0 && e >= t->duration) e = t->duration;
    return e;
}

void NowPlaying::handle(const Report& report, const QString& name) { merge(report, name, false); }

void NowPlaying::merge(const Report& report, const QString& name, bool polled) {
    const Source source = Impl::sourceOf(name);
    ++d->reports[name];
    const QString s = report.state.toLower();
    const bool clears = s == QLatin1String("stopped") || (report.title.isEmpty() && report.id.isEmpty());
    const bool isPlaying = s == QLatin1String("playing");
    const auto& shownTrack = track.get();

    // A playing track of another player yields only to a playing report.
    const bool otherPlays = shownTrack && d->shown != name && playing.get() && !isPlaying;
    // A report of a music player that is not followed and names no track concerns nothing shown.
    if (clears && source == Source::music && name != d->followed) return;
    if (clears) return d->clear(name);
    if (otherPlays) return;
    // Another music player takes over the Music source by the same rule as between the sources.
    if (source == Source::music) d->followed = name;

    const QString key = !report.id.isEmpty()
                            ? report.id
                            : report.title + QLatin1Char('|') + report.artist + QLatin1Char('|') + report.album;
    const bool sameTrack = shownTrack && d->shown == name && shownTrack->key == key;
    Track next{source, key, report.title, report.artist, report.album, report.duration};
    const double t = now();
    const double pos = report.position ? *report.position : sameTrack ? elapsed(t) : 0.0;
    if (!shownTrack || *shownTrack != next) track = next;
    d->shown = name;
    if (playing.get() != isPlaying) playing = isPlaying;
    position = pos;
    stamp = t;
    if (blocked.get() == source) blocked = std::nullopt;
    if (sameTrack) {
        if (!artwork.get() && report.artwork) d->loadArtwork(next, report.artwork);
    } else {
        d->loadArtwork(next, report.artwork);
    }
    // A player that gives no position is asked for it once per track, and never again because
    // of the answer: many players and streams never give one.
    if (!report.position && isPlaying && !polled) {
        std::pair asked{name, key};
        if (d->positionAsked != asked) {
            d->positionAsked = std::move(asked);
            d->refresh(name);
        }
    }
}

void NowPlaying::toggle() {
    const auto t = d->target();
    if (!t) return d->players.openPlayer();
    const bool ours = track.get() && d->shown == *t;
    const bool wasPlaying = playing.get() && ours;
    if (ours) {
        const double at = now();
        position = elapsed(at);
        stamp = at;
        playing = !wasPlaying;
    }
    d->command(wasPlaying ? QStringLiteral("Pause") : QStringLiteral("Play"), *t, wasPlaying);
}

void NowPlaying::next() {
    if (auto t = d->target()) d->command(QStringLiteral("Next"), *t, std::nullopt);
}

void NowPlaying::previous() {
    if (auto t = d->target()) d->command(QStringLiteral("Previous"), *t, std::nullopt);
}

QString NowPlaying::identity() const { return track.get() ? d->players.identity(d->shown) : QString(); }

} // namespace tw
