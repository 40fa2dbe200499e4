// The developer's channel: the command texts that come over the session bus, what each does to
// the elf at home and out, the bounds on what anyone on the bus may send, and the dump's lines.
#include "ElfOutLogFile.h"
#include "ElfOutRig.h"

#include "cabin/ElfOutCommand.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace tw {
namespace {

using test::ElfOutRig;
using namespace test::elfout;

// TheListenerEndsWithTheElf finds exactly one subscriber under this name once an elf is made,
// which ties it to the name he listens to. Under a name nobody hears, the cases that expect
// nothing to happen would still pass.
const QString elfSignal = QStringLiteral("elf");

// A log of the test's own; signals go to the in-memory bus.
class ElfOutCheck : public test::ElfOutLogFile {
protected:
    // Takes the signal's raw argument list, so a case can send no argument, a wrong type or
    // several; the overload below wraps one text the way a well-formed command comes.
    static void send(const QVariantList& arguments) { test::sharedPlatform().bus.post(elfSignal, arguments); }
    static void send(const QString& text) { send(QVariantList{text}); }
};

// U+00E9 takes two bytes in UTF-8, so "dump " with 2045 of them is 5 + 2 * 2045 = 4095 bytes and
// is still cut into words, while 2046 of them make 4097. A text over the bound gives no words at
// all: it is refused whole, not shortened to fit.
TEST(ElfOutCommandWords, TextsAreCutAtSingleSpacesWithinTheirBound) {
    struct Case {
        QString text;
        QStringList words;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("venture"), {QStringLiteral("venture")}},
        {QStringLiteral("  drop  400 300   "), {QStringLiteral("drop"), QStringLiteral("400"), QStringLiteral("300")}},
        // Only U+0020 cuts: a tab, a line break or a no-break space is part of a word.
        {QStringLiteral("venture\n"), {QStringLiteral("venture\n")}},
        {QStringLiteral("drop\t400 1"), {QStringLiteral("drop\t400"), QStringLiteral("1")}},
        {QStringLiteral("home\u00a0now"), {QStringLiteral("home\u00a0now")}},
        // 4096 bytes is the most a command has; the bytes are UTF-8's.
        {QStringLiteral("dump") + QString(4092, QLatin1Char(' ')), {QStringLiteral("dump")}},
        {QStringLiteral("dump") + QString(4093, QLatin1Char(' ')), {}},
        {QStringLiteral("dump ") + QString(2045, QChar(0x00e9)), {QStringLiteral("dump"), QString(2045, QChar(0x00e9))}},
        {QStringLiteral("dump ") + QString(2046, QChar(0x00e9)), {}},
    };
    // The message shows only the first 40 characters, since some of the texts are thousands long.
    for (const Case& c : cases) EXPECT_EQ(elfcommand::words(c.text), c.words) << c.text.left(40).toStdString();
}

// A refused word gives an empty optional, and so does one too large for a double: 1e308 fits,
// 1e400 doesn't and must not come back as infinity. Space around a number isn't trimmed, so " 1"
// and "1\n" are refused too.
TEST(ElfOutCommandWords, OnlyWholeFiniteDecimalWordsAreNumbers) {
    struct Case {
        const char* word;
        std::optional<double> value;
    } cases[] = {
        {"400", 400},       {"-3.5", -3.5},     {"1e3", 1000},     {"+2", 2},          {".5", 0.5},
        {"0", 0},           {"-0", -0.0},       {"1e308", 1e308},  {"nan", {}},        {"NaN", {}},
        {"inf", {}},        {"-inf", {}},       {"infinity", {}},  {"1e400", {}},      {"-1e400", {}},
        {"0x10", {}},       {"0x1p3", {}},      {"4,5", {}},       {"12px", {}},       {"", {}},
        {"+", {}},          {"-", {}},          {"+-1", {}},       {"++1", {}},        {" 1", {}},
        {"1 ", {}},         {"1\n", {}},        {"\t1", {}},       {"e3", {}},         {"1e", {}},
        {"x", {}},          {"1.2.3", {}},      {"٣", {}},
    };
    for (const Case& c : cases) {
        const auto got = elfcommand::number(QString::fromUtf8(c.word));
        // Optionals compare by their values, and -0.0 equals 0.0, so the sign of a zero isn't
        // checked.
        EXPECT_EQ(got, c.value) << c.word;
    }
}

// Words that are no finite numbers are skipped before the numbers are counted: "400 x 300 120 200"
// still has its four, "400 300 120 x" has three and gives no drop. The fifth number is the spin, 0
// if left out, and further ones are ignored. Places are held to 32767 either way, speeds to 100000
// either way, and a spin of 1e30 comes out as 100000.
TEST(ElfOutCommandWords, DropTakesFourOrFiveNumbersHeldToTheirBounds) {
    using elfcommand::Drop;
    struct Case {
        const char* text;
        std::optional<Drop> drop;
    } cases[] = {
        {"drop 400 300 120 200", Drop{400, 300, 120, 200, 0}},
        {"drop 400 300 120", {}},
        {"drop 400 300 120 x", {}},
        {"drop 400 x 300 120 200", Drop{400, 300, 120, 200, 0}},
        {"drop 400 300 120 200 3", Drop{400, 300, 120, 200, 3}},
        {"drop 400 300 120 200 3 9", Drop{400, 300, 120, 200, 3}},
        {"drop nan 400 inf 300 -inf 120 1e400 200 0x1p3", Drop{400, 300, 120, 200, 0}},
        {"drop 1e30 -1e30 1e30 -1e30 1e30", Drop{32767, -32767, 100000, -100000, 100000}},
        {"drop -32768 32768 -100001 100001", Drop{-32767, 32767, -100000, 100000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list handed on still begins with the word "drop" itself, as it does when words() has
        // cut a real command.
        const auto got = elfcommand::drop(elfcommand::words(QString::fromUtf8(c.text)));
        ASSERT_EQ(got.has_value(), c.drop.has_value());
        // Both sides are empty here, as the assertion above has made sure; reading through an
        // empty optional would be undefined.
        if (!got) continue;
        EXPECT_EQ(got->x, c.drop->x);
        EXPECT_EQ(got->y, c.drop->y);
        EXPECT_EQ(got->vx, c.drop->vx);
        EXPECT_EQ(got->vy, c.drop->vy);
        EXPECT_EQ(got->spin, c.drop->spin);
    }
}

// Each case gets its own rig, sends one signal, runs one frame and then checks the elf, the calls
// the rig recorded and the log. Only a text in the first place counts as a command: a number,
// bytes or a list there does nothing, even if a good text follows it.
TEST_F(ElfOutCheck, TheChannelRunsEachCommandInItsMode) {
    struct Case {
        const char* name;
        bool out; // standing on the first display's floor at x 300 when the signal comes
        // The whole argument list rather than a text, because some cases are about the type or the
        // number of the arguments.
        QVariantList arguments;
        std::function<void(ElfOutRig&, ElfOut&, const QStringList& log)> expect;
    };
    // An empty log means something only because the loop deletes the file just before the signal;
    // what setting him up wrote would fail it otherwise.
    const auto nothing = [](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        EXPECT_EQ(r.aways, 0);
        EXPECT_TRUE(r.arrivals.empty());
        EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    };
    const auto nothingAtHome = [nothing](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        nothing(r, e, log);
        EXPECT_EQ(e.mode, Mode::home);
    };
    // The ledge is checked along with the mode, since a command that wrongly moved him could leave
    // him standing somewhere else.
    const auto nothingOut = [nothing](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        nothing(r, e, log);
        EXPECT_EQ(e.mode, Mode::stand);
        EXPECT_EQ(e.ledge, Key::floor(0));
    };
    // Out on the cabin's floor where the home life stood (scene x 123), the home life told.
    const auto ventured = [](ElfOutRig& r, ElfOut& e, const QStringList&) {
        EXPECT_EQ(e.mode, Mode::stand);
        EXPECT_EQ(e.ledge, Key::cabin());
        // With the rig's homeX at 123 this is 700 + 147.6 = 847.6.
        EXPECT_NEAR(e.pos.x, 700 + 1.2 * 123, 1e-9);
        EXPECT_EQ(e.intent, Intent::explore);
        EXPECT_EQ(r.aways, 1);
    };
    // Thrown from (400, 300) with (120, 200), lingering, his turn straight.
    const auto thrown = [](const QString& from, int aways) {
        // The log names the mode he was thrown from. A throw from home tells the home life once
        // that he is away, so aways is 1; standing him out through the rig doesn't count, so a
        // throw from there leaves it at 0.
        return [from, aways](ElfOutRig& r, ElfOut& e, const QStringList& log) {
            // first() needs a list that isn't empty. A failed ASSERT returns from this lambda
            // only, so the cases after this one still run.
            ASSERT_FALSE(log.isEmpty());
            EXPECT_EQ(log.first(), QStringLiteral("take off at 400,300 v 120,200 from ") + from + QStringLiteral("  ledgeV 0,0 vx 0"));
            EXPECT_EQ(r.aways, aways);
            EXPECT_EQ(e.mode, Mode::air);
            EXPECT_EQ(e.intent, Intent::linger);
            EXPECT_EQ(e.spin, 0);
            EXPECT_EQ(e.turn, 0);
            // The log line above holds the exact start; by now a frame may have moved him. At 120
            // points a second, 0.05 seconds take him 6 points, with one to spare; downwards or
            // upwards the same sum gives 200 * 0.05 + 1 = 11.
            EXPECT_NEAR(e.pos.x, 400, 120 * 0.05 + 1);
            EXPECT_NEAR(e.pos.y, 300, 200 * 0.05 + 1);
            ASSERT_NE(r.window(), nullptr);
            EXPECT_TRUE(r.window()->shown());
        };
    };
    const auto dumped = [](const char* header) {
        return [header](ElfOutRig&, ElfOut&, const QStringList& log) {
            ASSERT_FALSE(log.isEmpty());
            EXPECT_TRUE(log.first().startsWith(QLatin1String(header))) << log.first().toStdString();
            // Windows are placed from the top of the display, the dump counts up from its bottom:
            // on a display 1080 high, a window at y 500 and 400 tall has its lower edge at 1080 -
            // 500 - 400 = 180.
            EXPECT_TRUE(log.contains(QStringLiteral("  block window(4711) 400,180 600x400 z0")));
            // The window's top edge is at 180 + 400 = 580, and the stretch he can use ends 6
            // points short of either side: 400 + 6 = 406 and 1000 - 6 = 994.
            EXPECT_TRUE(log.contains(QStringLiteral("  seg window(4711) y580 406\u2026994")));
        };
    };
    const Case cases[] = {
        {"no words", false, {QString()}, nothingAtHome},
        {"only spaces", false, {QStringLiteral("    ")}, nothingAtHome},
        {"venture at home", false, {QStringLiteral("venture")}, ventured},
        {"venture between spaces", false, {QStringLiteral("  venture  ")}, ventured},
        {"venture while out", true, {QStringLiteral("venture")}, nothingOut},
        {"another letter case", false, {QStringLiteral("Venture")}, nothingAtHome},
        {"a line break in the word", false, {QStringLiteral("venture\n")}, nothingAtHome},
        {"a drop from home", false, {QStringLiteral("drop 400 300 120 200")}, thrown(QStringLiteral("home"), 1)},
        {"a drop while out", true, {QStringLiteral("drop 400 300 120 200")}, thrown(QStringLiteral("stand"), 0)},
        {"a drop with three numbers", false, {QStringLiteral("drop 400 300 120")}, nothingAtHome},
        {"a drop with a word that is no number", false, {QStringLiteral("drop 400 x 300 120 200")}, thrown(QStringLiteral("home"), 1)},
        {"a drop among numbers that are not finite", false,
         {QStringLiteral("drop nan 400 inf 300 -inf 120 1e400 200 0x1p3 4,5 12px")}, thrown(QStringLiteral("home"), 1)},
        {"a drop with a spin",
         false,
         {QStringLiteral("drop 400 300 120 200 3 9")},
         [](ElfOutRig&, ElfOut& e, const QStringList&) {
             EXPECT_EQ(e.mode, Mode::air);
             // One frame of its decay at most.
             EXPECT_GT(e.spin, 3 * std::exp(-1.1 * 0.05) - 1e-9);
             // 3 * exp(-0.055) is about 2.84, so the spin must lie between that and the 3 it was
             // thrown with. The 9 after it in the command has no effect.
             EXPECT_LE(e.spin, 3);
         }},
        {"home while out",
         true,
         {QStringLiteral("home")},
         [](ElfOutRig& r, ElfOut& e, const QStringList&) {
             EXPECT_EQ(e.mode, Mode::home);
             // Exactly one arrival, checked before it is indexed. Its fields are those of a plain
             // homecoming: no place given, not dazed, not inside.
             ASSERT_EQ(r.arrivals.size(), 1u);
             EXPECT_EQ(r.arrivals[0].at, std::nullopt);
             EXPECT_EQ(r.arrivals[0].dazedFor, 0);
             EXPECT_FALSE(r.arrivals[0].inside);
         }},
        {"home at home", false, {QStringLiteral("home")}, nothingAtHome},
        {"a dump at home", false, {QStringLiteral("dump")}, dumped("mode home act idle intent linger pos ")},
        {"a dump while out", true, {QStringLiteral("dump")},
         dumped("mode stand act idle intent linger pos 300,33 ledge Optional(floor(0)) climb nil plane ")},
        {"an unknown command", true, {QStringLiteral("jump 400 300 120 200")}, nothingOut},
        {"no argument", false, {}, nothingAtHome},
        {"an integer", false, {QVariant(42)}, nothingAtHome},
        {"an array of texts", false, {QStringList{QStringLiteral("venture")}}, nothingAtHome},
        {"bytes", false, {QByteArray("venture")}, nothingAtHome},
        {"a text after a number", false, {QVariant(1), QStringLiteral("venture")}, nothingAtHome},
        {"a text over 4096 bytes", false, {QStringLiteral("venture") + QString(4090, QLatin1Char(' '))}, nothingAtHome},
        {"a text of 4096 bytes", false, {QStringLiteral("venture") + QString(4089, QLatin1Char(' '))}, ventured},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        // The rig lives for one case. Its elf stops listening when he is destroyed, so the next
        // case's signal reaches one elf and not two.
        ElfOutRig rig;
        rig.homeX = 123;
        rig.addWindow(4711, QRectF(400, 500, 600, 400));
        ElfOut& elf = rig.make();
        if (c.out) {
            rig.standOn(Key::floor(0), 300);
            rig.tick();
            // Standing him up and running a frame may write to the log, so it is cleared again:
            // what the case reads comes from its command alone.
            QFile::remove(path);
        }
        send(c.arguments);
        // A command acts by his next frame, out or at home.
        rig.tick();
        c.expect(rig, elf, lines());
    }
}

// Commands heard between two of his frames: the next frame acts on the newest of each kind, once,
// in the order they came; with no frame running (at home, or taken home before his next frame) a
// call a frame later does.
TEST_F(ElfOutCheck, AFrameActsOnTheNewestCommandOfEachKindOnce) {
    // 2000 drops from x 100 to 2099, then a last one from (400, 300).
    QStringList burst;
    // Each drop starts at an x of its own, so if one of them were acted on in place of the last,
    // its take-off line would show which.
    for (int i = 0; i < 2000; ++i) burst << QStringLiteral("drop %1 700 0 0").arg(100 + i);
    burst << QStringLiteral("drop 400 300 120 200");
    const QStringList everyKind = {QStringLiteral("venture"), QStringLiteral("drop 400 300 120 200"),
                                   QStringLiteral("home"), QStringLiteral("dump")};
    QStringList everyKindBackwards = everyKind;
    std::reverse(everyKindBackwards.begin(), everyKindBackwards.end());

    struct Case {
        const char* name;
        bool out; // standing on the first display's floor at x 300 when the signals come
        QStringList texts;
        // What happens to him after the signals and before his next frame.
        std::function<void(ElfOut&)> meanwhile;
        std::function<void(ElfOutRig&, ElfOut&, const QStringList& log)> expect;
    };
    const auto takeOffs = [](const QStringList& log) { return log.filter(QStringLiteral("take off at ")); };
    // One take-off, the last drop's.
    const auto lastDropOnly = [takeOffs](const char* from, int aways) {
        // The returned lambda outlives this call, so it holds from and aways by value; references
        // to them would dangle by the time the loop runs it.
        return [takeOffs, from, aways](ElfOutRig& r, ElfOut& e, const QStringList& log) {
            const QStringList t = takeOffs(log);
            // Were every drop acted on there would be some two thousand lines, so the message
            // shows three at most.
            ASSERT_EQ(t.size(), 1) << t.mid(0, 3).join(u'|').toStdString();
            EXPECT_TRUE(t.first().startsWith(QStringLiteral("take off at 400,300 v 120,200 from ") + QLatin1String(from)))
                << t.first().toStdString();
            EXPECT_EQ(e.mode, Mode::air);
            EXPECT_EQ(r.aways, aways);
        };
    };
    // Out through the door, thrown, called home, and the world written at home: each once.
    const auto eachOnce = [takeOffs](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        EXPECT_EQ(r.aways, 1);
        const QStringList t = takeOffs(log);
        ASSERT_EQ(t.size(), 1) << log.join(u'|').toStdString();
        // "From stand" shows that "venture" ran first: had the drop come before it, the line would
        // say "from home".
        EXPECT_TRUE(t.first().startsWith(QStringLiteral("take off at 400,300 v 120,200 from stand ")))
            << t.first().toStdString();
        EXPECT_EQ(r.arrivals.size(), 1u);
        EXPECT_EQ(e.mode, Mode::home);
        const QStringList headers = log.filter(QRegularExpression(QStringLiteral("^mode ")));
        ASSERT_EQ(headers.size(), 1) << log.join(u'|').toStdString();
        EXPECT_TRUE(headers.first().startsWith(QLatin1String("mode home "))) << headers.first().toStdString();
        // The positions in the log prove the order, the throw before the dump; the counts alone
        // would hold for either.
        EXPECT_GT(log.indexOf(headers.first()), log.indexOf(t.first()));
    };
    // Backwards: the world written at home, "home" with him there already, then thrown out of
    // the cabin; "venture" finds him out and does nothing.
    const auto eachOnceBackwards = [takeOffs](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        // The one call comes from the throw out of the cabin. Had "venture" been acted on again,
        // or before the drop, the take-off would not read "from home".
        EXPECT_EQ(r.aways, 1);
        const QStringList t = takeOffs(log);
        ASSERT_EQ(t.size(), 1) << log.join(u'|').toStdString();
        EXPECT_TRUE(t.first().startsWith(QStringLiteral("take off at 400,300 v 120,200 from home")))
            << t.first().toStdString();
        EXPECT_TRUE(r.arrivals.empty());
        EXPECT_NE(e.mode, Mode::home);
        const QStringList headers = log.filter(QRegularExpression(QStringLiteral("^mode ")));
        ASSERT_EQ(headers.size(), 1) << log.join(u'|').toStdString();
        EXPECT_TRUE(headers.first().startsWith(QLatin1String("mode home "))) << headers.first().toStdString();
        EXPECT_LT(log.indexOf(headers.first()), log.indexOf(t.first()));
    };
    // The newest of a kind takes its place in the order: called home, then thrown.
    const auto thrownAfterHome = [takeOffs](ElfOutRig& r, ElfOut& e, const QStringList& log) {
        const QStringList t = takeOffs(log);
        ASSERT_EQ(t.size(), 1) << log.join(u'|').toStdString();
        EXPECT_TRUE(t.first().startsWith(QStringLiteral("take off at 400,300 v 120,200 from "))) << t.first().toStdString();
        EXPECT_EQ(r.arrivals.size(), 1u);
        EXPECT_EQ(e.mode, Mode::air);
    };
    // The dumps were asked for while he stood outside, yet the header says home: a dump shows him
    // as he is when it is acted on. Three requests make one dump.
    const auto dumpedOnce = [](ElfOutRig&, ElfOut& e, const QStringList& log) {
        EXPECT_EQ(e.mode, Mode::home);
        const QStringList headers = log.filter(QRegularExpression(QStringLiteral("^mode home ")));
        EXPECT_EQ(headers.size(), 1) << log.join(u'|').toStdString();
    };
    // A drop without its numbers doesn't count as the newest of its kind: after "drop 1 2 3" the
    // whole drop before it is still the one he is thrown with.
    const Case cases[] = {
        {"a burst of drops at home", false, burst, {}, lastDropOnly("home", 1)},
        {"a burst of drops while out", true, burst, {}, lastDropOnly("stand", 0)},
        {"a burst of drops ending in one without its numbers", false, burst + QStringList{QStringLiteral("drop 1 2 3")},
         {}, lastDropOnly("home", 1)},
        {"one of each kind", false, everyKind, {}, eachOnce},
        {"one of each kind, backwards", false, everyKindBackwards, {}, eachOnceBackwards},
        {"a drop, home, and the burst of drops after it, while out", true,
         QStringList{QStringLiteral("drop 900 700 0 0"), QStringLiteral("home")} + burst, {}, thrownAfterHome},
        {"dumps while out, then taken home before his next frame", true,
         QStringList{QStringLiteral("dump"), QStringLiteral("dump"), QStringLiteral("dump")},
         [](ElfOut& e) { e.goHome(0, std::nullopt, false); }, dumpedOnce},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        ElfOutRig rig;
        rig.homeX = 123;
        ElfOut& elf = rig.make();
        if (c.out) {
            rig.standOn(Key::floor(0), 300);
            rig.tick();
            QFile::remove(path);
        }
        for (const QString& text : c.texts) send(text);
        // Most cases leave this empty, and calling an empty std::function throws.
        if (c.meanwhile) c.meanwhile(elf);
        // Nothing acts at the signal; by the next frame everything did, and nothing waits for
        // the frames after.
        EXPECT_TRUE(lines().isEmpty()) << lines().mid(0, 3).join(u'|').toStdString();
        for (int i = 0; i < 4; ++i) rig.tick();
        c.expect(rig, elf, lines());
    }
}

// The numbers are finite but far out of range, so they are held to the bounds and not refused; the
// flight that follows starts from the extremes the channel lets through.
TEST_F(ElfOutCheck, AThrowFarBeyondTheDesktopEndsWithEverythingFinite) {
    struct Case {
        const char* text;
        const char* takeOff;
    } cases[] = {
        {"drop 1e30 1e30 1e30 1e30", "take off at 32767,32767 v 100000,100000 from home "},
        {"drop -1e30 -1e30 -1e30 -1e30 1e300", "take off at -32767,-32767 v -100000,-100000 from home "},
        {"drop 1e30 500 -1e30 0", "take off at 32767,500 v -100000,0 from home "},
    };
    for (const auto& [text, takeOff] : cases) {
        SCOPED_TRACE(text);
        ElfOutRig rig;
        ElfOut& elf = rig.make();
        // Cleared after the elf is made, so the first line read below is this case's take-off and
        // not the last one's.
        QFile::remove(path);
        send(QString::fromLatin1(text));
        rig.tick();
        ASSERT_FALSE(lines().isEmpty());
        EXPECT_TRUE(lines().first().startsWith(QLatin1String(takeOff))) << lines().first().toStdString();
        bool finite = true;
        EXPECT_TRUE(rig.until(
            [&] {
                // Once false it stays false, so a value that is infinite or NaN for a single step
                // fails the test even if it recovers.
                finite = finite && std::isfinite(elf.pos.x) && std::isfinite(elf.pos.y) && std::isfinite(elf.turn) &&
                         std::isfinite(elf.vel.x) && std::isfinite(elf.vel.y);
                return elf.mode == Mode::home || elf.mode == Mode::stand;
            },
            120));
        EXPECT_TRUE(finite);
        // His window's place is whole points within reach of the display server's coordinates.
        const QPoint at = rig.window()->origin();
        EXPECT_LE(std::abs(at.x()), 40000);
        EXPECT_LE(std::abs(at.y()), 40000);
    }
}

TEST_F(ElfOutCheck, TextsBeyondReasonAreIgnoredWithoutTrouble) {
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    {
        // The text is full of good drops, so it would throw him if it were cut to the bound
        // instead of refused.
        SCOPED_TRACE("10 MB of commands");
        QString huge;
        while (huge.size() < 10 * 1024 * 1024) huge += QStringLiteral("drop 400 300 120 200 ");
        send(huge);
    }
    {
        SCOPED_TRACE("100,000 words");
        QString many = QStringLiteral("venture");
        for (int i = 0; i < 100000; ++i) many += QStringLiteral(" 1");
        send(many);
    }
    {
        SCOPED_TRACE("every UTF-16 unit, lone surrogates and nulls among them");
        QString binary;
        for (int i = 0; i < 65536; i += 17) binary += QChar(char16_t(i));
        send(binary.left(2000));
        // A QString keeps its length, so the null doesn't end it: the first word is "venture" with
        // a null on its end, which is no command, and "drop" in second place isn't read as one.
        send(QStringLiteral("venture") + QChar(0) + QStringLiteral(" drop"));
    }
    rig.tick();
    EXPECT_EQ(elf.mode, Mode::home);
    EXPECT_EQ(rig.aways, 0);
    // Not even an empty file may appear, so neither making him at home nor a refused text opens
    // the log.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ElfOutCheck, WithoutTheLogNothingListens) {
    // Cleared before the elf is made, since the subscribers are counted straight after: with no
    // log set he never subscribes, and the commands sent below have no one to hear them.
    ElfOut::checkLog() = std::nullopt;
    ElfOutRig rig;
    ElfOut& elf = rig.make();
    EXPECT_EQ(test::sharedPlatform().bus.subscribers(elfSignal), 0);
    for (const char* text : {"venture", "drop 400 300 120 200", "dump"}) send(QString::fromLatin1(text));
    rig.tick();
    EXPECT_EQ(elf.mode, Mode::home);
    EXPECT_EQ(rig.aways, 0);
    // The whole directory is checked, not just the usual path, so a log under another name would
    // show up too.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ElfOutCheck, TheListenerEndsWithTheElf) {
    {
        ElfOutRig rig;
        rig.make();
        EXPECT_EQ(test::sharedPlatform().bus.subscribers(elfSignal), 1);
        rig.elf.reset();
        EXPECT_EQ(test::sharedPlatform().bus.subscribers(elfSignal), 0);
    }
    // Sent after both the elf and his rig are gone; a subscription left behind would call into a
    // destroyed elf.
    send(QStringLiteral("drop 400 300 120 200"));
    EXPECT_FALSE(QFile::exists(path));
}

// A small desktop: one display with a 24-point top panel, a window, a window in front of it
// reaching up under the top panel, a card, the record player, the Dock and the cabin.
TEST_F(ElfOutCheck, TheDumpWritesTheWorldAndItsStretches) {
    ElfOutRig rig;
    rig.addWindow(12, QRectF(700, 40, 300, 300));
    rig.addWindow(4711, QRectF(300, 180, 600, 400));
    // 0xFFFFFF10 is 4294967056, the number the dump prints for this card.
    rig.cards = {{0xFFFFFF10, QRectF(1500, 300, 250, 200), 1}};
    // The record player is given no number here, yet the dump lists it as a card, with 4294967040,
    // which is 0xFFFFFF00.
    rig.record = CardFrame{QRectF(1300, 700, 180, 120), 1};
    rig.dock = DockLocator::Placement{QRectF(600, 1010, 700, 70), DockEdge::bottom, 1};
    ElfOut& elf = rig.make();
    // Hands the words straight to the elf without the bus; the tick after it gives him the frame
    // in which commands act.
    elf.check({QStringLiteral("dump")});
    rig.tick();
    // Heights count up from the bottom of a display 1080 high: window 12 at y 40, 300 tall, has
    // its lower edge at 740 and its top at 1040. It starts at x 700 and spans height 900, so the
    // top of window 4711 is cut at 686, 14 points before it. The Dock splits the floor in two, and
    // the floor's pieces meet the Dock's own stretch at 608 and 1292.
    const QStringList expected = {
        QStringLiteral("mode home act idle intent linger pos 0,0 ledge nil climb nil plane nil plan []"),
        QStringLiteral("  block window(12) 700,740 300x300 z0"),
        QStringLiteral("  block window(4711) 300,500 600x400 z1"),
        QStringLiteral("  block card(4294967056) 1500,580 250x200 z2"),
        QStringLiteral("  block card(4294967040) 1300,260 180x120 z2"),
        QStringLiteral("  block dock 600,0 700x70 z-1"),
        QStringLiteral("  seg window(12) y1040 706\u2026994 low"),
        QStringLiteral("  seg window(4711) y900 306\u2026686"),
        QStringLiteral("  seg card(4294967056) y780 1516\u20261734"),
        QStringLiteral("  seg card(4294967040) y380 1316\u20261464"),
        QStringLiteral("  seg dock y70 608\u20261292"),
        QStringLiteral("  seg floor(0) y0 20\u2026608"),
        QStringLiteral("  seg floor(0) y0 1292\u20261900"),
        QStringLiteral("  seg cabin y39 756\u20261010"),
    };
    // Compares the full list, so an extra line or a changed order fails as well.
    EXPECT_EQ(lines(), expected);

    SCOPED_TRACE("out, with a plan");
    // The fraction shows how a place is written: 812.9 comes out as 812, cut and not rounded.
    rig.standOn(Key::window(4711), 812.9);
    QFile::remove(path);
    // Set by hand to a height that isn't the window's top at 900; the dump must write the fields
    // as they stand and not work them out again from the ledge.
    elf.pos.y = 300;
    elf.plane = ElfOut::Plane::window(4711, 1);
    elf.plan = {ElfOut::Step::walk(900), ElfOut::Step::enter()};
    elf.check({QStringLiteral("dump")});
    rig.tick();
    const QStringList out = lines();
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out.first(), QStringLiteral("mode stand act idle intent linger pos 812,300 ledge Optional(window(4711)) climb nil "
                                          "plane Optional(window(4711, 1)) plan [walk(900.0), enter]"));
}

} // namespace
} // namespace tw
