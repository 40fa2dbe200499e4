/*
 * Runs the model's self-test twice, with web requests failing and with fixture answers, and
 * compares the reported lines word for word. Each pass builds a fresh rig, starts the self-test,
 * then drives it by hand: answer pending requests, move the manual clock, run the queue, until the
 * lines arrive. The seconds counted are the manual clock's, not real ones.
 */
#include "toys/NowPlayingRig.h"
#include "support/FileBytes.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

// The fixture answers of the three services, by path; nothing when `online` is false.
std::optional<QByteArray> serve(const QUrl& url, bool online) {
    if (!online) return std::nullopt;
    if (url.host() == "embed.test" && url.path() == "/oembed" &&
        QUrlQuery(url).queryItemValue("url", QUrl::FullyDecoded) == "https://web.test/track/0Xq7mWv2LrT9bZn4KsD1hY")
        return QByteArray(R"({"thumbnail_url":"https://img.test/spotify.png"})");
    if (url.host() == "catalogue.test" && url.path() == "/search" &&
        QUrlQuery(url).queryItemValue("term", QUrl::FullyDecoded) == "Zing! Frost at Eight")
        return QByteArray(R"({"results":[{"artworkUrl100":"https://img.test/music/100x100bb.png"}]})");
    if (url.toString() == "https://img.test/spotify.png") return pngBytes(300, 300, Qt::blue);
    // The search answer names a 100x100bb picture, but only the 600x600bb address is served, so
    // the cover arrives only if the size in the address is rewritten.
    if (url.toString() == "https://img.test/music/600x600bb.png") return pngBytes(600, 600, Qt::blue);
    return std::nullopt;
}

TEST(NowPlayingSelfTest, SevenLinesOfflineAndWithFixtureServices) {
    const QString times = QString(QChar(0x00D7));
    for (bool online : {false, true}) {
        NowPlayingRig rig;
        std::optional<QStringList> lines;
        rig.model->selfTest([&](const QStringList& l) { lines = l; });
        double waited = 0;
        // The limit of 30 simulated seconds ends the loop if the self-test never reports.
        while (!lines && waited < 30) {
            while (!rig.http.pending.empty()) {
                auto request = std::move(rig.http.pending.front());
                // The request leaves the queue before it is answered, since an answer may lead to
                // another request, as a thumbnail address does; the inner loop then serves that
                // one too.
                rig.http.pending.pop_front();
                request.done(serve(request.url, online));
            }
            rig.clock.advance(0.1);
            waited += 0.1;
            rig.queue.runPending();
        }
        ASSERT_TRUE(lines) << "online " << online;
        const QStringList expected{
            "spotify plays: Pinecone Parlour / Tobias Wren, playing true, 30s of 130s",
            online ? "spotify artwork: 300" + times + "300" : "spotify artwork: none",
            "music pauses while spotify plays: still showing Spotify",
            "spotify pauses at 42s: playing false, needle at 42s",
            "spotify quits: cleared",
            "music plays: Frost at Eight / Zing!, key Frost at Eight|Zing!|Frost at Eight, 262s",
            online ? "music artwork: 600" + times + "600" : "music artwork: none",
        };
        EXPECT_EQ(*lines, expected) << "online " << online;
        // Offline each cover is waited for 10 s; the whole run stays well within its 30. Online
        // each comes once its track has stayed for the look-up.
        EXPECT_LT(waited, online ? 2 * NowPlaying::coverDelay + 2.0 : 21.5);
        // The self-test talks to no player.
        EXPECT_TRUE(rig.players.log.isEmpty());
    }
}

} // namespace
} // namespace tw::test
