// The desk snowman's model: building, greetings and "ouch" lines, the bubble's timing, his hit
// box and hand, the snow on his hat, and the values he keeps across launches.
#include "SnowmanRig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tw {
namespace {

using test::SnowmanRig;

// An empty bubble counts as no match, so a caller that expects false is content with silence too.
bool among(const std::optional<QString>& said, const auto& table) {
    if (!said) return false;
    for (const char* line : table)
        if (*said == QString::fromUtf8(line)) return true;
    return false;
}

// Ten pokes give ten stages and ten puffs but a single wave. The eleventh finds him complete:
// stage and puffs stand still at 10 and the wave count goes from 1 to 2.
TEST(Snowman, TenPokesBuildHimAndTheEleventhGreets) {
    SnowmanRig rig;
    Snowman& s = *rig.snowman;
    for (int i = 0; i < 10; ++i) s.poke();
    EXPECT_EQ(s.stage(), 10);
    EXPECT_EQ(s.puffs(), 10);
    EXPECT_EQ(s.waves(), 1);
    EXPECT_EQ(s.greeting(), QStringLiteral("Ta-da!"));
    EXPECT_EQ(rig.defaults.stored("snowmanStage"), QJsonValue(10));
    s.poke();
    EXPECT_EQ(s.stage(), 10);
    EXPECT_EQ(s.puffs(), 10);
    EXPECT_EQ(s.waves(), 2);
    EXPECT_TRUE(among(s.greeting(), Snowman::greetings)) << s.greeting().value_or("none").toStdString();
    // A fresh instance reads the stage back.
    EXPECT_EQ(Snowman(rig.defaults).stage(), 10);
}

// The seed is searched for so that his first draw times 9 truncates to 8, which takes a draw of at
// least 8/9. Entry 8 is the highest such a draw can give, so this is the edge where moving on from
// a repeat has to come back to 0.
TEST(Snowman, TwoGreetingsInARowAreNeverTheSame) {
    // A draw of 8 right after greeting 8 gives greeting 0.
    SnowmanRig rig(test::seedDrawing(8, 9));
    Snowman& s = *rig.snowman;
    s.stage = 10;
    s.lastGreeting = 8;
    s.poke();
    EXPECT_EQ(s.greeting(), QStringLiteral("Hello!"));
    EXPECT_EQ(s.lastGreeting, 0);
    // And over many clicks, never one twice running.
    std::optional<QString> before = s.greeting();
    // The clock stands still, so no hush empties the bubble between pokes. Two empty bubbles would
    // compare equal as well, so silence twice running also fails.
    for (int i = 0; i < 300; ++i) {
        s.poke();
        ASSERT_NE(s.greeting(), before) << "click " << i;
        before = s.greeting();
    }
}

TEST(Snowman, TheGreetingsSpeakOfThisDesktop) {
    SnowmanRig rig;
    const QStringList lines = [] {
        QStringList l;
        for (const char* g : Snowman::greetings) l << QString::fromUtf8(g);
        return l;
    }();
    EXPECT_TRUE(lines.contains("Nice desktop!"));
    EXPECT_TRUE(lines.contains("Hold Alt in the snow!"));
    // The loop takes the whole table, so a greeting added later is held to the same rule.
    for (const QString& l : lines) {
        EXPECT_FALSE(l.contains("Mac")) << l.toStdString();
        EXPECT_FALSE(l.contains(QChar(0x2325))) << l.toStdString();
    }
    // The two lines of this desktop have their rows, in every language.
    for (const char* l : {"Nice desktop!", "Hold Alt in the snow!"})
        for (Language lang : {Language::spanish, Language::portuguese, Language::french, Language::german,
                              Language::italian, Language::japanese, Language::korean, Language::chinese})
            EXPECT_NE(localized(l, lang), l) << l;
}

TEST(Snowman, ASnowballBuildsAnUnfinishedSnowmanAndKnocksACompleteOne) {
    struct Case {
        int stage;
        int stageAfter, knocks;
        bool ouch;
    };
    // Stage 9 is the boundary: the ball that adds the tenth piece still counts as building, with
    // no knock and no ouch line. At 10 the stage stays put and the knock is counted instead.
    for (const Case c : {Case{0, 1, 0, false}, Case{4, 5, 0, false}, Case{9, 10, 0, false}, Case{10, 10, 1, true}}) {
        SCOPED_TRACE(c.stage);
        SnowmanRig rig;
        Snowman& s = *rig.snowman;
        s.stage = c.stage;
        s.pelted();
        EXPECT_EQ(s.stage(), c.stageAfter);
        EXPECT_EQ(s.knocks(), c.knocks);
        EXPECT_EQ(among(s.greeting(), Snowman::ouches), c.ouch);
    }
}

TEST(Snowman, CheersOnlyWhenShownWithHisHeadBuilt) {
    struct Case {
        const char* what;
        int stage;
        bool shown;
        bool cheers;
    };
    // Stages 2 and 3 lie on either side of the threshold. The hidden case has all ten pieces, so
    // only his not being shown can keep him silent.
    for (const Case c : {Case{"two pieces", 2, true, false}, Case{"head built", 3, true, true},
                         Case{"complete but hidden", 10, false, false}, Case{"complete", 10, true, true}}) {
        SCOPED_TRACE(c.what);
        SnowmanRig rig;
        Snowman& s = *rig.snowman;
        s.stage = c.stage;
        if (c.shown) s.setVisible(true);
        s.cheer("A present!");
        EXPECT_EQ(s.waves(), c.cheers ? 1 : 0);
        EXPECT_EQ(s.greeting(), c.cheers ? std::optional<QString>("A present!") : std::nullopt);
    }
    // Never shown at all: no panel.
    SnowmanRig rig;
    rig.snowman->stage = 10;
    rig.snowman->cheer("A present!");
    EXPECT_EQ(rig.snowman->waves(), 0);
}

// "Brrr!" is said at 1 s and is 1.5 s old at the first check, 2.3 s at the second and 2.45 s at
// the last. A line therefore lasts longer than 2.3 s and at most 2.45 s, counted from its own
// start.
TEST(Snowman, ALineStaysItsOwnFullTime) {
    SnowmanRig rig;
    Snowman& s = *rig.snowman;
    s.say("Hello!");
    rig.pass(1);
    s.say("Brrr!");
    // The first line's hush would have come here; the second line stays.
    rig.pass(1.5);
    EXPECT_EQ(s.greeting(), QStringLiteral("Brrr!"));
    rig.pass(0.8);
    EXPECT_EQ(s.greeting(), QStringLiteral("Brrr!"));
    rig.pass(0.15);
    EXPECT_EQ(s.greeting(), std::nullopt);
}

// "Ta-da!" is said at 0 s, he starts over at 1 s and says "Hello!" at 1.5 s. At 2.5 s the first
// line's time is over while "Hello!" is only 1 s old; at 4 s it is 2.5 s old and gone. A hush may
// clear only the line it was set for.
TEST(Snowman, StartingOverClearsTheBubbleAndTheOldHushSparesALaterLine) {
    SnowmanRig rig;
    Snowman& s = *rig.snowman;
    for (int i = 0; i < 10; ++i) s.poke();
    ASSERT_EQ(s.greeting(), QStringLiteral("Ta-da!"));
    s.hat = 2;
    rig.pass(1);
    s.startOver();
    EXPECT_EQ(s.stage(), 0);
    EXPECT_EQ(s.greeting(), std::nullopt);
    EXPECT_EQ(rig.defaults.stored("snowmanStage"), QJsonValue(0));
    // Starting over takes back the pieces only: the chosen hat stays, and the wave count is not
    // reset either.
    EXPECT_EQ(s.hat(), 2);
    EXPECT_EQ(s.waves(), 1);
    rig.pass(0.5);
    s.say("Hello!");
    // Where the "Ta-da!" would have been cleared.
    rig.pass(1);
    EXPECT_EQ(s.greeting(), QStringLiteral("Hello!"));
    rig.pass(1.5);
    EXPECT_EQ(s.greeting(), std::nullopt);
}

TEST(Snowman, HatAndScarfStepRoundAndAreSaved) {
    SnowmanRig rig;
    Snowman& s = *rig.snowman;
    // There are three hats, so the third step wraps from 2 to 0 and the fourth begins the round
    // again.
    const int hats[] = {1, 2, 0, 1};
    for (int want : hats) {
        s.nextHat();
        EXPECT_EQ(s.hat(), want);
        EXPECT_EQ(rig.defaults.stored("snowmanHat"), QJsonValue(want));
    }
    s.nextScarf();
    s.nextScarf();
    EXPECT_EQ(s.scarf(), 2);
    EXPECT_EQ(rig.defaults.stored("snowmanScarf"), QJsonValue(2));
    // The change is published inside its spring, and nothing is animated afterwards.
    std::optional<Snowman::Motion> seen;
    // The subscriber copies the motion while the new hat is being published, because it is cleared
    // again by the time nextHat returns.
    Subscription sub = s.hat.subscribe([&](int) { seen = s.motion; });
    s.nextHat();
    ASSERT_TRUE(seen && seen->spring);
    EXPECT_EQ(*seen->spring, (Spring{0.3, 0.5}));
    EXPECT_FALSE(s.motion);
}

TEST(Snowman, HitBoxByStage) {
    struct Case {
        int stage;
        std::optional<QSizeF> size;
    };
    // The bottom edge stays 22 + 246 = 268 points below the panel's top and the box grows upwards:
    // its top is at 268 − 90 = 178 for stage 1 and 268 − 190 = 78 for stages 3 and 10. Without any
    // pieces there is no box at all, not an empty one.
    const Case cases[] = {{0, std::nullopt}, {1, QSizeF(84, 90)}, {2, QSizeF(84, 146)}, {3, QSizeF(84, 190)}, {10, QSizeF(84, 190)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        SnowmanRig rig;
        Snowman& s = rig.shown(c.stage);
        const auto box = s.target(1080);
        ASSERT_EQ(box.has_value(), c.size.has_value());
        if (!box) continue;
        EXPECT_EQ(box->size(), *c.size);
        // Around the figure's centre line, down to 246 points into the figure.
        const QRect panel = rig.panel().geometry();
        EXPECT_DOUBLE_EQ(box->center().x(), panel.x() + 110);
        EXPECT_DOUBLE_EQ(box->bottom(), panel.y() + 22 + 246);
    }
}

TEST(Snowman, NoHitBoxWhileHiddenOrCovered) {
    SnowmanRig rig;
    Snowman& s = rig.shown(5);
    ASSERT_TRUE(s.target(1080));
    s.desk()->setSeen(false);
    EXPECT_FALSE(s.target(1080));
    // His hand does not look at what covers him.
    s.stage = 8;
    EXPECT_TRUE(s.throwingHand(1080));
    s.desk()->setSeen(true);
    EXPECT_TRUE(s.target(1080));
    // Hiding him takes away the hand as well as the hit box, while being covered takes away only
    // the hit box.
    s.setVisible(false);
    EXPECT_FALSE(s.target(1080));
    EXPECT_FALSE(s.throwingHand(1080));
}

TEST(Snowman, ThrowsFromHisRightTwigOnceHeHasArms) {
    for (int stage : {7, 8, 10}) {
        SCOPED_TRACE(stage);
        SnowmanRig rig;
        Snowman& s = rig.shown(stage);
        const auto hand = s.throwingHand(1080);
        ASSERT_EQ(hand.has_value(), stage >= 8);
        if (!hand) continue;
        const QRect panel = rig.panel().geometry();
        // The hand is 22 + 98 = 120 points down the panel and 184 − 110 = 74 points to the right
        // of the figure's centre line.
        EXPECT_EQ(*hand, QPointF(panel.x() + 184, panel.y() + 22 + 98));
    }
}

TEST(Snowman, SnowOnTheHatSkipsSmallChanges) {
    struct Case {
        double before, given, after;
    };
    // From 0.49 a step of 0.01 is dropped and one of 0.035 is taken. The same 0.01 is taken when
    // it leads to 0 or away from it, so the hat can become quite bare. NaN counts as 0, and 7 is
    // held to 1.
    for (const Case c : {Case{0.49, 0.5, 0.49}, Case{0.49, 0.525, 0.525}, Case{0.01, 0, 0}, Case{0, 0.01, 0.01},
                         Case{0.5, std::nan(""), 0}, Case{0.5, 7, 1}}) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.given);
        SnowmanRig rig;
        Snowman& s = rig.shown(10);
        // The starting snow is written straight to the value, so the filter under test does not
        // touch it.
        s.snow = c.before;
        s.setSnow(c.given);
        EXPECT_EQ(s.snow(), c.after);
    }
    // Hidden, he takes no snow.
    SnowmanRig rig;
    rig.snowman->setSnow(0.8);
    EXPECT_EQ(rig.snowman->snow(), 0);
}

TEST(Snowman, SavedValuesAreReadIntoRange) {
    struct Case {
        const char* key;
        QJsonValue stored;
        int read;
    };
    // The stage is held to 0 to 10 and loses its fraction, while hat and scarf wrap over three
    // values: 4 − 3 = 1, −1 + 3 = 2, −4 + 6 = 2. 3e18 is a multiple of 3 and leaves 0. What is not
    // a number, even the text "7", reads as 0.
    const Case cases[] = {
        {"snowmanStage", 14, 10},        {"snowmanStage", -3, 0},           {"snowmanStage", 2.5, 2},
        {"snowmanStage", 1e300, 10},     {"snowmanStage", -1e300, 0},       {"snowmanStage", "7", 0},
        {"snowmanStage", QJsonArray{7}, 0}, {"snowmanHat", 4, 1},           {"snowmanHat", -1, 2},
        // Huge numbers are held to ±9.2e18 before they are reduced: 9.2e18 leaves 2, its
        // negative 1.
        {"snowmanHat", 1e300, 2},        {"snowmanHat", -1e300, 1},         {"snowmanScarf", 5, 2},
        {"snowmanScarf", -4, 2},         {"snowmanScarf", 3e18, 0},
    };
    for (const Case& c : cases) {
        // A JSON document takes only an array or an object as its root, so the value is wrapped in
        // an array to be printed.
        SCOPED_TRACE(testing::Message() << c.key << " " << QJsonDocument(QJsonArray{c.stored}).toJson().toStdString());
        MemoryDefaults d;
        d.set(c.key, c.stored);
        Snowman s(d);
        const int read = QString(c.key) == "snowmanStage" ? s.stage() : QString(c.key) == "snowmanHat" ? s.hat() : s.scarf();
        EXPECT_EQ(read, c.read);
        // The one write is the test's own set; saving the corrected value back would make it 2.
        EXPECT_EQ(d.writes, 1) << "making an instance writes nothing";
    }
}

} // namespace
} // namespace tw
