#include "toys/NowPlaying.h"

#include "platform/Http.h"
#include "platform/Players.h"

namespace tw {

struct NowPlaying::Impl {
    Players& players;
    Http& http;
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

NowPlaying::NowPlaying(Players& players, Http& http) : d(new Impl{players, http}) {}
NowPlaying::~NowPlaying() = default;

void NowPlaying::start() { started_ = true; }
void NowPlaying::stop() { started_ = false; }
double NowPlaying::elapsed(double at) const { return 0; }
void NowPlaying::toggle() {}
void NowPlaying::next() {}
void NowPlaying::previous() {}
QString NowPlaying::identity() const { return {}; }
void NowPlaying::selfTest(std::function<void(const QStringList&)> done) { done({}); }
NowPlaying::Report NowPlaying::report(const QVariantMap&, bool) { return {}; }
QString NowPlaying::shownText(const QString& text) { return text; }
bool NowPlaying::isSpotifyName(const QString& busName) {
    return busName == QLatin1String("org.mpris.MediaPlayer2.spotify") ||
           busName.startsWith(QLatin1String("org.mpris.MediaPlayer2.spotify."));
}
void NowPlaying::handle(const Report&, const QString&) {}

} // namespace tw
