// The decoding of other clients' window properties, and the bounds put on what they say.
#include "platform/WindowList.h"
#include "platform/x11/X11Decode.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using namespace tw;
using namespace tw::x11;

namespace {

// These are the X protocol's predefined atoms, with the same numbers on each server, so the tests
// need no connection to look them up.
constexpr std::uint32_t cardinal = 6, atomType = 4, stringType = 31;

// A property's bytes, kept alive for the value that views them.
struct Held {
    std::vector<std::uint8_t> bytes;
    std::uint8_t format = 0;
    std::uint32_t type = 0;
    // The bytes are viewed where they lie, so the Held must outlive the value and its vector must
    // not be resized meanwhile.
    PropertyValue value() const { return {format, type, bytes}; }
};

// Four bytes an item in the host's own byte order. An empty list still has format 32 and a type,
// which makes a property that is set but holds nothing, unlike `absent`.
Held longs(std::vector<std::uint32_t> items, std::uint32_t type = cardinal) {
    Held h;
    h.format = 32;
    h.type = type;
    h.bytes.resize(items.size() * 4);
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!items.empty()) std::memcpy(h.bytes.data(), items.data(), h.bytes.size());
    return h;
}

// The string's own length decides what is copied, so NULs inside it survive if the caller built it
// with an explicit count.
Held text(const std::string& s) {
    Held h;
    h.format = 8;
    h.type = stringType;
    h.bytes.assign(s.begin(), s.end());
    return h;
}

// Format 0, type 0 and no bytes stand for a property the window does not have.
const Held absent;

} // namespace

// Sides come in the order left, right, top, bottom. 512 is still accepted, and one side at 513
// refuses all four rather than being cut down. 0xFFFFFFFF must be refused as well: taken as a
// signed number it would be -1 and slip under an upper bound. The text case holds 16 bytes, enough
// for four longs, so its length alone cannot be what refuses it.
TEST(X11Decode, FrameExtentsUpToTheWidestRealFrame) {
    struct Case {
        const char* what;
        Held value;
        std::optional<Extents> extents;
    } cases[] = {
        {"openbox's frame", longs({1, 1, 21, 5}), Extents{1, 1, 21, 5}},
        {"512 a side", longs({512, 512, 512, 512}), Extents{512, 512, 512, 512}},
        {"one side wider", longs({1, 1, 513, 5}), std::nullopt},
        {"two billion", longs({2000000000, 2000000000, 2000000000, 2000000000}), std::nullopt},
        {"the largest number", longs({0xFFFFFFFF, 0, 0, 0}), std::nullopt},
        {"three items", longs({1, 1, 21}), std::nullopt},
        {"more than four: the first four", longs({2, 3, 4, 5, 6}), Extents{2, 3, 4, 5}},
        {"bytes, not longs", text("abcdefghijklmnop"), std::nullopt},
        {"absent", absent, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameExtents(c.value.value()), c.extents);
    }
}

// A reserve is cut to the desktop's size across its edge, 3840 for left and right and 1080 for top
// and bottom. Stretches are cut to the last pixel, since their ends are inclusive: left and right
// run down to 1079, top and bottom across to 3839.
TEST(X11Decode, StrutsAreHeldToTheDesktop) {
    const QSizeF desktop(3840, 1080);
    // Builds the expected strut. `ranges` holds a start and an end for each edge in turn, so edge
    // 3, the bottom, takes items 6 and 7: {0, 0, 0, 0, 0, 0, 0, 1919} gives it 0 to 1919.
    auto partial = [](double l, double r, double t, double b, std::array<double, 8> ranges) {
        Strut s;
        const double reserve[4] = {l, r, t, b};
        for (int e = 0; e < 4; ++e) {
            s.reserve[e] = reserve[e];
            s.start[e] = ranges[2 * e];
            s.end[e] = ranges[2 * e + 1];
        }
        return s;
    };
    // The partial property has twelve items: four reserves, then four pairs of start and end. The
    // plain one has only the four reserves. A partial strut of full length wins, so the bottom is
    // 40 and not 99; one of three items is passed over for the plain strut, whose stretches then
    // cover whole edges. A stretch from 1919 to 0 drops its reserve of 40 to 0 as well.
    struct Case {
        const char* what;
        Held partial, plain;
        std::optional<Strut> strut;
    } cases[] = {
        {"a panel along the bottom of the left display", longs({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919}), absent,
         partial(0, 0, 0, 40, {0, 0, 0, 0, 0, 0, 0, 1919})},
        {"the partial strut first", longs({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 1920, 3839}), longs({0, 0, 0, 99}),
         partial(0, 0, 0, 40, {0, 0, 0, 0, 0, 0, 1920, 3839})},
        {"a plain strut keeps whole edges", longs({1, 2, 3}), longs({48, 0, 30, 0}),
         partial(48, 0, 30, 0, {0, 1079, 0, 1079, 0, 3839, 0, 3839})},
        {"widths past the desktop held to it", longs({4000000000u, 5000, 2000, 2000000000, 0, 1079, 0, 1079, 0, 3839, 0, 3839}),
         absent, partial(3840, 3840, 1080, 1080, {0, 1079, 0, 1079, 0, 3839, 0, 3839})},
        {"stretches past the desktop held to it", longs({10, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}), absent,
         partial(10, 0, 0, 0, {0, 1079, 0, 0, 0, 0, 0, 0})},
        {"a stretch that ends before it starts keeps nothing", longs({0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 1919, 0}), absent,
         partial(0, 0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0})},
        {"neither", absent, absent, std::nullopt},
        {"a plain strut too short", absent, longs({0, 0, 40}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<Strut> s = strut(c.partial.value(), c.plain.value(), desktop);
        // Ends the test on a mismatch, because the loop below dereferences both optionals once the
        // decoded one is known to hold a strut.
        ASSERT_EQ(s.has_value(), c.strut.has_value());
        if (!s) continue;
        for (int e = 0; e < 4; ++e) {
            EXPECT_EQ(s->reserve[e], c.strut->reserve[e]) << "edge " << e;
            EXPECT_EQ(s->start[e], c.strut->start[e]) << "edge " << e;
            EXPECT_EQ(s->end[e], c.strut->end[e]) << "edge " << e;
        }
    }
}

TEST(X11Decode, TypesStatesWorkspaceProcessAndOpacity) {
    // The atom numbers are made up; they only have to differ from each other. The floating slots
    // not set here keep their defaults, and an item of 0 in a window's list must match none of
    // them.
    WindowTypeAtoms a;
    a.desktop = 100;
    a.dock = 101;
    a.normal = 102;
    a.dialog = 103;
    a.utility = 104;
    a.floating[0] = 110;
    a.floating[8] = 118;
    // The first type that is known decides: in {999, 110} the 999 is skipped and 110 gives
    // floating. A list with no known type counts as an ordinary window, the same as no list.
    struct Level {
        const char* what;
        Held types;
        int level;
    } levels[] = {
        {"desktop", longs({100}, atomType), WindowLevel::desktopIcon},
        {"dock", longs({101}, atomType), WindowLevel::dock},
        {"dialog", longs({103}, atomType), WindowLevel::normal},
        {"a menu", longs({118}, atomType), WindowLevel::floating},
        {"an unknown type first", longs({999, 110}, atomType), WindowLevel::floating},
        {"no atom is no type", longs({0, 101}, atomType), WindowLevel::dock},
        {"none known", longs({999}, atomType), WindowLevel::normal},
        {"absent", absent, WindowLevel::normal},
    };
    for (const Level& c : levels) EXPECT_EQ(windowLevel(c.types.value(), a), c.level) << c.what;

    // The atoms 7, 9 and 11 set the first, second and third flag, wherever they stand in the list;
    // 5 matches none and is passed over.
    EXPECT_EQ(windowStates(longs({5, 7, 9}, atomType).value(), 7, 9, 11), (WindowStates{true, true, false}));
    EXPECT_EQ(windowStates(longs({5, 9, 11}, atomType).value(), 7, 9, 11), (WindowStates{false, true, true}));
    EXPECT_EQ(windowStates(absent.value(), 7, 9, 11), WindowStates{});
    // A state atom that is 0 must not be matched by a 0 in the list, or all three flags would be
    // set here.
    EXPECT_EQ(windowStates(longs({0}, atomType).value(), 0, 0, 0), WindowStates{}) << "no atom is no state";

    // Another program's window kept below the others (a desktop widget) is a thing of the
    // desktop; a panel or a menu kept below stays what its type says.
    struct Listed {
        const char* what;
        int type;
        WindowStates states;
        int level;
    } listed[] = {
        {"an ordinary window", WindowLevel::normal, {}, WindowLevel::normal},
        {"an ordinary window kept below", WindowLevel::normal, {false, false, true}, WindowLevel::desktopThing},
        {"a full-screen one kept below", WindowLevel::normal, {false, true, true}, WindowLevel::desktopThing},
        {"a dock kept below", WindowLevel::dock, {false, false, true}, WindowLevel::dock},
        {"a menu kept below", WindowLevel::floating, {false, false, true}, WindowLevel::floating},
        {"the desktop", WindowLevel::desktopIcon, {false, false, true}, WindowLevel::desktopIcon},
    };
    // The third flag moves only a window of normal level, and full screen does not prevent it. The
    // other levels come back unchanged.
    for (const Listed& c : listed) EXPECT_EQ(listedLevel(c.type, c.states), c.level) << c.what;

    EXPECT_EQ(desktopNumber(longs({3}).value()), 3u);
    // The largest number is passed on as it stands, so that nullopt keeps the single meaning of no
    // number given.
    EXPECT_EQ(desktopNumber(longs({0xFFFFFFFF}).value()), 0xFFFFFFFFu);
    EXPECT_EQ(desktopNumber(longs({}).value()), std::nullopt);

    // `maxPid` itself is accepted and anything above it gives 0, the answer for no process.
    // Without the bound, 0xFFFFFFFF would become -1 in the signed result.
    struct Pid {
        std::uint32_t value;
        std::int32_t pid;
    } pids[] = {{1, 1}, {4321, 4321}, {maxPid, std::int32_t(maxPid)}, {maxPid + 1, 0}, {0xFFFFFFFF, 0}, {0, 0}};
    for (const Pid& c : pids) EXPECT_EQ(processId(longs({c.value}).value()), c.pid) << c.value;
    EXPECT_EQ(processId(absent.value()), 0);

    EXPECT_EQ(opacity(longs({0}).value()), 0.0);
    EXPECT_EQ(opacity(longs({0xFFFFFFFF}).value()), 1.0);
    // The share of the full range is expected at float precision: 0xFFFFFFFE is about 2e-10 short
    // of 1, closer than a float can tell, so it counts as opaque. In the same way 214748364 comes
    // out as exactly 0.05f.
    EXPECT_EQ(opacity(longs({0xFFFFFFFE}).value()), 1.0) << "rounded up, never past 1";
    EXPECT_EQ(opacity(longs({214748364}).value()), static_cast<double>(0.05f)) << "0.05, truncated by the client";
    EXPECT_EQ(opacity(absent.value()), std::nullopt);
}

// The property holds the instance, a NUL, the class and a NUL, and the class is what is wanted.
// The strings with NULs are given explicit lengths, such as 12 for "xterm\0XTerm\0", because a
// plain literal would end at the first NUL and lose the class.
TEST(X11Decode, TheOwnerIsTheClassNameAndNeverLong) {
    struct Case {
        const char* what;
        Held value;
        QString owner;
    } cases[] = {
        {"instance and class", text(std::string("xterm\0XTerm\0", 12)), QStringLiteral("XTerm")},
        {"no closing NUL", text(std::string("xterm\0XTerm", 11)), QStringLiteral("XTerm")},
        {"no class", text("xterm"), QString()},
        {"empty class", text(std::string("xterm\0", 6)), QString()},
        {"a long class is cut", text(std::string("x\0", 2) + std::string(5000, 'A')), QString(maxNameBytes, u'A')},
        {"not text", longs({1, 2, 3}), QString()},
        {"absent", absent, QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ownerName(c.value.value()), c.owner) << c.what;
}

TEST(X11Decode, AWindowsFrameIsGrownByItsFrameTrimmedByItsShadowAndCutToTheDesktop) {
    const QSizeF desktop(1920, 1080);
    const QRectF client(100, 120, 600, 400);
    const Extents openbox{1, 1, 21, 5};
    // The frame is added outside the client: 100 - 1 = 99, 120 - 21 = 99, 600 + 1 + 1 = 602, 400 +
    // 21 + 5 = 426. The shadow is taken off inside, and ignored when 300 + 300 would use up the
    // whole width of 600. Two cases tie the table to `deskMargin`: it must be at least 501 for the
    // window at -501 to stay uncut, and no more than 2080 for the one at 4000 to lie beyond 1920
    // plus the margin.
    struct Case {
        const char* what;
        QRectF client;
        std::optional<Extents> frame, shadow;
        std::optional<QRectF> bounds;
    } cases[] = {
        {"the client alone", client, std::nullopt, std::nullopt, client},
        {"with its frame", client, openbox, std::nullopt, QRectF(99, 99, 602, 426)},
        {"less its shadow", client, std::nullopt, Extents{4, 6, 8, 12}, QRectF(104, 128, 590, 380)},
        {"a shadow that would leave nothing", client, std::nullopt, Extents{300, 300, 8, 12}, client},
        {"partly off the desktop", QRectF(-500, -300, 900, 600), openbox, std::nullopt, QRectF(-501, -321, 902, 626)},
        {"far off the desktop: cut to the margin", QRectF(-30000, 200, 31000, 500), std::nullopt, std::nullopt,
         QRectF(-deskMargin, 200, 1000 + deskMargin, 500)},
        {"all round the desktop", QRectF(-32768, -32768, 65535, 65535), openbox, std::nullopt,
         QRectF(-deskMargin, -deskMargin, 1920 + 2 * deskMargin, 1080 + 2 * deskMargin)},
        {"wholly beyond the margin", QRectF(4000, 100, 300, 300), std::nullopt, std::nullopt, std::nullopt},
        {"no size", QRectF(100, 100, 0, 300), std::nullopt, std::nullopt, std::nullopt},
        {"not finite", QRectF(qQNaN(), 100, 300, 300), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowFrame(c.client, c.frame, c.shadow, desktop), c.bounds);
    }
}

// An X client picks the low bits of its ids, those in the mask, and the server gives it the rest
// as its base. 0x00600003 without the bits of 0x001FFFFF is 0x00600000, which matches; 0x00800003
// leaves 0x00800000, which does not.
TEST(X11Decode, AWindowIsMadeByTheClientWhoseResourceBaseItCarries) {
    EXPECT_TRUE(madeBy(0x00600003, 0x00600000, 0x001FFFFF));
    EXPECT_FALSE(madeBy(0x00800003, 0x00600000, 0x001FFFFF));
    EXPECT_FALSE(madeBy(0x00000003, 0, 0)) << "no connection known";
}
