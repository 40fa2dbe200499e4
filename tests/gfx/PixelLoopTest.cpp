// The renderer's own pixel loops (image compositing and path filling) against QPainter drawing
// the same things: they must agree up to antialiasing rounding, and a repaint of part of the
// picture must match the whole.
#include "GfxTestUtil.h"

#include "gfx/Blit.h"
#include "gfx/Raster.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace tw {
namespace {

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(20, 40, 60, 200));  // a translucent ground, so blending is exercised
    return img;
}

struct Difference {
    int max = 0;
    double mean = 0;
    int off = 0;    // pixels with a channel more than 3 apart
    int gross = 0;  // more than 16 apart
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            int worst = 0;
            for (int shift : {0, 8, 16, 24}) {
                const int e = std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff));
                worst = std::max(worst, e);
                sum += e;
            }
            d.max = std::max(d.max, worst);
            d.off += worst > 3;
            d.gross += worst > 16;
        }
    d.mean = double(sum) / (a.width() * a.height() * 4);
    return d;
}

QImage sprite() {
    QImage img(24, 16, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            img.setPixelColor(x, y, QColor::fromHsv((x * 15) % 360, 200, 255, 60 + 12 * y));
    return img;
}

TEST(PixelLoops, ImageCompositingMatchesQPainter) {
    const QImage src = sprite();
    struct Case {
        const char* what;
        QTransform toDevice;
        double opacity;
        int maxDiff;
    };
    const Case cases[] = {
        {"whole-pixel move", QTransform::fromTranslate(10, 7), 1, 1},
        {"whole-pixel move, faded", QTransform::fromTranslate(10, 7), 0.5, 2},
        {"scaled up", QTransform::fromScale(2.5, 2.5) * QTransform::fromTranslate(4, 3), 1, 3},
        {"scaled down, flipped", QTransform(0.5, 0, 0, -0.5, 20, 30), 1, 3},
        {"turned", QTransform().translate(30, 20).rotateRadians(0.6).scale(1.5, 1.5).translate(-12, -8), 0.8, 3},
    };
    for (const auto& c : cases) {
        QImage ours = blank(64, 48);
        blit::image(ours, QRegion(ours.rect()), src, src.rect(), c.toDevice, int(std::lround(c.opacity * 256)));
        QImage theirs = blank(64, 48);
        {
            QPainter p(&theirs);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setWorldTransform(c.toDevice);
            p.setOpacity(c.opacity);
            p.drawImage(QRectF(src.rect()), src, QRectF(src.rect()));
        }
        const Difference d = compare(ours, theirs);
        EXPECT_LE(d.max, c.maxDiff) << c.what;
        EXPECT_LT(d.mean, 0.5) << c.what;
    }
}

// A glow like a bulb's halo: a radial gradient fading to nothing at its rim, in a square whose
// corners are clear.
QImage halo(int side) {
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QRadialGradient g(QPointF(side / 2.0, side / 2.0), side / 2.0);
    g.setColorAt(0, QColor(255, 230, 160, 230));
    g.setColorAt(0.45, QColor(250, 120, 40, 60));
    g.setColorAt(1, QColor(250, 120, 40, 0));
    p.fillRect(img.rect(), g);
    return img;
}

TEST(PixelLoops, LargeTurnedImagesMatchQPainterInEveryWay) {
    // Halo-sized images, turned and scaled, at several opacities, over a translucent ground and
    // clipped by scattered rectangles: the wide loops (where the processor has them), the plain
    // ones and the ones that pass over the clear parts must give the same bytes, and those must
    // be QPainter's picture but for rounding.
    const QImage glow = halo(128), sprite24 = sprite();
    QRegion scattered;
    for (int i = 0; i < 14; ++i) scattered += QRect((i * 53) % 190, (i * 37) % 150, 30 + 4 * i, 17 + 3 * i);
    struct Case {
        const char* what;
        const QImage& image;
        QTransform toDevice;
        double opacity;
    };
    const Case cases[] = {
        {"halo turned", glow, QTransform().translate(110, 90).rotateRadians(0.35).scale(1.18, 1.18).translate(-64, -64), 1},
        {"halo turned the other way, faint", glow, QTransform().translate(100, 80).rotateRadians(-1.1).scale(0.9, 0.9).translate(-64, -64), 0.3},
        {"halo mirrored and stretched", glow, QTransform().translate(120, 95).scale(-1.3, 0.8).translate(-64, -64), 0.7},
        {"sprite scaled up a lot, reaching past the picture's edges", sprite24, QTransform().translate(100, 70).rotateRadians(0.2).scale(9, 9).translate(-12, -8), 1},
    };
    for (const auto& c : cases) {
        const int alpha = int(std::lround(c.opacity * 256));
        const blit::Footprint fp = blit::footprintOf(c.image);
        for (const QRegion& clip : {QRegion(0, 0, 220, 180), scattered}) {
            QImage wide = blank(220, 180), plain = blank(220, 180), passing = blank(220, 180);
            blit::image(wide, clip, c.image, c.image.rect(), c.toDevice, alpha);
            blit::allowWide(false);
            blit::image(plain, clip, c.image, c.image.rect(), c.toDevice, alpha);
            blit::allowWide(true);
            blit::image(passing, clip, c.image, c.image.rect(), c.toDevice, alpha, &fp);
            EXPECT_EQ(wide, plain) << c.what;
            EXPECT_EQ(passing, plain) << c.what;
            QImage theirs = blank(220, 180);
            {
                QPainter p(&theirs);
                p.setClipRegion(clip);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setWorldTransform(c.toDevice);
                p.setOpacity(c.opacity);
                p.drawImage(QRectF(c.image.rect()), c.image, QRectF(c.image.rect()));
            }
            // Rounding, and at a strongly magnified image's sides a pixel whose centre lies on
            // the very edge, drawn by one and not the other.
            const Difference d = compare(wide, theirs);
            EXPECT_LE(d.off, 12) << c.what;
            EXPECT_LT(d.mean, 0.2) << c.what;
        }
    }
}

TEST(PixelLoops, TurnedImagesAgreeEveryWayOverManyTransforms) {
    // Seeded random images (glows, scattered dots, solid blocks), transforms (turns, mirrors,
    // stretches, shrinks, half-pixel moves), opacities and clips: the loops must give the same
    // bytes wide or plain, with or without the footprint, whole or in two parts; and QPainter's
    // picture but for rounding and a few pixels on the very edges of the image.
    QRandomGenerator rng(11);
    for (int iter = 0; iter < 150; ++iter) {
        QImage src;
        if (iter % 3 == 0) {
            src = halo(4 + rng.bounded(90));
        } else {
            src = QImage(1 + rng.bounded(70), 1 + rng.bounded(70), QImage::Format_ARGB32_Premultiplied);
            src.fill(Qt::transparent);
            for (int k = 0; k < 1 + rng.bounded(40); ++k) {
                const int a = rng.bounded(256);
                src.setPixel(rng.bounded(src.width()), rng.bounded(src.height()), qRgba(rng.bounded(a + 1), rng.bounded(a + 1), rng.bounded(a + 1), a));
            }
            if (iter % 7 == 0) src.fill(qRgba(10, 20, 30, 200));
        }
        QTransform t;
        t.translate(rng.bounded(200.0), rng.bounded(160.0));
        t.rotateRadians(rng.bounded(6.3));
        const double k = 0.3 + rng.bounded(3.0);
        t.scale(k * (iter % 5 == 0 ? -1 : 1), k * (0.7 + rng.bounded(0.6)));
        if (iter % 11 == 0) t = QTransform(1.1, 0, 0, -0.9, rng.bounded(100.0), rng.bounded(100.0));
        if (iter % 13 == 0) t = QTransform::fromTranslate(rng.bounded(100.0) + 0.5, 10.25);
        t.translate(-src.width() / 2.0, -src.height() / 2.0);
        QRegion clip;
        if (iter % 2) clip = QRegion(0, 0, 200, 160);
        else
            for (int k = 0; k < 1 + rng.bounded(25); ++k) clip += QRect(rng.bounded(200), rng.bounded(160), 1 + rng.bounded(100), 1 + rng.bounded(80));
        const int alpha = iter % 4 ? 256 : 1 + rng.bounded(256);
        const blit::Footprint fp = blit::footprintOf(src);
        QImage wide = blank(200, 160), plain = blank(200, 160), bare = blank(200, 160), parts = blank(200, 160);
        blit::image(wide, clip, src, src.rect(), t, alpha, &fp);
        blit::allowWide(false);
        blit::image(plain, clip, src, src.rect(), t, alpha, &fp);
        blit::allowWide(true);
        blit::image(bare, clip, src, src.rect(), t, alpha);
        const QRegion left = clip & QRect(0, 0, 77, 160), right = clip - left;
        blit::image(parts, left, src, src.rect(), t, alpha, &fp);
        blit::image(parts, right, src, src.rect(), t, alpha, &fp);
        ASSERT_EQ(wide, plain) << iter;
        ASSERT_EQ(wide, bare) << iter;
        ASSERT_EQ(wide, parts) << iter;
        QImage theirs = blank(200, 160);
        {
            QPainter p(&theirs);
            p.setClipRegion(clip);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setWorldTransform(t);
            p.setOpacity(alpha / 256.0);
            p.drawImage(QRectF(src.rect()), src, QRectF(src.rect()));
        }
        const Difference d = compare(wide, theirs);
        // (Magnified a lot, QPainter mixes with coarser fractions: many pixels a few levels
        // apart, none far.)
        EXPECT_LE(d.gross, 24) << iter;
        EXPECT_LT(d.mean, 0.15) << iter;
    }
}

TEST(PixelLoops, WholePixelMovesAgreeWideOrPlain) {
    // Images moved by whole pixels are copied row by row, eight pixels a step where the
    // processor has AVX2, the last few of a row in one masked step. Seeded random images of every
    // width from 1 to 40 (clear runs, opaque and faint pixels), placed partly off the picture,
    // at full and partial opacity, through whole and scattered clips: the same bytes as the plain
    // loops, and nothing outside the image and the clip touched.
    QRandomGenerator rng(23);
    for (int iter = 0; iter < 240; ++iter) {
        const int w = 1 + iter % 40, h = 1 + rng.bounded(20);
        QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
        src.fill(Qt::transparent);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int kind = rng.bounded(4);
                if (kind == 0) continue;  // clear
                const int a = kind == 1 ? 255 : rng.bounded(256);
                src.setPixel(x, y, qRgba(rng.bounded(a + 1), rng.bounded(a + 1), rng.bounded(a + 1), a));
            }
        const int x = rng.bounded(-10, 70), y = rng.bounded(-8, 40);
        QRegion clip;
        if (iter % 3) clip = QRegion(0, 0, 64, 40);
        else
            for (int k = 0; k < 1 + rng.bounded(8); ++k) clip += QRect(rng.bounded(64), rng.bounded(40), 1 + rng.bounded(30), 1 + rng.bounded(20));
        const int alpha = iter % 2 ? 256 : 1 + rng.bounded(255);
        const QTransform at = QTransform::fromTranslate(x, y);
        QImage wide = blank(64, 40), plain = blank(64, 40);
        blit::image(wide, clip, src, src.rect(), at, alpha);
        blit::allowWide(false);
        blit::image(plain, clip, src, src.rect(), at, alpha);
        blit::allowWide(true);
        ASSERT_EQ(wide, plain) << iter;
        const QRegion reach = clip & QRect(x, y, w, h);
        const QImage ground = blank(64, 40);
        for (int py = 0; py < 40; ++py)
            for (int px = 0; px < 64; ++px)
                if (!reach.contains(QPoint(px, py))) {
                    ASSERT_EQ(wide.pixel(px, py), ground.pixel(px, py)) << iter << " at " << px << "," << py;
                }
    }
}

TEST(PixelLoops, FootprintHoldsEveryVisiblePixel) {
    // A few lone pixels: the octagon must hold each, with the reach of the samples around it.
    QImage dots(20, 12, QImage::Format_ARGB32_Premultiplied);
    dots.fill(Qt::transparent);
    EXPECT_TRUE(blit::footprintOf(dots).empty);
    dots.setPixel(3, 2, qRgba(0, 0, 0, 1));
    dots.setPixel(15, 9, qRgba(40, 0, 0, 40));
    dots.setPixel(6, 10, qRgba(0, 9, 0, 9));
    const blit::Footprint fp = blit::footprintOf(dots);
    ASSERT_FALSE(fp.empty);
    const float expected[8] = {15 + 1, -3 + 1, 10 + 1, -2 + 1, 15 + 9 + 2, 15 - 9 + 2, -6 + 10 + 2, -3 - 2 + 2};
    for (std::size_t k = 0; k < 8; ++k) EXPECT_EQ(fp.reach[k], expected[k]) << k;
    // Drawn through it, turned and magnified, nothing is lost.
    const QTransform t = QTransform().translate(60, 40).rotateRadians(0.7).scale(4, 4).translate(-10, -6);
    QImage with = blank(120, 80), without = blank(120, 80);
    blit::image(with, QRegion(with.rect()), dots, dots.rect(), t, 256, &fp);
    blit::image(without, QRegion(without.rect()), dots, dots.rect(), t, 256);
    EXPECT_EQ(with, without);
    EXPECT_NE(without, blank(120, 80));
}

TEST(PixelLoops, HalfPixelMoveSpreadsOverTwoPixels) {
    // (QPainter snaps a moved image to whole pixels; layers move smoothly, as on screen.) A
    // one-pixel line inside a transparent margin, moved by half a pixel, covers two pixels by
    // half each.
    QImage line(4, 4, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y) line.setPixel(1, y, qRgba(255, 255, 255, 255));
    QImage dst(10, 8, QImage::Format_ARGB32_Premultiplied);
    dst.fill(Qt::transparent);
    blit::image(dst, QRegion(dst.rect()), line, line.rect(), QTransform::fromTranslate(3.5, 2), 256);
    EXPECT_EQ(qAlpha(dst.pixel(3, 3)), 0);
    EXPECT_NEAR(qAlpha(dst.pixel(4, 3)), 128, 1);
    EXPECT_NEAR(qAlpha(dst.pixel(5, 3)), 128, 1);
    EXPECT_EQ(qAlpha(dst.pixel(6, 3)), 0);
}

TEST(PixelLoops, ImageCompositingKeepsToTheClip) {
    const QImage src = sprite();
    QImage whole = blank(64, 48), parts = blank(64, 48);
    const QTransform t = QTransform().translate(30, 20).rotateRadians(0.3).translate(-12, -8);
    blit::image(whole, QRegion(whole.rect()), src, src.rect(), t, 256);
    const QRegion left(0, 0, 31, 48), right(31, 0, 33, 48);
    blit::image(parts, left, src, src.rect(), t, 256);
    blit::image(parts, right, src, src.rect(), t, 256);
    EXPECT_EQ(whole, parts);
    QImage half = blank(64, 48);
    blit::image(half, left, src, src.rect(), t, 256);
    EXPECT_EQ(half.copy(31, 0, 33, 48), blank(64, 48).copy(31, 0, 33, 48));
}

TEST(PixelLoops, RegionRowsFindWhatABoxMeetsInRegionsOfManyPieces) {
    // Regions like a snowfall's damage (rows of many short runs, a few tall pieces, gaps between
    // bands) and boxes anywhere around them: the pieces found and whether the box is covered agree
    // with the region itself.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        QRegion region;
        for (int k = 0; k < 300; ++k) {
            const int x = random.bounded(-40, 700), y = random.bounded(-20, 300);
            region += QRect(x & ~7, y & ~7, 8 * random.bounded(1, 4), 8);
        }
        region += QRect(random.bounded(0, 600), random.bounded(0, 200), 90, 130);
        blit::RegionRows rows;
        rows.reset(region);
        for (int k = 0; k < 400; ++k) {
            const QRect box(random.bounded(-60, 720), random.bounded(-40, 320), random.bounded(1, 12), random.bounded(1, 12));
            QRegion found;
            long area = 0;  // of the pieces one by one: none drawn twice
            rows.forEachIn(box, [&](const QRect& r) {
                EXPECT_TRUE(box.contains(r));
                found += r;
                area += long(r.width()) * r.height();
            });
            const QRegion expected = region & box;
            ASSERT_EQ(found, expected) << round << ": " << box.x() << ", " << box.y();
            long expectedArea = 0;
            for (const QRect& r : expected) expectedArea += long(r.width()) * r.height();
            EXPECT_EQ(area, expectedArea);
            if (rows.covers(box)) {
                EXPECT_EQ(expected, QRegion(box)) << "said covered";
            }
            // A box inside one piece is always found covered.
            for (const QRect& r : region)
                if (r.contains(box)) {
                    EXPECT_TRUE(rows.covers(box));
                    break;
                }
        }
    }
}

TEST(PixelLoops, PathFillingMatchesQPainter) {
    QPainterPath disc;
    disc.addEllipse(QPointF(32, 24), 19.3, 15.7);
    QPainterPath ring = disc;
    ring.addEllipse(QPointF(32, 24), 8, 8);
    QPainterPath wave;
    wave.moveTo(2, 40);
    wave.cubicTo(20, 0, 40, 48, 62, 8);
    const QPainterPath stroke = QPainterPathStroker(QPen(Qt::black, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)).createStroke(wave);
    struct Case {
        const char* what;
        QPainterPath path;
        Qt::FillRule rule;
        QTransform toDevice;
    };
    const Case cases[] = {
        {"disc", disc, Qt::WindingFill, QTransform()},
        {"ring, even-odd", ring, Qt::OddEvenFill, QTransform()},
        {"ring, winding fills the hole", ring, Qt::WindingFill, QTransform()},
        {"stroke outline", stroke, Qt::WindingFill, QTransform()},
        {"turned and flipped", disc, Qt::WindingFill, QTransform(0.8, 0.3, 0.3, -0.8, 5, 50)},
        {"reaching past the left edge", disc, Qt::WindingFill, QTransform::fromTranslate(-25, 0)},
    };
    for (const auto& c : cases) {
        const QColor colour(250, 120, 30, 220);
        QImage ours = blank(64, 48);
        raster::fill(ours, QRegion(ours.rect()), c.path, c.toDevice, c.rule, colour, 0.9);
        QImage theirs = blank(64, 48);
        {
            QPainter p(&theirs);
            p.setRenderHint(QPainter::Antialiasing);
            p.setWorldTransform(c.toDevice);
            p.setOpacity(0.9);
            QPainterPath path = c.path;
            path.setFillRule(c.rule);
            p.fillPath(path, colour);
        }
        const Difference d = compare(ours, theirs);
        // Antialiasing differs in the edge pixels only, and by little.
        EXPECT_LE(d.max, 40) << c.what;
        EXPECT_LT(d.mean, 1.0) << c.what;
    }
}

TEST(PixelLoops, LongThinStrokesMatchQPainter) {
    // A wire across a wide picture: its outline touches few cells of its box, the fill sums only
    // those, and what lies between two crossings of a row (inside a loop, or a shape running on
    // past the right edge) is still filled.
    QPainterPath wire;
    wire.moveTo(-10, 30);
    for (int i = 0; i < 12; ++i) wire.quadTo(50 + 110 * i, 95 - 80 * (i % 2), 105 + 110 * i, 30);
    const QPainterPath outline = QPainterPathStroker(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)).createStroke(wire);
    QPainterPath loops;
    for (int i = 0; i < 9; ++i) loops.addEllipse(QPointF(40 + 150 * i, 50), 30 + 2 * i, 25);
    loops.addRect(1250, 20, 100, 40);  // runs past the right edge, over the last loop
    loops.setFillRule(Qt::WindingFill);
    struct Case {
        const char* what;
        QPainterPath path;
        QRegion clip;
    };
    QRegion scattered;
    for (int i = 0; i < 20; ++i) scattered += QRect(37 * i + 13 * (i % 3), (i * 7) % 60, 40 + 5 * i, 30);
    const Case cases[] = {
        {"wire", outline, QRegion(0, 0, 1300, 100)},
        {"wire, scattered clip", outline, scattered},
        {"loops", loops, QRegion(0, 0, 1300, 100)},
        {"loops, scattered clip", loops, scattered},
    };
    for (const auto& c : cases) {
        const QColor colour(40, 60, 30, 245);
        QImage ours = blank(1300, 100);
        raster::fill(ours, c.clip, c.path, QTransform(), Qt::WindingFill, colour, 1);
        QImage theirs = blank(1300, 100);
        {
            QPainter p(&theirs);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRegion(c.clip);
            p.fillPath(c.path, colour);
        }
        const Difference d = compare(ours, theirs);
        EXPECT_LE(d.max, 16) << c.what;
        EXPECT_LT(d.mean, 0.1) << c.what;
        // The same fill again, after another of a different size, gives the same pixels.
        QImage again = blank(1300, 100);
        raster::fill(again, c.clip, c.path, QTransform(), Qt::WindingFill, colour, 1);
        EXPECT_EQ(again, ours) << c.what;
    }
}

TEST(PixelLoops, PathFillingByPartsEqualsTheWhole) {
    QPainterPath disc;
    disc.addEllipse(QPointF(32, 24), 25, 18);
    const QColor colour(30, 200, 90);
    QImage whole = blank(64, 48), parts = blank(64, 48);
    raster::fill(whole, QRegion(whole.rect()), disc, QTransform(), Qt::WindingFill, colour, 1);
    // Windows that start inside the shape: what lies left of them must still count.
    for (const QRect& r : {QRect(0, 0, 20, 48), QRect(20, 0, 13, 20), QRect(20, 20, 13, 28), QRect(33, 0, 31, 48)})
        raster::fill(parts, QRegion(r), disc, QTransform(), Qt::WindingFill, colour, 1);
    EXPECT_EQ(whole, parts);

    // Off-pixel shapes, translucent, through maps with fractions, cut into rows and columns that
    // start anywhere: every pixel the same as in the whole.
    QPainterPath turned;
    turned.addRect(QRectF(-14.3, -9.7, 28.6, 19.4));
    QPainterPath curve;
    curve.moveTo(3.3, 40.2);
    curve.cubicTo(20.7, -8.1, 41.9, 60.6, 61.2, 5.9);
    curve.lineTo(58.8, 44.4);
    curve.closeSubpath();
    QPainterPath boxes;  // y up, as a root's layers are drawn
    for (int i = 0; i < 6; ++i) boxes.addRect(QRectF(3.7 + 9.3 * i, 152.3 + 5.1 * i, 7.9, 13.7 + 0.3 * i));
    const struct {
        const char* what;
        QPainterPath path;
        QTransform map;
    } shapes[] = {
        {"turned box", turned, QTransform().translate(31.61, 23.37).rotate(23.5)},
        {"curve", curve, QTransform::fromTranslate(0.43, -0.29)},
        {"scaled disc", disc, QTransform(0.93, 0, 0, 1.07, 1.77, -0.61)},
        {"flipped boxes", boxes, QTransform(1, 0, 0, -1, 0, 200)},
    };
    const QColor glass(200, 120, 40, 170);
    for (const auto& shape : shapes) {
        QImage one = blank(64, 48), cut = blank(64, 48);
        raster::fill(one, QRegion(one.rect()), shape.path, shape.map, Qt::WindingFill, glass, 0.8);
        for (int top = 0; top < 48; top += 7)
            for (int left = 0; left < 64; left += 11)
                raster::fill(cut, QRegion(left, top, 11, 7), shape.path, shape.map, Qt::WindingFill, glass, 0.8);
        EXPECT_EQ(one, cut) << shape.what;
    }
}

TEST(PixelLoops, RendererRepaintOfAPartMatchesTheWhole) {
    // A turned, half-transparent scene of shapes and images, repainted by rectangles.
    auto root = test::rootOf(120, 80);
    auto holder = Layer::make();
    holder->setPosition({60, 40});
    holder->setTransform(QTransform().rotateRadians(0.4));
    auto image = Layer::make();
    image->setContents(sprite());
    image->setFrame(QRectF(-30, -20, 60, 40));
    image->setOpacity(0.7);
    holder->addSublayer(image);
    auto card = test::box(QRectF(-20, -25, 40, 30), QColor(255, 255, 255, 180));
    card->setCornerRadius(6);
    holder->addSublayer(card);
    root->addSublayer(holder);
    const QImage whole = renderImage(*root, 2, 0);

    Renderer r(root, 2);
    QImage target(r.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::red);
    r.damage(0);
    QPainter p(&target);
    for (const QRect& rect : {QRect(0, 0, 100, 160), QRect(100, 0, 37, 71), QRect(100, 71, 37, 89), QRect(137, 0, 103, 160)})
        r.paint(p, QRegion(rect));
    p.end();
    // The turned image (120 × 80 pixels) goes through the pixel loops too, whose sampling steps
    // from each row's start: the parts equal the whole exactly.
    EXPECT_EQ(target, whole);
}

} // namespace
} // namespace tw

namespace tw {
namespace {

TEST(PixelLoops, BackingStoreWithItsOwnPixelRatio) {
    // A window's backing store at two pixels a point: the renderer works in points (scale 1)
    // and the painter's device doubles them; the pixels equal a render at scale 2.
    auto root = test::rootOf(60, 40);
    auto holder = Layer::make();
    holder->setPosition({30, 20});
    holder->setTransform(QTransform().rotateRadians(-0.3));
    auto image = Layer::make();
    image->setContents(sprite());
    image->setContentsScale(2);
    image->setFrame(QRectF(-6, -4, 12, 8));
    holder->addSublayer(image);
    holder->addSublayer(test::box(QRectF(5, 5, 10, 6), QColor(40, 200, 120)));
    root->addSublayer(holder);

    Renderer r(root, 1);
    QImage store(120, 80, QImage::Format_ARGB32_Premultiplied);
    store.setDevicePixelRatio(2);
    store.fill(Qt::transparent);
    r.damage(0);
    {
        QPainter p(&store);
        r.paint(p);
    }
    store.setDevicePixelRatio(1);
    EXPECT_EQ(compare(store, renderImage(*root, 2, 0)).max, 0);
}

} // namespace
} // namespace tw
