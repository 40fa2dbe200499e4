// Round pictures drawn upright from pre-scaled sprites (gfx/RoundLayer.h): the same picture the
// general, sampled path draws, to an eighth of a pixel, whatever the turn.
#include "GfxTestUtil.h"

#include "gfx/RoundLayer.h"

#include <QPainter>
#include <QRadialGradient>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace tw {
namespace {

// A coloured glow fading out at its rim, as a bulb's halo: `side` pixels square.
QImage glow(int side, QColor colour = QColor(255, 120, 40)) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double r = side / 2.0;
    QRadialGradient g(QPointF(r, r), r);
    QColor c = colour;
    c.setAlphaF(0.9f);
    g.setColorAt(0, c);
    c.setAlphaF(0.2f);
    g.setColorAt(0.45, c);
    c.setAlphaF(0);
    g.setColorAt(1, c);
    p.fillRect(image.rect(), g);
    return image;
}

struct RoundStats {
    double weight = 0, x = 0, y = 0;  // alpha total and its centroid
    int covered = 0;                  // pixels with any alpha
    int worst = 0;                    // largest channel difference from the reference
};

RoundStats compareRound(const QImage& image, const QImage& reference) {
    RoundStats s;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y), q = reference.pixel(x, y);
            s.weight += qAlpha(p);
            s.covered += qAlpha(p) > 0;
            s.x += qAlpha(p) * (x + 0.5);
            s.y += qAlpha(p) * (y + 0.5);
            s.worst = std::max({s.worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    if (s.weight > 0) s.x /= s.weight, s.y /= s.weight;
    return s;
}

struct Scene {
    LayerPtr root, holder;
    LayerPtr glowLayer;
};

// A holder at `at`, turned by `angle` and scaled by `size`, holding the glow off its origin (as a
// bulb holds its halo below the socket); the glow a RoundLayer or a plain layer with contents.
Scene scene(bool round, const QImage& picture, QPointF at, double angle, double size, double opacity) {
    Scene s{test::rootOf(120, 100), Layer::make(), nullptr};
    s.holder->setPosition(at);
    const double c = std::cos(angle) * size, n = std::sin(angle) * size;
    s.holder->setTransform(QTransform(c, n, -n, c, 0, 0));
    const QRectF frame(-16, -30, 32, 32);
    if (round) {
        auto l = RoundLayer::make();
        l->setPicture(picture);
        s.glowLayer = l;
    } else {
        auto l = Layer::make();
        l->setContents(picture);
        l->setContentsGravity(Gravity::resize);
        s.glowLayer = l;
    }
    s.glowLayer->setFrame(frame);
    s.glowLayer->setOpacity(opacity);
    s.holder->addSublayer(s.glowLayer);
    s.root->addSublayer(s.holder);
    return s;
}

TEST(RoundLayer, DrawsWhatTheTurnedPictureDrawsToAnEighthOfAPixel) {
    const QImage picture = glow(64);
    struct Case {
        double angle, size, scale, opacity;
        QPointF at;
    };
    const Case cases[] = {
        {0, 1, 1, 1, {60, 60}},                 // shown at the picture's own size
        {0.3, 1.18, 1, 1, {60.37, 58.81}},      // enlarged a little, as a classic bulb's, turned
        {-1.1, 1.18, 2, 0.6, {47.2, 61.55}},    // at two pixels a point, faded
        {std::numbers::pi / 2, 0.7, 1, 1, {30.1, 40.9}},  // shrunk, a quarter turn
        {2.6, 1.1, 1.5, 0.35, {70.05, 55.5}},  // a fractional display scale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " size " << c.size << " scale " << c.scale);
        const Scene round = scene(true, picture, c.at, c.angle, c.size, c.opacity);
        const Scene plain = scene(false, picture, c.at, c.angle, c.size, c.opacity);
        const QImage mine = renderImage(*round.root, c.scale, 0);
        const QImage reference = renderImage(*plain.root, c.scale, 0);
        const RoundStats s = compareRound(mine, reference);
        const RoundStats r = compareRound(reference, reference);
        ASSERT_GT(r.weight, 0);
        // The same light, in the same place: the centre within an eighth of a pixel of the
        // sampled one (and a hair for the sampling's own rounding), and the picture's whole light
        // at the size drawn, less at most a level a pixel where it is faded (the blending rounds
        // down; the sampled path loses about 2 % so).
        EXPECT_NEAR(s.x, r.x, 0.125 + 0.03);
        EXPECT_NEAR(s.y, r.y, 0.125 + 0.03);
        const double k = 32 * c.size * c.scale / picture.width();
        const double light = compareRound(picture, picture).weight * k * k * c.opacity;
        EXPECT_NEAR(s.weight, light, 0.01 * light + (c.opacity < 1 ? s.covered : 0));
        EXPECT_NEAR(s.weight, r.weight, 0.04 * r.weight);
        // A soft glow moved by an eighth of a pixel changes no pixel by much.
        EXPECT_LE(s.worst, 12);
    }
}

TEST(RoundLayer, ARepaintInPiecesDrawsTheSamePixelsAsOneWhole) {
    const QImage picture = glow(48, QColor(80, 200, 255));
    const Scene s = scene(true, picture, QPointF(61.3, 57.8), 0.7, 1.18, 0.8);
    Renderer renderer(s.root, 1);
    renderer.damage(0);
    QImage whole(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    {
        QPainter p(&whole);
        renderer.paint(p, QRegion(whole.rect()));
    }
    // Two bands that cut the glow; the pixels outside each band stay as they were (a marker).
    QImage pieces(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    pieces.fill(qRgba(0, 0, 0, 0));
    const QRect top(0, 0, whole.width(), 47), rest(0, 47, whole.width(), whole.height() - 47);
    for (const QRect& band : {top, rest}) {
        QImage marked = pieces;
        {
            QPainter p(&pieces);
            renderer.paint(p, QRegion(band));
        }
        for (int y = 0; y < pieces.height(); ++y)
            for (int x = 0; x < pieces.width(); ++x)
                if (!band.contains(x, y)) {
                    ASSERT_EQ(pieces.pixel(x, y), marked.pixel(x, y)) << x << "," << y;
                }
    }
    EXPECT_EQ(pieces, whole);
}

// A halo whose light changes repaints only where the new light draws differently, and the window's
// picture stays what a whole repaint of the same frame draws, byte for byte; where anything else
// changed with the light, or something over the layer fades it too, the whole halo repaints.
TEST(RoundLayer, ANewLightRepaintsOnlyThePixelsItChanges) {
    struct Case {
        const char* what;
        double scale, opacity;
        // One frame's change after the first frame, given the time; applied three times.
        std::function<void(Scene&, double)> change;
        bool onlyChanged;  // repaints less than the halo's whole box each time
    };
    auto light = [](double step) { return [step](Scene& s, double) { s.glowLayer->setOpacity(s.glowLayer->opacity() - step); }; };
    // The lights stay within 171 ... 255 of 256, where a channel of 1, 2 or 3 always comes out as
    // 0, 1 or 2: the glow's faintest rim does not change.
    const Case cases[] = {
        {"a step of a few levels", 1, 0.9, light(0.02), true},
        {"a larger step, at two pixels a point", 2, 0.96, light(0.08), true},
        {"a step up", 1.5, 0.7, light(-0.05), true},
        {"the light fading over the frames as an animation", 1, 0.9,
         [](Scene& s, double t) {
             if (s.glowLayer->hasAnimations()) return;
             Animation fade;
             fade.key = Animation::Key::opacity;
             fade.duration = 1;
             fade.from = 0.9;
             fade.to = 0.75;
             fade.beginTime = t - 0.1;
             s.glowLayer->addAnimation(fade, QStringLiteral("fade"));
         },
         true},
        {"under a holder that fades it too", 1, 0.9,
         [](Scene& s, double t) {
             s.holder->setOpacity(1 - t / 2);
             s.glowLayer->setOpacity(s.glowLayer->opacity() - 0.03);
         },
         false},
        {"moved a little as it changes", 1, 0.9,
         [](Scene& s, double) {
             s.holder->setPosition(s.holder->position() + QPointF(0.4, 0));
             s.glowLayer->setOpacity(s.glowLayer->opacity() - 0.03);
         },
         false},
        {"given another picture as it changes", 1, 0.9,
         [](Scene& s, double t) {
             static_cast<RoundLayer&>(*s.glowLayer).setPicture(glow(64, QColor(40, int(100 + 100 * t) % 255, 255)));
             s.glowLayer->setOpacity(s.glowLayer->opacity() - 0.03);
         },
         false},
        {"shown again after hiding, in another light", 1, 0.9,
         [](Scene& s, double) {
             const bool hide = !s.glowLayer->isHidden();
             s.glowLayer->setHidden(hide);
             if (!hide) s.glowLayer->setOpacity(s.glowLayer->opacity() - 0.05);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s = scene(true, glow(64, QColor(255, 90, 60)), QPointF(60.3, 58.9), 0.4, 1.18, c.opacity);
        test::Target window(s.root, c.scale);
        Renderer& renderer = window.renderer;
        const QImage& shown = window.image;
        // The halo's box: every pixel it draws.
        auto boxOf = [](const QImage& image) {
            QRect box;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0) box |= QRect(x, y, 1, 1);
            return box;
        };
        window.frame(0);
        ASSERT_FALSE(boxOf(shown).isEmpty());
        for (int k = 1; k <= 3; ++k) {
            const double t = 0.2 * k;
            c.change(s, t);
            const QRegion damage = window.frame(t);
            // The whole target repainted as this frame shows it.
            QImage whole(renderer.size(), QImage::Format_ARGB32_Premultiplied);
            whole.fill(Qt::transparent);
            {
                QPainter p(&whole);
                renderer.paint(p, QRegion(whole.rect()));
            }
            ASSERT_EQ(shown, whole) << "frame " << k;
            if (s.glowLayer->isHidden()) continue;
            const QRect box = boxOf(shown);
            const QRect repainted = damage.boundingRect() & box;
            ASSERT_FALSE(repainted.isEmpty()) << "frame " << k;
            const double share = double(repainted.width()) * repainted.height() / (double(box.width()) * box.height());
            if (c.onlyChanged) EXPECT_LT(share, 0.97) << "frame " << k;
            else EXPECT_EQ(repainted, box) << "frame " << k;
        }
    }
}

// Which of a sprite's pixels a new alpha changes: exactly those where some channel c gives
// another c × alpha >> 8, boxed.
TEST(RoundLayer, TheChangedPixelsOfASpriteAreThoseWhoseCopyDiffers) {
    const QImage picture = glow(40, QColor(200, 60, 250));
    QPoint at;
    const RoundSprites::Sprite* s = RoundSprites::upright(picture, 47.2, 47.2, 3.25, 5.5, at);
    ASSERT_NE(s, nullptr);
    const QImage& image = s->image;
    struct Step {
        int from, to;
    };
    for (const Step& step : {Step{200, 205}, Step{205, 200}, Step{100, 101}, Step{256, 230}, Step{0, 40}, Step{120, 120}}) {
        QRect expected;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int c = int((p >> shift) & 0xff);
                    if (((c * step.from) >> 8) != ((c * step.to) >> 8)) expected |= QRect(x, y, 1, 1);
                }
            }
        EXPECT_EQ(RoundSprites::changedPixels(*s, step.from, step.to), expected) << step.from << " to " << step.to;
    }
    // A step of a few levels leaves the faint rim as it was.
    const QRect few = RoundSprites::changedPixels(*s, 200, 205);
    EXPECT_LT(few.width() * few.height(), image.width() * image.height());
}

TEST(RoundLayer, AMirroredOrStretchedMapDrawsTheGeneralWay) {
    const QImage picture = glow(40);
    for (const QTransform& t : {QTransform(-1, 0, 0, 1, 0, 0), QTransform(1.4, 0, 0, 0.8, 0, 0), QTransform(1, 0.3, 0, 1, 0, 0)}) {
        Scene round = scene(true, picture, QPointF(60, 60), 0, 1, 1);
        Scene plain = scene(false, picture, QPointF(60, 60), 0, 1, 1);
        round.holder->setTransform(t);
        plain.holder->setTransform(t);
        EXPECT_EQ(renderImage(*round.root, 1, 0), renderImage(*plain.root, 1, 0)) << t.m11() << " " << t.m12() << " " << t.m22();
    }
}

TEST(RoundLayer, TheSpritesStayWithinTheirBudget) {
    // Many pictures, each at many sizes: the kept sprites never hold more than the budget and
    // the last additions, and drawing goes on after they are forgotten.
    std::vector<QImage> pictures;
    for (int i = 0; i < 6; ++i) pictures.push_back(glow(200 + i, QColor(40 * i, 100, 200)));
    std::size_t most = 0;
    for (int round = 0; round < 2; ++round)
        for (const QImage& p : pictures)
            for (int px = 0; px < RoundSprites::phases; ++px)
                for (int py = 0; py < RoundSprites::phases; ++py) {
                    QPoint at;
                    const RoundSprites::Sprite* s =
                        RoundSprites::upright(p, 300 + round, 300 + round, 10 + px / 4.0, 20 + py / 4.0, at);
                    ASSERT_NE(s, nullptr);
                    EXPECT_FALSE(s->image.isNull());
                    most = std::max(most, RoundSprites::bytes());
                }
    // At most one picture's source (doubled once) and one sprite past the budget before all
    // are forgotten.
    EXPECT_LE(most, RoundSprites::budget + std::size_t(4) * (412 * 412 + 303 * 303));
    EXPECT_GT(most, RoundSprites::budget / 2);  // (the case reaches the budget at all)
    QPoint at;
    EXPECT_EQ(RoundSprites::upright(pictures[0], RoundSprites::largestSide + 1, 60, 0, 0, at), nullptr);
    EXPECT_EQ(RoundSprites::upright(pictures[0], std::nan(""), 60, 0, 0, at), nullptr);
    EXPECT_EQ(RoundSprites::upright(pictures[0], 60, 60, 1e300, 0, at), nullptr);
}

} // namespace
} // namespace tw
