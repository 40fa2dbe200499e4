/*
 * Checks the geometry of a hanging cord and the JSON form in which strands are saved. The shape
 * tests build a StrandShape from tie points, a bulb style and a sag, then compare its sampled
 * line, its bulbs and its nearest-piece search with worked numbers or with a plain search over
 * every sampled piece. The coding tests send lists through StrandCoding::encode and decode: good
 * lists must come back equal, and one bad value must fail the whole read or write. The last test
 * pins how a strand's id becomes its twinkle seed. No state passes from one test to the next.
 */
#include "lights/Strand.h"
#include "lights/StrandShape.h"
#include "lights/Strands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace tw;

namespace {

// Adds up the straight pieces between neighbouring samples, so the result falls slightly short of
// the true curve. Starting at 1 makes an empty or one-point line come to 0 without size() - 1
// wrapping round.
double length(const std::vector<QPointF>& line) {
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    return total;
}

// The depth of a level 100-point span's middle below its chord.
double dip(double sag) { return StrandShape({{0, 100}, {100, 100}}, BulbStyle::classic, sag).line(2)[1].y() - 100; }

} // namespace

// One span cut into 32 pieces has 33 samples, both tie points included, so index 16 is the middle.
// The dip grows with the span: at sag 0.4 it is 15 for every 100 points of chord, so 400 points
// give 60, and y = 100 + 60 = 160.
TEST(StrandShape, SamplesTheSaggingCord) {
    const StrandShape level({{100, 100}, {500, 100}}, BulbStyle::classic, 0.4);
    const std::vector<QPointF> line = level.line(32);
    ASSERT_EQ(line.size(), 33u);
    EXPECT_EQ(line.front(), QPointF(100, 100));
    EXPECT_EQ(line.back(), QPointF(500, 100));
    EXPECT_NEAR(line[16].x(), 300, 0.01);
    EXPECT_NEAR(line[16].y(), 160, 0.01);

    // The rows fit a dip of 3 + 30 * sag on a 100-point span, with sag held to 0..1 first: 0.4
    // gives 3 + 12 = 15, while 1.7 and 1e308 both count as 1 and give 33. Even a sag of 0 leaves a
    // dip of 3, so the cord is never quite straight.
    const struct {
        double sag, dip;
    } sags[] = {{0, 3}, {0.4, 15}, {1, 33}, {1.7, 33}, {1e308, 33}, {-0.5, 3}, {-1e308, 3}};
    for (const auto& c : sags) {
        SCOPED_TRACE(c.sag);
        EXPECT_NEAR(dip(c.sag), c.dip, 1e-9);
    }
}

TEST(StrandShape, HangsBulbsAtEvenStepsAlongTheCord) {
    const struct {
        BulbStyle style;
        std::size_t count;
    } styles[] = {{BulbStyle::classic, 3}, {BulbStyle::fairy, 6}, {BulbStyle::globe, 2}};
    for (const auto& c : styles) {
        SCOPED_TRACE(rawValue(c.style).toStdString());
        EXPECT_EQ(StrandShape({{0, 0}, {100, 0}}, c.style, 0).bulbs().size(), c.count);
    }
    const auto classic = StrandShape({{0, 0}, {100, 0}}, BulbStyle::classic, 0).bulbs();
    const double xs[] = {17.4, 52.4, 87.3};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(classic[std::size_t(i)].at.x(), xs[i], 0.1) << i;

    // The same step on a longer, deeper cord: 422.8 / 35 is just over 12. The twelfth bulb lies at
    // 17.5 + 11 * 35 = 402.5, and a thirteenth at 437.5 would be past the end.
    const StrandShape long400({{100, 100}, {500, 100}}, BulbStyle::classic, 0.4);
    const auto bulbs = long400.bulbs();
    ASSERT_EQ(bulbs.size(), 12u);
    EXPECT_NEAR(length(long400.line(32)), 422.8, 0.1);
    for (std::size_t i = 0; i < bulbs.size(); ++i) {
        // A bulb must lie on the cord. The half point of slack allows for nearest() measuring to
        // straight pieces between samples and not to a smooth curve.
        EXPECT_LT(long400.nearest(bulbs[i].at).distance, 0.5) << i;
        if (i + 1 < bulbs.size()) {
            const QPointF d = bulbs[i + 1].at - bulbs[i].at;
            // This is the straight distance between two bulbs, which cannot exceed the cord
            // between them. So 35 is the ceiling, and the bend of the cord may take off up to one
            // point.
            EXPECT_GE(std::hypot(d.x(), d.y()), 34) << i;
            EXPECT_LE(std::hypot(d.x(), d.y()), 35) << i;
        }
    }
    // Downhill on the left half, uphill on the right (top-left terms: y grows down).
    EXPECT_GT(bulbs.front().slope, 0);
    EXPECT_LT(bulbs.back().slope, 0);
}

TEST(StrandShape, LaysAThousandBulbsAtMost) {
    // 100 points across a huge display: far more cord than a thousand bulbs need.
    std::vector<QPointF> points;
    // The points alternate between x = 0 and x = 1e6, so the 99 spans hold about 99 million points
    // of cord. The count has to stop at the cap and not grow with the length.
    for (int i = 0; i < 100; ++i) points.emplace_back(i % 2 ? 1e6 : 0, i * 10.0);
    EXPECT_EQ(StrandShape(points, BulbStyle::fairy, 1).bulbs().size(), std::size_t(StrandShape::maxBulbs));
}

TEST(StrandShape, FindsTheNearestSpanOfTheCord) {
    // Two spans of 32 pieces share the sample at index 32, so index 48 is the middle of the second
    // span and must be reported as span 1.
    const StrandShape three({{100, 100}, {400, 200}, {700, 100}}, BulbStyle::classic, 0.4);
    const std::vector<QPointF> line = three.line(32);
    const StrandShape::Nearest n = three.nearest(line[48]);
    EXPECT_EQ(n.span, 1);
    EXPECT_LT(n.distance, 0.5);
    EXPECT_EQ(three.nearest(QPointF(110, 101)).span, 0);

    // Fewer than two points make no span at all. There are then no bulbs, and nearest() answers an
    // infinite distance with span 0, so a caller has to look at the distance before it trusts the
    // span.
    for (const std::vector<QPointF>& few : {std::vector<QPointF>{}, std::vector<QPointF>{{10, 10}}}) {
        const StrandShape shape(few, BulbStyle::classic, 0.4);
        EXPECT_TRUE(shape.bulbs().empty());
        EXPECT_EQ(shape.nearest(QPointF(10, 10)).distance, std::numeric_limits<double>::infinity());
        EXPECT_EQ(shape.nearest(QPointF(10, 10)).span, 0);
    }

    // Three tie points in one place: every piece is equally near; the first one wins.
    const StrandShape knot({{50, 50}, {50, 50}, {50, 50}}, BulbStyle::classic, 0.4);
    EXPECT_EQ(knot.nearest(QPointF(80, 90)).span, 0);
}

// Spans that cannot come near are skipped: the answer must still be that of every piece of the
// sampled cord tried in turn, the first of equal distances winning, and a limit must only ever
// drop answers that lie at or beyond it.
TEST(StrandShape, TheNearestPieceIsFoundWhateverSpansAreSkipped) {
    // A hundred tie points 14 apart, with the odd ones at y = 300 and the even ones between 120
    // and 300. This gives many short, steep spans side by side, where skipping the wrong one would
    // show.
    std::vector<QPointF> zigzag;
    for (int i = 0; i < 100; ++i) zigzag.emplace_back(20 + i * 14, i % 2 ? 300 : 120 + (i % 7) * 30);
    const StrandShape shapes[] = {
        StrandShape({{100, 100}, {400, 200}, {700, 100}}, BulbStyle::classic, 0.4),
        StrandShape({{600, 500}, {100, 80}, {650, 90}, {120, 480}}, BulbStyle::globe, 1),  // spans that cross
        StrandShape({{50, 50}, {50, 50}, {50, 50}}, BulbStyle::classic, 0.4),              // all in one place
        StrandShape(zigzag, BulbStyle::fairy, 0.7),
    };
    for (const StrandShape& shape : shapes) {
        // The reference search must walk the same samples that nearest() uses, because the
        // distances below are compared for exact equality and not within a tolerance.
        const std::vector<QPointF> line = shape.line(StrandShape::samples);
        // The grid reaches past the shapes' tie points on every side, so points well away from the
        // cord are tried as well as points close to it.
        for (int y = -40; y <= 640; y += 17)
            for (int x = -40; x <= 1480; x += 23) {
                const QPointF p(x, y);
                StrandShape::Nearest all{std::numeric_limits<double>::infinity(), 0};
                for (std::size_t i = 0; i + 1 < line.size(); ++i) {
                    const QPointF q = line[i], d = line[i + 1] - q;
                    const double l2 = QPointF::dotProduct(d, d);
                    // Projects p onto the piece and holds the result to its two ends. A piece of
                    // no length, as in the shape with all its points in one place, would divide by
                    // zero, so its start is used.
                    const double t = l2 > 0 ? std::clamp(QPointF::dotProduct(p - q, d) / l2, 0.0, 1.0) : 0.0;
                    const double distance = std::hypot(p.x() - (q.x() + d.x() * t), p.y() - (q.y() + d.y() * t));
                    // The strict comparison keeps the first of equal distances. Each span has
                    // `samples` pieces, so dividing the piece's index by that number gives its
                    // span.
                    if (distance < all.distance) all = {distance, int(i) / StrandShape::samples};
                }
                const StrandShape::Nearest n = shape.nearest(p);
                ASSERT_EQ(n.distance, all.distance) << x << "," << y;
                ASSERT_EQ(n.span, all.span) << x << "," << y;
                // Three limits: a fixed one, one exactly at the answer, and the next double above
                // it. The limit is exclusive, so the second must find nothing and the third must
                // find the full answer.
                for (const double within : {10.0, all.distance, std::nextafter(all.distance, 1e300)}) {
                    const StrandShape::Nearest near = shape.nearest(p, within);
                    if (all.distance < within) {
                        ASSERT_EQ(near.distance, all.distance) << x << "," << y << " within " << within;
                        ASSERT_EQ(near.span, all.span) << x << "," << y << " within " << within;
                    } else {
                        ASSERT_EQ(near.distance, std::numeric_limits<double>::infinity()) << x << "," << y;
                    }
                }
            }
    }
}

TEST(StrandShape, TakesTheStrandsFractionsOfTheDisplay) {
    Strand s;
    s.points = {{0.25, 0.5}, {1, 1}};
    s.bulbs = "globe";
    s.sag = 0.7;
    const StrandShape shape(s, QSizeF(1440, 900));
    // Fractions are multiplied by the display's size: 0.25 * 1440 = 360 and 0.5 * 900 = 450.
    EXPECT_EQ(shape.points, (std::vector<QPointF>{{360, 450}, {1440, 900}}));
    EXPECT_EQ(shape.style, BulbStyle::globe);
    EXPECT_EQ(shape.sag, 0.7);
    // Style names are matched with their case, and a name that matches none falls back to classic.
    s.bulbs = "Globe";
    EXPECT_EQ(StrandShape(s, QSizeF(10, 10)).style, BulbStyle::classic);
}

// --- The saved form ---

namespace {

// A valid saved strand. The tests below change one thing in it at a time, so a failed read can be
// put down to that change.
QJsonObject strandObject(const QString& id = "01234567-89AB-CDEF-0011-223344556677") {
    return QJsonObject{{"id", id},         {"display", "7"},       {"points", QJsonArray{QJsonArray{0.1, 0.2}, QJsonArray{0.9, 0.3}}},
                       {"sag", 0.4},       {"bulbs", "fairy"},     {"colors", "frost"}};
}

QByteArray document(const QJsonArray& array) { return QJsonDocument(array).toJson(); }

} // namespace

TEST(StrandCoding, ARoundTripKeepsEveryFieldAndWritesExactlyTheSixKeys) {
    std::vector<Strand> list(2);
    list[0] = {QUuid::createUuid(), "ABCDEF01-0000-0000-0000-000000000000", {{0, 0}, {0.5, 0.25}, {1, 1}}, 0.45, "classic", "candy"};
    // Names that match no style or palette and a sag below 0 must survive saving unchanged; they
    // are given a meaning only when a strand is drawn.
    list[1] = {QUuid::createUuid(), "2", {{0.3, 0.7}}, -0.1, "no such bulb", "no such palette"};
    const std::optional<QByteArray> bytes = StrandCoding::encode(list);
    ASSERT_TRUE(bytes);
    const StrandCoding::Decoded back = StrandCoding::decode(*bytes);
    ASSERT_TRUE(back.strands) << back.error.toStdString();
    EXPECT_EQ(*back.strands, list);

    const QJsonArray saved = QJsonDocument::fromJson(*bytes).array();
    ASSERT_EQ(saved.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = saved[i].toObject();
        // QJsonObject returns its keys sorted, so this list is in alphabetical order and not in
        // the order of writing.
        EXPECT_EQ(o.keys(), (QStringList{"bulbs", "colors", "display", "id", "points", "sag"}));
        EXPECT_EQ(o["id"].toString(), list[std::size_t(i)].id.toString(QUuid::WithoutBraces).toUpper());
    }
}

TEST(StrandCoding, ReadsLowerCaseIdsAndExtraKeys) {
    QJsonObject o = strandObject("01234567-89ab-cdef-0011-223344556677");
    o["extra"] = "kept out";
    const StrandCoding::Decoded d = StrandCoding::decode(document({o}));
    ASSERT_TRUE(d.strands) << d.error.toStdString();
    ASSERT_EQ(d.strands->size(), 1u);
    EXPECT_EQ(d.strands->front().id, QUuid::fromString(QStringLiteral("01234567-89AB-CDEF-0011-223344556677")));
    EXPECT_EQ(d.strands->front().colors, "frost");
}

TEST(StrandCoding, AnythingMissingOrMistypedFailsTheWholeRead) {
    // Each entry pairs a label for the failure message with bytes that must not decode. The binary
    // one gives its length, since its first byte is zero and would otherwise end the string at
    // once.
    std::vector<std::pair<const char*, QByteArray>> broken = {
        {"empty", ""},
        {"truncated", document({strandObject()}).left(40)},
        {"binary", QByteArray("\x00\xff\x13\x37\x89PNG", 8)},
        {"an object", QJsonDocument(strandObject()).toJson()},
        {"a number past a double", R"([{"id":"01234567-89AB-CDEF-0011-223344556677","display":"1","points":[],"sag":1e999,"bulbs":"x","colors":"y"}])"},
        {"a strand that is a string", R"(["strand"])"},
    };
    for (const char* key : {"id", "display", "points", "sag", "bulbs", "colors"}) {
        QJsonObject missing = strandObject();
        missing.remove(key);
        // The good strand comes first, so a reader that kept what it had read before the bad one
        // would be caught.
        broken.emplace_back(key, document({strandObject(), missing}));
        QJsonObject mistyped = strandObject();
        // The four text fields get a number, while points and sag get a string. The string "12"
        // would convert to a number, so this also shows that nothing is converted.
        mistyped[key] = QString(key) == "display" || QString(key) == "bulbs" || QString(key) == "colors" || QString(key) == "id"
                            ? QJsonValue(12)
                            : QJsonValue("12");
        broken.emplace_back(key, document({mistyped}));
    }
    // In turn: one digit short, braces, a plus for a dash, 36 characters without dashes, and a
    // letter that is no hex digit. A looser id parser might let some of these through.
    for (const char* id : {"01234567-89AB-CDEF-0011-22334455667", "{01234567-89AB-CDEF-0011-223344556677}",
                           "01234567+89AB-CDEF-0011-223344556677", "0123456789ABCDEF0011223344556677xxxx",
                           "G1234567-89AB-CDEF-0011-223344556677"})
        broken.emplace_back(id, document({strandObject(id)}));
    for (const QJsonValue& point : {QJsonValue(QJsonArray{0.5}), QJsonValue(QJsonArray{0.5, 0.5, 0.5}),
                                    QJsonValue(QJsonArray{"0.5", 0.5}), QJsonValue(0.5)}) {
        QJsonObject o = strandObject();
        o["points"] = QJsonArray{point};
        broken.emplace_back("a bad point", document({o}));
    }
    // Past the bounds: 101 points on a strand, 201 strands.
    QJsonObject many = strandObject();
    QJsonArray points;
    // The `<=` adds one more than the limit. Taking the last one off again further down leaves
    // exactly the limit, for the points and for the strands.
    for (int i = 0; i <= StrandCoding::maxPoints; ++i) points.append(QJsonArray{0.5, 0.5});
    many["points"] = points;
    broken.emplace_back("101 points", document({many}));
    QJsonArray list;
    for (int i = 0; i <= StrandCoding::maxStrands; ++i) list.append(strandObject());
    broken.emplace_back("201 strands", document(list));

    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        const StrandCoding::Decoded d = StrandCoding::decode(bytes);
        EXPECT_FALSE(d.strands);
        EXPECT_FALSE(d.error.isEmpty());
    }
    // At the bounds it reads.
    list.removeLast();
    points.removeLast();
    many["points"] = points;
    list[0] = many;
    EXPECT_TRUE(StrandCoding::decode(document(list)).strands);
}

TEST(StrandCoding, HoldsPointsToTheDisplayAndKeepsAWildSag) {
    QJsonObject o = strandObject();
    // Each coordinate is held to 0..1 by itself, so (1e308, -1e308) becomes (1, 0) and (-0.5, 2)
    // becomes (0, 1). Sag is kept as read because StrandShape holds it to its range when drawing.
    o["points"] = QJsonArray{QJsonArray{1e308, -1e308}, QJsonArray{-0.5, 2}, QJsonArray{0.25, 0.75}};
    o["sag"] = -1e308;
    const StrandCoding::Decoded d = StrandCoding::decode(document({o}));
    ASSERT_TRUE(d.strands);
    EXPECT_EQ(d.strands->front().points, (std::vector<QPointF>{{1, 0}, {0, 1}, {0.25, 0.75}}));
    EXPECT_EQ(d.strands->front().sag, -1e308);
}

TEST(StrandCoding, RefusesToWriteANumberThatIsNotFinite) {
    const double bad[] = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double v : bad) {
        Strand s{QUuid::createUuid(), "1", {{0.5, 0.5}}, 0.4, "classic", "classic"};
        // JSON has no way to write NaN or infinity. The good strand is encoded first to show that
        // the refusals below come from the bad number alone.
        EXPECT_TRUE(StrandCoding::encode({s}));
        s.sag = v;
        EXPECT_FALSE(StrandCoding::encode({s}));
        // Sag is made good again before a point is spoiled, so each refusal has a single cause.
        s.sag = 0.4;
        s.points.emplace_back(v, 0.5);
        EXPECT_FALSE(StrandCoding::encode({s}));
        s.points.back() = QPointF(0.5, v);
        EXPECT_FALSE(StrandCoding::encode({s}));
    }
}

// The first eight bytes are read with the highest first, as they stand in the id's text. Two ids
// that differ only in their last eight bytes therefore share a seed.
TEST(Strands, SeedsATwinkleFromTheFirstEightBytesOfTheId) {
    EXPECT_EQ(Strands::seed(QUuid::fromString(QStringLiteral("01234567-89AB-CDEF-0011-223344556677"))),
              0x0123456789ABCDEFull);
    EXPECT_EQ(Strands::seed(QUuid::fromString(QStringLiteral("FEDCBA98-7654-3210-0000-000000000000"))),
              Strands::seed(QUuid::fromString(QStringLiteral("FEDCBA98-7654-3210-FFFF-123456789ABC"))));
}
