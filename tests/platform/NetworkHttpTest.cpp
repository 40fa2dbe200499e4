#include "platform/linux/NetworkHttp.h"
#include "support/LocalHttpServer.h"
#include "support/TestPlatform.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

// The local server's answers by path: plain bodies, errors, redirects of every kind, and a
// server that stalls in the middle of its body.
LocalHttpServer::Reply answer(const QByteArray& path) {
    using S = LocalHttpServer;
    if (path == "/stall") return {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst", true};
    if (path == "/ok") return S::reply("200 OK", {}, "hello");
    if (path == "/big") return S::reply("200 OK", {}, QByteArray(2000, 'x'));
    if (path == "/missing") return S::notFound();
    if (path == "/redirect") return S::redirect("/missing");
    if (path == "/tofile") return S::redirect("file:///etc/hostname");
    if (path == "/toftp") return S::redirect("ftp://127.0.0.1/x");
    if (path == "/loop") return S::redirect("/loop");
    if (path == "/hop3") return S::redirect("/hop2");
    if (path == "/hop2") return S::redirect("/hop1");
    if (path == "/hop1") return S::redirect("/ok");
    return S::reply("500 Error", {}, {});
}

std::optional<QByteArray> fetch(NetworkHttp& http, const QUrl& url, qint64 cap = 1000) {
    std::optional<QByteArray> out;
    bool done = false;
    QEventLoop loop;
    http.get(url, cap, [&](std::optional<QByteArray> body) {
        out = body;
        done = true;
        loop.quit();
    });
    QTimer pump;
    // Refusals come back through the main queue, which the tests pump by hand.
    QObject::connect(&pump, &QTimer::timeout, [&] { sharedPlatform().queue.runPending(); });
    pump.start(10);
    QTimer::singleShot(20'000, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    EXPECT_TRUE(done) << url.toString().toStdString();
    return out;
}

TEST(NetworkHttp, AnswersFromALocalServer) {
    installSharedPlatform();
    LocalHttpServer server(answer);
    NetworkHttp http;
    struct Case {
        const char* path;
        std::optional<QByteArray> body;
    };
    const Case cases[] = {
        {"/ok", QByteArray("hello")},
        {"/hop3", QByteArray("hello")},
        {"/missing", std::nullopt},
        {"/redirect", std::nullopt},
        {"/tofile", std::nullopt},
        {"/toftp", std::nullopt},
        {"/loop", std::nullopt},
        {"/big", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(fetch(http, QUrl(server.url(c.path))), c.body) << c.path;
    ASSERT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests.first().contains("\r\nUser-Agent: Tindlewick\r\n"));
    // The loop stopped after five redirects: one first request and five hops.
    const auto loops = std::count_if(server.requests.begin(), server.requests.end(),
                                     [](const QByteArray& r) { return r.startsWith("GET /loop "); });
    EXPECT_EQ(loops, 1 + Http::maxRedirects);
}

TEST(NetworkHttp, AStalledAnswerEndsInNothing) {
    installSharedPlatform();
    LocalHttpServer server(answer);
    NetworkHttp http;
    EXPECT_EQ(fetch(http, QUrl(server.url("/stall"))), std::nullopt);
}

TEST(NetworkHttp, RefusesOtherSchemesWithoutAsking) {
    installSharedPlatform();
    NetworkHttp http;
    for (const char* url : {"file:///etc/hostname", "data:text/plain,hello", "ftp://127.0.0.1/x",
                            "http://user:secret@127.0.0.1:1/x", "relative/path"})
        EXPECT_EQ(fetch(http, QUrl(url)), std::nullopt) << url;
}

} // namespace
} // namespace tw::test
