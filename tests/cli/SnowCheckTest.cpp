// The snow check as a user runs it: its lines, its summary and its status; and the stage's
// builders it relies on.
#include "cli/SnowCheck.h"
#include "cli/SnowStage.h"
#include "RunBinary.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tw {
namespace {

// Runs the program's "--snowtest" and holds its printed lines against `titles`, then checks the
// notes added by SNOW_DEBUG and that two runs agree. The last two tests work in this process: one
// drives SnowReport with made-up results to see its failure text and status, the other drives the
// SnowStage builders. The titles stand in the order the program prints them, and the tests also
// pick lines by fixed index, so adding or moving a scenario means changing those indices and the
// line counts too.
const QStringList titles{
    "Flurries fills a window in 210 s",
    "Snowfall fills a window in 110 s",
    "Blizzard fills a window in 50 s",
    "Sweeping the pointer through a pile brushes it off",
    "Loose snow comes down and lands",
    "Holding Option rolls the snow into a ball",
    "Let down gently, it stays put",
    "Three stacked balls become a snowman",
    "Shaking a window shakes its snow off",
    "A window moved gently keeps its snow",
    "Shaking the pointer stirs the snow up",
    QStringLiteral("\u2026and it settles again"),
    "A snowball thrown at the snowman hits him",
    "The snowplough clears the deepest snow and leaves",
    "It turns up by itself when the Dock is buried",
    "A snowman sways with his window and steadies",
    "Two snowmen get into a snowball fight",
    "A present lands on the snow and opens at a touch",
    "A blizzard frame on a 27-inch stays cheap",
};

// Skipping empty parts drops the piece after the final newline, so last() is the summary. A blank
// line in the output would be dropped as well and not noticed.
QStringList lines(const QString& out) { return out.split('\n', Qt::SkipEmptyParts); }

TEST(SnowCheck, EveryScenarioPassesInItsOwnWordsAndTheStatusIsZero) {
    const test::Ran ran = test::runTindlewick({"--snowtest"});
    ASSERT_EQ(ran.status, 0) << ran.out.toStdString() << ran.err.toStdString();
    const QStringList got = lines(ran.out);
    // Nineteen titles and the summary. It stops the test on a mismatch because the loops below
    // index into the list.
    ASSERT_EQ(got.size(), 20) << ran.out.toStdString();
    for (int i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        // "ok" is padded to the width of "FAIL", which puts the titles in one column.
        EXPECT_TRUE(got[i].startsWith("ok   " + titles[i] + ": ")) << got[i].toStdString();
    }
    EXPECT_EQ(got.last(), "All snow checks passed.");
    // The details as written.
    const QRegularExpression details[] = {
        QRegularExpression(R"(: \d+% full, \d+ flakes in the air$)"),
        QRegularExpression(R"(: \d+ of \d+ came off, \d+ lumps in the air$)"),
        QRegularExpression(R"(: \d+ packed, -?\d+ gone from the pile$)"),
        QRegularExpression(R"(: 3 balls stacked \(radii \d+, \d+, \d+\), 1 snowman$)"),
        QRegularExpression(R"(: leant \d\.\d\d rad at most, \d\.\d\d a moment later, 1 standing$)"),
        QRegularExpression(R"(: \d+\.\d\d ms a frame for \d+ flakes and \d+ lumps \(a frame at 60 a second is 16\.7 ms\)$)"),
    };
    const int at[] = {0, 3, 5, 7, 15, 18};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(details[i].match(got[at[i]]).hasMatch()) << got[at[i]].toStdString();
}

TEST(SnowCheck, TheSecondSnowmansNotesComeBeforeTheFightWithSnowDebug) {
    const test::Ran ran = test::runTindlewick({"--snowtest"}, QString(), {}, {"SNOW_DEBUG=1"});
    ASSERT_EQ(ran.status, 0);
    const QStringList got = lines(ran.out);
    // The usual 20 lines and six notes, two for each of the three balls.
    ASSERT_EQ(got.size(), 26) << ran.out.toStdString();
    const QStringList labels{"rolled 1", "set 1", "rolled 2", "set 2", "rolled 3", "set 3"};
    for (int i = 0; i < 6; ++i) {
        const QString& line = got[16 + i];
        EXPECT_TRUE(line.startsWith("   [" + labels[i] + "] carrying ")) << line.toStdString();
        // After "lying " comes one group for each ball, or none at all, as in "(500,300 r20 L0)
        // (560,300 r14 L0)". The closing $ rejects anything after the last group.
        EXPECT_TRUE(QRegularExpression(R"(, resting \d+, flying \d+, snowmen \d+, lying (\(\d+,\d+ r\d+ L\d\)( |$))*$)")
                        .match(line)
                        .hasMatch())
            << line.toStdString();
    }
    EXPECT_TRUE(got[22].startsWith("ok   Two snowmen get into a snowball fight: "));
}

TEST(SnowCheck, TwoRunsSayTheSameButTheFightsCountAndTheTime) {
    // Qt may salt its hashes differently in each process, which changes the order in which a QHash
    // is walked. The output should not depend on that order.
    auto run = [](const char* hashSeed) {
        const test::Ran ran = test::runTindlewick({"--snowtest"}, QString(), {}, {QStringLiteral("QT_HASH_SEED=") + hashSeed});
        QStringList got = lines(ran.out);
        // Scenario 15's count of throws is the system's choice; scenario 17's time is measured.
        for (QString& line : got) {
            // Only the number is masked, so "built, 14 snowballs" becomes "built, N snowballs" and
            // the words around it are still compared.
            line.replace(QRegularExpression(R"(built, \d+ snowballs)"), "built, N snowballs");
            line.replace(QRegularExpression(R"(: \d+\.\d\d ms a frame)"), ": T ms a frame");
        }
        return got;
    };
    const QStringList a = run("1"), b = run("12345");
    ASSERT_EQ(a.size(), 20);
    EXPECT_EQ(a, b);
}

TEST(SnowCheck, AFailedCheckSaysFailAndEndsWithStatusOne) {
    // Covers no failure, one, and several. A failure must not stop later checks from being
    // reported, the summary counts the failures, and the status is 1 however many there are.
    struct Case {
        std::vector<bool> passed;
        QString text;
        int status;
    } cases[] = {
        {{true, true}, "ok   A: d0\nok   A: d1\nAll snow checks passed.\n", 0},
        {{true, false}, "ok   A: d0\nFAIL A: d1\n1 snow check(s) failed.\n", 1},
        {{false, false, true}, "FAIL A: d0\nFAIL A: d1\nok   A: d2\n2 snow check(s) failed.\n", 1},
    };
    for (const Case& c : cases) {
        QString text;
        QTextStream out(&text);
        Snapshot::SnowReport r(out);
        // Numbers the details d0, d1 and so on, so the expected text also proves the order of the
        // lines.
        for (std::size_t i = 0; i < c.passed.size(); ++i) r.check("A", c.passed[i], QStringLiteral("d%1").arg(i));
        r.summary();
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(r.status(), c.status);
    }
}

TEST(SnowCheck, SettingDownNeedsAPointerAndLowersTheBallOntoTheSurface) {
    SnowStage none(SnowAmount::snowy, 11);
    const double before = none.now;
    none.setDown(500, 300);
    EXPECT_EQ(none.now, before);   // no pointer: no frame

    SnowStage s(SnowAmount::snowy, 11);
    s.heap(1);
    s.pointer.reset();
    s.step(1);
    // The pointer starts 5 points above the back window's top edge with Option held, and then
    // travels 270 points along it, which rolls up the ball.
    s.pointer = Snow::Pointer{{s.back.left() + 60, s.back.top() - 5}, true};
    s.step(2);
    s.move({s.back.left() + 330, s.back.top() - 5}, 420);
    // Without a ball in hand the checks after setDown would prove nothing.
    ASSERT_GT(s.snow.census().carrying, 1000);
    s.setDown(s.front.left() + 430, s.front.top() - 14);
    const Snow::Census c = s.snow.census();
    EXPECT_EQ(c.carrying, 0);
    ASSERT_EQ(c.lying.size(), 1u);
    EXPECT_NEAR(c.lying[0].x, s.front.left() + 430, 2);
    EXPECT_LT(c.lying[0].y, s.front.top());
    // setDown lets go of Option but leaves the pointer on the stage.
    EXPECT_FALSE(s.pointer->option);

    // Built on the back window, away from the single ball left on the front one, which does not
    // count as a snowman.
    s.buildSecondSnowman(s.back.left() + 380);
    EXPECT_EQ(s.snow.census().snowmen, 1);
}

} // namespace
} // namespace tw
