// The twelve paintings as pictures: each looks like what its title says by a coarse colour rule,
// no two are alike, none is flat, the composition is the same at any size, the same twice.
#include "support/TestPlatform.h"
#include "wallpapers/WallpaperArt.h"
#include "wallpapers/Wallpapers.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using namespace tw;

namespace {

// Converts to an opaque format so that the checks read plain RGB values. If the painting is
// refused the result is a null image, whose size fails the assertion in the test that runs the
// colour rules.
QImage drawn(const QString& id, QSize size) {
    auto image = WallpaperArt::draw(id, size, QImage::Format_ARGB32_Premultiplied);
    return image ? image->convertToFormat(QImage::Format_RGB32) : QImage();
}

// Weighted brightness on the 0 to 255 scale, taken from the stored channel values without
// linearising them. The weights add up to 1, so white gives 255 and pure green about 182.
double luminance(QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); }

// Counts and means over a rectangle given in fractions of the picture.
struct Region {
    // Keeps a reference to the picture, not a copy, so the picture must outlive the region.
    Region(const QImage& i, QRectF p) : image(i), part(p) {}
    const QImage& image;
    QRectF part;
    // Turns the fractions into pixels by truncation, with the right and bottom edges excluded. For
    // a 640 by 400 picture the part (0, 0.5, 1, 0.5) covers columns 0 to 639 and rows 200 to 399.
    // The callback gets coordinates in the whole picture, not in the part.
    template <class F> void each(F f) const {
        const int x0 = int(part.left() * image.width()), x1 = int(part.right() * image.width());
        const int y0 = int(part.top() * image.height()), y1 = int(part.bottom() * image.height());
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(QColor::fromRgb(image.pixel(x, y)), x, y);
    }
    // Adds each test result as 0 or 1 and divides by the pixels visited. A part without pixels
    // gives 0 / 0, a NaN, and every comparison with it fails.
    double share(const std::function<bool(const QColor&)>& test) const {
        double n = 0, hit = 0;
        each([&](const QColor& c, int, int) {
            ++n;
            hit += test(c);
        });
        return hit / n;
    }
    // The value may be signed. The checks pass blue minus red, where a positive mean says the area
    // is bluish and a negative one that it is warm.
    double mean(const std::function<double(const QColor&)>& value) const {
        double n = 0, sum = 0;
        each([&](const QColor& c, int, int) {
            ++n;
            sum += value(c);
        });
        return sum / n;
    }
};
double lum(const QColor& c) { return luminance(c.rgb()); }

// The last condition drops pale tones the first three let through: (210, 160, 140) is in every
// channel's range, but red leads blue by only 70.
bool warmYellow(const QColor& c) { return c.red() > 200 && c.green() > 150 && c.blue() < 150 && c.red() - c.blue() > 80; }
// Accepts tinted snow as well as pure white: (195, 215, 250) passes with a lowest channel of 195
// and a spread of 55.
bool nearWhite(const QColor& c) {
    const int lo = std::min({c.red(), c.green(), c.blue()}), hi = std::max({c.red(), c.green(), c.blue()});
    return lo > 190 && hi - lo < 60;
}
// Greys and near-blacks are left out because their hue is unstable and would blur a count by hue.
bool saturated(const QColor& c) { return c.hsvSaturationF() > 0.45 && c.valueF() > 0.3; }
// Hue classes of saturated colours: red, orange-gold, green, blue, violet-pink.
int hueClass(const QColor& c) {
    // Qt gives -1 for a colour without hue, and callers must check for it before using the class
    // as an array index. Red spans the point where the circle wraps, so both 340 and 10 are class
    // 0, while 45 is class 1.
    const int h = c.hsvHue();
    if (h < 0) return -1;
    if (h < 15 || h >= 335) return 0;
    if (h < 60) return 1;
    if (h < 170) return 2;
    if (h < 260) return 3;
    return 4;
}
// Asks for a lead over both other channels and a minimum brightness. (40, 100, 80) passes; (60,
// 85, 50) is greenish but too dark.
bool green(const QColor& c) { return c.green() > c.red() + 30 && c.green() > c.blue() + 10 && c.green() > 90; }

// The number of separate blobs of pixels passing `test` in a region (4-connected), ignoring
// blobs under `minimum` pixels.
int blobs(const QImage& image, QRectF part, const std::function<bool(const QColor&)>& test, int minimum) {
    // The same truncation as in Region, so a part means the same pixels in both.
    const int x0 = int(part.left() * image.width()), x1 = int(part.right() * image.width());
    const int y0 = int(part.top() * image.height()), y1 = int(part.bottom() * image.height());
    const int w = x1 - x0, h = y1 - y0;
    // Flags are indexed within the part, while pixels are read from the picture with x0 and y0
    // added.
    std::vector<int> seen(std::size_t(w * h), 0);
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[std::size_t(y * w + x)] || !test(QColor::fromRgb(image.pixel(x0 + x, y0 + y)))) continue;
            // A flood fill from the first unvisited matching pixel. The explicit stack keeps a
            // blob of many thousand pixels from becoming that many nested calls.
            std::vector<QPoint> stack{{x, y}};
            seen[std::size_t(y * w + x)] = 1;
            int size = 0;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++size;
                for (QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    // The bounds are tested before the flag is read, which keeps the index valid.
                    // Neighbours outside the part are ignored, so a blob crossing its edge counts
                    // only with the pixels inside.
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || seen[std::size_t(q.y() * w + q.x())]) continue;
                    if (!test(QColor::fromRgb(image.pixel(x0 + q.x(), y0 + q.y())))) continue;
                    // Marked when pushed and not when popped; otherwise a pixel reached from two
                    // neighbours would be stacked twice and counted twice in the size.
                    seen[std::size_t(q.y() * w + q.x())] = 1;
                    stack.push_back(q);
                }
            }
            count += size >= minimum;
        }
    return count;
}

// The painting's coarse colour rule, from what it shows. Each catches a painting drawn blank,
// upside down or under another painting's id.
using Check = std::function<void(const QImage&)>;
// Built on the first call and kept. The rules are run on 640 by 400 pictures, and limits given in
// pixels, such as blob sizes and 32-pixel blocks, hold for that size only.
const std::map<QString, Check>& checks() {
    static const std::map<QString, Check> table{
        {"cabin",
         [](const QImage& i) {
             EXPECT_GT(Region(i, QRectF(0.3, 0.35, 0.4, 0.4)).share(warmYellow), 0.01) << "lit windows near the middle";
             // The top three tenths must be darker than the bottom fifth by more than 60 luminance
             // steps, which a picture drawn upside down cannot meet.
             EXPECT_LT(Region(i, QRectF(0, 0, 1, 0.3)).mean(lum) + 60, Region(i, QRectF(0, 0.8, 1, 0.2)).mean(lum)) << "sky darker than snow";
         }},
        {"snowday",
         [](const QImage& i) {
             EXPECT_GT(Region(i, QRectF(0, 0.5, 1, 0.5)).share(nearWhite), 0.85) << "bright white lower half";
             EXPECT_GT(Region(i, QRectF(0, 0, 1, 0.5)).mean([](const QColor& c) { return c.blue() - c.red(); }), 40) << "blue upper half";
         }},
        {"village",
         [](const QImage& i) {
             // Specks under 4 pixels do not count as windows, and windows that touch count as one.
             EXPECT_GE(blobs(i, QRectF(0, 0.35, 1, 0.4), warmYellow, 4), 15) << "many small lit windows in the middle band";
             const Region sky{i, {0, 0, 1, 0.25}};
             EXPECT_LT(sky.mean(lum), 60);
             EXPECT_GT(sky.mean([](const QColor& c) { return c.blue() - c.red(); }), 25) << "a dark blue sky";
         }},
        {"treefarm",
         [](const QImage& i) {
             // One counter for each class that hueClass() returns. The saturation floor is lower
             // than in saturated() and has no brightness limit, so dark and muted greens take part
             // too.
             std::array<double, 5> classes{};
             Region(i, QRectF(0, 0.4, 1, 0.25)).each([&](const QColor& c, int, int) {
                 if (c.hsvSaturationF() > 0.3 && hueClass(c) >= 0) ++classes[std::size_t(hueClass(c))];
             });
             EXPECT_EQ(std::max_element(classes.begin(), classes.end()) - classes.begin(), 2) << "green the main hue of the middle band";
             EXPECT_GT(Region(i, QRectF(0, 0.88, 1, 0.12)).share(nearWhite), 0.95) << "a white foreground";
         }},
        {"sweater",
         [](const QImage& i) {
             // The dominant colour of each row, top to bottom, changes band by band and takes
             // in red, cream and green.
             std::vector<int> rows;
             // Every fourth row is enough to follow the bands: 100 samples from 400 rows.
             for (int y = 0; y < i.height(); y += 4) {
                 std::array<int, 3> n{};
                 for (int x = 0; x < i.width(); ++x) {
                     const QColor c = QColor::fromRgb(i.pixel(x, y));
                     // The counters stand for red, cream and green in that order. Cream has to be
                     // tested first: a warm cream such as (240, 175, 140) also has red more than
                     // 60 above green and would otherwise be counted as red.
                     if (nearWhite(c) || (c.red() > 180 && c.green() > 160 && c.blue() > 130)) ++n[1];
                     else if (c.red() > c.green() + 60) ++n[0];
                     else if (c.green() > c.red() + 20) ++n[2];
                 }
                 rows.push_back(int(std::max_element(n.begin(), n.end()) - n.begin()));
             }
             int changes = 0;
             // Counts places where the dominant colour differs from the sample above. Eight
             // changes mean at least nine bands, however many colours repeat.
             for (std::size_t k = 1; k < rows.size(); ++k) changes += rows[k] != rows[k - 1];
             EXPECT_GE(changes, 8);
             for (int colour : {0, 1, 2}) EXPECT_NE(std::find(rows.begin(), rows.end(), colour), rows.end()) << colour;
             // A fine texture everywhere: every 32-pixel block has strong neighbour differences.
             for (int by = 0; by + 32 <= i.height(); by += 32)
                 for (int bx = 0; bx + 32 <= i.width(); bx += 32) {
                     double d = 0;
                     // The inner loop stops one column early so that each pair of neighbours lies
                     // within the block, hence 32 * 31 pairs. The mean difference has to exceed 4,
                     // which a plain filled area does not reach.
                     for (int y = by; y < by + 32; ++y)
                         for (int x = bx; x < bx + 31; ++x) d += std::abs(luminance(i.pixel(x, y)) - luminance(i.pixel(x + 1, y)));
                     // The assertion leaves this check at the first smooth block, so a flat area
                     // gives one message and not hundreds.
                     ASSERT_GT(d / (32 * 31), 4) << bx << "," << by;
                 }
         }},
        {"fireside",
         [](const QImage& i) {
             // The brightest 32-pixel block is warm and in the lower middle.
             double best = -1;
             QPoint at;
             // Blocks advance by half their size. The overlap lets a bright spot that straddles
             // two neighbouring blocks fall well inside one of the blocks between them.
             for (int by = 0; by + 32 <= i.height(); by += 16)
                 for (int bx = 0; bx + 32 <= i.width(); bx += 16) {
                     // The block is known in pixels but Region takes fractions, so it is divided
                     // by the picture's size here and multiplied back there.
                     const double m = Region(i, QRectF(bx / double(i.width()), by / double(i.height()), 32.0 / i.width(), 32.0 / i.height())).mean(lum);
                     // Remembers the block's centre, 16 pixels in from its corner. Only a strictly
                     // brighter block replaces it, so the topmost of equals is kept.
                     if (m > best) best = m, at = QPoint(bx + 16, by + 16);
                 }
             EXPECT_GT(at.x(), i.width() * 0.3);
             EXPECT_LT(at.x(), i.width() * 0.7);
             EXPECT_GT(at.y(), i.height() * 0.5);
             const QColor c = QColor::fromRgb(i.pixel(at));
             EXPECT_GT(c.red(), c.blue() + 60) << "warm";
             const Region all{i, {0, 0, 1, 1}};
             EXPECT_GT(all.mean([](const QColor& c) { return c.red() - c.blue(); }), 15) << "red above blue";
         }},
        {"aurora",
         [](const QImage& i) {
             const double upper = Region(i, QRectF(0, 0, 1, 0.5)).share(green);
             // The reflection is judged by a looser green, with a floor of 50 in place of 90. The
             // comparison of the two areas further down uses the strict green for both, so that
             // the shares are like for like.
             const double lowest = Region(i, QRectF(0, 0.75, 1, 0.25)).share([](const QColor& c) { return c.green() > c.red() + 15 && c.green() > 50; });
             EXPECT_GT(upper, 0.08) << "bright greens above";
             EXPECT_GT(lowest, 0.03) << "their reflection below";
             EXPECT_LT(Region(i, QRectF(0, 0.75, 1, 0.25)).share(green), upper) << "dimmer below";
             EXPECT_LT(Region(i, QRectF(0, 0, 1, 1)).mean(lum), 70) << "dark overall";
         }},
        {"candy",
         [](const QImage& i) {
             const Region all{i, {0, 0, 1, 1}};
             const double white = all.share(nearWhite);
             std::array<double, 5> classes{};
             all.each([&](const QColor& c, int, int) {
                 // The hue test guards the index, since hueClass() can return -1.
                 if (saturated(c) && hueClass(c) >= 0) ++classes[std::size_t(hueClass(c))];
             });
             // The counters are doubles, so this is no integer division. It is red's share of the
             // whole picture, not of the coloured pixels: 0.03 of 640 by 400 is 7680 pixels.
             const double red = classes[0] / (i.width() * i.height());
             EXPECT_GT(white, 0.4);
             EXPECT_GT(red, 0.03);
             EXPECT_EQ(std::max_element(classes.begin(), classes.end()) - classes.begin(), 0) << "red before every other hue";
         }},
        {"sleigh",
         [](const QImage& i) {
             // The bright disc: its pixels' centre lies in the upper middle, and there are dark
             // pixels inside its radius.
             double n = 0, sx = 0, sy = 0;
             // Sums the positions of all bright pixels; divided by their number they give the
             // centre of the disc. Bright pixels elsewhere would pull that centre away from it.
             Region(i, QRectF(0, 0, 1, 1)).each([&](const QColor& c, int x, int y) {
                 if (lum(c) > 200) ++n, sx += x, sy += y;
             });
             // Stops before the divisions below if there is hardly any bright area. At 640 by 400
             // the limit is 12800 pixels.
             ASSERT_GT(n, 0.05 * i.width() * i.height());
             const QPointF centre(sx / n, sy / n);
             EXPECT_NEAR(centre.x(), i.width() * 0.5, i.width() * 0.1);
             EXPECT_LT(centre.y(), i.height() * 0.5);
             // The radius of a circle with the same area as the bright pixels: 12800 pixels give
             // about 64. Silhouettes cut out of the disc make the estimate a little smaller than
             // the disc itself.
             const double radius = std::sqrt(n / M_PI);
             int dark = 0;
             Region(i, QRectF(0, 0, 1, 1)).each([&](const QColor& c, int x, int y) {
                 // Looks only within 80 percent of the radius, so the dark sky just outside the
                 // rim is not taken for a silhouette when centre or radius is slightly off.
                 if (std::hypot(x - centre.x(), y - centre.y()) < radius * 0.8 && lum(c) < 50) ++dark;
             });
             EXPECT_GT(dark, 200) << "the silhouettes across the disc";
         }},
        {"nook",
         [](const QImage& i) {
             const Region middle{i, {0.35, 0.2, 0.3, 0.35}};
             EXPECT_GT(middle.mean([](const QColor& c) { return c.blue() - c.red(); }), 30) << "blue night in the window";
             EXPECT_LT(middle.mean(lum), 110);
             // The left fifth, the right fifth and the top tenth are checked one by one, so a warm
             // wall on one side cannot make up for a cold one on the other.
             for (QRectF side : {QRectF(0, 0, 0.2, 1), QRectF(0.8, 0, 0.2, 1), QRectF(0, 0, 1, 0.1)})
                 EXPECT_GT(Region(i, side).mean([](const QColor& c) { return c.red() - c.blue(); }), 20) << "warm browns around";
             // Lights along the frame's top edge.
             EXPECT_GE(blobs(i, QRectF(0.25, 0.1, 0.5, 0.1), [](const QColor& c) { return c.red() > 230 && c.green() > 180 && c.blue() < 200; }, 3), 8);
         }},
        {"cookies",
         [](const QImage& i) {
             const Region all{i, {0, 0, 1, 1}};
             std::array<double, 5> classes{};
             all.each([&](const QColor& c, int, int) {
                 if (c.hsvSaturationF() > 0.25 && hueClass(c) >= 0) ++classes[std::size_t(hueClass(c))];
             });
             EXPECT_EQ(std::max_element(classes.begin(), classes.end()) - classes.begin(), 1) << "warm browns the main hue";
             // Stricter than nearWhite(), with every channel above 235, so that pale dough or a
             // light plate is less likely to count. The two limits allow more than 512 and fewer
             // than 12800 pixels at 640 by 400.
             const double white = all.share([](const QColor& c) { return std::min({c.red(), c.green(), c.blue()}) > 235; });
             EXPECT_GT(white, 0.002) << "icing";
             EXPECT_LT(white, 0.05) << "in thin lines, not areas";
         }},
        {"ornaments",
         [](const QImage& i) {
             EXPECT_LT(Region(i, QRectF(0, 0, 1, 1)).mean(lum), 80) << "a dark ground";
             int hues = 0;
             // Visits classes 0 to 3 only; violet and pink are not asked for. Each class adds at
             // most 1, so reaching 4 means that every one of them has a blob of at least 1500
             // pixels, the area of a disc about 44 pixels across.
             for (int h = 0; h < 4; ++h)
                 hues += blobs(i, QRectF(0, 0, 1, 1), [h](const QColor& c) { return c.hsvSaturationF() > 0.6 && c.valueF() > 0.35 && hueClass(c) == h; }, 1500) > 0;
             EXPECT_GE(hues, 4) << "large round blobs of red, gold, green and blue";
         }},
    };
    return table;
}

} // namespace

TEST(WallpaperArt, TheTwelveInOrderWithTheirNames) {
    const std::vector<std::pair<QString, QString>> expected{
        {"cabin", "Cabin"},    {"snowday", "Snow Day"},      {"village", "Village"}, {"treefarm", "Tree Farm"},
        {"sweater", "Sweater"}, {"fireside", "Fireside"},     {"aurora", "Northern Lights"}, {"candy", "Candy Cane"},
        {"sleigh", "Moonlit Sleigh"}, {"nook", "Window Seat"}, {"cookies", "Cookies"}, {"ornaments", "Ornaments"}};
    // The sizes must agree before the loop, which indexes the list by the positions expected here.
    // The order is part of what is checked, not just the set.
    ASSERT_EQ(Wallpapers::all().size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(Wallpapers::all()[k].id, expected[k].first);
        EXPECT_EQ(Wallpapers::all()[k].name, expected[k].second);
    }
    // Near misses of a real id: other case, a trailing space, a file ending, a path and a longer
    // word. Ids have to match exactly, and known() and draw() must agree in refusing the rest.
    for (const QString bad : {"Cabin", "cabin ", "", "cabin.heic", "../cabin", "cabinet"}) {
        EXPECT_FALSE(WallpaperArt::known(bad)) << bad.toStdString();
        EXPECT_FALSE(WallpaperArt::draw(bad, QSize(64, 40))) << bad.toStdString();
    }
    // A known id with an empty size gives no image either.
    EXPECT_FALSE(WallpaperArt::draw("cabin", QSize(0, 40)));
}

TEST(WallpaperArt, PlacementFillsAndCentres) {
    // The fractional offset has its own column because it can differ from the whole-pixel crop, as
    // the 1366 by 768 case shows.
    struct Case {
        QSize pixels;
        double scale;
        long long cropX, cropY;
        double top;
    };
    // The scale is the larger of width / 1600 and height / 1000, so the picture covers the target
    // and the excess is cut. For 2560 by 1440 that is 1.6, which makes 1600 rows, 160 too many, 80
    // for each side. For 1366 by 768 the scaled height is 853.75, an excess of 85.75; half of it
    // rounds to 43, and the 42.75 expected as top is what remains.
    const Case cases[] = {
        {{2560, 1440}, 1.6, 0, 80, 80},      // 16:9: 80 rows cut at the top and at the bottom
        {{1600, 1200}, 1.2, 160, 0, 0},      // 4:3: 160 columns each side
        {{3440, 1440}, 2.15, 0, 355, 355},   // 21:9
        {{1366, 768}, 0.85375, 0, 43, 42.75}, // the crop's origin rounded from 42.875
        {{640, 400}, 0.4, 0, 0, 0},          // the thumbnail: nothing cut
        {{3840, 2160}, 2.4, 0, 120, 120},
    };
    for (const Case& c : cases) {
        const auto at = WallpaperArt::placement(QSizeF(1600, 1000), c.pixels);
        EXPECT_DOUBLE_EQ(at.scale, c.scale) << c.pixels.width();
        EXPECT_EQ(at.cropX, c.cropX) << c.pixels.width();
        EXPECT_EQ(at.cropY, c.cropY) << c.pixels.width();
        EXPECT_DOUBLE_EQ(at.left, double(c.cropX)) << c.pixels.width();
        EXPECT_DOUBLE_EQ(at.top, c.top) << c.pixels.width();
    }
    // Halves round away from zero: a crop of 1 pixel in 1601 columns splits 0.5 → 1.
    EXPECT_EQ(WallpaperArt::placement(QSizeF(1600, 1000), QSize(1599, 1000)).cropX, 1);
}

TEST(WallpaperArt, EachPaintingShowsWhatItsTitleSays) {
    // Equal counts, together with the lookup by id below, which throws for a missing key, keep
    // paintings and rules matched one to one.
    ASSERT_EQ(checks().size(), Wallpapers::all().size());
    for (const auto& item : Wallpapers::all()) {
        SCOPED_TRACE(item.id.toStdString());
        const QImage image = drawn(item.id, QSize(640, 400));
        // Also catches a painting that was not drawn: its null image has another size, and the
        // rules must not read pixels from it.
        ASSERT_EQ(image.size(), QSize(640, 400));
        checks().at(item.id)(image);
    }
}

TEST(WallpaperArt, NoTwoAlikeAndNoneFlat) {
    // Kept in the order of the wallpaper list, so that an index here also names the painting in
    // the messages.
    std::vector<QImage> images;
    for (const auto& item : Wallpapers::all()) images.push_back(drawn(item.id, QSize(160, 100)));
    for (std::size_t a = 0; a < images.size(); ++a) {
        double sum = 0, sq = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x) {
                const double l = luminance(images[a].pixel(x, y));
                // Collects the sum and the sum of squares in one pass. The spread is the root of
                // the mean square less the squared mean: a picture half 0 and half 30 has mean 15
                // and mean square 450, so its spread is exactly 15 and just fails.
                sum += l, sq += l * l;
            }
        const double mean = sum / 16000;
        EXPECT_GT(std::sqrt(sq / 16000 - mean * mean), 15) << Wallpapers::all()[a].id.toStdString() << " is flat";
        // Starts after a, so each pair is compared once and no picture with itself.
        for (std::size_t b = a + 1; b < images.size(); ++b) {
            double d = 0;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 160; ++x) {
                    const QRgb p = images[a].pixel(x, y), q = images[b].pixel(x, y);
                    d += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
                }
            // The mean difference per channel over 16000 pixels and three channels. It compares
            // pixels at the same place, so two paintings with the same colours in another
            // arrangement still count as different.
            EXPECT_GT(d / (16000 * 3), 25) << Wallpapers::all()[a].id.toStdString() << " and " << Wallpapers::all()[b].id.toStdString();
        }
    }
}

// Drawn at twice the size and halved, a painting matches the same painting drawn at the size:
// everything is in design units, so nothing moves or changes thickness.
TEST(WallpaperArt, TheSameCompositionAtAnySize) {
    for (const auto& item : Wallpapers::all()) {
        const QImage big = drawn(item.id, QSize(2560, 1600));
        const QImage small = drawn(item.id, QSize(1280, 800));
        double total = 0, worstBlock = 0;
        // One sum for each block of 16 by 16 pixels, 80 across and 50 down, which covers 1280 by
        // 800 exactly.
        std::vector<double> blocks(std::size_t(80 * 50), 0.0);
        for (int y = 0; y < 800; ++y)
            for (int x = 0; x < 1280; ++x) {
                double d = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    auto channel = [ch](QRgb c) { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); };
                    // The mean of the four big pixels that cover one small pixel, which halves the
                    // large drawing without bringing in a scaling filter of its own.
                    const double half = (channel(big.pixel(2 * x, 2 * y)) + channel(big.pixel(2 * x + 1, 2 * y)) +
                                         channel(big.pixel(2 * x, 2 * y + 1)) + channel(big.pixel(2 * x + 1, 2 * y + 1))) / 4.0;
                    d += std::abs(half - channel(small.pixel(x, y)));
                }
                total += d / 3;
                blocks[std::size_t((y / 16) * 80 + x / 16)] += d / 3;
            }
        // A block has 256 pixels. The worst one is judged apart from the total because a small
        // detail out of place is lost in the total: one block off by 100 raises the overall mean
        // by only 0.025.
        for (double b : blocks) worstBlock = std::max(worstBlock, b / 256);
        EXPECT_LT(total / (1280 * 800), 2.0) << item.id.toStdString();
        EXPECT_LT(worstBlock, 12.0) << item.id.toStdString();
    }
}

// A sheet of the twelve thumbnails with their names, to look at: build/test-output.
TEST(WallpaperArt, ContactSheetToLookAt) {
    // Four columns and three rows. Each cell is a 640 by 400 thumbnail with 20 pixels beside it
    // and 50 below, and a margin of 20 runs round the sheet, 2660 by 1370 in all.
    QImage sheet(QSize(4 * 660 + 20, 3 * 450 + 20), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(40, 40, 46));
    QPainter p(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(Qt::white);
    for (std::size_t k = 0; k < Wallpapers::all().size(); ++k) {
        const auto& item = Wallpapers::all()[k];
        // Fills the sheet row by row: k = 6 goes to column 2, row 1, at (1340, 470).
        const QPoint at(20 + int(k % 4) * 660, 20 + int(k / 4) * 450);
        const auto thumb = WallpaperArt::draw(item.id, QSize(640, 400));
        ASSERT_TRUE(thumb);
        p.drawImage(at, *thumb);
        // The name starts 2 pixels under the picture and ends at 428 of the cell's 450, clear of
        // the next row.
        p.drawText(QRect(at.x(), at.y() + 402, 640, 26), Qt::AlignCenter, item.name);
    }
    // Ends painting on the sheet before it is saved, while the painter is still in scope.
    p.end();
    EXPECT_TRUE(sheet.save(test::outputPath("wallpapers-contact-sheet.png")));
}
