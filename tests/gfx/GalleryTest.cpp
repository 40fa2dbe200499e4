// Pictures of the layer tree at work, written to the test output folder to be looked at: every
// kind of layer, mask, shadow and the drawing helpers in one scene, and the damage of a frame.
#include "GfxTestUtil.h"
#include "support/TestPlatform.h"

#include "gfx/Canvas.h"
#include "gfx/ParticleLayer.h"
#include "gfx/ShapeLayer.h"
#include "gfx/TextLayer.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tw {
namespace {

// Builds one scene holding every kind of layer, renders it to pictures for the output folder, and
// checks the few properties that can be tested by numbers. Two helpers paint artwork on a canvas,
// and buildScene hangs it in a tree of 480 × 320 points. Each test builds its own tree, so changes
// made in one do not reach another. The first test renders the tree in one go; the other two keep
// a Renderer and an image, ask for the damage of a frame, paint it, and only afterwards draw the
// damaged rectangles on top as marks.
QImage skyArt(QSizeF size) {
    Canvas c(size, 1);
    QLinearGradient g(QPointF(0, size.height()), QPointF(size.width(), 0));
    g.setColorAt(0, QColor(27, 42, 94));
    g.setColorAt(0.5, QColor(59, 46, 110));
    g.setColorAt(1, QColor(14, 21, 48));
    c.painter().fillRect(QRectF(QPointF(), size), g);
    return c.image();
}

// A small figure in y-up numbers, with a shadow on the composite and a tinted twin.
QImage giftArt(bool tinted) {
    // 22 × 22 points at 2 pixels a point give 44 × 44 pixels, so a layer showing this image needs
    // a contents scale of 2 to keep its size.
    Canvas c(QSizeF(22, 22), 2);
    c.layer(
        [&](QPainter& p) {
            QPainterPath box;
            box.addRoundedRect(QRectF(3.5, 2.5, 15, 11.5), 1.6, 1.6);
            p.fillPath(box, QColor(196, 43, 51));
            QPainterPath lid;
            lid.addRoundedRect(QRectF(2.5, 12, 17, 4.4), 1.4, 1.4);
            p.fillPath(lid, QColor(172, 38, 45));
            p.fillRect(QRectF(9.6, 2.5, 2.8, 13.9), QColor(237, 185, 60));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(237, 185, 60));
            p.drawEllipse(QRectF(4.8, 15.7, 6.4, 4.6));
            p.drawEllipse(QRectF(10.8, 15.7, 6.4, 4.6));
            // The tint colours only pixels already drawn, so it has to come last in here: a shape
            // painted after it would stay untinted.
            if (tinted) tintSourceAtop(p, QRectF(0, 0, 22, 22), QColor(27, 42, 74, 110));
        },
        Shadow{{0, -0.6}, 2.2, QColor(27, 42, 74, 107)});
    return c.image();
}

// The order of the root's sublayers is relied on by index elsewhere: sky 0, card 1, chain 2, ring
// 3, gifts 4 to 6, stripes 7, snow 8. A layer added in between shifts what the damage test moves
// and fades.
LayerPtr buildScene() {
    auto root = test::rootOf(480, 320);
    auto sky = Layer::make();
    sky->setFrame(root->bounds());
    sky->setContents(skyArt(root->bounds().size()));
    root->addSublayer(sky);

    // A card with rounded corners, a soft shadow below, and text.
    auto card = Layer::make();
    card->setFrame(QRectF(30, 170, 180, 110));
    card->setBackgroundColor(QColor(245, 245, 247));
    card->setCornerRadius(14);
    card->setShadowOpacity(0.45);
    card->setShadowRadius(12);
    card->setShadowOffset({0, -8});
    root->addSublayer(card);
    auto title = TextLayer::make();
    title->setString("Layers, y up");
    title->setFontSize(18);
    title->setForegroundColor(QColor(46, 27, 20));
    title->setAlignment(TextLayer::Alignment::center);
    // Sublayer frames count from the card's own bottom-left corner, so this line of text spans y
    // 70 to 96 of the card's 110, above the note at 46 to 64.
    title->setFrame(QRectF(0, 70, 180, 26));
    card->addSublayer(title);
    auto note = TextLayer::make();
    note->setString("bottom-left origin");
    note->setFontSize(12.5);
    note->setForegroundColor(QColor(120, 120, 130));
    note->setAlignment(TextLayer::Alignment::center);
    note->setFrame(QRectF(0, 46, 180, 18));
    card->addSublayer(note);

    // A cord with bulbs hanging from it, turned about their sockets.
    auto chain = Layer::make();
    // With the root's bounds as its frame, the chain shares the root's coordinates, so the cord's
    // points and the mask rectangles below can be given in scene numbers.
    chain->setFrame(root->bounds());
    auto cord = ShapeLayer::make();
    QPainterPath path;
    path.moveTo(240, 300);
    // The control point lies lower than both ends, so the cord sags: halfway along the curve it is
    // at (340, 275), 25 points below its ends.
    path.quadTo(330, 250, 460, 300);
    cord->setPath(path);
    cord->setFillColor(std::nullopt);
    cord->setStrokeColor(QColor(40, 70, 40));
    cord->setLineWidth(1.6);
    cord->setLineCap(Qt::RoundCap);
    chain->addSublayer(cord);
    const QColor bulbs[] = {QColor(242, 70, 58), QColor(255, 176, 46), QColor(47, 203, 110), QColor(61, 123, 255), QColor(242, 72, 155)};
    for (int i = 0; i < 5; ++i) {
        // Takes the middles of five equal steps, 0.1, 0.3, 0.5, 0.7 and 0.9, so no bulb sits on an
        // end of the cord.
        const double t = (i + 0.5) / 5;
        const QPointF at = path.pointAtPercent(t);
        auto holder = Layer::make();
        holder->setPosition(at);
        // The angles run from -0.32 to 0.32 radians. Positive is counter-clockwise with y up, so
        // the left bulbs lean left, the middle one hangs straight and the right ones lean right.
        holder->setTransform(QTransform().rotateRadians((t - 0.5) * 0.8));
        auto glass = ShapeLayer::make();
        QPainterPath g;
        g.moveTo(-2.5, -5.4);
        g.cubicTo(-5.2, -8.6, -3.5, -16.2, 0, -20.4);
        g.cubicTo(3.5, -16.2, 5.2, -8.6, 2.5, -5.4);
        g.closeSubpath();
        glass->setPath(g);
        glass->setFillColor(bulbs[i]);
        glass->setShadowOpacity(0.9);
        glass->setShadowColor(bulbs[i]);
        glass->setShadowRadius(8);
        glass->setShadowOffset({0, 0});
        glass->setShadowPath(g);
        holder->addSublayer(glass);
        auto socket = Layer::make();
        // The socket reaches down to -6.4 while the glass begins at -5.4; being added after the
        // glass, it covers the joint.
        socket->setFrame(QRectF(-2.5, -6.4, 5, 6.4));
        socket->setBackgroundColor(QColor(60, 90, 60));
        socket->setCornerRadius(1.1);
        holder->addSublayer(socket);
        chain->addSublayer(holder);
    }
    // Part of the chain passes behind a "window": masked by rectangles.
    chain->setMaskRects(std::vector<QRectF>{QRectF(0, 0, 400, 320), QRectF(400, 0, 80, 270)});
    // The two rectangles leave out the corner from x 400 and y 270 upwards. The cord's curve never
    // drops below y 275, so its end past x 400 is hidden.
    root->addSublayer(chain);

    // The trimmed stroke and the fill rule.
    auto ring = ShapeLayer::make();
    QPainterPath rings;
    rings.addEllipse(QPointF(0, 0), 40, 40);
    rings.addEllipse(QPointF(0, 0), 24, 24);
    ring->setPath(rings);
    // The circles lie one inside the other, and the odd-even rule leaves the inner one open: only
    // the band between radius 24 and 40 is filled.
    ring->setFillRule(Qt::OddEvenFill);
    ring->setFillColor(QColor(237, 185, 60, 200));
    ring->setStrokeColor(QColor(255, 255, 255));
    ring->setLineWidth(3);
    ring->setStrokeEnd(0.4);
    ring->setPosition({300, 150});
    root->addSublayer(ring);

    // Gift art from the canvas helpers, plain and tinted, one rotated.
    for (int i = 0; i < 3; ++i) {
        auto gift = Layer::make();
        gift->setContents(giftArt(i == 2));
        gift->setContentsScale(2);
        gift->setFrame(QRectF(380 + 30 * i, 120, 22, 22));
        if (i == 1) gift->setTransform(QTransform().rotateRadians(0.4).scale(1.5, 1.5));
        root->addSublayer(gift);
    }

    // A half-transparent group with an image mask: a soft window onto stripes.
    auto stripes = Layer::make();
    stripes->setFrame(QRectF(40, 30, 160, 100));
    for (int i = 0; i < 8; ++i) stripes->addSublayer(test::box(QRectF(i * 20, 0, 10, 100), i % 2 ? Qt::white : QColor(196, 43, 51)));
    auto soft = Layer::make();
    soft->setFrame(QRectF(0, 0, 160, 100));
    Canvas ellipse(QSizeF(160, 100), 1);
    ellipse.layer([](QPainter& p) { p.setPen(Qt::NoPen); p.setBrush(Qt::black); p.drawEllipse(QRectF(20, 15, 120, 70)); },
                  Shadow{{0, 0}, 16, Qt::black});
    // Only the alpha of a mask counts, so the black is never seen. The blurred shadow round the
    // ellipse is what gives the window its soft edge.
    soft->setContents(ellipse.image());
    stripes->setMask(soft);
    stripes->setOpacity(0.85);
    root->addSublayer(stripes);

    // Snow over everything.
    auto snow = ParticleLayer::make();
    snow->setFrame(root->bounds());
    // Sublayers are sorted by z position before insertion order, so the snow stays on top even if
    // other layers are added after it.
    snow->setZPosition(900);
    snow->setSeed(2024);
    snow->setEmitterShape(ParticleLayer::Shape::line);
    snow->setEmitterPosition({240, 336});
    snow->setEmitterSize({1080, 1});
    ParticleCell far;
    far.name = "far";
    far.contents = test::softDot();
    far.contentsScale = 2;
    far.scale = 0.3;
    far.scaleRange = 0.08;
    far.velocity = 40;
    far.velocityRange = 10;
    far.emissionRange = M_PI / 16;
    far.lifetime = 14;
    far.birthRate = 12;
    far.color = QColor::fromRgbF(1, 1, 1, 0.75);
    far.alphaRange = 0.2;
    far.xAcceleration = 2;
    snow->setCells({far});
    // Runs ten seconds of snow in advance so that the first picture already has flakes. At 12
    // births a second that is about 120, and ten seconds is still short of the 14 second lifetime.
    for (int i = 0; i < 600; ++i) snow->step(1.0 / 60);
    root->addSublayer(snow);
    return root;
}

TEST(Gallery, SceneOfEveryLayerKind) {
    auto root = buildScene();
    const QImage img = renderImage(*root, 2, 0);
    ASSERT_EQ(img.size(), QSize(960, 640));
    EXPECT_TRUE(img.save(test::outputPath("gfx-gallery.png")));
    // Opaque sky everywhere; the card's shadow darkens the sky just below it.
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 255);
    // Image rows count from the top, hence 320 minus the height. The card's bottom edge is at y
    // 170, so this probe is 8 points below it; the other, at 140, is 30 below, where the shadow
    // has faded, and still above the stripes, which end at 130.
    const QColor belowCard = img.pixelColor(2 * 120, 2 * (320 - 162));
    const QColor aside = img.pixelColor(2 * 120, 2 * (320 - 140));
    EXPECT_LT(belowCard.lightness(), aside.lightness());
}

TEST(Gallery, DamageOfAFrameShown) {
    auto root = buildScene();
    Renderer r(root, 2);
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    {
        r.damage(0);
        // This painter must be gone before the next one opens on the same image, which is why the
        // first frame has its own scope. That frame also has to cover everything, as a new
        // QImage's pixels are not set.
        QPainter p(&image);
        r.paint(p);
    }
    // Move the card, fade a gift: repaint only that and mark the repainted region.
    Layer* card = root->sublayers()[1].get();
    card->setPosition(card->position() + QPointF(12, -6));
    // Index 5 is the second gift, the turned and enlarged one.
    root->sublayers()[5]->setOpacity(0.4);
    // Stop the snow for this picture so only the changes show.
    for (auto& l : root->sublayers())
        if (auto* snow = dynamic_cast<ParticleLayer*>(l.get())) snow->setHidden(true);
    r.damage(1);  // the snow's hiding is damage too; take it out of the picture
    QPainter p(&image);
    r.paint(p);
    // The paint above brought the image up to date, so the next damage holds just this second move
    // and the gift's new opacity.
    card->setPosition(card->position() + QPointF(12, -6));
    root->sublayers()[5]->setOpacity(0.7);
    const QRegion d = r.damage(2).toQRegion();
    r.paint(p);
    p.setPen(QPen(QColor(255, 0, 255), 2));
    p.setBrush(QColor(255, 0, 255, 40));
    for (const QRect& rect : d) p.drawRect(rect);
    p.end();
    EXPECT_TRUE(image.save(test::outputPath("gfx-damage.png")));
    long area = 0;
    // The rectangles of a QRegion do not overlap, so their areas can simply be added up.
    for (const QRect& rect : d) area += long(rect.width()) * rect.height();
    EXPECT_LT(area, long(image.width()) * image.height() / 4);
}

TEST(Gallery, SnowfallRepaintsAroundItsDots) {
    auto root = buildScene();
    Renderer r(root, 2);
    QImage image(r.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    r.damage(10);
    r.paint(p);
    QRegion d;
    for (int i = 1; i <= 3; ++i) {
        // Each frame's damage replaces the last, so the marks and the area check below concern the
        // third frame alone. Every frame still has to be painted, or the image would miss its
        // changes.
        d = r.damage(10 + i / 60.0).toQRegion();
        r.paint(p);
    }
    // Three partial repaints must give exactly what a full render at the same time gives; damage
    // reported too small would leave old flakes behind. The comparison has to come before the
    // marks are drawn into the image.
    EXPECT_EQ(image, renderImage(*root, 2, 10 + 3 / 60.0));
    long area = 0;
    for (const QRect& rect : d) area += long(rect.width()) * rect.height();
    EXPECT_GT(area, 0);
    // The limit is a quarter of 960 × 640, or 153600 pixels: moving flakes must not cause a
    // repaint of the whole scene.
    EXPECT_LT(area, long(image.width()) * image.height() / 4);
    p.setPen(QPen(QColor(255, 0, 255), 1));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline drawn by drawRect is one pixel wider and higher than its rectangle, so
    // it is shrunk by one to keep the mark inside the damaged area.
    for (const QRect& rect : d) p.drawRect(rect.adjusted(0, 0, -1, -1));
    p.end();
    EXPECT_TRUE(image.save(test::outputPath("gfx-snow-damage.png")));
}

} // namespace
} // namespace tw
