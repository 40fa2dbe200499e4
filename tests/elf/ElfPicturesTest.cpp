// Pictures of the elf: every option showing where it lies and nowhere else, probes at the
// numbers the painter's layers give, every pose of the sprite folder and the home rendering the
// same twice, the framed previews' sizes, golden copies of a few figures, and the sheets written
// to look at.
#include "app/SplitMix.h"
#include "cli/ElfSheet.h"
#include "elf/ElfArt.h"
#include "elf/ElfChoices.h"
#include "elf/ElfStudioView.h"
#include "support/TestPlatform.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

using namespace tw;
using Part = ElfArt::Part;

namespace {

// The whole figure at two pixels a design unit: design point (x, y) is pixel (2x, 2y).
QImage wholeFigure(const ElfLook& look, const ElfPose& pose = {}) {
    return ElfArt::image(look, pose, Part::whole, QSizeF(120, 170), 2);
}

// The box, in design units, of the pixels where two pictures of the whole figure differ, and
// how many there are.
struct Changed {
    QRectF box;
    int pixels = 0;
};

Changed changed(const QImage& a, const QImage& b, const QRectF& within = QRectF(0, 0, 120, 170)) {
    Changed c;
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    const QRect px(int(within.left() * 2), int(within.top() * 2), int(within.width() * 2), int(within.height() * 2));
    for (int y = std::max(0, px.top()); y <= std::min(a.height() - 1, px.bottom()); ++y)
        for (int x = std::max(0, px.left()); x <= std::min(a.width() - 1, px.right()); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            ++c.pixels;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (c.pixels) c.box = QRectF(x0 / 2.0, y0 / 2.0, (x1 + 1 - x0) / 2.0, (y1 + 1 - y0) / 2.0);
    return c;
}

bool nearColour(const QColor& c, const RGB& want, int tolerance = 10) {
    const QColor w = want.color();
    return std::abs(c.red() - w.red()) <= tolerance && std::abs(c.green() - w.green()) <= tolerance &&
           std::abs(c.blue() - w.blue()) <= tolerance;
}

int count(const QImage& image, const QRectF& design, const std::function<bool(const QColor&)>& test) {
    int n = 0;
    for (int y = int(design.top() * 2); y < int(design.bottom() * 2); ++y)
        for (int x = int(design.left() * 2); x < int(design.right() * 2); ++x)
            n += image.pixelColor(x, y).alpha() == 255 && test(image.pixelColor(x, y));
    return n;
}

// The sixteen poses of the sprite folder.
std::vector<std::pair<QString, ElfPose>> spritePoses() {
    std::vector<std::pair<QString, ElfPose>> out;
    auto add = [&](QString name, auto set) {
        ElfPose p;
        set(p);
        out.emplace_back(std::move(name), p);
    };
    add("stand", [](ElfPose&) {});
    add("blink", [](ElfPose& p) { p.blink = true; });
    add("wave-0", [](ElfPose& p) { p.armRight = 2.1, p.mouth = 1; });
    add("wave-1", [](ElfPose& p) { p.armRight = 2.6, p.mouth = 1; });
    for (int j = 0; j < 4; ++j)
        add(QString("walk-%1").arg(j), [j](ElfPose& p) { p.stride = j * std::numbers::pi / 2, p.walking = 1, p.lean = 0.05; });
    add("cocoa", [](ElfPose& p) { p.armRight = 0.95, p.sitting = true, p.holding = 4; });
    add("sweep-0", [](ElfPose& p) { p.armLeft = 0.25, p.armRight = 0.3, p.holding = 100; });
    add("sweep-1", [](ElfPose& p) { p.armLeft = 0.25, p.armRight = 0.72, p.lean = 0.04, p.holding = 100; });
    add("cheer-0", [](ElfPose& p) { p.armLeft = 2.3, p.armRight = 2.7, p.gaze = {0, -1}, p.hop = 12, p.mouth = 1; });
    add("cheer-1", [](ElfPose& p) { p.armLeft = 2.7, p.armRight = 2.3, p.gaze = {0, -1}, p.hop = 2, p.mouth = 1; });
    add("asleep", [](ElfPose& p) { p.asleep = true, p.tilt = 0.12; });
    add("dance-0", [](ElfPose& p) { p.armLeft = 1.9, p.armRight = 0.6, p.bob = 3, p.tilt = -0.1, p.mouth = 1; });
    add("dance-1", [](ElfPose& p) { p.armLeft = 0.6, p.armRight = 1.9, p.bob = 0.5, p.tilt = 0.1, p.mouth = 1; });
    return out;
}

// The default look and the first five of seed 2026: the six looks of the sprite folder.
std::array<ElfLook, 6> spriteLooks() {
    const auto sheet = Snapshot::sheetLooks();
    std::array<ElfLook, 6> out;
    std::copy(sheet.begin(), sheet.begin() + 6, out.begin());
    return out;
}

} // namespace

TEST(ElfPictures, EveryOptionShowsWhereItLiesAndNowhereElse) {
    struct Case {
        const char* field;
        qint64 ElfLook::*member;
        int options;
        std::vector<std::pair<qint64, qint64>> outside; // a stored value out of the table, and the option it paints
        Part part;                                        // what the workshop's previews frame
        QRectF where;                                     // where its options may change the picture
    };
    const Case cases[] = {
        {"ears", &ElfLook::ears, 3, {{5, 2}, {-2, 0}}, Part::head, {0, 50, 120, 34}},
        {"eyes", &ElfLook::eyes, 4, {{7, 0}}, Part::head, {38, 64, 44, 18}},
        {"mouth", &ElfLook::mouth, 4, {{6, 0}}, Part::head, {48, 80, 24, 13}},
        {"hair", &ElfLook::hair, 8, {{9, 0}}, Part::head, {0, 54, 120, 74}},
        {"hat", &ElfLook::hat, 5, {{9, 0}}, Part::head, {0, 4, 120, 82}},
        {"hatTip", &ElfLook::hatTip, 3, {{5, 0}}, Part::head, {78, 15, 22, 21}},
        {"outfit", &ElfLook::outfit, 4, {{5, 0}}, Part::clothes, {0, 87, 120, 63}},
        {"legs", &ElfLook::legs, 3, {{5, 1}}, Part::feet, {0, 134, 120, 19}},
        {"build", &ElfLook::build, 3, {{7, 2}, {-3, 0}}, Part::whole, {0, 0, 120, 152}},
        // Held in the hand on the viewer's right.
        {"holding", &ElfLook::holding, 5, {{7, 0}}, Part::whole, {64, 90, 56, 60}},
    };
    const ElfLook base;
    for (const Case& c : cases) {
        std::vector<std::pair<qint64, qint64>> values;
        for (qint64 i = 0; i < c.options; ++i) values.emplace_back(i, i);
        for (const auto& v : c.outside) values.push_back(v);
        for (const auto& [stored, painted] : values) {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(stored));
            // Against a look with another option of the field.
            const qint64 other = painted == base.*c.member ? (painted + 1) % c.options : base.*c.member;
            ElfLook with = base, without = base;
            with.*c.member = stored;
            without.*c.member = other;
            const QImage a = wholeFigure(with), b = wholeFigure(without);
            const Changed all = changed(a, b);
            EXPECT_GT(all.pixels, 20);
            EXPECT_TRUE(c.where.contains(all.box)) << all.box.x() << "," << all.box.y() << " " << all.box.width() << "x"
                                                    << all.box.height();
            // The workshop's preview of the row shows it too.
            const QSizeF preview = c.part == Part::whole ? QSizeF(40, 56) : QSizeF(52, 52);
            EXPECT_NE(ElfArt::image(with, {}, c.part, preview, 2), ElfArt::image(without, {}, c.part, preview, 2));
            // A stored value out of the table paints as its option.
            if (stored != painted) {
                ElfLook same = base;
                same.*c.member = painted;
                if (std::string_view(c.field) == "outfit") {
                    // Outfit 5 is the tunic without the collar that belongs to outfit 0 alone.
                    EXPECT_TRUE(QRectF(30, 88, 60, 14).contains(changed(a, wholeFigure(same)).box));
                } else {
                    EXPECT_EQ(a, wholeFigure(same));
                }
            }
        }
    }
}

TEST(ElfPictures, TheLayersStandWhereThePartsPutThem) {
    const RGB gold = RGB::bytes(237, 185, 60);

    // The ground shadow: 52 design units wide standing, narrowing 0.3 a side per unit of hop to
    // at most 10 a side, widening below the ground; centred under the feet wherever he is.
    struct Shadow {
        double hop, width;
    };
    for (const Shadow& s : {Shadow{0, 52}, Shadow{20, 40}, Shadow{50, 32}, Shadow{100, 32}, Shadow{-10, 58}}) {
        SCOPED_TRACE(s.hop);
        ElfPose pose;
        pose.hop = s.hop;
        // Only the shadow is drawn at y 161 once he is off the ground.
        ElfLook look;
        const QImage image = wholeFigure(look, pose);
        const int row = 2 * 161;
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(image.pixelColor(x, row).alphaF() - 0.16f) < 0.03f) {
                if (left < 0) left = x;
                right = x;
            }
        if (s.hop >= 20) {
            EXPECT_NEAR((right + 1 - left) / 2.0, s.width, 1.0);
        }
        EXPECT_NEAR((left + right + 1) / 4.0, 60, 0.75);
    }

    // The bell of the Elf hat hangs on the viewer's right at (89.5, H − 44.5); the Santa hat's on
    // the right too, the stocking's on the left: a mirrored figure fails.
    auto goldCentre = [&](const QImage& image) {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < 2 * 60; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255 && nearColour(image.pixelColor(x, y), gold, 8)) sx += x, sy += y, ++n;
        return n ? QPointF(sx / n / 2, sy / n / 2) : QPointF(-1, -1);
    };
    const QImage pip = wholeFigure({});
    const QPointF bell = goldCentre(pip);
    EXPECT_NEAR(bell.x(), 89.5, 1.0);
    EXPECT_NEAR(bell.y(), 71 - 44.5, 1.0);
    ElfLook santa, stocking;
    santa.hat = 2;
    stocking.hat = 1;
    EXPECT_GT(goldCentre(wholeFigure(santa)).x(), 85);
    EXPECT_LT(goldCentre(wholeFigure(stocking)).x(), 35);

    // Only the big eyes show the eye colour, and any stored colour paints one.
    for (qint64 eyes : {0, 1, 2, 3}) {
        SCOPED_TRACE(eyes);
        ElfLook a, b;
        a.eyes = b.eyes = eyes;
        a.eyeColor = 2;
        b.eyeColor = 4;
        EXPECT_EQ(wholeFigure(a) == wholeFigure(b), eyes != 1);
    }

    // Glasses stay where they are while the eyes look about inside them.
    ElfLook glasses;
    glasses.glasses = true;
    ElfPose looking;
    looking.gaze = {1, 1};
    const QImage still = wholeFigure(glasses), moved = wholeFigure(glasses, looking), bare = wholeFigure({});
    int rim = 0, rimMoved = 0;
    for (int y = 2 * 60; y < 2 * 90; ++y)
        for (int x = 2 * 35; x < 2 * 85; ++x) {
            const double dx = std::min(std::abs(x / 2.0 - 48.5), std::abs(x / 2.0 - 71.5)), dy = std::abs(y / 2.0 - 74);
            if (std::hypot(dx, dy) < 6.5 || still.pixel(x, y) == bare.pixel(x, y)) continue;
            ++rim;
            rimMoved += still.pixel(x, y) != moved.pixel(x, y);
        }
    EXPECT_GT(rim, 200);
    EXPECT_EQ(rimMoved, 0);
    EXPECT_NE(still, moved);

    // The stars at phase 0: (91, H − 24), (44.5, H − 17.94), (44.5, H − 30.06), the second the
    // largest and the third the smallest.
    ElfPose dizzy;
    dizzy.stars = 0.0;
    const QImage starred = wholeFigure({}, dizzy);
    const QPointF centres[] = {{91, 71 - 24.0}, {44.5, 71 - 17.94}, {44.5, 71 - 30.06}};
    int area[3] = {0, 0, 0};
    for (int y = 2 * 30; y < 2 * 65; ++y)
        for (int x = 2 * 30; x < 2 * 105; ++x) {
            if (starred.pixel(x, y) == pip.pixel(x, y)) continue;
            int nearest = 0;
            for (int i = 1; i < 3; ++i)
                if (QLineF(QPointF(x / 2.0, y / 2.0), centres[i]).length() <
                    QLineF(QPointF(x / 2.0, y / 2.0), centres[nearest]).length())
                    nearest = i;
            if (QLineF(QPointF(x / 2.0, y / 2.0), centres[nearest]).length() < 8) ++area[nearest];
        }
    EXPECT_GT(area[1], area[0]);
    EXPECT_GT(area[0], area[2]);
    EXPECT_GT(area[2], 40);
    const QColor first = starred.pixelColor(int(2 * 91), int(2 * 47));
    EXPECT_NEAR(first.alphaF(), 0.775, 0.02); // over nothing: the star's own opacity
    EXPECT_TRUE(nearColour(first, gold, 6)) << first.name().toStdString();

    // Carried: an arm reaches up past his head in the sleeve colour.
    ElfLook navy;
    navy.outfitColor = 6;
    ElfPose held;
    held.held = true;
    const auto sleeve = [&](const QColor& c) { return nearColour(c, ElfChoices::cloth[6], 6); };
    EXPECT_GT(count(wholeFigure(navy, held), QRectF(60, 40, 60, 40), sleeve), 50);
    EXPECT_EQ(count(wholeFigure(navy), QRectF(60, 40, 60, 40), sleeve), 0);

    // Long hair hangs behind the body and stays upright when the head turns.
    ElfLook longHair;
    longHair.hair = 5;
    ElfPose turned;
    turned.tilt = 0.3;
    const QRectF below(20, 100, 80, 18);
    EXPECT_GT(count(wholeFigure(longHair), below, [](const QColor& c) { return nearColour(c, ElfChoices::hairColors[2], 6); }), 50);
    EXPECT_EQ(changed(wholeFigure(longHair, turned), wholeFigure(longHair), below).pixels, 0);
}

TEST(ElfPictures, EveryPoseOfEveryLookPaintsTheSameEachTime) {
    std::vector<std::pair<QString, ElfPose>> poses = spritePoses();
    ASSERT_EQ(poses.size(), 16u);
    for (const auto& home : Snapshot::homePoses()) poses.emplace_back(QString::fromLatin1(home.name), home.pose);
    const QImage nothing = [] {
        QImage i(240, 340, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::transparent);
        return i;
    }();
    for (const ElfLook& look : spriteLooks())
        for (const auto& [name, pose] : poses) {
            SCOPED_TRACE((look.name + " " + name).toStdString());
            const QImage a = wholeFigure(look, pose);
            EXPECT_EQ(a.size(), QSize(240, 340));
            EXPECT_GT(changed(a, nothing).pixels, 8000); // a whole elf, not a piece of one
            EXPECT_EQ(a, wholeFigure(look, pose));
        }
}

TEST(ElfPictures, PreviewsAreTheirSizeAtEveryScale) {
    struct Case {
        Part part;
        QSizeF points;
    };
    for (const Case& c : {Case{Part::head, {52, 52}}, Case{Part::clothes, {52, 52}}, Case{Part::feet, {52, 52}},
                          Case{Part::whole, {40, 56}}, Case{Part::whole, {120, 170}}})
        for (double scale : {1.0, 1.5, 2.0}) {
            const QImage image = ElfArt::image({}, {}, c.part, c.points, scale);
            EXPECT_EQ(image.size(), QSize(int(std::ceil(c.points.width() * scale)), int(std::ceil(c.points.height() * scale))));
        }
}

TEST(ElfPictures, AFewFiguresMatchTheirGoldenCopies) {
    ElfLook everything;
    everything.freckles = everything.glasses = everything.beard = true;
    everything.scarf = 3;
    everything.holding = 2;
    everything.eyes = 1;
    everything.eyeColor = 3;
    ElfPose sitting;
    sitting.sitting = true, sitting.armRight = 0.95, sitting.holding = 4;
    ElfPose held;
    held.held = true, held.dangle = 0.4, held.tilt = 0.2;
    const std::pair<const char*, QImage> figures[] = {
        {"elf-default", wholeFigure({})},
        {"elf-every-extra", wholeFigure(everything)},
        {"elf-sitting", wholeFigure({}, sitting)},
        {"elf-held", wholeFigure(everything, held)},
    };
    for (const auto& [name, picture] : figures) {
        SCOPED_TRACE(name);
        // Kept at a quarter of the size, each pixel the average of 4 by 4: rounding that differs
        // between Qt builds moves it by a few levels, a piece out of place by tens.
        const QImage reduced = picture.convertToFormat(QImage::Format_ARGB32).scaled(60, 85, Qt::IgnoreAspectRatio,
                                                                                     Qt::SmoothTransformation);
        const QString path = QStringLiteral(TW_SOURCE_DIR "/tests/elf/golden/") + name + ".png";
        if (qEnvironmentVariableIsSet("TW_UPDATE_GOLDEN")) {
            ASSERT_TRUE(reduced.save(path));
            continue;
        }
        const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(golden.size(), reduced.size()) << "no golden copy at " << path.toStdString();
        int off = 0;
        for (int y = 0; y < golden.height(); ++y)
            for (int x = 0; x < golden.width(); ++x) {
                const QRgb a = reduced.pixel(x, y), b = golden.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                off += d > 8;
            }
        EXPECT_EQ(off, 0);
        if (off) picture.save(test::outputPath(QString::fromLatin1(name) + ".png"));
    }
}

// Sheets to look at, in the tests' output folder: 48 random elves with their names; the sixteen
// sprite poses of the six sprite looks; and per workshop page every preview tile as the
// workshop frames it.
TEST(ElfPictures, SheetsToLookAt) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    auto sheet = [](QSize cells, QSizeF cell, double scale) {
        QImage image(QSize(int(cells.width() * cell.width() * scale), int(cells.height() * cell.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(255, 251, 244));
        return image;
    };

    QImage elves = sheet({8, 6}, {120, 184}, 2);
    {
        QPainter p(&elves);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        p.setFont(font);
        for (int seed = 1; seed <= 48; ++seed) {
            SplitMix rng{static_cast<std::uint64_t>(seed)};
            const ElfLook look = ElfLook::random(rng);
            const QPointF at(((seed - 1) % 8) * 120, ((seed - 1) / 8) * 184);
            ElfArt::draw(p, look, {}, QRectF(at, QSizeF(120, 170)));
            p.drawText(QRectF(at.x(), at.y() + 168, 120, 16), Qt::AlignCenter, QString("%1 · %2").arg(seed).arg(look.name));
        }
    }
    EXPECT_TRUE(elves.save(test::outputPath("elf-random-48.png")));

    const auto poses = spritePoses();
    QImage sprites = sheet({16, 6}, {120, 184}, 1);
    {
        QPainter p(&sprites);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        const auto looks = spriteLooks();
        for (int row = 0; row < 6; ++row)
            for (int i = 0; i < 16; ++i) {
                const QPointF at(i * 120, row * 184);
                ElfArt::draw(p, looks[std::size_t(row)], poses[std::size_t(i)].second, QRectF(at, QSizeF(120, 170)));
                p.drawText(QRectF(at.x(), at.y() + 168, 120, 16), Qt::AlignCenter, poses[std::size_t(i)].first);
            }
    }
    EXPECT_TRUE(sprites.save(test::outputPath("elf-sprite-poses.png")));

    for (auto page : allCases<ElfStudioView::Page>()) {
        std::vector<ElfStudioView::Choice> rows;
        for (auto& c : ElfStudioView::choices(page))
            if (c.kind == ElfStudioView::Choice::Kind::styles) rows.push_back(c);
        if (rows.empty()) continue;
        QImage tiles = sheet({8, int(rows.size())}, {70, 84}, 2);
        QPainter p(&tiles);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        p.setFont(font);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t i = 0; i < rows[r].options.size(); ++i) {
                ElfLook look;
                look.*rows[r].field = qint64(i);
                const QSizeF size = rows[r].part == Part::whole ? QSizeF(40, 56) : QSizeF(52, 52);
                const QPointF at(double(i) * 70 + (70 - size.width()) / 2, double(r) * 84 + (66 - size.height()) / 2);
                p.fillRect(QRectF(double(i) * 70 + 5, double(r) * 84 + 2, 60, 62), QColor(0, 0, 0, 14));
                // Cut to the preview's rectangle, as its widget is.
                p.save();
                p.setClipRect(QRectF(at, size));
                ElfArt::draw(p, look, {}, QRectF(at, size), rows[r].part);
                p.restore();
                p.drawText(QRectF(double(i) * 70, double(r) * 84 + 66, 70, 16), Qt::AlignCenter,
                           QString::fromLatin1(rows[r].options[i]));
            }
        p.end();
        EXPECT_TRUE(tiles.save(test::outputPath("workshop-tiles-" + rawValue(page) + ".png")));
    }
}
