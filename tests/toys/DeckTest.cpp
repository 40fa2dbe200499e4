#include "toys/Deck.h"

#include "cli/Golden.h"
#include "support/TestPlatform.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <cmath>

namespace tw {
namespace {

// The turntable painted at `width` points and `ratio` pixels a point on a transparent picture.
QImage render(Deck& deck, DeckMotion::Pose pose, bool playing, const QImage& cover = {}, double width = 320, double ratio = 1) {
    const QSizeF size(width, width * 0.75);
    QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    deck.paint(p, QRectF(QPointF(0, 0), size), pose, playing, cover);
    return image;
}

QImage render(DeckMotion::Pose pose, bool playing, const QImage& cover = {}) {
    Deck deck;
    return render(deck, pose, playing, cover);
}

// Whether the pixel at design point `at` (a picture at one pixel a design point) is `rgb`.
::testing::AssertionResult near(const QImage& image, QPointF at, QRgb rgb, int tolerance = 6) {
    const QColor got = image.pixelColor(at.toPoint());
    const QColor want = QColor::fromRgb(rgb);
    if (got.alpha() == 255 && std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << at.x() << "," << at.y() << " " << got.name(QColor::HexArgb).toStdString()
                                         << " instead of " << want.name().toStdString();
}

QImage square(QRgb rgb) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(rgb);
    return image;
}

TEST(Deck, TheStartButtonAndLampShowWhetherMusicPlays) {
    struct Probe {
        QPointF at;
        QRgb rgb;
    };
    struct Case {
        bool playing;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        // The two bars with the face showing between them; the green lamp.
        {true, {{{31.2, 203}, 0xC9252C}, {{36.8, 203}, 0xC9252C}, {{34.2, 203}, 0xF6EBDD}, {{60, 204}, 0x57E389}}},
        // The triangle fills the middle of the face; the lamp is dark red; no halo around it.
        {false, {{{33.5, 203}, 0xC9252C}, {{36.5, 203}, 0xC9252C}, {{60, 204}, 0x7E1A21}, {{54.5, 204}, 0xC9252C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playing ? "playing" : "stopped");
        const QImage image = render({0, 0}, c.playing);
        for (const Probe& probe : c.probes) EXPECT_TRUE(near(image, probe.at, probe.rgb));
    }
    // The halo is the lamp's green laid faintly over the plinth.
    const QColor halo = render({0, 0}, true).pixelColor(54, 204);
    EXPECT_GT(halo.green(), 80);
    EXPECT_LT(halo.red(), 201);
}

TEST(Deck, TheLabelShowsTheCoverOrTheDrawnLabel) {
    const QPointF onLabel = Deck::centre + QPointF(10, 5);
    EXPECT_TRUE(near(render({0, 0}, false), onLabel, 0xC9252C));
    const QImage withCover = render({0, 0}, false, square(0x2060D0));
    EXPECT_TRUE(near(withCover, onLabel, 0x2060D0));
    EXPECT_TRUE(near(withCover, Deck::centre + QPointF(-20, 22), 0x2060D0));
    // Outside the label the record is the same with or without a cover; the dark edge is drawn
    // over the cover too.
    const QPoint grooves = (Deck::centre + QPointF(0, 50)).toPoint();
    EXPECT_EQ(withCover.pixel(grooves), render({0, 0}, false).pixel(grooves));
    const QColor edge = withCover.pixelColor((Deck::centre + QPointF(35.4, 0)).toPoint());
    EXPECT_LT(edge.blue(), 0xD0 - 20);
}

TEST(Deck, TheRecordTurnsAboutThePlatterCentre) {
    // The label's two holes lie left and right of the spindle; half a turn swaps them, a quarter
    // turn (clockwise on screen) puts them above and below.
    const QImage still = render({0, 0}, false);
    const QImage quarter = render({90, 0}, false);
    const QImage half = render({180, 0}, false);
    const QPointF left = Deck::centre + QPointF(-19.5, 0), above = Deck::centre + QPointF(0, -19.5);
    // The holes' paper at 0.9 over the red label.
    const QRgb hole = 0xF1D7CB;
    EXPECT_TRUE(near(still, left, hole, 10));
    EXPECT_TRUE(near(quarter, above, hole, 10));
    EXPECT_TRUE(near(half, left, hole, 10));
    EXPECT_TRUE(near(quarter, left, 0xC9252C, 10));
    // Outside the record nothing moves.
    EXPECT_EQ(still.copy(0, 0, 320, 10), quarter.copy(0, 0, 320, 10));
}

// The centre of the cartridge's red, on the arm drawn alone and turned by `degrees`.
QPointF cartridge(double degrees) {
    QImage image(320, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(Deck::pivot);
    p.rotate(degrees);
    p.translate(-Deck::pivot);
    Deck::draw(p, Deck::Piece::arm, false, nullptr);
    p.end();
    QPointF sum;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255 && std::abs(c.red() - 0xC9) < 8 && std::abs(c.green() - 0x25) < 8 && std::abs(c.blue() - 0x2C) < 8) {
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
        }
    return count ? sum / count : QPointF(-1e3, -1e3);
}

TEST(Deck, TheArmReachesTheRimAtTheStartAndInwardsAtTheEnd) {
    struct Case {
        double degrees, distance;
    } const cases[] = {{19.5, 94}, {27, 76}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        const QPointF d = cartridge(c.degrees) - Deck::centre;
        EXPECT_NEAR(std::hypot(d.x(), d.y()), c.distance, 3);
    }
    // Parked, the head lies beside the platter, beyond the record's rim.
    const QPointF parked = cartridge(0) - Deck::centre;
    EXPECT_GT(std::hypot(parked.x(), parked.y()), 120);
}

TEST(Deck, PicturesAreDrawnOncePerInput) {
    // The still parts, the label, the rim's dot, the spindle and the arm.
    const int all = 5;
    Deck deck;
    const QImage cover = square(0x2060D0);
    render(deck, {0, 0}, true, cover, 250, 2);
    EXPECT_EQ(deck.drawn, all);
    // Turning the record and the arm draws nothing anew, whatever the angles.
    for (int i = 0; i < 30; ++i) render(deck, {i * 6.5, 20 + 0.1 * i}, true, cover, 250, 2);
    EXPECT_EQ(deck.drawn, all);
    struct Step {
        const char* name;
        bool playing;
        QImage cover;
        double width, ratio;
        int drawn; // pictures drawn anew
    } const steps[] = {
        {"stopping draws the still parts", false, cover, 250, 2, 1},
        {"a copy of the same cover is the same cover", false, QImage(cover), 250, 2, 0},
        {"a new cover draws the label", false, square(0x2060D0), 250, 2, 1},
        {"no cover draws the label", false, QImage(), 250, 2, 1},
        {"the same inputs again draw nothing", false, QImage(), 250, 2, 0},
        {"a new scale draws all", false, QImage(), 250, 1, all},
        {"a new size draws all", false, QImage(), 320, 1, all},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int before = deck.drawn;
        render(deck, {45, 10}, s.playing, s.cover, s.width, s.ratio);
        EXPECT_EQ(deck.drawn - before, s.drawn);
    }
}

// The four pieces drawn straight onto the picture, each turned as the pose says: what the
// frame's pictures put together must look like.
// `turn` is applied to the painter first.
QImage drawnDirectly(DeckMotion::Pose pose, bool playing, const QImage& cover, QPointF origin, double width, double ratio,
                     const QTransform& turn) {
    QImage image((QSizeF(origin.x() + width, origin.y() + width * 0.75) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double k = width / Deck::designWidth;
    auto place = [&](Deck::Piece piece, double degrees, QPointF about) {
        p.setTransform(turn);
        p.translate(origin);
        p.scale(k, k);
        p.translate(about);
        p.rotate(degrees);
        p.translate(-about);
        Deck::draw(p, piece, playing, cover.isNull() ? nullptr : &cover);
    };
    place(Deck::Piece::deck, 0, {});
    place(Deck::Piece::record, pose.angle, Deck::centre);
    place(Deck::Piece::shine, 0, {});
    place(Deck::Piece::arm, pose.arm, Deck::pivot);
    return image;
}

TEST(Deck, AFrameLooksLikeThePiecesDrawnDirectly) {
    struct Case {
        const char* name;
        DeckMotion::Pose pose;
        bool playing;
        bool cover;
        QPointF origin; // where the turntable stands, in points
        double ratio;
        bool upsideDown = false; // a painter turned half round
    } const cases[] = {
        {"at rest", {0, 0}, false, false, {0, 0}, 1},
        {"turning, on a fraction of a point", {123.4, 21}, true, false, {16, 16.25}, 1},
        {"turning at two pixels a point", {307.9, 26.3}, true, false, {16, 16.25}, 2},
        {"with a cover", {61.7, 19.5}, true, true, {3.5, 7.75}, 2},
        {"on a painter turned upside down", {200.5, 22}, true, false, {16, 16.25}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage cover = c.cover ? square(0x30A050) : QImage();
        const double width = 250;
        QImage framed((QSizeF(c.origin.x() + width, c.origin.y() + width * 0.75) * c.ratio).toSize(),
                      QImage::Format_ARGB32_Premultiplied);
        framed.setDevicePixelRatio(c.ratio);
        framed.fill(Qt::transparent);
        const QSizeF points = QSizeF(framed.size()) / c.ratio;
        const QTransform turn =
            c.upsideDown ? QTransform().translate(points.width(), points.height()).rotate(180) : QTransform();
        {
            Deck deck;
            QPainter p(&framed);
            p.setTransform(turn);
            deck.paint(p, QRectF(c.origin, QSizeF(width, width * 0.75)), c.pose, c.playing, cover);
        }
        const QImage direct = drawnDirectly(c.pose, c.playing, cover, c.origin, width, c.ratio, turn);
        ASSERT_EQ(framed.size(), direct.size());
        // Edges differ by the resampling of a turned picture, a little across a few pixels; a
        // piece out of place, or a still picture off by a fraction of a pixel, differs a lot
        // along its whole outline.
        int far = 0;
        for (int y = 0; y < framed.height(); ++y)
            for (int x = 0; x < framed.width(); ++x) far += test::channelDistance(framed.pixel(x, y), direct.pixel(x, y)) > 64;
        EXPECT_LE(far, 100) << "pixels far apart";
    }
}

TEST(Deck, TheRimsDotsTurnWithTheRecord) {
    // At two pixels a design point a dot is 3.6 pixels across; the dots stand 6° apart, so one
    // at the turned angle and none half way to the next.
    const double ratio = 2;
    struct Case {
        double angle;
    } const cases[] = {{0}, {3}, {123.4}, {359}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Deck deck;
        const QImage image = render(deck, {c.angle, 0}, true, {}, 320, ratio);
        for (double at : {-90.0, 0.0, 48.0, 210.0}) {
            auto probe = [&](double degrees) {
                const double t = degrees * M_PI / 180;
                return image.pixelColor((QPointF(Deck::centre + 99.6 * QPointF(std::cos(t), std::sin(t))) * ratio).toPoint());
            };
            // The dot's grey against the platter's near black.
            EXPECT_GT(probe(at + c.angle).green(), 0x48) << at;
            EXPECT_LT(probe(at + c.angle + 3).green(), 0x38) << at;
        }
    }
}

TEST(Deck, TheSamePictureEveryTimeAtEveryScale) {
    for (double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        Deck a, b;
        const QImage first = render(a, {123.4, 21}, true, square(0x30A050), 250, ratio);
        const QImage second = render(b, {123.4, 21}, true, square(0x30A050), 250, ratio);
        EXPECT_EQ(first, second);
        first.save(test::outputPath(QStringLiteral("turntable-%1x.png").arg(ratio)));
        // The plinth fills the frame but for its rounded corners, at every scale.
        const double k = 250 / 320.0 * ratio;
        auto alpha = [&](double x, double y) { return first.pixelColor(int(x * k), int(y * k)).alpha(); };
        EXPECT_EQ(alpha(1, 1), 0);
        EXPECT_EQ(alpha(318, 238), 0);
        for (QPointF at : {QPointF(8, 150), QPointF(310, 150), QPointF(160, 232), QPointF(160, 6)}) EXPECT_EQ(alpha(at.x(), at.y()), 255);
    }
}

TEST(Deck, TheStartButtonAndTheRecordToggle) {
    const QSizeF size(250, 187.5);
    const double k = 250 / 320.0;
    struct Case {
        const char* name;
        QPointF at; // design points
        bool toggles;
    } const cases[] = {
        {"the start button's middle", {34, 204}, true},
        {"the start button's edge", {34 + 16.5, 204}, true},
        {"the record's middle", Deck::centre, true},
        {"near the record's rim", Deck::centre + QPointF(0, -95), true},
        {"the plinth past the rim", Deck::centre + QPointF(70, -70), false},
        {"the speed pill", {81.5, 204}, false},
        {"the tonearm's base", {268, 48}, false},
        {"the badge", {24, 24}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Deck::toggles(c.at * k, size), c.toggles);
    }
}

} // namespace
} // namespace tw
