#include "platform/linux/StoreFile.h"
#include "platform/linux/StoreJson.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"
#include "StoreFixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace tw;
using test::readAll;
using test::writeFile;
using Kind = StoreFile::Reading::Kind;

TEST(StoreFile, ReadsARegularFileUpToItsCapAndNothingElse) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    constexpr qint64 cap = 1000;
    writeFile(folder + "/full", QByteArray(cap, 'a'));
    writeFile(folder + "/over", QByteArray(cap + 1, 'a'));
    writeFile(folder + "/empty", "");
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/full"), QFile::encodeName(folder + "/link")), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/none"), QFile::encodeName(folder + "/dangling")), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(folder + "/zero")), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(folder + "/loop"), QFile::encodeName(folder + "/loop")), 0);
    // Reported as a gigabyte, and never read to find out.
    {
        QFile sparse(folder + "/sparse");
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64(1) << 30));
    }
    ASSERT_TRUE(QDir().mkpath(folder + "/folder"));
    writeFile(folder + "/file", "x");

    const struct {
        const char* name;
        Kind kind;
        qint64 size; // of the bytes read
    } cases[] = {
        {"full", Kind::bytes, cap},           {"empty", Kind::bytes, 0},          {"link", Kind::bytes, cap},
        {"absent", Kind::absent, 0},          {"dangling", Kind::absent, 0},      {"file/under", Kind::absent, 0},
        {"over", Kind::unreadable, 0},        {"sparse", Kind::unreadable, 0},    {"zero", Kind::unreadable, 0},
        {"loop", Kind::unreadable, 0},        {"folder", Kind::unreadable, 0},
    };
    ManualClock clock;
    ManualQueue queue(clock);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StoreFile store(folder + "/" + c.name, "test", queue, cap);
        const StoreFile::Reading reading = store.read();
        EXPECT_EQ(reading.kind, c.kind) << reading.reason.toStdString();
        EXPECT_EQ(reading.bytes.size(), c.size);
        EXPECT_EQ(reading.reason.isEmpty(), c.kind != Kind::unreadable);
    }
}

TEST(StoreFile, SetAsideNeverReplacesAFileSetAsideBefore) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/notes.json";
    ManualClock clock;
    ManualQueue queue(clock);
    StoreFile store(path, "notes", queue);
    auto& log = test::sharedPlatform().log;
    // Two unreadable files within the same second.
    for (const char* bytes : {"first", "second", "third"}) {
        writeFile(path, bytes);
        log.lines.clear();
        ASSERT_TRUE(store.setAside("damaged"));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: notes file unreadable (damaged), moved aside to " + path))
            << log.lines[0].toStdString();
    }
    QStringList aside = QDir(dir.path()).entryList({"notes.json.unreadable-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 3);
    QStringList contents;
    for (const QString& name : aside) contents << readAll(dir.path() + "/" + name);
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"first", "second", "third"}));
    EXPECT_TRUE(store.writable());
}

TEST(StoreFile, WritingThroughALinkReplacesTheFileItNamesAndKeepsItsPermissions) {
    // Settings kept elsewhere (a folder of dotfiles) and linked into place stay linked.
    QTemporaryDir dir;
    const QString real = dir.path() + "/dotfiles/settings.json";
    const QString path = dir.path() + "/config/settings.json";
    writeFile(real, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(real), 0640), 0);
    QDir().mkpath(dir.path() + "/config");
    ASSERT_EQ(::symlink(QFile::encodeName(real), QFile::encodeName(path)), 0);
    ManualClock clock;
    ManualQueue queue(clock);
    StoreFile store(path, "settings", queue);
    EXPECT_EQ(store.read().bytes, "old");
    ASSERT_FALSE(store.write("new"));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(readAll(real), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path() + "/dotfiles").entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}

TEST(StoreJson, NumbersOutOfDoubleRangeBecomeNullAndNothingElseChanges) {
    const struct {
        QByteArray in, out;
    } cases[] = {
        {"[1e400]", "[null]"},
        {"[-1e400, 1E+400, 1e-400, -2.5e-999]", "[null, null, null, null]"},
        {"{\"a\":1.7976931348623159e308,\"b\":2}", "{\"a\":null,\"b\":2}"},
        // Numbers a double holds, however long or small, stay as written.
        {"[1.7976931348623157e308, -0, 4.9e-324, 123456789012345678901234567890, 0e99999]",
         "[1.7976931348623157e308, -0, 4.9e-324, 123456789012345678901234567890, 0e99999]"},
        // Inside strings nothing is a number, whatever the escapes before it.
        {R"(["1e400", "a\"1e400", "\\", 1e400, "\\\"1e400\\"])", R"(["1e400", "a\"1e400", "\\", null, "\\\"1e400\\"])"},
        {R"({"1e400": 1e400})", R"({"1e400": null})"},
        // What is no JSON number is left for the parser to refuse.
        {"[01e400, 1e400e5, 1e, -, 1.e400, .5e400]", "[01e400, 1e400e5, 1e, -, 1.e400, .5e400]"},
        {"[1e400", "[null"},
        {"\"unterminated 1e400", "\"unterminated 1e400"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(StoreJson::nullOutOfRangeNumbers(c.in), c.out) << c.in.toStdString();
}

TEST(StoreJson, ParsingKeepsTheDocumentAndSaysWhereABrokenOneBreaks) {
    QString error;
    const QJsonDocument doc = StoreJson::parse(R"({"a": [1e400, 2], "b": "x"})", &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(doc.object(), (QJsonObject{{"a", QJsonArray{QJsonValue::Null, 2}}, {"b", "x"}}));

    EXPECT_TRUE(StoreJson::parse(R"({"a": 1e400, "b": })", &error).isNull());
    EXPECT_TRUE(error.endsWith(" at byte 18")) << error.toStdString();
    EXPECT_TRUE(StoreJson::parse("[01]", &error).isNull());
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// A manual queue whose background jobs wait until the test runs them, as a worker held up by a
// slow disk would.
struct HeldQueue final : MainQueue {
    ManualClock clock;
    ManualQueue queue{clock};
    std::vector<std::pair<Job, Job>> held;
    void async(Job job) override { queue.async(std::move(job)); }
    void after(double seconds, Job job) override { queue.after(seconds, std::move(job)); }
    void background(Job work, Job done) override { held.emplace_back(std::move(work), std::move(done)); }
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }
    // Ends the held job `i` on the worker, then hands its answer back.
    void finish(std::size_t i) {
        held.at(i).first();
        held.at(i).first = nullptr;
        async(std::move(held.at(i).second));
        queue.runPending();
    }
};

} // namespace

// A scheduled save is synced on the worker, never on the main thread, and a file never goes back
// to older contents, whichever write ends last; what a write on its way holds is written again at
// a flush (quit), since the worker may not end before the program does.
TEST(StoreFile, ScheduledSavesAreWrittenOffTheMainThreadAndNeverReplaceALaterWrite) {
    struct Case {
        const char* name;
        std::function<void(StoreFile&, HeldQueue&, QByteArray&)> steps;
        QByteArray expected;
    } cases[] = {
        {"the worker ends", [](StoreFile&, HeldQueue& q, QByteArray&) { q.finish(0); }, "one"},
        {"a flush while the write is on its way",
         [](StoreFile& f, HeldQueue&, QByteArray&) { f.flush(); }, "one"},
        {"a flush of newer contents, then the older write ends",
         [](StoreFile& f, HeldQueue& q, QByteArray& contents) {
             contents = "two";
             f.save();
             f.flush();
             q.finish(0);
         },
         "two"},
        {"two writes on their way, the later one ending first",
         [](StoreFile& f, HeldQueue& q, QByteArray& contents) {
             contents = "two";
             f.save();
             q.pass(StoreFile::saveDelay);
             ASSERT_EQ(q.held.size(), 2u);
             q.finish(1);
             q.finish(0);
         },
         "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/store";
        HeldQueue q;
        QByteArray contents = "one";
        {
            StoreFile file(path, "store", q);
            file.setContents([&] { return contents; });
            file.save();
            q.pass(StoreFile::saveDelay);
            ASSERT_EQ(q.held.size(), 1u) << "the save went to the worker";
            EXPECT_FALSE(QFile::exists(path)) << "written on the main thread";
            c.steps(file, q, contents);
            EXPECT_EQ(readAll(path), c.expected);
            EXPECT_FALSE(file.saving());
        }
        // Destroyed with nothing on its way: the file stays as it is, and held jobs that end
        // after the store still leave the later contents.
        for (std::size_t i = 0; i < q.held.size(); ++i)
            if (q.held[i].first) q.finish(i);
        EXPECT_EQ(readAll(path), c.expected);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"store"}) << "no temporary left";
    }
}
