/*
 * Drives NotesStore against a real file in a temporary folder and checks what shows, what is
 * written, what is set aside and what is logged. A test leaves the path empty or puts bytes there,
 * opens a store, changes it, and reads the file back. Saves and language changes wait on a
 * hand-driven queue and clock, so the file is worth reading only after settle() or flush(). Most
 * of the tests walk a table of cases, and as the cases share one fixture, each has to clear away
 * what the one before it left.
 */
#include "desk/NotesStore.h"

#include "platform/linux/StoreFile.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tw {
namespace {

using Item = NotesStore::Item;

// Keeps the texts alone, so lists can be compared whatever their ids and ticks.
QStringList texts(const std::vector<Item>& items) {
    QStringList out;
    for (const Item& i : items) out << i.text;
    return out;
}

// Asks the store's own starters for the expected texts, so the tests need not spell out the
// translations. The English ones are spelled out once, in the first-run test.
QStringList starterTexts(Language l) { return texts(NotesStore::starters(l)); }

// A store on a file in a folder of its own, with its own language, queue and log.
class NotesStoreTest : public ::testing::Test {
protected:
    // Makes the folder but no file, so a test that puts nothing opens its store as on a first run.
    // The log and clock go in before any store exists, since stores are made only in open().
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/Tindlewick/notes.json";
        QDir().mkpath(dir.path() + "/Tindlewick");
        Log::install(&log);
        Clock::install(&clock);
    }
    // The store goes first, while the log and clock it ran with are still installed. The shared
    // ones must then be put back, because the fixture's own are destroyed right after this.
    void TearDown() override {
        store.reset();
        Log::install(&test::sharedPlatform().log);
        Clock::install(&test::sharedPlatform().clock);
    }
    // The new store is built before the assignment destroys the old one, so for a moment both
    // stand on the same path. A test that wants the old one gone before the file is read calls
    // store.reset() first. References from an earlier call dangle after this.
    NotesStore& open(NotesStore::Mode mode = NotesStore::Mode::normal) {
        store = std::make_unique<NotesStore>(path, lang, queue, mode);
        return *store;
    }
    // Replaces whatever the file held. It is closed on return, so a store opened next sees all the
    // bytes. A failed ASSERT here leaves only this helper, not the test that called it.
    void put(const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Gives nullopt when nothing can be opened at the path, and an empty array for a file that is
    // there but empty; the tests rely on telling these apart.
    std::optional<QByteArray> file() const {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        return f.readAll();
    }
    // The files set aside, as they were.
    QList<QByteArray> aside() const {
        // Matched by the start of the name, as the ending varies; the tests compare contents, not
        // names.
        QList<QByteArray> out;
        for (const QString& name : QDir(dir.path() + "/Tindlewick").entryList({"notes.json.unreadable-*"}, QDir::Files)) {
            QFile f(dir.path() + "/Tindlewick/" + name);
            if (f.open(QIODevice::ReadOnly)) out << f.readAll();
        }
        return out;
    }
    // Lets waiting saves and language hops run.
    void settle() {
        // The queue is built on this clock, so time has to move before the waiting work is run.
        clock.advance(1);
        queue.runPending();
    }
    // Setting the language alone does not reach the store yet: the news comes through the queue,
    // hence the settle().
    void speak(Language l) {
        lang.trial = l;
        settle();
    }

    QTemporaryDir dir;
    QString path;
    MemoryLog log;
    ManualClock clock;
    // Declared after the clock it refers to, so it is destroyed before it.
    ManualQueue queue{clock};
    MemoryDefaults settings;
    // A fixed list of system languages, so the results don't depend on the machine running the
    // tests.
    Lang lang{settings, [] { return QStringList{"en"}; }};
    std::unique_ptr<NotesStore> store;
};

TEST_F(NotesStoreTest, FirstRunFollowsTheLanguageAndStoresNothing) {
    NotesStore& s = open();
    EXPECT_EQ(s.title(), "Before the 24th");
    EXPECT_EQ(texts(s.items()), (QStringList{"Wrap the presents", "Bake cookies", "Call grandma"}));
    EXPECT_EQ(s.items()[0].done, true);
    // A copy rather than a reference, as the speak() below changes the store's list.
    const std::vector<Item> before = s.items();
    speak(Language::spanish);
    EXPECT_EQ(s.title(), localized("Before the 24th", Language::spanish));
    EXPECT_NE(s.title(), "Before the 24th");
    EXPECT_EQ(texts(s.items()), starterTexts(Language::spanish));
    // Relabelling swaps the texts only: each starter keeps its id and its tick.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.items()[i].id, before[i].id);
        EXPECT_EQ(s.items()[i].done, before[i].done);
    }
    // Even an explicit flush has nothing to write while the texts are still the starters.
    s.flush();
    EXPECT_FALSE(file());
}

// What becomes the user's, and what still follows the language afterwards.
TEST_F(NotesStoreTest, WhatTheUserChangedStaysInEveryLanguage) {
    // Title and notes become the user's separately, and only the part that did is stored. A tick
    // on one note fixes the texts of all three, while the title goes on following the language.
    struct Case {
        const char* name;
        std::function<void(NotesStore&)> change;
        bool titleFollows, notesFollow;
        const char* stored; // the file afterwards, ids left out; nullptr: none
    };
    // Setting a title counts even when it equals the default or is empty, so "" is stored and not
    // taken for a missing title. Calls that change nothing, such as an unknown id or blank text,
    // must not make the list the user's.
    const Case cases[] = {
        {"a tick", [](NotesStore& s) { s.toggle(s.items()[1].id); }, true, false,
         R"({"notes":[{"text":"Wrap the presents","done":true},{"text":"Bake cookies","done":true},{"text":"Call grandma","done":false}]})"},
        {"a title", [](NotesStore& s) { s.title = "Mine"; }, false, true, R"({"notesTitle":"Mine"})"},
        {"the default title, typed again", [](NotesStore& s) { s.title = "Before the 24th"; }, false, true,
         R"({"notesTitle":"Before the 24th"})"},
        {"an empty title", [](NotesStore& s) { s.title = ""; }, false, true, R"({"notesTitle":""})"},
        {"both", [](NotesStore& s) {
             s.title = "Mine";
             s.add("Skate");
         },
         false, false,
         R"({"notesTitle":"Mine","notes":[{"text":"Wrap the presents","done":true},{"text":"Bake cookies","done":false},{"text":"Call grandma","done":false},{"text":"Skate","done":false}]})"},
        {"removing an id no note has", [](NotesStore& s) { s.remove(QUuid::createUuid()); }, true, true, nullptr},
        {"clearing with nothing left to clear", [](NotesStore& s) {
             // The first call takes out "Wrap the presents", the one starter that is done; the
             // second finds none and leaves the other two.
             s.clearDone();
             s.clearDone();
         },
         true, false, R"({"notes":[{"text":"Bake cookies","done":false},{"text":"Call grandma","done":false}]})"},
        {"toggling an id no note has", [](NotesStore& s) { s.toggle(QUuid::createUuid()); }, true, true, nullptr},
        {"blank text added", [](NotesStore& s) { s.add(" \n\t "); }, true, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended in German with its store still open. The language goes back and
        // settles here, so that old store takes the change and the new one starts in English.
        QFile::remove(path);
        lang.trial = std::nullopt;
        settle();
        NotesStore& s = open();
        c.change(s);
        settle();
        const std::optional<QByteArray> bytes = file();
        ASSERT_EQ(bytes.has_value(), c.stored != nullptr);
        if (bytes) {
            QString withoutIds = QString::fromUtf8(*bytes);
            // Ids differ from run to run, so they are cut out before comparing. The pattern takes
            // upper-case hex without braces only; an id written any other way would stay in and
            // fail the comparison.
            withoutIds.replace(QRegularExpression(R"("id":"[0-9A-F-]{36}",)"), "");
            EXPECT_EQ(withoutIds, QString::fromUtf8(c.stored));
        }
        // Taken before the switch to German: these are the texts that must survive it where the
        // user owns them.
        const QString title = s.title();
        const QStringList notes = texts(s.items());
        speak(Language::german);
        EXPECT_EQ(s.title(), c.titleFollows ? localized("Before the 24th", Language::german) : title);
        if (c.notesFollow) {
            EXPECT_EQ(texts(s.items()), starterTexts(Language::german));
        } else {
            EXPECT_EQ(texts(s.items()), notes);
        }
        // Relabelling itself writes nothing.
        settle();
        EXPECT_EQ(file(), bytes);
        // And the next run reads what the last one left.
        store.reset();
        // Opened with German still on, so whatever follows the language is German from the start,
        // while the user's own texts have to come from the file.
        NotesStore& again = open();
        EXPECT_EQ(again.title(), c.titleFollows ? localized("Before the 24th", Language::german) : title);
        if (!c.notesFollow) {
            EXPECT_EQ(texts(again.items()), notes);
        }
    }
}

TEST_F(NotesStoreTest, ListOperations) {
    const QUuid a = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // Lower case here, upper case in the file below: ids match by value, not by spelling.
    const QUuid b = QUuid::fromString(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"));
    // "one" and "three" share id a. The id of "four" differs from b in its last digit only, so
    // toggling b must leave it alone.
    put(R"({"notes":[{"id":"11111111-2222-3333-4444-555555555555","text":"one","done":true},)"
        R"({"id":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","text":"two","done":false},)"
        R"({"id":"11111111-2222-3333-4444-555555555555","text":"three","done":false},)"
        R"({"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeef","text":"four","done":true}]})");
    NotesStore& s = open();
    // Duplicate ids are shown, and a removal takes both.
    EXPECT_EQ(texts(s.items()), (QStringList{"one", "two", "three", "four"}));
    s.toggle(a); // the first with that id only
    EXPECT_EQ(s.items()[0].done, false);
    // Was false before, so it would be true now had the toggle reached both notes.
    EXPECT_EQ(s.items()[2].done, false);
    s.toggle(b);
    // "two" was just ticked and "four" came ticked from the file, so these two go.
    s.clearDone();
    EXPECT_EQ(texts(s.items()), (QStringList{"one", "three"}));
    s.remove(a);
    EXPECT_TRUE(s.items().empty());
    // The list was just emptied, so note 0 to note 9 fill it and the last two adds are dropped.
    for (int i = 0; i < 12; ++i) s.add(QString("note %1").arg(i));
    ASSERT_EQ(s.items().size(), 10u);
    EXPECT_EQ(s.items().back().text, "note 9");
    // Still ten notes, so this is refused as well; the same add goes in below once a removal
    // leaves nine.
    s.add("  Feed the reindeer \n");
    EXPECT_EQ(s.items().back().text, "note 9");
    s.remove(s.items().back().id);
    s.add("  Feed the reindeer \n");
    EXPECT_EQ(s.items().back().text, "Feed the reindeer");
    EXPECT_FALSE(s.items().back().done);
}

TEST_F(NotesStoreTest, AddCutsAtSixtyUserPerceivedCharacters) {
    const QString combining = QString::fromUtf8("e\u0301");                   // é as e and a combining accent
    const QString flag = QString::fromUtf8("\U0001F1EB\U0001F1F7");            // two regional indicators
    // Three emoji of two UTF-16 units each and two joiners make 8 units for one visible character.
    // A cut at 60 units would end in the middle of the eighth family.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // joined by ZWJ
    struct Case {
        const char* name;
        QString text;
        QString kept;
    };
    // At the edge, 59 letters and a family make exactly 60, though they take 67 UTF-16 units, and
    // only the "d" goes. In the last case 66 characters trim down to 60, so no letter is lost.
    const Case cases[] = {
        {"75 ASCII letters", QString(75, 'a'), QString(60, 'a')},
        {"60 letters stay whole", QString(60, 'b'), QString(60, 'b')},
        {"combining marks count once", combining.repeated(70), combining.repeated(60)},
        {"flags count once", flag.repeated(61), flag.repeated(60)},
        {"families count once", family.repeated(65), family.repeated(60)},
        {"never split at the edge", QString(59, 'c') + family + "d", QString(59, 'c') + family},
        {"trimmed before counting", "   " + QString(60, 'e') + "  \n", QString(60, 'e')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotesStore& s = open(NotesStore::Mode::scratch);
        // Empties out the three starters, so the added note is the only one and the limit of ten
        // plays no part.
        s.items = std::vector<Item>{};
        s.add(c.text);
        ASSERT_EQ(s.items().size(), 1u);
        EXPECT_EQ(s.items()[0].text, c.kept);
        EXPECT_EQ(NotesStore::graphemeCount(s.items()[0].text), std::min(60, NotesStore::graphemeCount(c.text.trimmed())));
    }
}

TEST_F(NotesStoreTest, StoredBytesAreTheDocument) {
    // One id is read with braces and one without, both in lower case; either is written in upper
    // case without braces.
    const std::vector<Item> list{
        {QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")), "Zebra \"quoted\"", true},
        {QUuid::fromString(QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7")), QString::fromUtf8("Päckchen"), false},
    };
    // Pins the exact bytes: the order of the keys, no spaces between them, and "ä" as plain UTF-8
    // rather than an escape.
    EXPECT_EQ(NotesStore::encode(QString("Liste"), list),
              QByteArray(R"({"notesTitle":"Liste","notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"Zebra \"quoted\"","done":true},)"
                         R"({"id":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","text":"Päckchen","done":false}]})"));
    // No title leaves its key out, but an empty list is still written. That sets a list the user
    // emptied apart from one never touched, which has no "notes" key.
    EXPECT_EQ(NotesStore::encode(std::nullopt, std::vector<Item>{}), QByteArray(R"({"notes":[]})"));
    // Read back as written.
    const NotesStore::Document d = NotesStore::decode(NotesStore::encode(QString("Liste"), list));
    ASSERT_TRUE(d.notes);
    EXPECT_EQ(*d.notes, list);
    EXPECT_EQ(d.title, QString("Liste"));
}

// Files the store cannot take as they are: what shows, what is kept aside, what gets written.
TEST_F(NotesStoreTest, BadFiles) {
    // At about 74 bytes a note this comes to some 740 kB, below the 1 MiB where a file is refused
    // whole, so it tests the limits on notes and text. The first text is 70 long to show the cut
    // to 60.
    QByteArray tenThousand = R"({"notesTitle":"Mine","notes":[)";
    for (int i = 0; i < 10000; ++i)
        tenThousand += QByteArray(i ? "," : "") + R"({"id":")" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                       R"(","text":")" + QByteArray(i == 0 ? 70 : 5, 'x') + R"(","done":false})";
    tenThousand += "]}";
    // Sound JSON with a single proper note: the size alone makes it unusable, as the text by
    // itself already fills 1 MiB.
    QByteArray huge = R"({"notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":")" + QByteArray(1024 * 1024, 'y') +
                      R"(","done":false}]})";
    struct Case {
        const char* name;
        QByteArray bytes;
        QString title;
        QStringList notes;    // empty: the starters
        bool movedAtOnce;     // the whole file unusable: moved aside when read
        bool keptAside;       // kept aside, at once or before the first write
    };
    const QStringList firstTen{QString(60, 'x'), "xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx", "xxxxx"};
    // Damage in one part spares the other: a note without "done" brings back the starters, yet the
    // title "Mine" still shows. The garbage needs its length of 12 given, since it begins with a
    // zero byte and would otherwise end there as an empty array.
    const Case cases[] = {
        {"an empty file", "", "Before the 24th", {}, true, true},
        {"truncated JSON", R"({"notes":[{"id":")", "Before the 24th", {}, true, true},
        {"binary garbage", QByteArray("\x00\xff\xfe\x01\x80garbage", 12), "Before the 24th", {}, true, true},
        {"a top-level array", "[]", "Before the 24th", {}, true, true},
        {"a note without done", R"({"notesTitle":"Mine","notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"a"}]})",
         "Mine", {}, false, true},
        {"an id that is no UUID", R"({"notes":[{"id":"not-a-uuid","text":"a","done":false}]})", "Before the 24th", {}, false, true},
        {"done as a string", R"({"notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"a","done":"true"}]})",
         "Before the 24th", {}, false, true},
        {"notes as an object", R"({"notes":{"a":1}})", "Before the 24th", {}, false, true},
        {"a title that is no text", R"({"notesTitle":7})", "Before the 24th", {}, false, true},
        {"10,000 notes", tenThousand, "Mine", firstTen, false, true},
        {"a file over 1 MiB", huge, "Before the 24th", {}, true, true},
        {"a sound file", R"({"notesTitle":"Mine","notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"a","done":true}]})",
         "Mine", {"a"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the files set aside by earlier cases too, which aside() would count again.
        QDir(dir.path() + "/Tindlewick").removeRecursively();
        QDir().mkpath(dir.path() + "/Tindlewick");
        log.lines.clear();
        put(c.bytes);
        NotesStore& s = open();
        EXPECT_EQ(s.title(), c.title);
        EXPECT_EQ(texts(s.items()), c.notes.isEmpty() ? starterTexts(Language::english) : c.notes);
        settle();
        // Merely opening moves and logs only a file that is unusable as a whole. A partly damaged
        // one stays in place, without a log line, until something is to be written over it.
        EXPECT_EQ(aside().size(), c.movedAtOnce ? 1 : 0);
        EXPECT_EQ(file().has_value(), !c.movedAtOnce);
        EXPECT_EQ(log.lines.size(), c.movedAtOnce ? 1 : 0) << log.lines.join('\n').toStdString();
        // The first change: what was there is kept aside whole, then the new list is written.
        const bool wasDone = s.items()[0].done;
        s.toggle(s.items()[0].id);
        settle();
        const QList<QByteArray> kept = aside();
        // One, not two, for a file moved when read: by the first write nothing is left at the path
        // to keep.
        ASSERT_EQ(kept.size(), c.keptAside ? 1 : 0);
        if (c.keptAside) {
            EXPECT_EQ(kept[0], c.bytes);
        }
        EXPECT_EQ(log.lines.size(), c.keptAside ? 1 : 0) << log.lines.join('\n').toStdString();
        ASSERT_TRUE(file());
        const NotesStore::Document d = NotesStore::decode(*file());
        ASSERT_TRUE(d.notes);
        EXPECT_EQ(texts(*d.notes), texts(s.items()));
        EXPECT_NE(d.notes->front().done, wasDone);
        // The toggle makes only the notes the user's. A title read from the file is written back
        // with them, but the default one stays out of the document.
        EXPECT_EQ(d.title, c.title == "Mine" ? std::optional<QString>("Mine") : std::nullopt);
        // Closed before the next case removes the folder under it.
        store.reset();
    }
}

TEST_F(NotesStoreTest, WhatIsNoFileIsLeftAloneAndNeverWritten) {
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder", [&] { QDir().mkpath(path); }},
        {"a file without read permission", [&] {
             put(R"({"notesTitle":"Mine"})");
             ::chmod(QFile::encodeName(path).constData(), 0);
         }},
    };
    if (::geteuid() == 0) GTEST_LOG_(INFO) << "as root, the file without read permission can still be read";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.path() + "/Tindlewick").removeRecursively();
        QDir().mkpath(dir.path() + "/Tindlewick");
        log.lines.clear();
        c.make();
        // Worked out before the store opens. The folder fails isFile(), while for root access()
        // succeeds in spite of mode 0.
        const bool readable = QFileInfo(path).isFile() && ::access(QFile::encodeName(path).constData(), R_OK) == 0;
        NotesStore& s = open();
        if (readable) continue; // root reads whatever it likes
        EXPECT_EQ(s.title(), "Before the 24th");
        EXPECT_EQ(texts(s.items()), starterTexts(Language::english));
        // Two changes and a flush give the store several chances to write, yet it logs a single
        // line and sets nothing aside.
        s.add("Skate");
        s.title = "Changed";
        settle();
        s.flush();
        EXPECT_TRUE(aside().isEmpty());
        EXPECT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
        // What stood at the path is still of the same kind, so it was neither moved nor replaced.
        EXPECT_EQ(QFileInfo(path).isDir(), QString(c.name) == "a folder");
        store.reset();
        ::chmod(QFile::encodeName(path).constData(), 0600);
    }
}

// A save that fails still makes the change the user's: a language switch never replaces it.
TEST_F(NotesStoreTest, AFailedSaveKeepsTheUsersTexts) {
    // The store's folder is a file: nothing can be written under it.
    QDir(dir.path() + "/Tindlewick").removeRecursively();
    // A plain file where the folder should be stops the save for root as well, which taking away
    // permissions would not.
    QFile blocker(dir.path() + "/Tindlewick");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    NotesStore& s = open();
    s.title = "Mine";
    s.toggle(s.items()[1].id);
    settle();
    // Both changes were made before the queue ran, and the failure is logged once.
    EXPECT_EQ(log.lines.size(), 1) << log.lines.join('\n').toStdString();
    // The file never got these texts, so a store that went by what is on disk would swap in the
    // French starters here.
    speak(Language::french);
    EXPECT_EQ(s.title(), "Mine");
    EXPECT_EQ(texts(s.items()), (QStringList{"Wrap the presents", "Bake cookies", "Call grandma"}));
    EXPECT_TRUE(s.items()[1].done);
    // Tried again with the next change, and written once it can be.
    QFile::remove(dir.path() + "/Tindlewick");
    // The blocker is gone but no folder is made in its place, so the save has to create it. It
    // writes the whole document, and so the title from the failed save arrives too.
    s.add("Skate");
    settle();
    ASSERT_TRUE(file());
    EXPECT_EQ(NotesStore::decode(*file()).title, QString("Mine"));
    // Still the one line from the failure: the save that works adds none.
    EXPECT_EQ(log.lines.size(), 1);
}

TEST_F(NotesStoreTest, ReadOnlyAndScratchStoresWriteNothing) {
    // Valid JSON with an unusable note, which a normal store would set aside before its first
    // write.
    const QByteArray damaged = R"({"notes":[{"id":"x"}]})";
    const QByteArray sound = R"({"notesTitle":"Mine","notes":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","text":"a","done":true}]})";
    struct Case {
        const char* name;
        NotesStore::Mode mode;
        QByteArray bytes;
        QString title; // what shows
    };
    const Case cases[] = {
        {"read-only, sound", NotesStore::Mode::readOnly, sound, "Mine"},
        {"read-only, damaged", NotesStore::Mode::readOnly, damaged, "Before the 24th"},
        {"read-only, garbage", NotesStore::Mode::readOnly, "\x01garbage", "Before the 24th"},
        {"scratch never reads the file", NotesStore::Mode::scratch, sound, "Before the 24th"},
        {"scratch, garbage", NotesStore::Mode::scratch, "\x01garbage", "Before the 24th"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lang.trial = std::nullopt;
        settle();
        put(c.bytes);
        NotesStore& s = open(c.mode);
        EXPECT_EQ(s.title(), c.title);
        // Each of these changes would lead to a write in normal mode.
        s.add("Skate");
        s.title = "Other";
        s.toggle(s.items()[0].id);
        settle();
        s.flush();
        store.reset();
        // Read after the store is gone, so a write on the queue, in flush() or on destruction
        // would show here.
        EXPECT_EQ(file(), c.bytes);
        EXPECT_TRUE(aside().isEmpty());
        // Not even the garbage is reported, though a normal store logs a line when it moves such a
        // file.
        EXPECT_TRUE(log.lines.isEmpty());
    }
    // A scratch store leaves its texts alone when the language changes.
    NotesStore& s = open(NotesStore::Mode::scratch);
    speak(Language::italian);
    EXPECT_EQ(s.title(), "Before the 24th");
    EXPECT_EQ(texts(s.items()), starterTexts(Language::english));
}

} // namespace
} // namespace tw
