// A bulb drawn from its composed body (the unlit bulb with its glass's light over it, one picture
// per level) and its upright halo: the same picture as the halo, the unlit bulb and the lit glass
// drawn one over the other, turned with the bulb.
#include "gfx/Renderer.h"
#include "lights/BulbArt.h"
#include "lights/BulbHolders.h"
#include "lights/Lumvine.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tw {
namespace {

const RGB red{0.86, 0.12, 0.16};
const RGB socket{0.2, 0.3, 0.2};

// The glass over the unlit bulb at `light`, as one picture.
QImage lightedBody(const BulbSprites& s, double light) {
    QImage out = s.base.copy();
    QPainter p(&out);
    p.setOpacity(light);
    p.drawImage(0, 0, s.lit);
    return out;
}

// The bulb as plain layers with contents: the halo, and the unlit bulb and the glass either one
// over the other, as they were drawn before, or composed first (`composed`).
LayerPtr reference(const BulbSprites& s, double scale, QPointF at, double angle, double size, double light, double halo,
                   bool composed) {
    auto root = Layer::make();
    root->setBounds(QRectF(0, 0, 140, 120));
    auto holder = Layer::make();
    holder->setPosition(at);
    const double c = std::cos(angle) * size, n = std::sin(angle) * size;
    holder->setTransform(QTransform(c, n, -n, c, 0, 0));
    const QRectF body(-s.size.width() / 2, -s.size.height(), s.size.width(), s.size.height());
    const double r = s.haloRadius;
    struct Part {
        QImage image;
        QRectF frame;
        double opacity;
    };
    std::vector<Part> parts{Part{s.halo, QRectF(-r, -s.glassCenter - r, 2 * r, 2 * r), halo}};
    if (composed) {
        parts.push_back(Part{lightedBody(s, light), body, 1});
    } else {
        parts.push_back(Part{s.base, body, 1});
        parts.push_back(Part{s.lit, body, light});
    }
    for (const Part& p : parts) {
        auto l = Layer::make();
        l->setContentsScale(scale);
        l->setContentsGravity(Gravity::resize);
        l->setContents(p.image);
        l->setFrame(p.frame);
        l->setOpacity(p.opacity);
        holder->addSublayer(l);
    }
    root->addSublayer(holder);
    return root;
}

struct BodyBulb {
    LayerPtr root = Layer::make();
    BulbHolders holders;
    BodyBulb(const BulbSprites& s, double scale, QPointF at, double angle, double size, double light, double halo) {
        root->setBounds(QRectF(0, 0, 140, 120));
        holders.resizeBulbs(*root, 1, scale);
        holders.dressBulb(0, s, scale);
        holders.placeBulb(0, at, angle, size, 1 / scale);
        holders.lits[0]->setOpacity(light);
        holders.halos[0]->setOpacity(halo);
    }
};

struct Difference {
    int worst = 0;
    double weight = 0, referenceWeight = 0;
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            d.weight += qAlpha(p) + qRed(p) + qGreen(p) + qBlue(p);
            d.referenceWeight += qAlpha(q) + qRed(q) + qGreen(q) + qBlue(q);
            d.worst = std::max({d.worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return d;
}

TEST(BulbBody, DrawsTheBulbAsItsThreePicturesOneOverTheOther) {
    struct Case {
        BulbStyle style;
        double scale, angle, light, halo;
        QPointF at;
    };
    const Case cases[] = {
        {BulbStyle::classic, 1, 0, 1, 0.95, {70, 80}},
        {BulbStyle::classic, 1, 0.21, 0.35, 0.2, {70.4, 79.7}},
        {BulbStyle::classic, 2, -0.4, 0.62, 0.4, {65.13, 81.9}},
        {BulbStyle::globe, 1, 0.33, 0, 0, {71.6, 84.2}},  // dark: the unlit bulb alone
        {BulbStyle::globe, 1.5, -0.12, 0.8, 0.6, {70, 80.5}},
        {BulbStyle::fairy, 2, 0.5, 0.9, 0.85, {68.9, 60.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.style).toStdString() << " scale " << c.scale << " angle " << c.angle
                                        << " light " << c.light);
        const BulbSprites& s = BulbArt::sprites(c.style, red, socket, c.scale);
        const double size = bulbScale(c.style);
        BodyBulb bulb(s, c.scale, c.at, c.angle, size, c.light, c.halo);
        const QImage mine = renderImage(*bulb.root, c.scale, 0);
        const QImage composed = renderImage(*reference(s, c.scale, c.at, c.angle, size, c.light, c.halo, true), c.scale, 0);
        const QImage layered = renderImage(*reference(s, c.scale, c.at, c.angle, size, c.light, c.halo, false), c.scale, 0);
        // Against the body composed first and sampled the general way: the halo placed to an
        // eighth of a pixel, a few levels here and there.
        const Difference d = compare(mine, composed);
        ASSERT_GT(d.referenceWeight, 0);
        EXPECT_LE(d.worst, 6);
        EXPECT_NEAR(d.weight, d.referenceWeight, 0.01 * d.referenceWeight);
        // Against the glass drawn over the sampled bulb: the same light but at the glass's
        // edge, where two samples of one half-covered pixel laid one over the other made it look
        // more covered than it is.
        const Difference e = compare(mine, layered);
        EXPECT_NEAR(e.weight, e.referenceWeight, 0.03 * e.referenceWeight);
    }
}

TEST(BulbBody, AChangeOfLightRepaintsTheBodyWithTheNewLevel) {
    const BulbSprites& s = BulbArt::sprites(BulbStyle::classic, red, socket, 1);
    BodyBulb bulb(s, 1, QPointF(70, 80), 0.2, bulbScale(BulbStyle::classic), 0.3, 0.5);
    Renderer renderer(bulb.root, 1);
    QImage window(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::transparent);
    auto frame = [&](double now) {
        const QRegion damage = renderer.damage(now).toQRegion();
        QPainter p(&window);
        renderer.paint(p);
        return damage;
    };
    frame(0);
    // Lights set and animated, and a glass hidden: each repaints the body, and the window then
    // shows what a whole picture of the bulb shows.
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"brighter", [&] { bulb.holders.lits[0]->setOpacity(0.9); }},
        {"darker", [&] { bulb.holders.lits[0]->setOpacity(0.05); }},
        {"animated",
         [&] {
             Animation a;
             a.key = Animation::Key::opacity;
             a.from = 1;
             a.to = 0.5;
             a.duration = 10;
             a.beginTime = 0;
             bulb.holders.lits[0]->addAnimation(a, QStringLiteral("fade"));
         }},
        {"hidden", [&] { bulb.holders.lits[0]->setHidden(true); }},
    };
    double now = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        now += 1;
        const QRegion damage = frame(now);
        const QRect body = damage.boundingRect();
        EXPECT_FALSE(damage.isEmpty());
        EXPECT_EQ(window, renderImage(*bulb.root, 1, now)) << "damage " << body.x() << "," << body.y() << " " << body.width() << "x"
                                                           << body.height();
    }
}

TEST(BulbBody, ComposedPicturesStayWithinTheirBudget) {
    std::size_t most = 0, largest = 0;
    for (double r = 0; r < 1; r += 0.02) {
        const BulbSprites& s = BulbArt::sprites(BulbStyle::globe, RGB{r, 0.5, 1 - r}, socket, 2);
        largest = std::max(largest, std::size_t(s.base.sizeInBytes()));
        for (int level = 0; level < 256; ++level) {
            const QImage& image = BulbBody::composed(s.base, s.lit, level);
            ASSERT_EQ(image.size(), s.base.size());
            most = std::max(most, BulbBody::composedBytes());
        }
    }
    EXPECT_LE(most, BulbBody::budget + largest);
    EXPECT_GT(most, BulbBody::budget / 2);  // (the case reaches the budget at all)
}

} // namespace
} // namespace tw
