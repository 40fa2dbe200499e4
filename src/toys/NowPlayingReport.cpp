// Reading a player's MPRIS properties into a report. Everything here is outside input: any
// connection on the bus may send any types.
#include "toys/NowPlaying.h"

#include "platform/PlayerCache.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

namespace tw {

namespace {

// The longest duration or position taken (about 11 days); beyond it the value reads as absent.
constexpr double maxSeconds = 1e6;
// A text is cut to this many code units before its graphemes are counted, so that a megabyte
// title costs no more than a long one.
constexpr qsizetype maxScan = NowPlaying::maxGraphemes * 32;
// What the player cache keeps of a text is at least what is read of it here.
static_assert(maxScan <= PlayerCache::maxText);

std::optional<double> number(const QVariant& value) {
    if (!PlayerCache::isNumber(value)) return std::nullopt;
    const double v = value.toDouble();
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

QString text(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return {};
    return NowPlaying::shownText(value.toString());
}

QString trackId(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path().left(PlayerCache::maxTrackId);
    if (value.typeId() == QMetaType::QString) return value.toString().left(PlayerCache::maxTrackId);
    return {};
}

// Whether a character would break the card's lines or reorder them: line breaks, controls and
// the explicit direction marks that override what follows.
bool hidden(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    if (c == 0x2028 || c == 0x2029) return true;
    if (c >= 0x202A && c <= 0x202E) return true;
    if (c >= 0x2066 && c <= 0x2069) return true;
    return false;
}

} // namespace

QString NowPlaying::shownText(const QString& raw) {
    QString s = raw.left(maxScan);
    // A cut between the halves of a surrogate pair leaves half a character.
    if (!s.isEmpty() && s.back().isHighSurrogate()) s.chop(1);
    for (QChar& c : s)
        if (!c.isSurrogate() && hidden(c.unicode())) c = QLatin1Char(' ');
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    qsizetype end = 0;
    while (count < maxGraphemes) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
        ++count;
    }
    s.truncate(end);
    return s;
}

NowPlaying::Report NowPlaying::report(const QVariantMap& properties, bool spotify) {
    Report r;
    r.state = properties.value(QStringLiteral("PlaybackStatus")).typeId() == QMetaType::QString
                  ? properties.value(QStringLiteral("PlaybackStatus")).toString().left(32)
                  : QString();
    const QVariant metaValue = properties.value(QStringLiteral("Metadata"));
    const QVariantMap meta =
        metaValue.typeId() == QMetaType::QVariantMap ? metaValue.toMap() : QVariantMap();
    r.title = text(meta.value(QStringLiteral("xesam:title")));
    const QVariant artist = meta.value(QStringLiteral("xesam:artist"));
    if (artist.typeId() == QMetaType::QStringList) r.artist = shownText(artist.toStringList().mid(0, PlayerCache::maxArtists).join(QStringLiteral(", ")));
    else r.artist = text(artist);
    r.album = text(meta.value(QStringLiteral("xesam:album")));

    if (auto length = number(meta.value(QStringLiteral("mpris:length")))) {
        const double seconds = *length / 1e6;
        r.duration = seconds > 0 && seconds <= maxSeconds ? seconds : 0;
    }
    if (auto position = number(properties.value(QStringLiteral("Position")))) {
        // Below zero or past the length is kept: `elapsed` holds the needle within the track.
        const double seconds = *position / 1e6;
        if (std::fabs(seconds) <= maxSeconds) r.position = seconds;
    }
    const QVariant art = meta.value(QStringLiteral("mpris:artUrl"));
    if (art.typeId() == QMetaType::QString && art.toString().size() <= PlayerCache::maxText) {
        QUrl url(art.toString(), QUrl::StrictMode);
        if (url.isValid() && !url.isRelative()) r.artwork = url;
    }

    const QString id = trackId(meta.value(QStringLiteral("mpris:trackid")));
    static const QRegularExpression spotifyPath(QStringLiteral("^/com/spotify/(track|episode)/([A-Za-z0-9]+)$"));
    if (spotify) {
        const auto match = spotifyPath.match(id);
        if (match.hasMatch()) {
            r.id = QStringLiteral("spotify:") + match.captured(1) + QLatin1Char(':') + match.captured(2);
            return r;
        }
    }
    // Some players give one trackid to every file, so the texts always take part in the key.
    const bool noTrack = id.isEmpty() || id == QLatin1String("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    if (!noTrack) r.id = id + QLatin1Char('|') + r.title + QLatin1Char('|') + r.artist + QLatin1Char('|') + r.album;
    return r;
}

} // namespace tw
