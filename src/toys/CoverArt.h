#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tw {

class Http;

// Where a track's cover comes from and how its bytes become a picture. The decoding and the
// reading of outside answers are plain functions of bytes, so that they can be fuzzed.
namespace CoverArt {

// Bodies read at most: JSON answers and pictures.
constexpr qint64 maxJsonBytes = 1 << 20;
constexpr qint64 maxImageBytes = 8 << 20;
// A picture whose header gives more pixels than this on a side is refused before decoding; the
// rest are decoded scaled down to fit `maxSide`, the largest cover shown (a cached cover then
// takes at most 600 × 600 × 4 bytes).
constexpr int maxHeaderSide = 4096;
constexpr int maxSide = 600;

// The three endpoints, from the settings; an empty base sends nothing.
struct Bases {
    QString catalogue; // a music catalogue's search, with the path "/search"
    QString oembed;    // the oEmbed service, with the path "/oembed"
    QString web;       // the web address under which the player's track pages lie
    // Read from the settings keys "recordCatalogueBase", "recordOEmbedBase", "recordWebBase".
    static Bases fromSettings();
};

// The picture in `bytes`: null when they are no picture, when the header gives a side above
// `maxHeaderSide`, or when decoding fails. One pixel a point.
QImage decode(const QByteArray& bytes);

// The catalogue search for an artist and title; nothing when the base does not make a URL.
std::optional<QUrl> catalogueSearch(const QString& base, const QString& artist, const QString& title);
// The first result's "artworkUrl100" with "100x100bb" made "600x600bb": an http(s) URL, else
// nothing.
std::optional<QUrl> catalogueArtwork(const QByteArray& json);
// The oEmbed request for a Spotify key "spotify:track:ID" or "spotify:episode:ID"; nothing for any
// other key or a base that does not make a URL.
std::optional<QUrl> oembedRequest(const Bases& bases, const QString& key);
// The answer's "thumbnail_url": an http(s) URL, else nothing.
std::optional<QUrl> oembedThumbnail(const QByteArray& json);

// The bytes of a player's file:// cover: a regular file of at most `maxImageBytes`, looked at
// before it is opened (a device, a FIFO or a folder is never opened). Blocks on a slow disk: for
// a worker thread.
std::optional<QByteArray> readFile(const QUrl& url);

// Looks for the cover of a track (by source) and hands over its picture, or a null one, on the
// main thread. `artUrl` is the player's own mpris:artUrl when it gave one; a file it names is
// read on the main queue's worker (MainQueue::background), and `wanted` is asked once it has been
// read: when the track is no longer wanted, nothing more is looked up and `done` is not called.
void find(Http& http, const Bases& bases, bool spotify, const QString& key, const QString& artist,
          const QString& title, const std::optional<QUrl>& artUrl, std::function<bool()> wanted,
          std::function<void(QImage)> done);

} // namespace CoverArt
} // namespace tw
