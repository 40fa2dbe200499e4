#include "toys/NowPlayingRig.h"
#include "support/FileBytes.h"

#include "toys/CoverArt.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tw::test {
namespace {

quint32 crc32(const char* data, int size) {
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims another size (the header's checksum made to match).
QByteArray pngClaiming(quint32 w, quint32 h) {
    QByteArray bytes = test::pngBytes(4, 4);
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put(16, w);
    put(20, h);
    put(29, crc32(bytes.constData() + 12, 17));
    return bytes;
}

TEST(CoverArtDecode, SizeLimits) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size; // empty: no picture
    };
    const Case cases[] = {
        {"small", test::pngBytes(300, 200), {300, 200}},
        {"large is scaled to 600", test::pngBytes(1200, 600), {600, 300}},
        {"header of 20000 × 20000", pngClaiming(20000, 20000), {}},
        {"header of 4097 wide", pngClaiming(4097, 10), {}},
        {"a real picture 4200 wide", test::pngBytes(4200, 10), {}},
        {"not a picture", QByteArray("hello"), {}},
        {"empty", QByteArray(), {}},
    };
    for (const auto& c : cases) {
        const QImage image = CoverArt::decode(c.bytes);
        EXPECT_EQ(image.isNull() ? QSize() : image.size(), c.size) << c.name;
    }
}

TEST(CoverArtFiles, OnlySmallRegularFiles) {
    QTemporaryDir dir;
    const QString small = dir.filePath("small.png"), big = dir.filePath("big.png"), fifo = dir.filePath("fifo");
    QFile f(small);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::pngBytes(10, 10));
    f.close();
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    ASSERT_TRUE(b.resize(50 << 20));
    b.close();
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QUrl url;
        bool bytes;
    };
    const Case cases[] = {
        {"a small file", QUrl::fromLocalFile(small), true},
        {"a 50 MiB file", QUrl::fromLocalFile(big), false},
        {"a FIFO nobody writes", QUrl::fromLocalFile(fifo), false},
        {"the zero device", QUrl::fromLocalFile("/dev/zero"), false},
        {"a folder", QUrl::fromLocalFile(dir.path()), false},
        {"missing", QUrl::fromLocalFile(dir.filePath("none")), false},
        {"not a file URL", QUrl("https://example.test/a.png"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(CoverArt::readFile(c.url).has_value(), c.bytes) << c.name;
}

TEST(CoverArtAnswers, JsonShapes) {
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<QString> catalogue;
        std::optional<QString> oembed;
    };
    const Case cases[] = {
        {"good", R"({"results":[{"artworkUrl100":"https://img.test/a/100x100bb.jpg"}],"thumbnail_url":"https://img.test/t.jpg"})",
         "https://img.test/a/600x600bb.jpg", "https://img.test/t.jpg"},
        {"not an object", R"([1,2])", std::nullopt, std::nullopt},
        {"wrong types", R"({"results":{"artworkUrl100":1},"thumbnail_url":5})", std::nullopt, std::nullopt},
        {"empty results", R"({"results":[]})", std::nullopt, std::nullopt},
        {"file thumbnails", R"({"results":[{"artworkUrl100":"file:///etc/passwd"}],"thumbnail_url":"file:///etc/passwd"})",
         std::nullopt, std::nullopt},
        {"other schemes", R"({"results":[{"artworkUrl100":"ftp://x.test/a"}],"thumbnail_url":"data:image/png;base64,AA"})",
         std::nullopt, std::nullopt},
        {"not JSON", "<html>", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto cat = CoverArt::catalogueArtwork(c.json);
        const auto emb = CoverArt::oembedThumbnail(c.json);
        EXPECT_EQ(cat ? std::optional<QString>(cat->toString()) : std::nullopt, c.catalogue) << c.name;
        EXPECT_EQ(emb ? std::optional<QString>(emb->toString()) : std::nullopt, c.oembed) << c.name;
    }
}

TEST(CoverArtAnswers, OembedRequestsByKeyShape) {
    const CoverArt::Bases bases{"https://cat.test", "https://embed.test", "https://web.test/"};
    struct Case {
        QString key;
        std::optional<QString> page;
    };
    const Case cases[] = {
        {"spotify:track:ABC", "https://web.test/track/ABC"},
        {"spotify:episode:XYZ", "https://web.test/episode/XYZ"},
        {"spotify:album:ABC", std::nullopt},
        {"spotify:track", std::nullopt},
        {"/org/mpv/1|T|A|B", std::nullopt},
        {"other:track:ABC", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = CoverArt::oembedRequest(bases, c.key);
        ASSERT_EQ(url.has_value(), c.page.has_value()) << c.key.toStdString();
        if (!url) continue;
        EXPECT_EQ(url->path(), QStringLiteral("/oembed"));
        EXPECT_EQ(QUrlQuery(*url).queryItemValue("url", QUrl::FullyDecoded), *c.page);
    }
    EXPECT_FALSE(CoverArt::oembedRequest({"", "", "https://web.test/"}, "spotify:track:A")) << "an empty base sent a request";
    EXPECT_FALSE(CoverArt::catalogueSearch("", "A", "T"));
    EXPECT_FALSE(CoverArt::catalogueSearch("http://user:pw@cat.test", "A", "T"));
}

struct Covers : NowPlayingRig {
    void showWithArt(const QString& title, int size = 20) {
        const QString url = "https://img.test/" + title + ".png";
        http.bodies[url] = test::pngBytes(size, size);
        QVariantMap p = Props{.title = title, .trackid = "/com/spotify/track/" + title, .positionUs = 0}.map();
        QVariantMap meta = p["Metadata"].toMap();
        meta["mpris:artUrl"] = url;
        p["Metadata"] = meta;
        model->handle(NowPlaying::report(p, true), spotifyBus);
    }
};

TEST(CoverArtCache, TwentyFifthCoverEvictsTheOldest) {
    Covers rig;
    for (int i = 0; i < 25; ++i) {
        rig.showWithArt(QString("T%1").arg(i));
        rig.http.answerAll();
        ASSERT_TRUE(rig.model->artwork.get()) << i;
    }
    rig.http.log.clear();
    rig.showWithArt("T1"); // still cached
    EXPECT_TRUE(rig.model->artwork.get());
    EXPECT_TRUE(rig.http.log.isEmpty());
    rig.showWithArt("T0"); // evicted by the 25th
    EXPECT_FALSE(rig.model->artwork.get());
    EXPECT_EQ(rig.http.log.size(), 1);
}

TEST(CoverArtCache, LateCoversOfTheWantedTrackOnly) {
    Covers rig;
    rig.showWithArt("A");
    rig.showWithArt("B");
    rig.showWithArt("A");
    rig.http.answerAll(); // A's first lookup, B's, then A's second
    ASSERT_TRUE(rig.model->artwork.get());
    EXPECT_EQ(rig.model->track.get()->title, QStringLiteral("A"));

    Covers cleared;
    cleared.showWithArt("C");
    cleared.handle({.status = "Stopped"}, spotifyBus);
    cleared.http.answerAll();
    EXPECT_FALSE(cleared.model->artwork.get());
    cleared.http.log.clear();
    cleared.showWithArt("C");
    EXPECT_EQ(cleared.http.log.size(), 1) << "a cover that came after the clear was cached";
}

TEST(CoverArtLookup, WhereCoversComeFrom) {
    struct Case {
        const char* name;
        QString bus;
        QString trackid;
        QString artUrl;
        std::map<QString, QByteArray> bodies;
        QStringList requested;
        bool cover;
    };
    const QByteArray img = test::pngBytes(100, 100);
    const QByteArray catalogue = R"({"results":[{"artworkUrl100":"https://img.test/x/100x100bb.jpg"}]})";
    const QByteArray oembed = R"({"thumbnail_url":"https://img.test/thumb.jpg"})";
    const QString search = "https://catalogue.test/search?term=Someone%20T&media=music&entity=song&limit=1";
    const QString embed = "https://embed.test/oembed?url=https%3A%2F%2Fweb.test%2Ftrack%2FID";
    const Case cases[] = {
        {"spotify artUrl", spotifyBus, "/com/spotify/track/ID", "https://img.test/a.jpg", {{"https://img.test/a.jpg", img}},
         {"https://img.test/a.jpg"}, true},
        {"spotify failing artUrl does not try oEmbed", spotifyBus, "/com/spotify/track/ID", "https://img.test/404.jpg", {},
         {"https://img.test/404.jpg"}, false},
        {"spotify oEmbed", spotifyBus, "/com/spotify/track/ID", "",
         {{embed, oembed}, {"https://img.test/thumb.jpg", img}}, {embed, "https://img.test/thumb.jpg"}, true},
        {"spotify with another key gets none", spotifyBus, "/com/spotify/ad/ID", "", {}, {}, false},
        {"music catalogue at 600", mpvBus, "", "", {{search, catalogue}, {"https://img.test/x/600x600bb.jpg", img}},
         {search, "https://img.test/x/600x600bb.jpg"}, true},
        {"music artUrl first", mpvBus, "", "https://img.test/m.png", {{"https://img.test/m.png", img}},
         {"https://img.test/m.png"}, true},
        {"music catalogue 404", mpvBus, "", "", {}, {search}, false},
        {"ftp artUrl", spotifyBus, "/com/spotify/track/ID", "ftp://img.test/a.png", {}, {}, false},
        {"data artUrl", spotifyBus, "/com/spotify/track/ID", "data:image/png;base64,iVBORw0KGgo=", {}, {}, false},
        {"smb artUrl", spotifyBus, "/com/spotify/track/ID", "smb://host/share/a.png", {}, {}, false},
        {"artUrl with a password", spotifyBus, "/com/spotify/track/ID", "http://u:p@img.test/a.png",
         {{"http://u:p@img.test/a.png", img}}, {}, false},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        for (const auto& [url, body] : c.bodies) rig.http.bodies[url] = body;
        QVariantMap p = Props{.title = "T", .trackid = c.trackid, .positionUs = 0}.map();
        QVariantMap meta = p["Metadata"].toMap();
        if (!c.artUrl.isEmpty()) meta["mpris:artUrl"] = c.artUrl;
        p["Metadata"] = meta;
        rig.model->handle(NowPlaying::report(p, NowPlaying::isSpotifyName(c.bus)), c.bus);
        rig.http.answerAll();
        QStringList asked;
        for (const QUrl& u : rig.http.log) asked << u.toString(QUrl::FullyEncoded);
        EXPECT_EQ(asked, c.requested) << c.name;
        EXPECT_EQ(rig.model->artwork.get().has_value(), c.cover) << c.name;
    }
}

TEST(CoverArtLookup, PlayerFileCovers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cover.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(test::pngBytes(900, 450));
    f.close();
    for (const auto& [url, size] : std::vector<std::pair<QString, QSize>>{
             {QUrl::fromLocalFile(path).toString(), {600, 300}}, {"file:///dev/zero", {}}, {"cover.png", {}}}) {
        NowPlayingRig rig;
        QVariantMap p = Props{.title = "T", .positionUs = 0}.map();
        QVariantMap meta = p["Metadata"].toMap();
        meta["mpris:artUrl"] = url;
        p["Metadata"] = meta;
        rig.model->handle(NowPlaying::report(p, true), spotifyBus);
        rig.http.answerAll();
        const auto& art = rig.model->artwork.get();
        EXPECT_EQ(art ? art->size() : QSize(), size) << url.toStdString();
    }
}

} // namespace
} // namespace tw::test
