/*
 * Finds a track's cover and turns it into a bounded QImage. Builders make request URLs from the
 * configured bases, parsers take a picture URL out of the JSON answers, and decode checks and
 * shrinks the picture bytes. The last function picks the route: the player's own art URL first,
 * then an oEmbed lookup for Spotify or a catalogue search for other tracks. Apart from a local
 * file whose track is no longer wanted, a route that finds nothing hands over a null image.
 */
#include "toys/CoverArt.h"

#include "platform/Defaults.h"
#include "platform/Http.h"
#include "platform/MainQueue.h"
#include "platform/linux/StoreFile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

#include <memory>

namespace tw::CoverArt {

Bases Bases::fromSettings() {
    // The public services by default, over https only; a user may empty any of them.
    const Defaults& d = Defaults::shared();
    // The fallback applies only when Defaults gives no string at all, so an emptied setting stays
    // empty and base() then refuses it.
    return Bases{d.string(QStringLiteral("recordCatalogueBase")).value_or(QStringLiteral("https://itunes.apple.com")),
                 d.string(QStringLiteral("recordOEmbedBase")).value_or(QStringLiteral("https://open.spotify.com")),
                 d.string(QStringLiteral("recordWebBase")).value_or(QStringLiteral("https://open.spotify.com/"))};
}

QImage decode(const QByteArray& bytes) {
    if (bytes.isEmpty() || bytes.size() > maxImageBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Kept off so that the size read from the header and the size given to setScaledSize are in
    // the same orientation as the decoded pixels.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > maxHeaderSide ||
        size.height() > maxHeaderSide)
        return {};
    // A 3000 × 1500 picture is decoded at 600 × 300. A very thin one such as 4000 × 2 would round
    // to 600 × 0, so expandedTo keeps at least one pixel on each side.
    if (size.width() > maxSide || size.height() > maxSide)
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // A header that lied about its size must not let a larger picture through.
    if (image.isNull() || image.width() > maxSide || image.height() > maxSide) return {};
    image.setDevicePixelRatio(1.0);
    return image;
}

namespace {

std::optional<QUrl> base(const QString& text, const QString& path) {
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!Http::allowed(url)) return std::nullopt;
    QString p = url.path();
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    url.setPath(p + path);
    return url;
}

std::optional<QJsonObject> object(const QByteArray& json) {
    // Checked before parsing, as the parsers are public and can be given bytes that did not come
    // through the size-limited fetch.
    if (json.size() > maxJsonBytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

// An address from an outside answer must pass the same Http::allowed check as a configured base. A
// missing key arrives as an undefined value, which is no string and so gives nothing.
std::optional<QUrl> webUrl(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    QUrl url(value.toString(), QUrl::StrictMode);
    if (!Http::allowed(url)) return std::nullopt;
    return url;
}

} // namespace

std::optional<QUrl> catalogueSearch(const QString& text, const QString& artist, const QString& title) {
    auto url = base(text, QStringLiteral("/search"));
    if (!url) return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("term"), artist + QLatin1Char(' ') + title);
    query.addQueryItem(QStringLiteral("media"), QStringLiteral("music"));
    query.addQueryItem(QStringLiteral("entity"), QStringLiteral("song"));
    // One result is enough, because catalogueArtwork reads only the first.
    query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1"));
    url->setQuery(query);
    return url;
}

std::optional<QUrl> catalogueArtwork(const QByteArray& json) {
    auto root = object(json);
    if (!root) return std::nullopt;
    const QJsonValue results = root->value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty()) return std::nullopt;
    const QJsonValue first = results.toArray().first();
    if (!first.isObject()) return std::nullopt;
    const QJsonValue art = first.toObject().value(QLatin1String("artworkUrl100"));
    if (!art.isString()) return std::nullopt;
    // An address without "100x100bb" passes through unchanged. The larger size asked for equals
    // maxSide, so such a picture needs no scaling down.
    return webUrl(QJsonValue(art.toString().replace(QLatin1String("100x100bb"), QLatin1String("600x600bb"))));
}

std::optional<QUrl> oembedRequest(const Bases& bases, const QString& key) {
    const QStringList pieces = key.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 3 || pieces[0] != QLatin1String("spotify") ||
        (pieces[1] != QLatin1String("track") && pieces[1] != QLatin1String("episode")))
        return std::nullopt;
    // Checked here because the web base is only joined as text below and never goes through
    // base().
    if (bases.web.isEmpty()) return std::nullopt;
    auto url = base(bases.oembed, QStringLiteral("/oembed"));
    if (!url) return std::nullopt;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("url"), QString(QUrl::toPercentEncoding(bases.web + pieces[1] + QLatin1Char('/') + pieces[2])));
    url->setQuery(query);
    return url;
}

std::optional<QUrl> oembedThumbnail(const QByteArray& json) {
    auto root = object(json);
    if (!root) return std::nullopt;
    return webUrl(root->value(QLatin1String("thumbnail_url")));
}

std::optional<QByteArray> readFile(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    const QString path = url.toLocalFile();
    // A file URL can hold a relative path, which would depend on the working directory.
    if (!path.startsWith(QLatin1Char('/'))) return std::nullopt;
    StoreFile::Reading reading = StoreFile::read(path, maxImageBytes);
    if (reading.kind != StoreFile::Reading::Kind::bytes || reading.bytes.isEmpty()) return std::nullopt;
    return std::move(reading.bytes);
}

namespace {

// Fetches a picture and decodes it.
void fetchImage(Http& http, const QUrl& url, std::function<void(QImage)> done) {
    http.get(url, maxImageBytes, [done = std::move(done)](std::optional<QByteArray> body) {
        done(body ? decode(*body) : QImage());
    });
}

// Asks for a JSON answer, reads an image address from it and fetches that.
void viaJson(Http& http, const QUrl& request, std::optional<QUrl> (*read)(const QByteArray&),
             std::function<void(QImage)> done) {
    // `http` is held by reference and must outlive the pending request. The lambda is mutable so
    // that `done` can be moved on to the second fetch.
    http.get(request, maxJsonBytes, [&http, read, done = std::move(done)](std::optional<QByteArray> body) mutable {
        const auto image = body ? read(*body) : std::nullopt;
        if (!image) return done(QImage());
        fetchImage(http, *image, std::move(done));
    });
}

void catalogue(Http& http, const Bases& bases, const QString& artist, const QString& title,
               std::function<void(QImage)> done) {
    auto request = catalogueSearch(bases.catalogue, artist, title);
    // Without a usable base, `done` runs at once, before the caller returns.
    if (!request) return done(QImage());
    viaJson(http, *request, &catalogueArtwork, std::move(done));
}

} // namespace

void find(Http& http, const Bases& bases, bool spotify, const QString& key, const QString& artist,
          const QString& title, const std::optional<QUrl>& artUrl, std::function<bool()> wanted,
          std::function<void(QImage)> done) {
    if (artUrl) {
        // The player's own file is read and decoded off the main thread (it may be large, or on
        // a slow disk); any other scheme than http(s) gives nothing.
        if (artUrl->isLocalFile()) {
            // Shared by both lambdas: the worker fills it, the main thread reads it afterwards. It
            // stays null when the file cannot be read or decoded.
            auto image = std::make_shared<QImage>();
            MainQueue::shared().background(
                [image, url = *artUrl] {
                    if (auto bytes = readFile(url)) *image = decode(*bytes);
                },
                [&http, bases, spotify, artist, title, image, wanted = std::move(wanted),
                 done = std::move(done)]() mutable {
                    if (wanted && !wanted()) return;
                    // For Spotify the file's result is final, even a null one; other tracks go on
                    // to the catalogue.
                    if (!image->isNull() || spotify) return done(*image);
                    catalogue(http, bases, artist, title, std::move(done));
                });
            return;
        }
        if (spotify) {
            // A Spotify art URL that is not allowed ends the search here, without trying oEmbed.
            if (!Http::allowed(*artUrl)) return done(QImage());
            return fetchImage(http, *artUrl, std::move(done));
        }
        if (Http::allowed(*artUrl)) {
            // Music: a picture in the player first, the catalogue when it has none.
            return fetchImage(http, *artUrl,
                              [&http, bases, artist, title, done = std::move(done)](QImage image) mutable {
                                  if (!image.isNull()) return done(image);
                                  catalogue(http, bases, artist, title, std::move(done));
                              });
        }
    }
    // Reached without an art URL, or for a non-Spotify track whose art URL is neither a local file
    // nor allowed.
    if (!spotify) return catalogue(http, bases, artist, title, std::move(done));
    auto request = oembedRequest(bases, key);
    if (!request) return done(QImage());
    viaJson(http, *request, &oembedThumbnail, std::move(done));
}

} // namespace tw::CoverArt
