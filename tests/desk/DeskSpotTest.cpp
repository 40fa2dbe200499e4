#include "desk/DeskSpot.h"

#include "support/TestPlatform.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace tw {
namespace {

using Anchor = DeskSpot::Anchor;
using Display = DeskSpot::Display;

// Bottom-left frames, as places see displays.
const Display laptop{"LAPTOP", {0, 0, 1512, 982}, {0, 70, 1512, 879}};
const Display monitor{"MONITOR", {0, 0, 2560, 1440}, {0, 70, 2560, 1340}};
const Display beside{"MONITOR", {1512, -200, 2560, 1440}, {1512, -200, 2560, 1410}};
const Display tiny{"TINY", {0, 0, 200, 200}, {0, 0, 200, 200}};

const QSizeF cardPanel{314, 348}; // a 262 × 296 card with its 26-point margin

QJsonValue json(const char* text) {
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray("[") + text + "]");
    return d.array().at(0);
}

QString compact(const QJsonValue& v) { return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)); }

// Each test has the places of a settings document of its own, read through the real settings
// store, and the displays it names.
class DeskSpotTest : public ::testing::Test {
protected:
    void SetUp() override {
        Defaults::install(&defaults);
        DeskSpot::setStore(nullptr);
        DeskSpot::setDisplays([this] { return shown; });
    }
    void TearDown() override {
        DeskSpot::setDisplays({});
        Defaults::install(&test::sharedPlatform().defaults);
    }
    std::optional<QJsonValue> stored(const QString& key) const { return DeskSpot::store().object(key); }

    MemoryDefaults defaults;
    std::vector<Display> shown;
    DeskSpot card{"cardSpot", 26, DeskSpot::Legacy{"cardOrigin", true}};
};

// Where a stored record puts the card, and the record afterwards (migration writes one).
TEST_F(DeskSpotTest, OriginFromStoredRecords) {
    struct Case {
        const char* name;
        const char* record;  // under "cardSpot"; nullptr: none
        const char* legacyValue; // under "cardOrigin"; nullptr: none
        std::vector<Display> displays;
        std::optional<QPointF> origin;
        const char* after; // the record afterwards; nullptr: none stored
    };
    const char* highOnLaptop = R"({"home":"LAPTOP","places":{"LAPTOP":[10,20,30,40,1,1]}})";
    const char* quarter = R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0.5,0.5]}})";
    const char* twoPlaces = R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0,0],"LAPTOP":[10,20,30,40,1,1]}})";
    const Case cases[] = {
        {"never put anywhere", nullptr, nullptr, {laptop}, std::nullopt, nullptr},
        {"no display", highOnLaptop, nullptr, {}, std::nullopt, highOnLaptop},
        {"home, anchored high", highOnLaptop, nullptr, {laptop}, QPointF(1194, 587), highOnLaptop},
        {"home away: home place on a larger display keeps top-right distances", highOnLaptop, nullptr, {monitor}, QPointF(2242, 1048), highOnLaptop},
        // 100 of 400 across: a quarter of the way; x = 574.5 − 26 rounds away from zero.
        {"middle keeps its share on the monitor", quarter, nullptr, {monitor}, QPointF(549, 392), quarter},
        {"middle keeps its share on a smaller display", quarter, nullptr, {laptop}, QPointF(287, 238), quarter},
        {"display smaller than the card: low corner less the inset", highOnLaptop, nullptr, {tiny}, QPointF(-26, -26), highOnLaptop},
        {"home away: the first display's own place", twoPlaces, nullptr, {laptop}, QPointF(1194, 587), twoPlaces},
        {"home back, even when not first", twoPlaces, nullptr, {laptop, monitor}, QPointF(74, 64), twoPlaces},
        {"home away, no own place: home place on the first display", twoPlaces, nullptr, {tiny}, QPointF(-26, -26), twoPlaces},
        {"middle with left + right of 1 or less sits mid-room",
         R"({"home":"MONITOR","places":{"MONITOR":[0.4,0.3,0.6,0.7,0.5,0.5]}})", nullptr, {monitor}, QPointF(1123, 566),
         R"({"home":"MONITOR","places":{"MONITOR":[0.4,0.3,0.6,0.7,0.5,0.5]}})"},
        {"negative zero anchors count as low", R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,-0.0,-0.0]}})", nullptr,
         {monitor}, QPointF(74, 64), R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,-0.0,-0.0]}})"},
        {"anchor 0.25 on the home place: no record", R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0.25,0]}})", nullptr,
         {monitor}, std::nullopt, R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0.25,0]}})"},
        {"five numbers on the home place: no record", R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0]}})", nullptr,
         {monitor}, std::nullopt, R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0]}})"},
        {"a malformed other place is dropped, home laid out instead",
         R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0,0],"LAPTOP":[1,2,3,4,0.25,0]}})", nullptr, {laptop},
         QPointF(74, 64), R"({"home":"MONITOR","places":{"MONITOR":[100,20,300,40,0,0],"LAPTOP":[1,2,3,4,0.25,0]}})"},
        {"no place for home", R"({"home":"TINY","places":{"MONITOR":[100,20,300,40,0,0]}})", nullptr, {monitor}, std::nullopt,
         R"({"home":"TINY","places":{"MONITOR":[100,20,300,40,0,0]}})"},
        {"home not a string", R"({"home":7,"places":{"7":[100,20,300,40,0,0]}})", nullptr, {monitor}, std::nullopt,
         R"({"home":7,"places":{"7":[100,20,300,40,0,0]}})"},
        {"a number as a distance is needed", R"({"home":"MONITOR","places":{"MONITOR":[100,"20",300,40,0,0]}})", nullptr,
         {monitor}, std::nullopt, R"({"home":"MONITOR","places":{"MONITOR":[100,"20",300,40,0,0]}})"},
        {"negative distances count as 0", R"({"home":"MONITOR","places":{"MONITOR":[-50,-50,0,0,0,0]}})", nullptr, {monitor},
         QPointF(-26, 44), R"({"home":"MONITOR","places":{"MONITOR":[-50,-50,0,0,0,0]}})"},
        {"1e308 in the middle stays on the frame", R"({"home":"MONITOR","places":{"MONITOR":[1e308,1e308,1e308,1e308,0.5,0.5]}})",
         nullptr, {monitor}, QPointF(-26, 44), R"({"home":"MONITOR","places":{"MONITOR":[1e308,1e308,1e308,1e308,0.5,0.5]}})"},
        {"1e308 from the high edge stays on the frame", R"({"home":"MONITOR","places":{"MONITOR":[0,0,1e308,1e308,1,1]}})",
         nullptr, {monitor}, QPointF(-26, 44), R"({"home":"MONITOR","places":{"MONITOR":[0,0,1e308,1e308,1,1]}})"},
        {"1e308 from the low edge is held to the room", R"({"home":"MONITOR","places":{"MONITOR":[1e308,1e308,0,0,0,0]}})",
         nullptr, {monitor}, QPointF(2272, 1088), R"({"home":"MONITOR","places":{"MONITOR":[1e308,1e308,0,0,0,0]}})"},
        // 770 is the top edge: the panel's bottom is 770 − 348.
        {"legacy origin with the top flag becomes a record", nullptr, "[1143, 770]", {monitor}, QPointF(1143, 422),
         R"({"home":"MONITOR","places":{"MONITOR":[1169,378,1129,666,0.5,0.5]}})"},
        {"legacy origin on no display gives nothing", nullptr, "[-4000, 770]", {monitor}, std::nullopt, nullptr},
        {"legacy origin of three numbers", nullptr, "[1143, 770, 1]", {monitor}, std::nullopt, nullptr},
        {"legacy origin of strings", nullptr, R"(["1143", "770"])", {monitor}, std::nullopt, nullptr},
        {"a record wins over a legacy origin", highOnLaptop, "[1143, 770]", {laptop}, QPointF(1194, 587), highOnLaptop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = MemoryDefaults();
        if (c.record) defaults.set("cardSpot", json(c.record));
        if (c.legacyValue) defaults.set("cardOrigin", json(c.legacyValue));
        shown = c.displays;
        const std::optional<QPointF> o = card.origin(cardPanel);
        ASSERT_EQ(o.has_value(), c.origin.has_value());
        if (o) {
            EXPECT_EQ(o->x(), c.origin->x());
            EXPECT_EQ(o->y(), c.origin->y());
        }
        const std::optional<QJsonValue> after = stored("cardSpot");
        ASSERT_EQ(after.has_value(), c.after != nullptr);
        if (after) { EXPECT_EQ(compact(*after), compact(json(c.after))); }
        // Asking again gives the same answer (a migrated record is read back as it was written).
        const std::optional<QPointF> again = card.origin(cardPanel);
        EXPECT_EQ(again, o);
    }
}

// A thing's panel, wherever its place puts it, shows its card on the visible frame of the
// display it is laid out on (at its low corner when the card is larger).
TEST_F(DeskSpotTest, NothingEndsUpOffTheVisibleFrame) {
    const char* records[] = {
        R"({"home":"LAPTOP","places":{"LAPTOP":[1e308,-1e308,1e308,0,0.5,1]}})",
        R"({"home":"LAPTOP","places":{"LAPTOP":[5000,5000,0,0,0,0]}})",
        R"({"home":"LAPTOP","places":{"LAPTOP":[0,0,5000,5000,1,1]}})",
        R"({"home":"LAPTOP","places":{"LAPTOP":[1e-300,0,1e-300,0,0.5,0.5]}})",
    };
    for (const char* record : records)
        for (const Display& d : {laptop, monitor, beside}) {
            SCOPED_TRACE(std::string(record) + " on " + d.key.toStdString());
            defaults = MemoryDefaults();
            defaults.set("cardSpot", json(record));
            shown = {d};
            const std::optional<QPointF> o = card.origin(cardPanel);
            ASSERT_TRUE(o);
            const QRectF visibleCard = QRectF(*o, cardPanel).adjusted(26, 26, -26, -26);
            EXPECT_GE(visibleCard.left(), d.visible.left());
            EXPECT_GE(visibleCard.top(), d.visible.top());
            EXPECT_LE(visibleCard.right(), d.visible.right());
            EXPECT_LE(visibleCard.bottom(), d.visible.bottom());
        }
}

// What saving writes, and where the panel goes afterwards.
TEST_F(DeskSpotTest, SaveAndComeBack) {
    struct Step {
        std::vector<Display> displays;
        QRectF frame;
        bool moved;
    };
    struct Case {
        const char* name;
        const char* before; // nullptr: no record
        std::vector<Step> saves;
        const char* after;  // nullptr: nothing stored
        std::vector<Display> asked;
        QSizeF size;
        std::optional<QPointF> origin;
    };
    const Case cases[] = {
        {"the same display gives back the saved origin", nullptr, {{{laptop}, {6, 602, 314, 348}, true}},
         R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,0,1]}})", {laptop}, cardPanel, QPointF(6, 602)},
        {"fractions are stored as they are and rounded when laid out", nullptr, {{{laptop}, {6.25, 331.5, 314, 348}, true}},
         R"({"home":"LAPTOP","places":{"LAPTOP":[32.25,287.5,1217.75,295.5,0,0.5]}})", {laptop}, cardPanel, QPointF(6, 332)},
        {"a drop on the second display makes it home", R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,0,1]}})",
         {{{laptop, beside}, {2600, 400, 314, 348}, true}},
         R"({"home":"MONITOR","places":{"LAPTOP":[32,558,1218,25,0,1],"MONITOR":[1114,626,1184,488,0.5,0.5]}})", {laptop, beside},
         cardPanel, QPointF(2600, 400)},
        {"a drop then a resize on another display: only that display's place changes",
         R"({"home":"MONITOR","places":{"LAPTOP":[32,558,1218,25,0,1],"MONITOR":[1114,626,1184,488,0.5,0.5]}})",
         {{{laptop, beside}, {6, 562, 314, 388}, false}},
         R"({"home":"MONITOR","places":{"LAPTOP":[32,518,1218,25,0,1],"MONITOR":[1114,626,1184,488,0.5,0.5]}})", {laptop},
         {314, 388}, QPointF(6, 562)},
        {"a resize keeps the anchors even where the distances say otherwise",
         R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,1,0]}})", {{{laptop}, {6, 602, 314, 348}, false}},
         R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,1,0]}})", {laptop}, cardPanel, QPointF(6, 602)},
        {"a drop chooses the anchors anew", R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,1,0]}})",
         {{{laptop}, {6, 602, 314, 348}, true}}, R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,0,1]}})", {laptop},
         cardPanel, QPointF(6, 602)},
        {"a resize without a record starts one at the display it measures", nullptr, {{{monitor}, {74, 64, 314, 348}, false}},
         R"({"home":"MONITOR","places":{"MONITOR":[100,20,2198,1024,0,0]}})", {monitor}, cardPanel, QPointF(74, 64)},
        {"a frame on no display is measured on the first", nullptr, {{{laptop}, {-1000, -1000, 314, 348}, true}},
         R"({"home":"LAPTOP","places":{"LAPTOP":[0,0,2224,1627,0,0]}})", {laptop}, cardPanel, QPointF(-26, 44)},
        {"without a display nothing is written", nullptr, {{{}, {6, 602, 314, 348}, true}}, nullptr, {laptop}, cardPanel,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defaults = MemoryDefaults();
        if (c.before) defaults.set("cardSpot", json(c.before));
        for (const Step& s : c.saves) {
            shown = s.displays;
            card.save(s.frame, s.moved);
        }
        const std::optional<QJsonValue> after = stored("cardSpot");
        ASSERT_EQ(after.has_value(), c.after != nullptr);
        if (after) { EXPECT_EQ(compact(*after), compact(json(c.after))); }
        shown = c.asked;
        EXPECT_EQ(card.origin(c.size), c.origin);
    }
}

TEST_F(DeskSpotTest, SettleWritesOnlyTheFirstRecord) {
    shown = {laptop};
    card.settle({1194, 597, 314, 348}, Anchor::high, Anchor::high);
    EXPECT_EQ(compact(*stored("cardSpot")), compact(json(R"({"home":"LAPTOP","places":{"LAPTOP":[1220,553,30,30,1,1]}})")));
    // A record exists: a second first place changes nothing.
    card.settle({6, 602, 314, 348}, Anchor::low, Anchor::low);
    EXPECT_EQ(compact(*stored("cardSpot")), compact(json(R"({"home":"LAPTOP","places":{"LAPTOP":[1220,553,30,30,1,1]}})")));
    // The anchors chosen at first keep the top-right corner on a larger display.
    shown = {monitor};
    EXPECT_EQ(card.origin(cardPanel), QPointF(2242, 1058));

    // A stored record that is not valid counts as none, and is replaced.
    defaults = MemoryDefaults();
    defaults.set("cardSpot", json(R"({"home":"LAPTOP","places":{"LAPTOP":[1,2,3,4,5,6]}})"));
    shown = {laptop};
    card.settle({6, 602, 314, 348}, Anchor::low, Anchor::high);
    EXPECT_EQ(compact(*stored("cardSpot")), compact(json(R"({"home":"LAPTOP","places":{"LAPTOP":[32,558,1218,25,0,1]}})")));

    // Without a display nothing is written.
    defaults = MemoryDefaults();
    shown = {};
    card.settle({6, 602, 314, 348}, Anchor::low, Anchor::high);
    EXPECT_FALSE(stored("cardSpot"));
}

TEST(DeskSpotDisplay, HoldingPrefersTheMidpointThenTheLargestOverlap) {
    // A short wide strip beside a square: a rectangle can hold its midpoint on the strip while
    // lying mostly on the square.
    const Display strip{"STRIP", {0, 40, 100, 20}, {}};
    const Display a{"A", {0, 0, 100, 100}, {}};
    const Display b{"B", {100, 0, 100, 100}, {}};
    const Display far{"FAR", {200, 0, 100, 100}, {}};
    struct Case {
        const char* name;
        QRectF rect;
        std::vector<Display> among;
        const char* key; // nullptr: none
    };
    const Case cases[] = {
        {"midpoint wins over a larger overlap", {40, 0, 100, 100}, {strip, b}, "STRIP"},
        {"midpoint on the shared edge belongs to the right one", {50, 10, 100, 10}, {a, b}, "B"},
        {"no overlap at all", {80, -20, 150, 10}, {a, far}, nullptr},
        {"largest overlap when the midpoint is between", {90, 95, 140, 10}, {a, far}, "FAR"},
        {"equal overlaps: the earlier display", {90, 95, 120, 10}, {a, far}, "A"},
        {"equal overlaps, other order", {90, 95, 120, 10}, {far, a}, "FAR"},
        {"touching without area is no overlap", {100, 95, 100, 10}, {a}, nullptr},
        {"no displays", {0, 0, 10, 10}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Display> d = DeskSpot::display(c.rect, c.among);
        ASSERT_EQ(d.has_value(), c.key != nullptr);
        if (d) { EXPECT_EQ(d->key, QString::fromLatin1(c.key)); }
    }
}

TEST(DeskSpotDisplay, TheScreensAreTheDefaultDisplays) {
    MemoryScreens screens;
    Screens::install(&screens);
    DisplayRecord first{.number = 7, .key = "", .frame = {0, 0, 1920, 1080}, .visible = {0, 30, 1920, 1050}};
    DisplayRecord second{.number = 9, .key = "A1B2", .frame = {1920, 0, 1280, 1024}, .visible = {1920, 0, 1280, 1024}};
    screens.records = {first, second};
    const std::vector<Display> d = DeskSpot::displays();
    Screens::install(&test::sharedPlatform().screens);
    ASSERT_EQ(d.size(), 2u);
    // Without a stable key the display's number stands in; frames turn bottom-left.
    EXPECT_EQ(d[0].key, "7");
    EXPECT_EQ(d[0].frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(d[0].visible, QRectF(0, 0, 1920, 1050));
    EXPECT_EQ(d[1].key, "A1B2");
    EXPECT_EQ(d[1].frame, QRectF(1920, 56, 1280, 1024));
}

} // namespace
} // namespace tw
