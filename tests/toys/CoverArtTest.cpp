/*
 * Checks the look-up of cover art from its parts up to the whole: decoding a picture, reading a
 * player's file, taking addresses out of web answers, then the cache and the delay before a
 * look-up. The first tests call CoverArt directly; the later ones hand a player's report to the
 * model, move the clock on and compare the requests logged and the cover shown. Web answers come
 * from the rig's fake. HeldWorker holds background work back where the thread it runs on matters,
 * and inotify tells whether a file was opened at all.
 */
#include "toys/NowPlayingRig.h"
#include "support/FileBytes.h"

#include "toys/CoverArt.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace tw::test {
namespace {

// Whether a file or folder was opened since the watch began (inotify).
struct OpenWatch {
    // Non-blocking, so that opened() gets an error instead of waiting when nothing has happened.
    int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    explicit OpenWatch(const QString& path) { ::inotify_add_watch(fd, QFile::encodeName(path).constData(), IN_OPEN); }
    ~OpenWatch() { ::close(fd); }
    // Drains the events, so a second call tells only of opens since the first.
    bool opened() const {
        alignas(inotify_event) char events[4096];
        bool any = false;
        while (::read(fd, events, sizeof events) > 0) any = true;
        return any;
    }
};

quint32 crc32(const char* data, int size) {
    quint32 crc = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero when it isn't, so the
        // polynomial is mixed in without a branch.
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
    // Eight bytes of signature, four of length and four of type put the width at 16 and the height
    // at 20.
    put(16, w);
    put(20, h);
    // The checksum covers the type and the 13 bytes of header data, 17 bytes from 12, and sits
    // right after them at 29. Left as it was, a reader could turn the picture down for the
    // checksum, and the size limit would go untested.
    put(29, crc32(bytes.constData() + 12, 17));
    return bytes;
}

TEST(CoverArtDecode, SizeLimits) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size; // empty: no picture
    };
    // Large pictures shrink with their proportions kept, 1200 × 600 to 600 × 300, and small ones
    // aren't enlarged. One 4097 wide and only 10 high is refused, so a width alone can be too
    // much. The claimed sizes sit on a 4 × 4 picture.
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
    ASSERT_TRUE(writeBytes(small, test::pngBytes(10, 10)));
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    ASSERT_TRUE(b.resize(50 << 20));
    b.close();
    // Opening a FIFO to read waits for a writer, and none comes here: the kind of file has to be
    // found out first, as a plain open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char* name;
        QUrl url;
        bool bytes;
        bool opened; // seen opened (only for the files of the test's own folder)
    };
    // Refusing isn't enough: the big file, the FIFO and the folder must be turned down without
    // being opened. /dev/zero never ends, so reading it to the end would not return.
    const Case cases[] = {
        {"a small file", QUrl::fromLocalFile(small), true, true},
        {"a 50 MiB file", QUrl::fromLocalFile(big), false, false},
        {"a FIFO nobody writes", QUrl::fromLocalFile(fifo), false, false},
        {"the zero device", QUrl::fromLocalFile("/dev/zero"), false, false},
        {"a folder", QUrl::fromLocalFile(dir.path()), false, false},
        {"missing", QUrl::fromLocalFile(dir.filePath("none")), false, false},
        {"not a file URL", QUrl("https://example.test/a.png"), false, false},
    };
    for (const auto& c : cases) {
        // Only what the test made itself is watched: anything may open a device meanwhile.
        const bool watched = c.url.isLocalFile() && c.url.toLocalFile().startsWith(dir.path());
        OpenWatch watch(watched ? c.url.toLocalFile() : dir.path());
        EXPECT_EQ(CoverArt::readFile(c.url).has_value(), c.bytes) << c.name;
        if (watched) { EXPECT_EQ(watch.opened(), c.opened) << c.name; }
    }
}

// The main queue with its worker held: the test runs the background jobs, on a thread of its own.
struct HeldWorker final : MainQueue {
    explicit HeldWorker(ManualQueue& queue) : queue(queue) {}
    void async(Job job) override { queue.async(std::move(job)); }
    void after(double seconds, Job job) override { queue.after(seconds, std::move(job)); }
    void background(Job work, Job done) override { held.push_back({std::move(work), std::move(done)}); }
    // Runs the held jobs' work on another thread, then their ends here.
    void runHeld() {
        // Empties the list before running anything, so a job queued by one of the ends waits for
        // the next call and doesn't change the vector being walked.
        auto jobs = std::exchange(held, {});
        std::thread worker([&] {
            for (auto& job : jobs) job.first();
        });
        // Joined first, so what the work wrote is visible to the ends that run on this thread.
        worker.join();
        for (auto& job : jobs) job.second();
    }
    ManualQueue& queue;
    std::vector<std::pair<Job, Job>> held;
};

TEST(CoverArtFiles, ReadOnTheWorkerOnly) {
    QTemporaryDir dir;
    const QString cover = dir.filePath("cover.png"), text = dir.filePath("notes.txt");
    ASSERT_TRUE(writeBytes(cover, test::pngBytes(30, 20)));
    ASSERT_TRUE(writeBytes(text, "not a picture"));
    struct Case {
        const char* name;
        QString file;
        bool spotify;
        bool wanted;
        QSize size;        // empty: no picture handed over
        int webRequests;   // the catalogue asked after a file without a picture
        bool done;         // whether `done` ran
    };
    // A file that gives no picture ends the search for Spotify, with done called on a null image.
    // For another player the catalogue is asked next, and since nothing here answers that request,
    // done hasn't run. Once unwanted, neither happens.
    const Case cases[] = {
        {"a picture", cover, true, true, {30, 20}, 0, true},
        {"not a picture, spotify", text, true, true, {}, 0, true},
        {"not a picture, music: the catalogue next", text, false, true, {}, 1, false},
        {"no longer wanted once read", text, false, false, {}, 0, false},
    };
    for (const auto& c : cases) {
        NowPlayingRig rig;
        HeldWorker worker(rig.queue);
        MainQueue::install(&worker);
        OpenWatch watch(c.file);
        // Empty means done never ran; a null image inside means it ran without a picture.
        std::optional<QImage> got;
        CoverArt::find(rig.http, CoverArt::Bases::fromSettings(), c.spotify, "k", "A", "T", QUrl::fromLocalFile(c.file),
                       [&] { return c.wanted; }, [&](QImage image) { got = image; });
        EXPECT_FALSE(watch.opened()) << c.name << ": the file was read on the calling thread";
        EXPECT_FALSE(got) << c.name;
        ASSERT_EQ(worker.held.size(), 1u) << c.name;
        worker.runHeld();
        EXPECT_TRUE(watch.opened()) << c.name;
        EXPECT_EQ(got.has_value(), c.done) << c.name;
        if (got) { EXPECT_EQ(got->isNull() ? QSize() : got->size(), c.size) << c.name; }
        EXPECT_EQ(rig.http.log.size(), c.webRequests) << c.name;
        // The worker is destroyed at the end of this round, before the rig, so the rig's queue has
        // to be installed again first.
        MainQueue::install(&rig.queue);
    }
}

TEST(CoverArtAnswers, JsonShapes) {
    struct Case {
        const char* name;
        QByteArray json;
        std::optional<QString> catalogue;
        std::optional<QString> oembed;
    };
    // Both readers get the same JSON, so one row tests each. The good row also shows the
    // catalogue's 100x100bb turned into 600x600bb to ask for the larger picture. File, ftp and
    // data addresses give nothing.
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
    // Only the three-part Spotify keys for a track or an episode give a page: spotify:track:ABC
    // becomes track/ABC after the web base. An album, a key cut short or a key of another player
    // gives none.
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
        // The title goes into both the picture's address and the track id, so each title is a
        // track with a cover of its own.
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
    // T0 to T24 are 25 covers for a cache that keeps 24, so exactly T0 drops out and T1 is the
    // oldest left.
    for (int i = 0; i < 25; ++i) {
        rig.showWithArt(QString("T%1").arg(i));
        rig.lookUpCovers();
        ASSERT_TRUE(rig.model->artwork.get()) << i;
    }
    rig.http.log.clear();
    // No look-up is run here: a cached cover has to show at once and send no request.
    rig.showWithArt("T1"); // still cached
    EXPECT_TRUE(rig.model->artwork.get());
    EXPECT_TRUE(rig.http.log.isEmpty());
    rig.showWithArt("T0"); // evicted by the 25th
    EXPECT_FALSE(rig.model->artwork.get());
    rig.lookUpCovers();
    EXPECT_EQ(rig.http.log.size(), 1);
}

TEST(CoverArtCache, LateCoversOfTheWantedTrackOnly) {
    // A's look-up and B's are under way when A comes back: A's answer, the first, is shown.
    Covers rig;
    rig.showWithArt("A");
    rig.clock.advance(NowPlaying::coverDelay);
    rig.queue.runPending();
    rig.showWithArt("B");
    rig.clock.advance(NowPlaying::coverDelay);
    rig.queue.runPending();
    // The clock isn't moved after A returns, so no third look-up has started: the two pending are
    // A's first and B's.
    rig.showWithArt("A");
    ASSERT_EQ(rig.http.pending.size(), 2u);
    rig.http.answerAll();
    ASSERT_TRUE(rig.model->artwork.get());
    EXPECT_EQ(rig.model->track.get()->title, QStringLiteral("A"));

    Covers cleared;
    cleared.showWithArt("C");
    cleared.clock.advance(NowPlaying::coverDelay);
    cleared.queue.runPending();
    // Stopping clears the track while its request is still out. The late answer must neither show
    // nor enter the cache, which the new request for C proves.
    cleared.handle({.status = "Stopped"}, spotifyBus);
    cleared.http.answerAll();
    EXPECT_FALSE(cleared.model->artwork.get());
    cleared.http.log.clear();
    cleared.showWithArt("C");
    cleared.lookUpCovers();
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
    // For Spotify a given artUrl decides alone: when it fails, or has a scheme or password that
    // isn't accepted, oEmbed isn't asked though the track id would do. Without one, Spotify goes
    // through oEmbed and the other player through the catalogue, each answer naming the picture to
    // fetch next.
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
        rig.lookUpCovers();
        QStringList asked;
        for (const QUrl& u : rig.http.log) asked << u.toString(QUrl::FullyEncoded);
        EXPECT_EQ(asked, c.requested) << c.name;
        EXPECT_EQ(rig.model->artwork.get().has_value(), c.cover) << c.name;
    }
}

TEST(CoverArtLookup, PlayerFileCovers) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cover.png");
    ASSERT_TRUE(writeBytes(path, test::pngBytes(900, 450)));
    // 900 × 450 comes down to 600 × 300. The device and the bare name, which has no scheme, must
    // leave the track without a cover.
    for (const auto& [url, size] : std::vector<std::pair<QString, QSize>>{
             {QUrl::fromLocalFile(path).toString(), {600, 300}}, {"file:///dev/zero", {}}, {"cover.png", {}}}) {
        NowPlayingRig rig;
        QVariantMap p = Props{.title = "T", .positionUs = 0}.map();
        QVariantMap meta = p["Metadata"].toMap();
        meta["mpris:artUrl"] = url;
        p["Metadata"] = meta;
        rig.model->handle(NowPlaying::report(p, true), spotifyBus);
        rig.lookUpCovers();
        const auto& art = rig.model->artwork.get();
        EXPECT_EQ(art ? art->size() : QSize(), size) << url.toStdString();
    }
}

} // namespace
} // namespace tw::test
