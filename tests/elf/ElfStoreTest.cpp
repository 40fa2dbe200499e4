/*
 * Runs ElfStore over in-memory settings, a log and a clock set by hand, and follows what it reads
 * at construction and writes on assignment. An assigned look goes to subscribers each time but to
 * the settings only when it differs, while designed is saved each time. A stored object is read
 * field by field; a stored value of another kind stays in place until a differing look is saved,
 * and is then copied to a dated key first.
 */
#include "elf/ElfStore.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A store over its own settings and log, so each case starts from what it stored.
struct Rig {
    MemoryDefaults defaults;
    MemoryLog log;
    ManualClock clock;
    Rig() {
        Log::install(&log);
        Clock::install(&clock);
        // The day in the elfUnreadable keys below comes from this time.
        clock.setWall(1'797'422'400.0); // 16 December 2026, noon UTC
    }
    ~Rig() {
        // The members are destroyed after this body, so the shared log and clock go back in first;
        // otherwise Log and Clock would be left pointing at dead objects.
        Log::install(&test::sharedPlatform().log);
        Clock::install(&test::sharedPlatform().clock);
    }
};

} // namespace

TEST(ElfStore, AFreshSystemGivesPipAndWritesNothing) {
    Rig r;
    ElfStore store(r.defaults);
    EXPECT_EQ(store.look(), ElfLook{});
    EXPECT_EQ(store.look().name, "Pip");
    EXPECT_FALSE(store.designed());
    EXPECT_EQ(r.defaults.writes, 0);
}

TEST(ElfStore, SavesALookOnlyWhenItChangesButAlwaysPublishes) {
    Rig r;
    ElfStore store(r.defaults);
    int told = 0, warned = 0;
    auto sub = store.look.subscribe([&](const ElfLook&) { ++told; });
    auto will = store.willChange.subscribe([&] { ++warned; });
    // Calls made while subscribing are left out of the count.
    told = 0;

    store.look = ElfLook{};
    EXPECT_EQ(told, 1);
    EXPECT_EQ(warned, 1);
    EXPECT_EQ(r.defaults.writes, 0);

    ElfLook changed;
    changed.holding = 3;
    store.look = changed;
    EXPECT_EQ(r.defaults.written, QStringList{"elf"});
    EXPECT_EQ(r.defaults.stored("elf").toObject(), changed.encode());
    store.look = changed;
    EXPECT_EQ(r.defaults.writes, 1);
    // Three assignments, three calls, yet one write: the default look and the repeated one
    // equalled what the store already held.
    EXPECT_EQ(told, 3);

    // The next launch wears it.
    ElfStore later(r.defaults);
    EXPECT_EQ(later.look(), changed);
    EXPECT_TRUE(r.log.lines.isEmpty());
}

TEST(ElfStore, DesignedIsSavedOnEveryAssignment) {
    Rig r;
    {
        ElfStore store(r.defaults);
        store.designed = true;
        store.designed = true;
        EXPECT_EQ(r.defaults.writes, 2);
        EXPECT_EQ(r.defaults.written, (QStringList{"elfDesigned", "elfDesigned"}));
    }
    ElfStore later(r.defaults);
    EXPECT_TRUE(later.designed());
}

TEST(ElfStore, LoadsWhatWasStoredWithoutClampingOrWriting) {
    struct Case {
        const char* what;
        QJsonValue stored;
        std::function<void(ElfLook&)> expect;
    };
    // Each expect edits a default look into the one wanted. An index of 12 is kept as stored; a
    // field of the wrong type falls back to its default on its own, so hat 3 survives beside the
    // bad skin and cheeks.
    const Case cases[] = {
        {"out-of-table indexes", QJsonObject{{"scarf", 3}, {"skin", 12}},
         [](ElfLook& l) {
             l.scarf = 3;
             l.skin = 12;
         }},
        {"bad fields", QJsonObject{{"skin", "dark"}, {"hat", 3}, {"cheeks", 1}}, [](ElfLook& l) { l.hat = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.defaults.set("elf", c.stored);
        // Seeding is not counted, only what the store writes itself.
        r.defaults.writes = 0;
        ElfStore store(r.defaults);
        ElfLook want;
        c.expect(want);
        EXPECT_EQ(store.look(), want);
        EXPECT_EQ(r.defaults.writes, 0);

        // A tolerantly read object is simply rewritten whole at the next change.
        want.build = 2;
        store.look = want;
        EXPECT_EQ(r.defaults.stored("elf").toObject(), want.encode());
        for (const QString& key : r.defaults.all().keys()) EXPECT_FALSE(key.startsWith("elfUnreadable")) << key.toStdString();
        EXPECT_TRUE(r.log.lines.isEmpty());
    }
}

TEST(ElfStore, AnUnreadableLookIsKeptAsideBeforeItIsReplaced) {
    struct Case {
        QJsonValue stored;
        bool asideTaken; // a value kept aside at an earlier launch
    };
    // None of these is a JSON object; the first merely holds the text of one, which is not parsed.
    const Case cases[] = {{QJsonValue("{\"skin\": 3}"), false}, {QJsonValue(42), false},
                          {QJsonValue(QJsonArray{1, 2}), true}, {QJsonValue(true), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.type());
        Rig r;
        r.defaults.set("elf", c.stored);
        // A value kept aside earlier the same day keeps its key; the new one is numbered.
        if (c.asideTaken) r.defaults.set("elfUnreadable-2026-12-16", "kept last time");
        r.defaults.writes = 0;
        r.defaults.written.clear();
        const QString aside = c.asideTaken ? "elfUnreadable-2026-12-16-2" : "elfUnreadable-2026-12-16";

        ElfStore store(r.defaults);
        EXPECT_EQ(store.look(), ElfLook{});
        EXPECT_EQ(r.defaults.stored("elf"), c.stored);
        EXPECT_EQ(r.defaults.writes, 0);

        // Neither an equal look nor `designed` touches it.
        store.look = ElfLook{};
        store.designed = true;
        EXPECT_EQ(r.defaults.stored("elf"), c.stored);

        ElfLook changed;
        changed.name = "Holly";
        store.look = changed;
        // The copy is written before elf is overwritten, so the old value is at no point missing
        // from the settings.
        EXPECT_EQ(r.defaults.written, (QStringList{"elfDesigned", aside, "elf"}));
        EXPECT_EQ(r.defaults.stored(aside), c.stored);
        if (c.asideTaken) {
            EXPECT_EQ(r.defaults.stored("elfUnreadable-2026-12-16"), QJsonValue("kept last time"));
        }
        EXPECT_EQ(r.defaults.stored("elf").toObject(), changed.encode());
        // An ASSERT, because the next line reads lines[0].
        ASSERT_EQ(r.log.lines.size(), 1);
        EXPECT_TRUE(r.log.lines[0].contains(aside)) << r.log.lines[0].toStdString();

        // Only once: later changes just save.
        changed.name = "Ivy";
        store.look = changed;
        EXPECT_EQ(r.log.lines.size(), 1);
        // elfDesigned, the copy and elf made three; this save adds one more and no second copy.
        EXPECT_EQ(r.defaults.writes, 4);
    }
}
