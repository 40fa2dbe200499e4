// The update check over real HTTPS: the network seam against local servers on 127.0.0.1 whose
// certificates come from an authority the test makes for itself, and the notice it shows.
#include "panel/UpdateNotice.h"
#include "panel/Updates.h"
#include "platform/linux/NetworkHttp.h"
#include "support/LocalHttpServer.h"
#include "support/TestPlatform.h"
#include "support/ThrowawayCa.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "PanelRig.h"

#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// The real web seam, counting the answers it hands back (a refused answer changes nothing the
// test could wait on otherwise) and keeping whether the last one had a body.
struct CountedNetworkHttp final : Http {
    NetworkHttp net;
    int answered = 0;
    bool body = false;
    void get(const QUrl& url, qint64 maxBytes, Done done, double timeout) override {
        net.get(
            url, maxBytes,
            [this, done = std::move(done)](std::optional<QByteArray> answer) {
                ++answered;
                body = answer.has_value();
                done(std::move(answer));
            },
            timeout);
    }
};

QByteArray httpsRelease(int build) {
    return QByteArray(R"({"version": "2.0", "build": )") + QByteArray::number(build) +
           R"(, "download": "https://tindlewick.example/get", "notes": "Snow on the Dock"})";
}

// What each path of the local servers answers. "/plain/" sends the client to the same document
// on a plain-http server (also on 127.0.0.1), "/moved/" to another https path of its own.
test::LocalHttpServer::Reply httpsAnswer(const QByteArray& path, quint16 plainPort) {
    using S = test::LocalHttpServer;
    if (path == "/newer/version.json") return S::reply("200 OK", "Content-Type: application/json\r\n", httpsRelease(42));
    if (path == "/same/version.json") return S::reply("200 OK", {}, httpsRelease(41));
    // A readable document padded with spaces one byte past the limit.
    if (path == "/big/version.json") {
        QByteArray body = httpsRelease(42);
        body += QByteArray(Updates::maxBytes + 1 - body.size(), ' ');
        return S::reply("200 OK", {}, body);
    }
    if (path == "/malformed/version.json") return S::reply("200 OK", {}, httpsRelease(42).chopped(12));
    if (path == "/moved/version.json") return S::redirect("/newer/version.json");
    if (path == "/plain/version.json")
        return S::redirect("http://127.0.0.1:" + QByteArray::number(plainPort) + "/newer/version.json");
    return S::notFound();
}

} // namespace

TEST(UpdatesOverHttps, OnlyATrustedNewerAnswerShowsTheNotice) {
    test::installSharedPlatform();
    test::ThrowawayCa ca;
    ASSERT_TRUE(ca.ok()) << ca.error().toStdString();
    test::ThrowawayCa stranger(QStringLiteral("Another throwaway authority"));
    ASSERT_TRUE(stranger.ok()) << stranger.error().toStdString();
    const auto good = ca.server(QStringLiteral("IP:127.0.0.1"));
    const auto misnamed = ca.server(QStringLiteral("DNS:elsewhere.test"));
    const auto foreign = stranger.server(QStringLiteral("IP:127.0.0.1"));
    ASSERT_TRUE(good && misnamed && foreign) << ca.error().toStdString() << stranger.error().toStdString();
    // The client trusts this test's first authority and nothing else.
    test::TrustOnly trust({ca.certificate()});

    // Where a redirect to plain http would land: it answers the newer release too, so a followed
    // downgrade would show.
    test::LocalHttpServer plain([](const QByteArray& path) { return httpsAnswer(path, 0); });
    const quint16 plainPort = plain.port();
    const auto answer = [plainPort](const QByteArray& path) { return httpsAnswer(path, plainPort); };
    test::LocalHttpServer server(answer, *good);
    test::LocalHttpServer otherName(answer, *misnamed);
    test::LocalHttpServer otherAuthority(answer, *foreign);
    test::LocalHttpServer stopped(answer, *good);
    const QString stoppedAt = stopped.url();
    stopped.close();

    const Updates::Release earlier{QStringLiteral("1.9"), 42, QUrl("https://tindlewick.example/old"), std::nullopt};
    const Updates::Release offered{QStringLiteral("2.0"), 42, QUrl("https://tindlewick.example/get"),
                                   QStringLiteral("Snow on the Dock")};
    enum class After { shows, clears, keeps };
    struct Case {
        const char* what;
        QString site;
        bool body;   // the web seam hands a body on
        After after;
    };
    const Case cases[] = {
        {"a newer build", server.url("/newer"), true, After::shows},
        {"an https redirect on the same site", server.url("/moved/"), true, After::shows},
        {"the build already running", server.url("/same"), true, After::clears},
        {"an answer over the size limit", server.url("/big"), false, After::keeps},
        {"a cut-off document", server.url("/malformed"), true, After::keeps},
        {"no such document", server.url("/gone"), false, After::keeps},
        {"a redirect to plain http", server.url("/plain"), false, After::keeps},
        {"a certificate of another name", otherName.url("/newer"), false, After::keeps},
        {"a certificate of another authority", otherAuthority.url("/newer"), false, After::keeps},
        {"a stopped server", stoppedAt + "/newer", false, After::keeps},
    };

    CountedNetworkHttp http;
    auto& workspace = test::sharedPlatform().workspace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Updates updates(http, test::sharedPlatform().queue, c.site, 41);
        ASSERT_TRUE(updates.address()) << c.site.toStdString();
        ASSERT_EQ(updates.address()->host(), QStringLiteral("127.0.0.1"));
        const bool shownBefore = c.after != After::shows;
        if (shownBefore) updates.available = earlier;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* notice = new UpdateNotice(updates, workspace, &window);
        layout->addWidget(notice);
        window.resize(360, 120);
        window.show();
        test::settle();
        ASSERT_EQ(notice->isVisible(), shownBefore);

        const int answered = http.answered;
        const int plainRequests = int(plain.requests.size());
        test::sharedPlatform().log.lines.clear();
        updates.check();
        // Refusals come back through the main queue, which this test pumps by hand.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                test::sharedPlatform().queue.runPending();
                return http.answered > answered;
            },
            60'000));
        test::settle();
        EXPECT_EQ(http.body, c.body);

        switch (c.after) {
        case After::shows:
            EXPECT_EQ(updates.available(), offered);
            ASSERT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->title().text(), QStringLiteral("Tindlewick 2.0 is out"));
            break;
        case After::clears:
            EXPECT_EQ(updates.available(), std::nullopt);
            EXPECT_FALSE(notice->isVisible());
            break;
        case After::keeps:
            EXPECT_EQ(updates.available(), earlier);
            EXPECT_TRUE(notice->isVisible());
            EXPECT_EQ(notice->title().text(), QStringLiteral("Tindlewick 1.9 is out"));
            break;
        }
        EXPECT_EQ(plain.requests.size(), plainRequests) << "plain http is never asked";
        EXPECT_TRUE(test::sharedPlatform().log.lines.isEmpty()) << test::sharedPlatform().log.lines.join('\n').toStdString();

        if (c.after == After::shows) {
            // To look at: the notice as the answer made it.
            window.grab().save(test::outputPath(QStringLiteral("update-notice-https.png")));
            workspace.opened.clear();
            QTest::mouseClick(&notice->download(), Qt::LeftButton, {}, notice->download().rect().center());
            test::settle();
            ASSERT_EQ(workspace.opened.size(), 1u);
            EXPECT_EQ(workspace.opened[0], QUrl("https://tindlewick.example/get"));
        }
    }
    // The handshakes that failed never got as far as a request.
    EXPECT_TRUE(otherName.requests.isEmpty());
    EXPECT_TRUE(otherAuthority.requests.isEmpty());
    EXPECT_FALSE(server.requests.isEmpty());
    EXPECT_TRUE(server.requests.first().startsWith("GET /newer/version.json HTTP/1.1\r\n"));
}
