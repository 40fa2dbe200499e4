/*
 * Checks the settings object that sits on a defaults store and a login item. Building Prefs
 * upgrades an older store first and then reads the settings, with a default for whatever is absent
 * or unusable. After that, an assignment tells the subscribers and then writes its key.
 * openAtLogin goes another way: the login item holds its state, and the store never does. Since
 * reading happens at construction, the tests fill the store or set the login item's status before
 * they build Prefs.
 */
#include "app/Prefs.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// The two things Prefs works on. A Store is declared before its Prefs so that it outlives it, and
// the tests look into it afterwards to see what was written or requested.
struct Store {
    MemoryDefaults defaults;
    MemoryLoginItem login;
};

} // namespace

TEST(Prefs, FirstLaunchGivesTheDefaultsAndWritesOnlyTheVersion) {
    Store s;
    Prefs p(s.defaults, s.login);
    for (bool on : {p.enabled(), p.lights(), p.windowLights(), p.frontOnly(), p.dock(), p.breeze(), p.snowSettles(),
                    p.snowPlow(), p.santa(), p.recordPlayer(), p.snowman(), p.cabin(), p.notes(), p.clock(), p.advent()})
        EXPECT_TRUE(on);
    for (bool off : {p.snow(), p.snowBehind(), p.clockHands(), p.welcomed(), p.openAtLogin()}) EXPECT_FALSE(off);
    EXPECT_EQ(p.style(), BulbStyle::classic);
    EXPECT_EQ(p.palette(), Palette::classic);
    EXPECT_EQ(p.rhythm(), Rhythm::twinkle);
    EXPECT_EQ(p.drape(), Drape::swags);
    EXPECT_EQ(p.dockLook(), DockLook::lumvine);
    EXPECT_EQ(p.snowAmount(), SnowAmount::light);
    EXPECT_DOUBLE_EQ(p.brightness(), 1.0);
    EXPECT_DOUBLE_EQ(p.swing(), 0.4);
    // Defaults are given on reading and not written out, so a setting's key appears in the store
    // only once a value has been put there.
    EXPECT_EQ(s.defaults.all(), (QJsonObject{{"prefsVersion", 2}}));
}

TEST(Prefs, StoredValuesThatNameNothingFallBackToTheDefault) {
    struct Case {
        const char* key;
        QJsonValue stored;
    };
    // Unknown words, wrong case, and values of the wrong type all read as absent.
    const Case cases[] = {
        {"style", "neon"},   {"rhythm", "Music"}, {"palette", " gold"}, {"snowAmount", 3},
        {"enabled", "false"}, {"snow", 1},        {"brightness", "0.2"}, {"swing", true},
        {"drape", QJsonValue::Null}, {"dockLook", "Strand"},
    };
    // Each round stores one odd value but checks all ten settings, so a bad value must not disturb
    // its neighbours either. Nothing is converted: the text "false" leaves enabled on, and the
    // number 1 does not switch snow on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Store s;
        // Marks the store as current, so that the upgrade does not step in and change values
        // before they are read.
        s.defaults.set("prefsVersion", 2);
        s.defaults.set(c.key, c.stored);
        Prefs p(s.defaults, s.login);
        EXPECT_EQ(p.style(), BulbStyle::classic);
        EXPECT_EQ(p.rhythm(), Rhythm::twinkle);
        EXPECT_EQ(p.palette(), Palette::classic);
        EXPECT_EQ(p.snowAmount(), SnowAmount::light);
        EXPECT_TRUE(p.enabled());
        EXPECT_FALSE(p.snow());
        EXPECT_DOUBLE_EQ(p.brightness(), 1.0);
        EXPECT_DOUBLE_EQ(p.swing(), 0.4);
        EXPECT_EQ(p.drape(), Drape::swags);
        EXPECT_EQ(p.dockLook(), DockLook::lumvine);
        // The odd value is left as it was stored: reading never rewrites.
        EXPECT_EQ(s.defaults.stored(c.key), c.stored);
    }
}

TEST(Prefs, StoredValuesAreRead) {
    Store s;
    const QJsonObject stored{{"prefsVersion", 2}, {"style", "globe"},     {"palette", "frost"}, {"rhythm", "music"},
                             {"drape", "frame"},  {"dockLook", "strand"}, {"snowAmount", "blizzard"},
                             {"brightness", 0.7}, {"swing", 0.1},         {"enabled", false}, {"adventCard", false}};
    for (auto it = stored.begin(); it != stored.end(); ++it) s.defaults.set(it.key(), it.value());
    Prefs p(s.defaults, s.login);
    EXPECT_EQ(p.style(), BulbStyle::globe);
    EXPECT_EQ(p.palette(), Palette::frost);
    EXPECT_EQ(p.rhythm(), Rhythm::music);
    EXPECT_EQ(p.drape(), Drape::frame);
    EXPECT_EQ(p.dockLook(), DockLook::strand);
    EXPECT_EQ(p.snowAmount(), SnowAmount::blizzard);
    EXPECT_DOUBLE_EQ(p.brightness(), 0.7);
    EXPECT_DOUBLE_EQ(p.swing(), 0.1);
    EXPECT_FALSE(p.enabled());
    // The member is advent but its key is adventCard; a row under "advent" would not be read.
    EXPECT_FALSE(p.advent());
    // notes has no row above, so its default stands beside the stored values.
    EXPECT_TRUE(p.notes());
}

TEST(Prefs, StoredNumbersAreHeldToTheirSlidersRange) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* key;
        double stored;
        double read;
    };
    // Out of range reads as the nearest end of the panel's slider ("Glow" 0.4 to 1.3, "Swing" 0
    // to 1); not a number or infinite reads as absent, the registered default.
    const Case cases[] = {
        {"swing", -1e10, 0.0},     {"swing", 1e305, 1.0},       {"swing", -0.01, 0.0},   {"swing", 0.0, 0.0},
        {"swing", 1.0, 1.0},       {"swing", 0.65, 0.65},       {"swing", nan, 0.4},     {"swing", inf, 0.4},
        {"swing", -inf, 0.4},      {"brightness", 0.1, 0.4},    {"brightness", 5, 1.3},  {"brightness", -1e300, 0.4},
        {"brightness", 1.25, 1.25}, {"brightness", 0.4, 0.4},   {"brightness", nan, 1.0}, {"brightness", -inf, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " stored " << c.stored);
        Store s;
        // With an older version the upgrade would run first, and it lowers a large swing such as
        // 0.7 to 0.4, so the row for 1.0 would no longer test the range alone.
        s.defaults.set("prefsVersion", 2);
        s.defaults.set(c.key, c.stored);
        Prefs p(s.defaults, s.login);
        EXPECT_DOUBLE_EQ(QString::fromLatin1(c.key) == "swing" ? p.swing() : p.brightness(), c.read);
        // Reading never rewrites the stored value.
        const QJsonValue kept = s.defaults.stored(c.key);
        // NaN is not equal even to itself, so the nan rows need the second half; infinities
        // compare equal and pass by the first.
        EXPECT_TRUE(kept.toDouble() == c.stored || (std::isnan(c.stored) && std::isnan(kept.toDouble())));
    }
}

TEST(Prefs, MigrationUpgradesOldSettingsOnce) {
    struct Case {
        QJsonValue version;
        double swing, brightness;
        const char* drape;
        double wantSwing, wantBrightness;
        const char* wantDrape;
    };
    // In an old store a swing of 0.7 comes down to 0.4, its limit, but a brightness of 1.5 goes to
    // the default 1.0 and not to its limit, 1.1. The drape named "drape" becomes "swags", while
    // "frame" stays.
    const Case cases[] = {
        {QJsonValue::Undefined, 0.7, 1.5, "drape", 0.4, 1.0, "swags"},
        {1, 0.7, 1.5, "drape", 0.4, 1.0, "swags"},
        {2, 0.7, 1.5, "drape", 0.7, 1.5, "drape"},        // already current: kept as they are
        {QJsonValue::Undefined, 0.4, 1.1, "frame", 0.4, 1.1, "frame"}, // the limits themselves survive
    };
    for (const Case& c : cases) {
        Store s;
        // Undefined stands for a store without the key, which is upgraded just as version 1 is.
        if (!c.version.isUndefined()) s.defaults.set("prefsVersion", c.version);
        s.defaults.set("swing", c.swing);
        s.defaults.set("brightness", c.brightness);
        s.defaults.set("drape", c.drape);
        Prefs p(s.defaults, s.login);
        // The upgrade is checked in the store itself, because it does rewrite values, unlike the
        // range limits applied on reading.
        EXPECT_DOUBLE_EQ(s.defaults.stored("swing").toDouble(), c.wantSwing);
        EXPECT_DOUBLE_EQ(s.defaults.stored("brightness").toDouble(), c.wantBrightness);
        EXPECT_EQ(s.defaults.stored("drape").toString(), c.wantDrape);
        EXPECT_EQ(s.defaults.stored("prefsVersion").toDouble(), 2);
        // Only swing is compared through its getter. In the version 2 row the stored brightness
        // stays 1.5 but would read as 1.3, the end of its range.
        EXPECT_DOUBLE_EQ(p.swing(), c.wantSwing);
    }
}

TEST(Prefs, EveryAssignmentPublishesThenWritesItsKey) {
    Store s;
    Prefs p(s.defaults, s.login);
    int wakes = 0;
    auto wake = p.willChange.subscribe([&] { ++wakes; });
    std::vector<bool> seen;
    bool heldDuringDelivery = false;
    // Subscribing delivers the current value at once, so seen starts with true before anything is
    // assigned. willChange makes no such first call, so wakes counts assignments alone.
    auto sub = p.notes.subscribe([&](const bool& v) {
        seen.push_back(v);
        // Reads the setting from inside the delivery: it still gives the old value, true, while v
        // is already false. A subscriber has to use the value it is handed.
        heldDuringDelivery = p.notes();
    });
    // Drops the version written at construction, so the list below holds only what the assignments
    // write.
    s.defaults.written.clear();

    p.notes = false;
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(heldDuringDelivery) << "subscribers are told before the value is stored";
    EXPECT_EQ(s.defaults.written, QStringList{"notesCard"});
    // The member's name is not its key. notes, clock and advent are stored with "Card" added, and
    // a changed key would leave saved values unread.
    EXPECT_FALSE(s.defaults.has("notes"));

    p.notes = false; // unchanged, and still published and written
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(s.defaults.written, (QStringList{"notesCard", "notesCard"}));
    EXPECT_EQ(seen.size(), 3u);

    p.clock = false;
    p.advent = false;
    p.style = BulbStyle::fairy;
    p.swing = 0.9; // no range is enforced on assignment
    EXPECT_EQ(s.defaults.written, (QStringList{"notesCard", "notesCard", "clockCard", "adventCard", "style", "swing"}));
    EXPECT_EQ(s.defaults.stored("style"), QJsonValue("fairy"));
    EXPECT_EQ(s.defaults.stored("swing"), QJsonValue(0.9));
    EXPECT_EQ(s.defaults.stored("adventCard"), QJsonValue(false));
}

TEST(Prefs, OpenAtLoginFollowsTheLoginItemAndIsNeverStored) {
    Store s;
    s.login.status_ = LoginItem::Status::enabled;
    Prefs p(s.defaults, s.login);
    EXPECT_TRUE(p.openAtLogin());
    p.openAtLogin = false;
    EXPECT_EQ(s.login.status(), LoginItem::Status::notRegistered);
    p.openAtLogin = true;
    EXPECT_EQ(s.login.status(), LoginItem::Status::enabled);
    // One request for switching off and one for switching on; reading the status at construction
    // is not counted.
    EXPECT_EQ(s.login.requests, 2);
    p.openAtLogin = true; // unchanged: the service is not asked again
    EXPECT_EQ(s.login.requests, 2);
    EXPECT_FALSE(s.defaults.has("openAtLogin"));
    EXPECT_EQ(s.defaults.all().keys(), QStringList{"prefsVersion"});

    // Only "enabled" reads as on.
    for (auto status : {LoginItem::Status::requiresApproval, LoginItem::Status::notFound}) {
        // A fresh store for each status, since Prefs takes the login item's state when it is
        // built.
        Store other;
        other.login.status_ = status;
        EXPECT_FALSE(Prefs(other.defaults, other.login).openAtLogin());
    }
}

TEST(Prefs, AFailedLoginItemChangeLogsAndSpringsBack) {
    auto& log = test::sharedPlatform().log;
    {
        Store s;
        // The text the login item fails with; it comes back at the end of the logged line.
        s.login.failEnable = QStringLiteral("the session refused");
        Prefs p(s.defaults, s.login);
        // The log is shared with other tests, so earlier lines are cleared before the exact
        // comparison below.
        log.lines.clear();
        std::vector<bool> seen;
        auto sub = p.openAtLogin.subscribe([&](const bool& v) { seen.push_back(v); });
        p.openAtLogin = true;
        EXPECT_FALSE(p.openAtLogin());
        // The first false comes from subscribing, true from the assignment, and the last false
        // from the switch springing back, so a subscriber sees it on for a moment.
        EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(log.lines, QStringList{"Tindlewick: login item change failed: the session refused"});
    }
    {
        // When putting the switch back fails too, the service is asked once more, then it stops.
        Store s;
        s.login.failEnable = QStringLiteral("no");
        s.login.failDisable = QStringLiteral("still no");
        Prefs p(s.defaults, s.login);
        log.lines.clear();
        p.openAtLogin = true;
        EXPECT_FALSE(p.openAtLogin());
        // "no" answers the request to enable, "still no" the request to disable made while
        // springing back. If that second failure sprang back as well, the two would go on in turn
        // without end.
        EXPECT_EQ(log.lines, (QStringList{"Tindlewick: login item change failed: no",
                                          "Tindlewick: login item change failed: still no"}));
    }
}

TEST(Prefs, TheLoginItemIsReadAgainQuietlyAndTheNextChangeActsOnTheRealState) {
    Store s;
    s.login.status_ = LoginItem::Status::enabled;
    Prefs p(s.defaults, s.login);
    std::vector<bool> seen;
    auto sub = p.openAtLogin.subscribe([&](const bool& v) { seen.push_back(v); });

    // The desktop's startup settings removed the entry while the program ran.
    s.login.status_ = LoginItem::Status::notRegistered;
    // Takes over the login item's state without going through an assignment, which would publish
    // the value and could send a request to the service.
    p.readLoginItem();
    EXPECT_FALSE(p.openAtLogin());
    EXPECT_EQ(seen, std::vector<bool>{true}) << "nobody is told of a read";
    EXPECT_EQ(s.login.requests, 0) << "nothing registered or removed by a read";

    // Switching it on again registers it, although the setting read on at start.
    p.openAtLogin = true;
    // An assignment that changes nothing is not passed on to the service. The setting reads off
    // after the new reading, so switching it on counts as a change and makes the one request.
    EXPECT_EQ(s.login.requests, 1);
    EXPECT_EQ(s.login.status(), LoginItem::Status::enabled);
    EXPECT_FALSE(s.defaults.has("openAtLogin"));
}
