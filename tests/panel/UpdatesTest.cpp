// The update check through the in-memory web, and its notice on Home.
#include "app/L10n.h"
#include "app/RawEnum.h"
#include "panel/ControlPanel.h"
#include "panel/Header.h"
#include "panel/Home.h"
#include "panel/LivePreview.h"
#include "panel/UpdateNotice.h"
#include "panel/Updates.h"
#include "support/TestPlatform.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "PanelRig.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// The two addresses belong together: the checker is given the site and is expected to ask for
// version.json beneath it. A test that fills the in-memory web by address needs the second one to
// match exactly.
const QString site = QStringLiteral("https://tindlewick.example/app");
const QString document = QStringLiteral("https://tindlewick.example/app/version.json");

// The build goes into the JSON as it stands, without quotes, so a caller can also pass 42.5 or a
// quoted "42" to get a number or a type the checker must refuse. What is passed as `more` lands
// before the closing brace and has to start with its own comma; a further notes key there makes
// the document hold that key twice.
QByteArray release(const char* build, const char* more = "") {
    return QByteArray(R"({"version": "2.0", "build": )") + build +
           R"(, "download": "https://tindlewick.example/get", "notes": "Snow on the Dock")" + more + "}";
}

// A checker of its own on the in-memory web and a manual queue.
struct Checker {
    // The order of these members matters. The queue is built on the clock and the checker on the
    // web and the queue, so each must exist before the next. Going away runs backwards: the
    // subscription ends first, while the checker and the counter it uses are still there.
    ManualClock clock;
    ManualQueue queue{clock};
    MemoryHttp http;
    Updates updates;
    int published = 0;
    Subscription counting;

    // The running build is 41 unless a test says otherwise, which makes 42 the smallest build that
    // counts as newer.
    explicit Checker(qint64 running = 41, const QString& base = site) : updates(http, queue, base, running) {
        counting = updates.available.subscribe([this](const auto&) { ++published; });
        // Starts the count after subscribing, so a call made by the act of subscribing would not
        // be taken for a published answer.
        published = 0;
    }
    // One check answered with `body` (none: no answer at all).
    void answer(const std::optional<QByteArray>& body) {
        updates.check();
        // One check must leave exactly one request waiting. A failure here returns from this
        // helper only; the calling test goes on to its own expectations.
        ASSERT_EQ(http.pending.size(), 1u);
        // The callback is moved out and its request removed before it is called, so the request is
        // no longer pending while the checker handles the answer, and anything it asked for from
        // there would stand alone in the list.
        Http::Done done = std::move(http.pending.front().done);
        http.pending.pop_front();
        done(body);
    }
};

} // namespace

// Each case starts from a notice for 1.9, so the three outcomes can be told apart: 2.0 means the
// answer was taken, no notice means it was read and is not newer, and 1.9 means it was refused and
// left everything alone.
TEST(Updates, ANewerBuildIsShownAndAnythingUnreadableChangesNothing) {
    struct Case {
        const char* what;
        std::optional<QByteArray> body;
        std::optional<QString> shows;   // the version shown after, none: no notice
    };
    const std::optional<QString> kept = QStringLiteral("1.9");   // the notice shown before stays
    // These 20,000 bytes are well under the 64 KiB the check allows, so it is the depth and not
    // the size that is tried here.
    const QByteArray deep = QByteArray(10000, '[') + QByteArray(10000, ']');
    // The download cases pin down which addresses may reach the browser. Upper-case HTTPS is
    // refused too, although QUrl turns a scheme into lower case when it parses one, so looking at
    // the parsed scheme alone would let it through.
    const Case cases[] = {
        {"42 is newer", release("42"), QStringLiteral("2.0")},
        {"41 is not", release("41"), std::nullopt},
        {"40 is older", release("40"), std::nullopt},
        {"a missing key", R"({"version": "2.0", "build": 42})", kept},
        {"the build as text", release("\"42\""), kept},
        {"42.5", release("42.5"), kept},
        {"1e300", release("1e300"), kept},
        {"download in http", R"({"version": "2.0", "build": 42, "download": "http://tindlewick.example/get"})", kept},
        {"download in upper-case HTTPS", R"({"version": "2.0", "build": 42, "download": "HTTPS://tindlewick.example/get"})", kept},
        {"download not a URL", R"({"version": "2.0", "build": 42, "download": "https://exa mple.com:port/"})", kept},
        {"download with a user and password", R"({"version": "2.0", "build": 42, "download": "https://user:pw@host.example/"})", kept},
        {"download as javascript", R"j({"version": "2.0", "build": 42, "download": "javascript:alert(1)"})j", kept},
        {"download as a local file", R"({"version": "2.0", "build": 42, "download": "file:///etc/passwd"})", kept},
        {"download without a host", R"({"version": "2.0", "build": 42, "download": "https:///get"})", kept},
        {"download over 2,048 characters",
         QByteArray(R"({"version": "2.0", "build": 42, "download": "https://tindlewick.example/)") + QByteArray(2100, 'a') + "\"}",
         kept},
        {"a top-level array", "[" + release("42") + "]", kept},
        {"not JSON", "<html>404</html>", kept},
        {"10,000 nested arrays", deep, kept},
        {"notes of the wrong type", release("42", R"(, "notes": 7)"), kept},
        {"no answer (a status, a transport error, a time-out, a body too large)", std::nullopt, kept},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Checker k;
        // Put in directly, without a check, and different from what release() answers in version
        // and address, so an answer that was taken cannot be mistaken for the old value.
        k.updates.available = Updates::Release{"1.9", 42, QUrl("https://tindlewick.example/old"), std::nullopt};
        k.published = 0;
        k.answer(c.body);
        const auto& shown = k.updates.available();
        EXPECT_EQ(shown ? std::optional<QString>(shown->version) : std::nullopt, c.shows);
        // A refused answer must not lead to another request straight away; the next one waits for
        // the next check.
        EXPECT_TRUE(k.http.pending.empty());
    }
}

// Decoding only judges whether the document can be read. Whether its build is newer is decided
// later by the check, which is why -3 is accepted here. Keys it does not know are ignored, and
// notes that are null or left out both come out as none.
TEST(Updates, TheDocumentIsReadFieldByField) {
    const auto r = Updates::decode(R"({"version": "2.0", "build": 42, "download": "https://t.example/get", "notes": null,
                                        "extra": {"ignored": true}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->version, "2.0");
    EXPECT_EQ(r->build, 42);
    EXPECT_EQ(r->download, QUrl("https://t.example/get"));
    EXPECT_EQ(r->notes, std::nullopt);
    const auto absent = Updates::decode(R"({"version": "2.0", "build": -3, "download": "https://t.example/get"})");
    ASSERT_TRUE(absent);
    EXPECT_EQ(absent->notes, std::nullopt);
    EXPECT_EQ(absent->build, -3);
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. Read through a
    // double it would become 9007199254740992, so this keeps the build an integer all the way.
    const auto big = Updates::decode(R"({"version": "2.0", "build": 9007199254740993, "download": "https://t.example/"})");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->build, 9007199254740993LL);
    EXPECT_FALSE(Updates::decode(QByteArray(Updates::maxBytes + 1, ' ')));
}

// The count follows changes of the value, not answers: 42 publishes, the same 42 again does not,
// 43 does, and 41, the running build, clears the value and so publishes a third time. The 40 after
// it finds nothing left to clear.
TEST(Updates, TwoEqualAnswersPublishOnceAndAnOlderOneClearsTheNotice) {
    Checker k;
    k.answer(release("42"));
    k.answer(release("42"));
    EXPECT_EQ(k.published, 1);
    k.answer(release("43"));
    EXPECT_EQ(k.published, 2);
    EXPECT_EQ(k.updates.available()->build, 43);
    k.answer(release("41"));
    EXPECT_EQ(k.published, 3);
    EXPECT_FALSE(k.updates.available());
    k.answer(release("40"));
    EXPECT_EQ(k.published, 3) << "none again is no change";
}

// The whole text has to be one decimal number with an optional sign. Spaces, digits of another
// script and a number beyond 64 bits give 0, the value that stands for no number, and not the part
// that could be read.
TEST(Updates, TheRunningBuildIsADecimalNumberOrNothing) {
    struct Case {
        const char* text;
        qint64 build;
    };
    for (const Case& c : {Case{"41", 41}, Case{"+7", 7}, Case{"-3", -3}, Case{"1.2", 0}, Case{"", 0}, Case{"abc", 0},
                          Case{"99999999999999999999", 0}, Case{"+", 0}, Case{" 41", 0}, Case{"4 1", 0}, Case{"٤٢", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Updates::buildFrom(QString::fromUtf8(c.text)), c.build);
    }
    // The project's own build names no number.
    EXPECT_EQ(Updates::build(), 0);
}

// Spaces around the site are dropped and a slash at its end makes no difference, while a space
// inside it refuses the whole address. A refused site leaves neither a request nor a waiting step
// behind.
TEST(Updates, TheSiteMustBeHttpsWithAHostOrThereIsNoCheck) {
    struct Case {
        const char* site;
        const char* asks;   // empty: nothing is ever asked
    };
    for (const Case& c : {Case{" https://x.example/app/ ", "https://x.example/app/version.json"},
                          Case{"https://x.example", "https://x.example/version.json"},
                          Case{"https://x.example/a%20b/", "https://x.example/a%20b/version.json"}, Case{"https://x.example/a b", ""},
                          Case{"http://x.example/app", ""}, Case{"https://", ""}, Case{"ftp://x", ""}, Case{"", ""},
                          Case{"https://user:pw@x.example/", ""}, Case{"x.example", ""}}) {
        SCOPED_TRACE(c.site);
        Checker k(41, QString::fromUtf8(c.site));
        k.updates.start();
        // start() only queues the first check, so the queue has to run before there is a request
        // to look at.
        k.queue.runPending();
        if (*c.asks) {
            ASSERT_EQ(k.http.log.size(), 1);
            // Compared fully encoded, because the default form of toString() would show %20 as a
            // space and hide a change in the escaping.
            EXPECT_EQ(k.http.log[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.asks));
            EXPECT_EQ(k.http.pending.front().timeout, 15);
            EXPECT_EQ(k.http.pending.front().maxBytes, 64 * 1024);
            EXPECT_TRUE(k.updates.running());
        } else {
            EXPECT_TRUE(k.http.log.isEmpty());
            EXPECT_EQ(k.queue.waiting(), 0u);
            EXPECT_FALSE(k.updates.running());
        }
    }
}

// Starting twice must still give one first check and one daily step. No request is answered in
// this test, so it also shows that the daily step goes on without waiting for an answer.
TEST(Updates, StartChecksAfterStartUpAndOnceADay) {
    Checker k;
    k.updates.start();
    k.updates.start();
    EXPECT_TRUE(k.http.log.isEmpty()) << "not inside start-up";
    k.queue.runPending();
    EXPECT_EQ(k.http.log.size(), 1);
    EXPECT_EQ(k.queue.waiting(), 1u) << "one daily step";
    // One second short of a day, 86,399 of 86,400, must ask nothing; the single second added below
    // completes the day and brings the second request.
    k.clock.advance(86'399);
    k.queue.runPending();
    EXPECT_EQ(k.http.log.size(), 1);
    k.clock.advance(1);
    k.queue.runPending();
    EXPECT_EQ(k.http.log.size(), 2);
    EXPECT_EQ(k.queue.waiting(), 1u);
    k.clock.advance(86'400);
    k.queue.runPending();
    EXPECT_EQ(k.http.log.size(), 3);
}

TEST(Updates, AnAnswerAfterTheCheckerIsGoneDoesNothing) {
    ManualClock clock;
    ManualQueue queue(clock);
    MemoryHttp http;
    {
        // The checker lives only for this block. By its end it has sent one request and left its
        // daily step in the queue, and both outlive it.
        Updates updates(http, queue, site, 41);
        updates.start();
        queue.runPending();
    }
    // A newer release is the answer that would make a living checker change its value, so the late
    // callback gets the one most likely to touch what is gone.
    http.bodies[document] = release("42");
    EXPECT_EQ(http.answerAll(), 1);
    clock.advance(86'400);
    // The queued step is still run a day later, but with its checker gone it must not send
    // anything: the log stays at the one request from before.
    EXPECT_EQ(queue.runPending(), 1);
    EXPECT_EQ(http.log.size(), 1);
}

namespace {

// The shared checker's notice on a shown Home page, with the shared checker's value put back.
struct NoticeRig {
    test::PanelRestore restore;
    std::optional<Updates::Release> before = Updates::shared().available();
    ~NoticeRig() { Updates::shared().available = before; }
};

// Newer by its place in the tests only: the value is assigned to the checker directly, and no
// build is compared on the way.
Updates::Release newer(std::optional<QString> notes) {
    return Updates::Release{QStringLiteral("2.0"), 42, QUrl("https://tindlewick.example/get"), std::move(notes)};
}

} // namespace

TEST(UpdateNotice, SitsBetweenTheHeaderAndThePreviewOnlyWhileThereIsANewerRelease) {
    NoticeRig rig;
    Updates::shared().available = std::nullopt;
    test::ShownPanel shown;
    Home& home = shown.home();
    test::settle();
    EXPECT_FALSE(home.notice().isVisible());
    // Measured while the notice is hidden, and compared again at the end, so a notice that leaves
    // its room or spacing behind when it hides is caught.
    const int gap = home.preview().geometry().top() - home.header().geometry().bottom();

    Updates::shared().available = newer(QStringLiteral("Snow on the Dock"));
    test::settle();
    ASSERT_TRUE(home.notice().isVisible());
    EXPECT_GT(home.notice().geometry().top(), home.header().geometry().bottom());
    EXPECT_LT(home.notice().geometry().bottom(), home.preview().geometry().top());
    EXPECT_EQ(home.notice().title().text(), QStringLiteral("Tindlewick 2.0 is out"));

    Updates::shared().available = std::nullopt;
    test::settle();
    EXPECT_FALSE(home.notice().isVisible());
    EXPECT_EQ(home.preview().geometry().top() - home.header().geometry().bottom(), gap);
}

TEST(UpdateNotice, NotesTakeUpToTwoLinesAndStayPlainText) {
    NoticeRig rig;
    test::ShownPanel shown;
    UpdateNotice& notice = shown.home().notice();
    struct Case {
        const char* notes;
        bool second;
    };
    for (const Case& c : {Case{"", false}, Case{"Snow on the Dock", true}}) {
        Updates::shared().available = newer(QString::fromUtf8(c.notes));
        test::settle();
        EXPECT_EQ(notice.notes().isVisible(), c.second) << c.notes;
    }
    // The case before has shown the notes, so a release without them must hide that line again and
    // not leave the old text standing.
    Updates::shared().available = newer(std::nullopt);
    test::settle();
    EXPECT_FALSE(notice.notes().isVisible());

    // Holds a picture, a link, a right-to-left override and control characters, and its repeated
    // phrase alone is 660 characters, far more than two lines can take.
    const QString markup = QStringLiteral("<img src=file:///etc/hosts><a href='https://x.example'>click</a> ") +
                           QStringLiteral("and a long list of what changed, ").repeated(20) + QChar(0x202E) + "\n\t\x01end";
    Updates::Release odd = newer(markup);
    odd.version = QStringLiteral("<b>9</b>\n") + QString(QChar(0x202E)) + QStringLiteral("evil");
    Updates::shared().available = odd;
    test::settle();
    // The label lays the text out itself: what it shows is the text, never a picture or a link.
    EXPECT_EQ(notice.notes().text(), markup);
    // A QLabel guesses from its text whether to treat it as rich text, so one anywhere in the
    // notice could turn this markup into a picture or a link.
    EXPECT_TRUE(notice.findChildren<QLabel*>().isEmpty());
    // Fits the same text to the label's own font and width, so the result depends on the room the
    // layout really gave it.
    const ui::FittedText notes = ui::fitText(markup, notice.notes().font(), notice.notes().width(), 2);
    EXPECT_LE(notes.lines.size(), 2);
    EXPECT_TRUE(notes.cut);
    // Long notes must be cut to the room there is and not push the notice wider.
    EXPECT_LE(notice.width(), 344);
}

TEST(UpdateNotice, DownloadHandsTheAddressToTheBrowser) {
    NoticeRig rig;
    Updates::shared().available = newer(std::nullopt);
    test::ShownPanel shown;
    UpdateNotice& notice = shown.home().notice();
    test::settle();
    auto& opened = test::sharedPlatform().workspace.opened;
    // The workspace is shared by the tests, so addresses opened by an earlier one have to go
    // before the click is counted.
    opened.clear();
    QTest::mouseClick(&notice.download(), Qt::LeftButton, {}, notice.download().rect().center());
    test::settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl("https://tindlewick.example/get"));
}

TEST(UpdateNotice, ItsTitleInEveryLanguage) {
    NoticeRig rig;
    Updates::shared().available = newer(std::nullopt);
    for (Language language : allCases<Language>()) {
        // Set before the panel is made, so each round builds its notice in the language under
        // test.
        Lang::shared().trial = language;
        test::ShownPanel shown;
        test::settle();
        UpdateNotice& notice = shown.home().notice();
        const QString title = notice.title().text();
        EXPECT_TRUE(title.contains(QStringLiteral("2.0"))) << title.toStdString();
        // The title is compared with the same lookup the test does itself, so this proves the
        // wording and the filled-in version belong to this language; the line above catches a
        // translation that lost its placeholder.
        EXPECT_EQ(title, fill(localized(QStringLiteral("Tindlewick %@ is out"), language), {"2.0"}, {}, language));
        EXPECT_EQ(notice.download().title(), localized(QStringLiteral("Download"), language));
        // To look at: the top of Home with the notice, in English and Japanese.
        if (language == Language::english || language == Language::japanese)
            shown.window->grab(QRect(0, 0, shown.window->width(), 240))
                .save(test::outputPath(QStringLiteral("update-notice-%1.png").arg(rawValue(language))));
        // A missing translation that falls back to the English text would pass the comparison
        // above, as both sides come from the same lookup. Being different from the English word is
        // what shows there is a translation.
        if (language != Language::english) {
            EXPECT_NE(notice.download().title(), QStringLiteral("Download"));
        }
    }
}
