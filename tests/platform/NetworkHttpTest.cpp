#include "platform/linux/NetworkHttp.h"
#include "support/TestPlatform.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace tw::test {
namespace {

// A small HTTP server on 127.0.0.1 whose answers depend on the path.
class LocalServer {
public:
    LocalServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    requests << *buffer;
                    const QByteArray path = buffer->split(' ').value(1);
                    // Headers, then nothing more: a server that stalls in the middle of its body.
                    if (path == "/stall") {
                        socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst");
                        return;
                    }
                    socket->write(answer(path));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    QList<QByteArray> requests;

private:
    static QByteArray reply(const char* status, const QByteArray& headers, const QByteArray& body) {
        return QByteArray("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: " +
               QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
    }
    static QByteArray redirect(const QByteArray& to) { return reply("302 Found", "Location: " + to + "\r\n", {}); }
    QByteArray answer(const QByteArray& path) {
        if (path == "/ok") return reply("200 OK", {}, "hello");
        if (path == "/big") return reply("200 OK", {}, QByteArray(2000, 'x'));
        if (path == "/missing") return reply("404 Not Found", {}, "no");
        if (path == "/redirect") return redirect("/missing");
        if (path == "/tofile") return redirect("file:///etc/hostname");
        if (path == "/toftp") return redirect("ftp://127.0.0.1/x");
        if (path == "/loop") return redirect("/loop");
        if (path == "/hop3") return redirect("/hop2");
        if (path == "/hop2") return redirect("/hop1");
        if (path == "/hop1") return redirect("/ok");
        return reply("500 Error", {}, {});
    }
    QTcpServer server_;
};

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
    LocalServer server;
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
    LocalServer server;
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
