#include "cli/RunBinary.h"
#include "support/FileBytes.h"
#include "support/LocalHttpServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The three services' fixture answers, by request target: the oEmbed answer for the self-test's
// Spotify track, the catalogue's first song for its music track, and the two covers they name
// (the catalogue's 100 × 100 name asks for the 600 × 600 one). Anything else is not found.
test::LocalHttpServer::Reply fixture(const QByteArray& target, const QString& self) {
    using S = test::LocalHttpServer;
    const QUrl url(QString::fromUtf8(target));
    const QUrlQuery query(url);
    if (url.path() == "/oembed" &&
        query.queryItemValue("url", QUrl::FullyDecoded) == self + "/web/track/0Xq7mWv2LrT9bZn4KsD1hY")
        return S::reply("200 OK", "Content-Type: application/json\r\n",
                        QJsonDocument(QJsonObject{{"thumbnail_url", self + "/covers/spotify.png"}}).toJson());
    if (url.path() == "/search" && query.queryItemValue("term", QUrl::FullyDecoded) == "Zing! Frost at Eight")
        return S::reply("200 OK", "Content-Type: application/json\r\n",
                        R"({"results":[{"artworkUrl100":")" + (self + "/covers/100x100bb.png").toUtf8() + R"("}]})");
    if (url.path() == "/covers/spotify.png") return S::reply("200 OK", "Content-Type: image/png\r\n", test::pngBytes(300, 300, Qt::darkGreen));
    if (url.path() == "/covers/600x600bb.png") return S::reply("200 OK", "Content-Type: image/png\r\n", test::pngBytes(600, 600, Qt::darkGreen));
    return S::notFound();
}

// An address where nothing listens: a port that was free a moment ago.
QString closedBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

TEST(NowPlayingSelfTestCommand, SevenLinesOfflineAndWithFixtureServices) {
    QString self;
    test::LocalHttpServer server([&self](const QByteArray& target) { return fixture(target, self); });
    self = server.url();
    const QString times(QChar(0x00D7));
    const QString nowhere = closedBase();
    struct Case {
        const char* name;
        QString catalogue, oembed, web;
        QString spotifyArt, musicArt;
        bool asksServer;
    };
    const Case cases[] = {
        {"services that answer", self, self, self + "/web/", "300" + times + "300", "600" + times + "600", true},
        // Offline: each cover is waited for in vain, as long as the run allows (about 20 s).
        {"nothing listening", nowhere, nowhere, nowhere + "/web/", "none", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(QDir().mkpath(home.filePath("config/Tindlewick")));
        QFile settings(home.filePath("config/Tindlewick/settings.json"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QJsonDocument(QJsonObject{{"recordCatalogueBase", c.catalogue},
                                                 {"recordOEmbedBase", c.oembed},
                                                 {"recordWebBase", c.web}})
                           .toJson());
        settings.close();
        server.requests.clear();
        // A bus of no one: no player of the machine's user can reach the run.
        const test::Ran ran = test::runTindlewick(
            {"--selftest"}, QString(), {},
            {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.filePath("config"), "XDG_CACHE_HOME=" + home.filePath("cache"),
             "DBUS_SESSION_BUS_ADDRESS=unix:path=" + home.filePath("no-bus"), "LC_ALL=C.UTF-8", "LANGUAGE="});
        EXPECT_EQ(ran.status, 0) << ran.err.toStdString();
        const QStringList expected{
            "spotify plays: Pinecone Parlour / Tobias Wren, playing true, 30s of 130s",
            "spotify artwork: " + c.spotifyArt,
            "music pauses while spotify plays: still showing Spotify",
            "spotify pauses at 42s: playing false, needle at 42s",
            "spotify quits: cleared",
            "music plays: Frost at Eight / Zing!, key Frost at Eight|Zing!|Frost at Eight, 262s",
            "music artwork: " + c.musicArt,
        };
        EXPECT_EQ(ran.out, expected.join('\n') + '\n');
        EXPECT_EQ(!server.requests.isEmpty(), c.asksServer);
        for (const QByteArray& request : server.requests)
            EXPECT_TRUE(request.contains("\r\nUser-Agent: Tindlewick\r\n")) << request.toStdString();
    }
}

} // namespace
} // namespace tw
