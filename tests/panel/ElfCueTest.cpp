// The cues of the elf at home.
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "panel/Cue.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using Doing = ElfLife::Doing;

// Both the preferences and the elf's life are shared objects, so the loop puts them back to a
// known state before a cue runs. "talk" expects the same doing and length as "wave", so the words
// are what tells the two apart.
TEST(ElfCue, EachCueSwitchesTheCabinOnAndRunsWhereHeStands) {
    struct Case {
        const char* name;
        Doing doing;
        double seconds;
    } cases[] = {{"wave", Doing::wave, 1.6}, {"dance", Doing::dance, 9},  {"cheer", Doing::cheer, 2.5},
                 {"sweep", Doing::sweep, 7},  {"cocoa", Doing::cocoa, 6}, {"talk", Doing::wave, 1.6}};
    Prefs& prefs = Prefs::shared();
    ElfLife& life = Cabin::shared().life;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prefs.enabled = false;
        prefs.cabin = false;
        life.away = false;
        life.doing = Doing::idle;
        life.x = 120;
        // The expected end counts from this value: "dance" has to end at 500 + 9 = 509.
        life.last = 500;
        life.words = std::nullopt;
        const auto cue = Cue::names().constFind(QString::fromLatin1(c.name));
        // Stops here for an unknown name, since the end iterator must not be called through.
        ASSERT_NE(cue, Cue::names().constEnd());
        (*cue)();
        EXPECT_TRUE(prefs.enabled());
        EXPECT_TRUE(prefs.cabin());
        EXPECT_EQ(life.doing, c.doing);
        EXPECT_DOUBLE_EQ(life.until, 500 + c.seconds);
        EXPECT_EQ(life.x, 120);
        EXPECT_EQ(life.words().has_value(), QByteArray(c.name) == "talk");

        // Nothing while he is dazed.
        life.doing = Doing::dazed;
        // No cue above would end at 503 (the nearest is "cheer" at 502.5), so a restarted cue
        // would show.
        life.until = 503;
        life.words = std::nullopt;
        (*cue)();
        EXPECT_EQ(life.doing, Doing::dazed);
        EXPECT_EQ(life.until, 503);
        EXPECT_FALSE(life.words().has_value());
    }
    life.doing = Doing::idle;
    // Runs what is still queued, so that it is not left for a later test.
    test::sharedPlatform().queue.runPending();
}

} // namespace
} // namespace tw
