// The outdoor elf's figure, its Z's and the poses of the command line's figures, probed pixel by
// pixel and compared with drawing him directly, turned and squashed, in a layer with its shadow.
#include "cabin/CabinArt.h"
#include "cabin/ElfOut.h"
#include "cabin/ElfOutFigure.h"
#include "elf/ElfArt.h"
#include "gfx/Canvas.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace tw {
namespace {

constexpr QSize panel(230, 250);
const QPointF centre(115, 116.70588235294117);

QImage paintAt(double scale, const std::function<void(QPainter&)>& paint, const QColor& background = Qt::transparent) {
    QImage image(panel * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    paint(p);
    p.end();
    return image;
}

// The figure drawn as its definition says: the elf fitted to his frame, squashed about the
// bottom's middle, turned about the body centre, all in one layer whose shadow falls from it.
void drawDirectly(QPainter& p, const ElfOutFigure& f, QPointF at) {
    const QColor shade(27, 42, 74, int(std::lround(0.32 * 255)));
    transparencyLayer(
        p,
        [&](QPainter& q) {
            q.setWorldTransform(f.placement(at) * q.worldTransform());
            ElfArt::draw(q, f.look, f.pose,
                         QRectF(-ElfOutFigure::width / 2, -ElfOutFigure::height / 2, ElfOutFigure::width, ElfOutFigure::height));
        },
        Shadow{QPointF(0, -2), 4, shade});
}

// Rows and columns where the figure itself (not its half-transparent shadow) is drawn, in points.
QRectF drawn(const QImage& image, double scale, int threshold = 160) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > threshold) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return QRectF(left / scale, top / scale, (right + 1 - left) / scale, (bottom + 1 - top) / scale);
}

// The mean difference of the channels over the rectangle that holds what either picture drew,
// and over the pixels either drew (the figure and every faint pixel of its shadow).
struct Difference {
    double overFigure = 0, overDrawn = 0;
};
Difference meanDifference(const QImage& a, const QImage& b, const QColor& background) {
    const QRgb bg = background.rgba();
    double sum = 0;
    long long drawn = 0;
    int left = a.width(), right = -1, top = a.height(), bottom = -1;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (p == bg && q == bg) continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            drawn += 3;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (!drawn) return {};
    return {sum / (3.0 * (right + 1 - left) * (bottom + 1 - top)), sum / double(drawn)};
}

TEST(ElfOutFigure, AgreesWithDrawingHimDirectly) {
    struct Case {
        const char* what;
        ElfOutFigure figure;
        double scale;
    };
    ElfPose walking;
    walking.stride = 1.2, walking.walking = 1, walking.lean = 0.05;
    ElfLook other;
    other.hat = 2, other.outfitColor = 4, other.hairColor = 0;
    const std::vector<Case> cases = {
        {"standing", {ElfLook{}, {}, 0, 1}, 2},
        {"walking, squashed", {ElfLook{}, walking, 0, 0.72}, 2},
        {"stretched", {other, walking, 0, 1.06}, 1},
        {"carried", ElfOut::sample(-0.4), 2},
        {"carried far", ElfOut::sample(1.1), 1},
        {"dazed", ElfOut::sample(std::nullopt), 2},
        {"tumbling", {other, {}, 2.4, 0.9}, 2},
        {"upside down", {ElfLook{}, {}, std::numbers::pi, 1}, 1},
    };
    const QColor background(200, 210, 225);
    for (const Case& c : cases) {
        const QImage fast = paintAt(c.scale, [&](QPainter& p) { c.figure.paint(p, centre); }, background);
        const QImage direct = paintAt(c.scale, [&](QPainter& p) { drawDirectly(p, c.figure, centre); }, background);
        const Difference difference = meanDifference(fast, direct, background);
        if (qEnvironmentVariableIsSet("TW_DUMP")) {
            fast.save(test::outputPath(QStringLiteral("fast-%1.png").arg(c.what)));
            direct.save(test::outputPath(QStringLiteral("direct-%1.png").arg(c.what)));
        }
        EXPECT_LT(difference.overFigure, 2.0) << c.what;
        EXPECT_LT(difference.overDrawn, 3.0) << c.what;
        std::printf("%-20s at %.0f: mean difference %.2f over the figure, %.2f over its drawn pixels\n", c.what, c.scale,
                    difference.overFigure, difference.overDrawn);
        EXPECT_FALSE(drawn(paintAt(c.scale, [&](QPainter& p) { c.figure.paint(p, centre); }), c.scale).isEmpty()) << c.what;
    }
}

TEST(ElfOutFigure, SquashKeepsHisFeetAndTurnKeepsHisBody) {
    const double scale = 4;
    auto outline = [&](double squash, double turn) {
        const ElfOutFigure f{ElfLook{}, {}, turn, squash};
        return drawn(paintAt(scale, [&](QPainter& p) { f.paint(p, centre); }), scale);
    };
    const QRectF upright = outline(1, 0);
    struct Case {
        double squash, wide, tall;
    };
    for (const Case& c : {Case{0.72, 1.168, 0.72}, Case{1.18, 0.892, 1.18}}) {
        const QRectF r = outline(c.squash, 0);
        EXPECT_NEAR(r.width() / upright.width(), c.wide, 0.02) << c.squash;
        EXPECT_NEAR(r.height() / upright.height(), c.tall, 0.02) << c.squash;
        // The frame's bottom stays put: his soles, a little above it, stay within a point and a half.
        const double bottom = centre.y() + ElfOutFigure::height / 2;
        EXPECT_NEAR(bottom - r.bottom(), c.squash * (bottom - upright.bottom()), 0.5) << c.squash;
        EXPECT_NEAR(r.center().x(), upright.center().x(), 0.5) << c.squash;
    }
    // Turned half round about the body centre (the panel's centre, 125 down): what was above it
    // is as far below it.
    const QRectF over = outline(1, std::numbers::pi);
    EXPECT_NEAR(over.top() - 125, 125 - upright.bottom(), 0.6);
    EXPECT_NEAR(over.bottom() - 125, 125 - upright.top(), 0.6);
    EXPECT_NEAR(over.center().x(), 230 - upright.center().x(), 0.6);
}

TEST(ElfOutFigure, ShadowFallsBelowHimWhateverHisTurn) {
    const double scale = 2;
    for (double turn : {0.0, 1.2, std::numbers::pi, -2.0}) {
        const ElfOutFigure f{ElfLook{}, {}, turn, 1};
        const QImage withShadow = paintAt(scale, [&](QPainter& p) { f.paint(p, centre); });
        const QImage alone = paintAt(scale, [&](QPainter& p) {
            p.setWorldTransform(f.placement(centre) * p.worldTransform());
            ElfArt::draw(p, f.look, f.pose,
                         QRectF(-ElfOutFigure::width / 2, -ElfOutFigure::height / 2, ElfOutFigure::width, ElfOutFigure::height));
        });
        // Where the shadow shows (what the figure alone lacks), against the figure's own centre.
        double sum = 0, sy = 0, fsum = 0, fy = 0;
        for (int j = 0; j < alone.height(); ++j)
            for (int i = 0; i < alone.width(); ++i) {
                const int a = qAlpha(alone.pixel(i, j)), extra = std::max(0, qAlpha(withShadow.pixel(i, j)) - a);
                sum += extra, sy += extra * j;
                fsum += a, fy += a * j;
            }
        ASSERT_GT(sum, 0) << turn;
        EXPECT_GT(sy / sum - fy / fsum, 2 * scale) << "the shadow shows below him at a turn of " << turn;
    }
}

TEST(ElfOutFigure, KeepsHisPictureWhileOnlyTheTurnAndSquashChange) {
    ElfOutFigureCache cache;
    QImage image(panel * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.scale(2, 2);
    for (double turn : {0.0, 0.3, -0.7}) ElfOutFigure{ElfLook{}, {}, turn, 0.9}.paint(p, centre, cache);
    EXPECT_EQ(cache.made(), 1);
    ElfPose waving;
    waving.armRight = 2.5;
    ElfOutFigure{ElfLook{}, waving, 0, 1}.paint(p, centre, cache);
    EXPECT_EQ(cache.made(), 2);
    p.scale(0.5, 0.5); // another display's pixel ratio
    ElfOutFigure{ElfLook{}, waving, 0, 1}.paint(p, centre, cache);
    EXPECT_EQ(cache.made(), 3);
    p.end();
    // His outline takes the clicks on him and none a few points beside him.
    const QRegion outline = ElfOutFigure{ElfLook{}, waving, 0, 1}.silhouette(centre, cache);
    EXPECT_TRUE(outline.contains(QPoint(115, 125)));
    EXPECT_FALSE(outline.contains(QPoint(115 + 40, 125)));
    EXPECT_FALSE(outline.contains(QPoint(115, 125 + 50)));
}

// Upright on whole pixels his figure and shadow come drawn together, copied as they are: the same
// pixels as drawing the two through his turn and squash, which a turn too small to see forces.
TEST(ElfOutFigure, DrawnTogetherHeIsWhatTheTwoDrawsGive) {
    ElfPose walking;
    walking.stride = 1.2, walking.walking = 1, walking.lean = 0.05, walking.bob = 0.875;
    ElfPose waving;
    waving.armRight = 2.5, waving.mouth = 1;
    ElfLook other;
    other.hat = 2, other.outfitColor = 4, other.hairColor = 0, other.build = 2;
    struct Case {
        const char* what;
        ElfLook look;
        ElfPose pose;
        double scale;
    };
    const std::vector<Case> cases = {
        {"standing", ElfLook{}, {}, 2},   {"walking", ElfLook{}, walking, 2},     {"waving", other, waving, 2},
        {"dazed", ElfLook{}, ElfOut::sample(std::nullopt).pose, 2}, {"walking at 1", other, walking, 1},
        {"standing at 3", ElfLook{}, {}, 3},
    };
    const QColor background(200, 210, 225);
    for (const Case& c : cases) {
        const ElfOutFigure together{c.look, c.pose, 0, 1}, apart{c.look, c.pose, 1e-12, 1};
        ElfOutFigureCache cache;
        const QImage copied = paintAt(c.scale, [&](QPainter& p) { together.paint(p, centre, cache); }, background);
        EXPECT_TRUE(cache.together()) << c.what;
        const QImage drawn = paintAt(c.scale, [&](QPainter& p) { apart.paint(p, centre); }, background);
        const Difference d = meanDifference(copied, drawn, background);
        EXPECT_LT(d.overDrawn, 0.5) << c.what;
        std::printf("%-14s at %.0f: drawn together, mean difference %.3f over its drawn pixels\n", c.what, c.scale, d.overDrawn);
    }
}

// His window keeps the pictures of the poses drawn lately, so that a walk's cycle comes round to
// its own; past the budget the least lately drawn goes first.
TEST(ElfOutFigure, KeepsTheLatePosesPictures) {
    QImage image(panel * 2, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.scale(2, 2);
    const auto pose = [](int step) {
        ElfPose walk;
        walk.walking = 1;
        walk.stride = step * 2 * std::numbers::pi / 16;
        return ElfOutFigure{ElfLook{}, walk, 0, 1};
    };
    ElfOutFigureCache window(ElfOutFigureCache::windowBudget);
    for (int cycle = 0; cycle < 3; ++cycle)
        for (int step = 0; step < 16; ++step) pose(step).paint(p, centre, window);
    EXPECT_EQ(window.made(), 16) << "a cycle's pictures, once";
    EXPECT_EQ(window.kept(), 16u);
    EXPECT_LE(window.bytes(), ElfOutFigureCache::windowBudget);
    // A budget of three and a half of them: the pose drawn again is kept, the one not drawn
    // since goes.
    ElfOutFigureCache small(7 * window.bytes() / 32);
    for (int step : {0, 1, 2}) pose(step).paint(p, centre, small);
    pose(0).paint(p, centre, small);
    EXPECT_EQ(small.made(), 3);
    pose(3).paint(p, centre, small);
    pose(0).paint(p, centre, small);
    EXPECT_EQ(small.made(), 4) << "the pose drawn lately was kept";
    pose(1).paint(p, centre, small);
    EXPECT_EQ(small.made(), 5) << "the pose not drawn since went";
    EXPECT_LE(small.kept(), 3u);
    p.end();
}

// Turned or squashed, what he draws (figure and shadow, every faint pixel) lies within what his
// cache says he covers, which is what is drawn of his picture rather than all the room round him
// in it: the damage a carried or flying frame repaints.
TEST(ElfOutFigure, TurnedHeCoversWhatHeDrawsAndLittleMore) {
    ElfPose flailing;
    flailing.armLeft = 2.15, flailing.armRight = 1.65, flailing.walking = 0.8, flailing.stride = 2.2, flailing.mouth = 1;
    struct Case {
        const char* what;
        ElfOutFigure figure;
        double scale;
    };
    const std::vector<Case> cases = {
        {"carried", ElfOut::sample(-0.8), 2},        {"carried", ElfOut::sample(0.0), 2},
        {"carried", ElfOut::sample(0.9), 1},         {"flying", {ElfLook{}, flailing, 2.4, 1.06}, 2},
        {"squashed", {ElfLook{}, {}, 0.01, 0.72}, 2}, {"dazed, tumbling", {ElfLook{}, ElfOut::sample(std::nullopt).pose, -1.3, 1}, 2},
        {"upside down", {ElfLook{}, {}, std::numbers::pi, 1}, 3},
    };
    for (const Case& c : cases) {
        ElfOutFigureCache cache;
        const QImage image = paintAt(c.scale, [&](QPainter& p) { c.figure.paint(p, centre, cache); });
        const QRectF area = cache.area();
        const QRect pixels = QTransform::fromScale(c.scale, c.scale).mapRect(area).toAlignedRect();
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                outside += qAlpha(image.pixel(x, y)) > 0 && !pixels.contains(x, y);
        EXPECT_EQ(outside, 0) << c.what << " at a turn of " << c.figure.turn;
        const QRectF bounds = c.figure.bounds(centre);
        EXPECT_LT(area.width() * area.height(), 0.7 * bounds.width() * bounds.height()) << c.what << " at a turn of " << c.figure.turn;
    }
}

// Turned, his outline (where he takes a click, and what shows of his window without a
// compositor) goes with what he draws: it holds his body and nearly every pixel of him, nothing
// a few points beside him, and little that he leaves empty (his bands take in the gaps between
// his limbs).
TEST(ElfOutFigure, TurnedHisOutlineIsWhereHeIsDrawn) {
    for (double turn : {0.3, -0.6435, 1.2, -2.5, std::numbers::pi}) {
        ElfOutFigureCache cache;
        ElfOutFigure turned = ElfOut::sample(0.0);
        turned.turn = turn;
        const QImage image = paintAt(1, [&](QPainter& p) { turned.paint(p, centre, cache); });
        const QRegion outline = turned.silhouette(centre, cache);
        long long him = 0, missed = 0, taken = 0, empty = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int a = qAlpha(image.pixel(x, y));
                const bool in = outline.contains(QPoint(x, y));
                him += a > 160, missed += a > 160 && !in;
                taken += in, empty += in && a < 30;
            }
        EXPECT_TRUE(outline.contains(QPoint(115, 125))) << turn;
        EXPECT_FALSE(outline.contains(turned.placement(centre).map(QPointF(ElfOutFigure::width / 2 + 12, 0)).toPoint())) << turn;
        EXPECT_LT(missed, him / 25) << turn;
        EXPECT_LT(empty, taken / 4) << turn;
    }
}

// A carried or flying frame draws his pose in the steps his window keeps pictures for: his arms
// and a hanging elf's legs in 32nds of a radian, a hanging elf's eyes in eighths. Drawn so, he differs from the exact pose
// by so little that nobody can tell (the largest difference of a channel and the mean over the
// figure are printed).
TEST(ElfOutFigure, HisStepsAreTooFineToSee) {
    std::vector<ElfOutFigure> figures;
    for (double swing = -1.3; swing <= 1.3; swing += 0.137) {
        ElfOutFigure f = ElfOut::sample(swing);
        f.pose.dangle = 0.5 * swing - 0.07 * (9 * swing - 2.3);
        f.pose.gaze = {std::clamp(0.1 * (9 * swing - 2.3), -1.0, 1.0), 0.4};
        figures.push_back(f);
    }
    for (double now = 0.01; now < 0.42; now += 0.0537) {
        ElfPose flying;
        flying.armLeft = 1.9 + 0.25 * std::sin(15 * now), flying.armRight = 1.9 - 0.25 * std::sin(15 * now);
        // (The stride on the walk's own steps, about one a frame at his pace in the air: what
        // is compared is the arms'.)
        const double strideStep = 2 * std::numbers::pi / ElfOut::strideSteps;
        flying.mouth = 1, flying.walking = 0.8, flying.stride = strideStep * std::round(16 * now / strideStep);
        figures.push_back({ElfLook{}, flying, 1.7 * now, 1.03});
    }
    const QColor background(200, 210, 225);
    double worstMean = 0;
    int worstChannel = 0;
    for (const ElfOutFigure& exact : figures) {
        ElfOutFigure stepped = exact;
        stepped.pose = ElfOut::drawnPose(exact.pose, false);
        const QImage a = paintAt(2, [&](QPainter& p) { exact.paint(p, centre); }, background);
        const QImage b = paintAt(2, [&](QPainter& p) { stepped.paint(p, centre); }, background);
        const Difference d = meanDifference(a, b, background);
        if (qEnvironmentVariableIsSet("TW_DUMP") && d.overFigure > worstMean) {
            a.save(test::outputPath(QStringLiteral("exact-pose.png")));
            b.save(test::outputPath(QStringLiteral("stepped-pose.png")));
        }
        worstMean = std::max(worstMean, d.overFigure);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                worstChannel = std::max({worstChannel, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                         std::abs(qBlue(p) - qBlue(q))});
            }
        EXPECT_LT(d.overFigure, 1.0) << "turn " << exact.turn;
    }
    std::printf("drawn in steps at 2 pixels a point: mean difference at most %.3f over the figure, largest of a channel %d\n",
                worstMean, worstChannel);
}

TEST(ElfOutFigure, SamplesHeldAndDazed) {
    struct Case {
        std::optional<double> swing;
        double turn, dangle;
    };
    for (const Case& c : {Case{-0.8, -0.6435011087932844 + 0.8, -0.4}, Case{0.0, -0.6435011087932844, 0},
                          Case{0.5, -0.6435011087932844 - 0.5, 0.25}}) {
        const ElfOutFigure f = ElfOut::sample(c.swing);
        EXPECT_DOUBLE_EQ(f.turn, c.turn);
        EXPECT_DOUBLE_EQ(f.pose.dangle, c.dangle);
        EXPECT_TRUE(f.pose.held);
        EXPECT_EQ(f.pose.armLeft, 0.2);
        EXPECT_EQ(f.pose.armRight, 0.2);
        EXPECT_EQ(f.pose.mouth, 1);
        EXPECT_FALSE(f.pose.sitting || f.pose.dizzy || f.pose.stars);
        EXPECT_EQ(f.squash, 1);
        EXPECT_EQ(f.look, ElfLook{});
    }
    const ElfOutFigure dazed = ElfOut::sample(std::nullopt);
    EXPECT_EQ(dazed.turn, 0);
    EXPECT_TRUE(dazed.pose.sitting && dazed.pose.dizzy && !dazed.pose.held);
    EXPECT_EQ(dazed.pose.stars, 1.1);
    EXPECT_FALSE(dazed.pose.mouth);
}

TEST(ElfOutSnooze, ThreeZsAThirdOfACycleApartFadingIn) {
    ASSERT_TRUE(CabinArt::zGlyph());
    const double scale = 4;
    const QPointF at(131, 85);
    auto snooze = [&](double phase) { return paintAt(scale, [&](QPainter& p) { paintSnooze(p, phase, at); }); };
    // A third of a cycle on, each Z stands where the one before it stood.
    EXPECT_EQ(snooze(0.1), snooze(0.1 + 1.0 / 3));
    EXPECT_NE(snooze(0.1), snooze(0.2));
    // The newest Z near the start fades in: faint at 0.03 of its rise, whole at 0.15.
    auto newest = [&](double t) {
        const QImage image = snooze(t);
        int most = 0;
        for (int y = int((at.y() - 5) * scale); y < int((at.y() + 8) * scale); ++y)
            for (int x = int((at.x() - 8) * scale); x < int((at.x() + 10) * scale); ++x)
                most = std::max(most, qAlpha(image.pixel(x, y)));
        return most;
    };
    EXPECT_LT(newest(0.03), 0.3 * 255);
    EXPECT_GT(newest(0.15), 0.9 * 255);
    EXPECT_TRUE(snoozeBounds(at).contains(drawn(snooze(0.5), scale, 0)));
}

// Writes the strip of the outdoor elf to look at: eight turns, three squashes, carried at five
// swings, dazed and napping with Z's, at two pixels a point.
TEST(ElfOutFigure, WritesTheStripToLookAt) {
    std::vector<std::function<void(QPainter&, QPointF)>> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back([i](QPainter& p, QPointF c) { ElfOutFigure{ElfLook{}, {}, i * std::numbers::pi / 4, 1}.paint(p, c); });
    for (double squash : {0.72, 1.0, 1.18})
        cells.push_back([squash](QPainter& p, QPointF c) { ElfOutFigure{ElfLook{}, {}, 0, squash}.paint(p, c); });
    for (double swing : {-0.8, -0.3, 0.0, 0.5, 0.9})
        cells.push_back([swing](QPainter& p, QPointF c) {
            ElfOut::sample(swing).paint(p, c);
            // The hand he hangs from.
            const QPointF hand = c + QPointF(0, ElfOutFigure::bodyDrop) -
                                 QPointF(ElfOut::reach * std::sin(swing), ElfOut::reach * std::cos(swing));
            p.setPen(QPen(Qt::red, 1));
            p.drawEllipse(hand, 2, 2);
        });
    cells.push_back([](QPainter& p, QPointF c) { ElfOut::sample(std::nullopt).paint(p, c); });
    cells.push_back([](QPainter& p, QPointF c) {
        ElfPose nap;
        nap.asleep = true, nap.sitting = true;
        ElfOutFigure{ElfLook{}, nap, 0, 1}.paint(p, c);
        paintSnooze(p, 0.4, c + QPointF(16, 8.29 - 40));
    });
    // Six cells a row: the turns, then the squashes and the first swings, then the rest.
    const double cell = 110, row = 140, scale = 2;
    const std::size_t columns = 6, rows = (cells.size() + columns - 1) / columns;
    QImage strip(QSize(int(cell * columns * scale), int(row * double(rows) * scale)), QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(120, 150, 200));
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // His body centre, and the line his soles stand on.
        const QPointF body(cell * double(i % columns) + cell / 2, row * double(i / columns) + 70);
        p.setPen(QPen(QColor(255, 255, 255, 90), 0.5));
        p.drawLine(QPointF(body.x() - 30, body.y() + 33.18), QPointF(body.x() + 30, body.y() + 33.18));
        cells[i](p, body - QPointF(0, ElfOutFigure::bodyDrop));
    }
    p.end();
    const QString path = test::outputPath(QStringLiteral("elf-out-strip.png"));
    ASSERT_TRUE(strip.save(path));
}

} // namespace
} // namespace tw
