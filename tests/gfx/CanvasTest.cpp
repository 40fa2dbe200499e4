#include "GfxTestUtil.h"
#include "support/TestPlatform.h"

#include "gfx/Blur.h"
#include "gfx/Canvas.h"

#include <QBuffer>

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tw {
namespace {

// Where the shadow's weight lies, relative to the figure's centre, in image pixels (y down).
QPointF shadowCentroid(const QImage& img, const QRect& figure) {
    double sx = 0, sy = 0, w = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            if (figure.contains(x, y)) continue;
            const double a = qAlpha(img.pixel(x, y));
            sx += a * x;
            sy += a * y;
            w += a;
        }
    return w > 0 ? QPointF(sx / w, sy / w) - QPointF(figure.center()) - QPointF(0.5, 0.5) : QPointF();
}

TEST(Canvas, SizeRoundsUpAndYGrowsUpwards) {
    Canvas c(QSizeF(12, 17.25), 2);
    EXPECT_EQ(c.image().size(), QSize(24, 35));

    Canvas d(QSizeF(10, 10), 2);
    d.painter().fillRect(QRectF(0, 0, 2, 1), Qt::red);  // bottom-left corner, 4 × 2 pixels
    const QImage img = d.image();
    EXPECT_EQ(img.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(test::isColour(img.pixelColor(0, 19), 255, 0, 0));
    EXPECT_TRUE(test::isColour(img.pixelColor(3, 18), 255, 0, 0));
    EXPECT_TRUE(test::isClear(img.pixelColor(3, 17)));
    EXPECT_TRUE(test::isClear(img.pixelColor(4, 19)));

    Canvas top(QSizeF(10, 10), 2, Canvas::Origin::topLeft);
    top.painter().fillRect(QRectF(0, 0, 2, 1), Qt::red);
    EXPECT_TRUE(test::isColour(top.image().pixelColor(0, 0), 255, 0, 0));
}

TEST(Canvas, ShadowOffsetIsYUpWhateverTheOrientation) {
    for (auto origin : {Canvas::Origin::bottomLeft, Canvas::Origin::topLeft}) {
        Canvas c(QSizeF(40, 40), 1, origin);
        c.layer([](QPainter& p) { p.fillRect(QRectF(15, 15, 10, 10), Qt::black); }, Shadow{{3, -3}, 2, QColor(0, 0, 255, 255)});
        const QImage img = c.image();
        const QPointF off = shadowCentroid(img, QRect(15, 15, 10, 10));
        EXPECT_GT(off.x(), 1.5) << int(origin);  // right
        EXPECT_GT(off.y(), 1.5) << int(origin);  // and down on screen
        EXPECT_TRUE(test::isClear(img.pixelColor(12, 12)));
        EXPECT_GT(qAlpha(img.pixel(27, 27)), 100);
    }
}

TEST(Canvas, TransparencyLayerShadowsTheCompositeOnce) {
    const QColor shade(0, 0, 0, 128);
    // Two overlapping squares inside one layer: one shadow, as dark under the overlap as
    // anywhere else.
    Canvas one(QSizeF(60, 40), 1);
    one.layer([](QPainter& p) {
        p.fillRect(QRectF(10, 20, 20, 10), Qt::white);
        p.fillRect(QRectF(20, 20, 20, 10), Qt::white);
    }, Shadow{{0, -8}, 0, shade});
    const QImage img = one.image();
    EXPECT_NEAR(qAlpha(img.pixel(25, 24)), 128, 1);  // under the overlap
    EXPECT_NEAR(qAlpha(img.pixel(12, 24)), 128, 1);
    EXPECT_EQ(qAlpha(img.pixel(25, 15)), 255);        // the figure itself

    // Drawn as two shadowed layers, the second shadow lies over the first one's figure only
    // where it is not covered: the point is that the composite shadow is not doubled.
    Canvas two(QSizeF(60, 40), 1);
    two.layer([](QPainter& p) { p.fillRect(QRectF(10, 20, 20, 10), Qt::white); }, Shadow{{0, -8}, 0, shade});
    two.layer([](QPainter& p) { p.fillRect(QRectF(20, 20, 20, 10), Qt::white); }, Shadow{{0, -8}, 0, shade});
    EXPECT_GT(qAlpha(two.image().pixel(25, 24)), 180);
}

TEST(Canvas, SourceAtopTintsOnlyWhatIsDrawn) {
    Canvas c(QSizeF(20, 10), 1);
    c.layer([](QPainter& p) {
        p.fillRect(QRectF(0, 0, 10, 10), QColor(255, 255, 255, 128));
        tintSourceAtop(p, QRectF(0, 0, 20, 10), QColor(0, 0, 255));
    });
    const QImage img = c.image();
    const QColor tinted = img.pixelColor(5, 5);
    EXPECT_NEAR(tinted.alpha(), 128, 1);  // alpha kept
    EXPECT_EQ(tinted.red(), 0);
    EXPECT_NEAR(tinted.blue(), 255, 2);
    EXPECT_TRUE(test::isClear(img.pixelColor(15, 5)));  // nothing drawn there: nothing tinted
}

TEST(Blur, SpreadsSymmetricallyAndKeepsTheWeight) {
    QImage plane(41, 41, QImage::Format_Alpha8);
    plane.fill(0);
    for (int y = 18; y <= 22; ++y)
        for (int x = 18; x <= 22; ++x) plane.scanLine(y)[x] = 255;
    auto sum = [](const QImage& p) {
        long s = 0;
        for (int y = 0; y < p.height(); ++y)
            for (int x = 0; x < p.width(); ++x) s += p.constScanLine(y)[x];
        return s;
    };
    const long before = sum(plane);
    QImage blurred = plane;
    blurAlpha(blurred, 3);
    EXPECT_NEAR(double(sum(blurred)), double(before), before * 0.02);
    EXPECT_LT(blurred.constScanLine(20)[20], 255);
    EXPECT_GT(blurred.constScanLine(20)[27], 0);
    for (int d = 1; d < 12; ++d) {
        EXPECT_EQ(blurred.constScanLine(20)[20 - d], blurred.constScanLine(20)[20 + d]) << d;
        EXPECT_EQ(blurred.constScanLine(20 - d)[20], blurred.constScanLine(20 + d)[20]) << d;
    }
    // A Gaussian of sigma 3 has 99.7 % of its weight within 9 pixels.
    EXPECT_EQ(blurred.constScanLine(20)[20 + 2 + 12], 0);

    QImage sharp = plane;
    blurAlpha(sharp, 0.3);
    EXPECT_EQ(sharp, plane);
}

// A pile's shadow at one pixel a point blurs by sigma 1.2: two box passes of three samples each
// way, each rounding its mean, with nothing beyond the plane's edges. Planes of every shape the
// passes treat apart (one sample, one row, one column, two of either, rows padded in memory).
TEST(Blur, ASmallBlurIsTwoRoundedBoxesOfThreeEachWay) {
    auto reference = [](std::vector<int> v, int w, int h) {
        auto pass = [&](bool rows) {
            std::vector<int> out(v.size());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    int sum = 1;  // the rounding half
                    for (int d = -1; d <= 1; ++d) {
                        const int xx = rows ? x + d : x, yy = rows ? y : y + d;
                        if (xx >= 0 && xx < w && yy >= 0 && yy < h) sum += v[std::size_t(yy * w + xx)];
                    }
                    out[std::size_t(y * w + x)] = sum / 3;
                }
            v = out;
        };
        pass(true);
        pass(true);
        pass(false);
        pass(false);
        return v;
    };
    std::uint32_t seed = 7;
    for (const QSize size : {QSize(1, 1), QSize(7, 1), QSize(1, 7), QSize(2, 2), QSize(37, 23), QSize(64, 5)}) {
        QImage plane(size, QImage::Format_Alpha8);
        std::vector<int> values;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Mostly the extremes, as a shape's coverage is, and some of everything between.
                const int r = int(seed >> 24);
                const int v = r < 96 ? 0 : r < 192 ? 255 : r;
                plane.scanLine(y)[x] = uchar(v);
                values.push_back(v);
            }
        blurAlpha(plane, 1.2);
        const std::vector<int> want = reference(values, size.width(), size.height());
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(plane.constScanLine(y)[x], want[std::size_t(y * size.width() + x)])
                    << size.width() << "x" << size.height() << " at " << x << "," << y;
    }
}

TEST(Canvas, SameDrawingSameBytes) {
    auto draw = [] {
        Canvas c(QSizeF(64, 48), 2);
        c.layer([](QPainter& p) {
            QPainterPath path;
            path.moveTo(4, 4);
            path.cubicTo(20, 40, 40, 0, 60, 30);
            p.setPen(QPen(QColor(200, 40, 50), 3, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(path);
            p.setBrush(QColor(30, 120, 70));
            p.drawEllipse(QRectF(20, 10, 18, 12));
        }, Shadow{{0, -0.6}, 2.2, QColor(27, 42, 74, 107)});
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        c.image().save(&buffer, "PNG");
        return png;
    };
    const QByteArray a = draw();
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, draw());
}

} // namespace
} // namespace tw
