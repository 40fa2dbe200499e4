#include "app/Prefs.h"
#include "panel/Cue.h"
#include "platform/memory/Memory.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

struct Store {
    MemoryDefaults defaults;
    MemoryLoginItem login;
    std::unique_ptr<Prefs> prefs;

    explicit Store(const QJsonObject& stored) {
        defaults.set("prefsVersion", 2);
        for (auto it = stored.begin(); it != stored.end(); ++it) defaults.set(it.key(), it.value());
        prefs = std::make_unique<Prefs>(defaults, login);
        defaults.written.clear();
    }
};

} // namespace

TEST(Cue, SnowSwitchesOnWhatIsOffAndKeepsTheAmountUnlessOneIsGiven) {
    Store s({{"enabled", false}, {"snow", false}, {"snowSettles", false}, {"snowAmount", "blizzard"}});
    Cue::snow(*s.prefs, std::nullopt);
    EXPECT_TRUE(s.prefs->enabled());
    EXPECT_TRUE(s.prefs->snow());
    EXPECT_TRUE(s.prefs->snowSettles());
    EXPECT_EQ(s.prefs->snowAmount(), SnowAmount::blizzard);
    EXPECT_EQ(s.defaults.written, (QStringList{"enabled", "snow", "snowSettles"}));

    // The amount already in force is not written again; switches already on are left alone.
    Store light({{"snow", true}, {"snowAmount", "light"}});
    Cue::snow(*light.prefs, SnowAmount::light);
    EXPECT_TRUE(light.defaults.written.isEmpty()) << light.defaults.written.join(',').toStdString();
    Cue::snow(*light.prefs, SnowAmount::snowy);
    EXPECT_EQ(light.defaults.written, (QStringList{"snowAmount"}));
    EXPECT_EQ(light.prefs->snowAmount(), SnowAmount::snowy);
}

TEST(Cue, StyleAndPaletteStepAroundTheirListsAndSwitchTheLightsOn) {
    Store s({{"enabled", false}, {"lights", false}, {"style", "globe"}, {"palette", "gold"}});
    Cue::nextStyle(*s.prefs);
    EXPECT_EQ(s.prefs->style(), BulbStyle::classic);
    EXPECT_TRUE(s.prefs->enabled());
    EXPECT_TRUE(s.prefs->lights());
    Cue::nextPalette(*s.prefs);
    EXPECT_EQ(s.prefs->palette(), Palette::classic);
    const Palette order[] = {Palette::warm, Palette::candy, Palette::frost, Palette::gold, Palette::classic};
    for (Palette p : order) {
        Cue::nextPalette(*s.prefs);
        EXPECT_EQ(s.prefs->palette(), p);
    }
}

TEST(Cue, LightsToggleTwiceReturnsTheLightsAndLeavesTheMasterSwitchOn) {
    Store s({{"enabled", false}, {"lights", false}});
    Cue::toggleLights(*s.prefs);
    EXPECT_TRUE(s.prefs->lights());
    EXPECT_TRUE(s.prefs->enabled());
    Cue::toggleLights(*s.prefs);
    EXPECT_FALSE(s.prefs->lights());
    EXPECT_TRUE(s.prefs->enabled());

    // Turning the lights off never switches the master switch.
    Store off({{"enabled", false}, {"lights", true}});
    Cue::toggleLights(*off.prefs);
    EXPECT_FALSE(off.prefs->lights());
    EXPECT_FALSE(off.prefs->enabled());
}

TEST(Cue, TableNamesAreLowerCase) {
    for (auto it = Cue::names().begin(); it != Cue::names().end(); ++it) {
        EXPECT_EQ(it.key(), it.key().toLower());
        EXPECT_TRUE(static_cast<bool>(it.value())) << it.key().toStdString();
    }
}
