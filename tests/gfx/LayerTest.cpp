#include "GfxTestUtil.h"

#include "gfx/ShapeLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace tw {
namespace {

using test::at;
using test::box;
using test::isClear;
using test::isColour;
using test::rootOf;

TEST(LayerGeometry, TransformTurnsAboutTheAnchorPoint) {
    struct Case {
        QPointF anchor;
        QPointF local;
        QPointF expected;  // in the superlayer, after a quarter turn counter-clockwise
    };
    // A 20 × 10 layer at position (50, 50), turned by +90°.
    const Case cases[] = {
        {{0, 0}, {0, 0}, {50, 50}},       // the anchor corner stays put
        {{0, 0}, {20, 0}, {50, 70}},      // the far bottom corner swings up
        {{0.5, 0.5}, {10, 5}, {50, 50}},  // the centre stays put
        {{0.5, 0.5}, {20, 5}, {50, 60}},  // the right edge's middle goes up
        {{1, 0}, {0, 0}, {50, 30}},       // about the bottom-right corner: bottom-left goes down
    };
    for (const auto& c : cases) {
        auto l = Layer::make();
        l->setBounds(QRectF(0, 0, 20, 10));
        l->setAnchorPoint(c.anchor);
        l->setPosition({50, 50});
        l->setTransform(QTransform().rotateRadians(M_PI / 2));
        const QPointF p = l->toSuperlayer().map(c.local);
        EXPECT_NEAR(p.x(), c.expected.x(), 1e-9) << c.anchor.x() << "," << c.anchor.y();
        EXPECT_NEAR(p.y(), c.expected.y(), 1e-9) << c.anchor.x() << "," << c.anchor.y();
    }
}

TEST(LayerGeometry, BoundsOriginShiftsTheSublayers) {
    auto l = Layer::make();
    l->setBounds(QRectF(100, 200, 10, 10));
    l->setAnchorPoint({0, 0});
    l->setPosition({5, 5});
    // The bounds' origin is what lands at the position.
    EXPECT_EQ(l->toSuperlayer().map(QPointF(100, 200)), QPointF(5, 5));
}

TEST(LayerGeometry, FrameKeepsAnchorAndBoundsOrigin) {
    auto l = Layer::make();
    l->setAnchorPoint({0.25, 1});
    l->setFrame(QRectF(10, 20, 40, 8));
    EXPECT_EQ(l->bounds(), QRectF(0, 0, 40, 8));
    EXPECT_EQ(l->position(), QPointF(20, 28));
    EXPECT_EQ(l->frame(), QRectF(10, 20, 40, 8));
}

TEST(LayerRender, RotatedLayerIsDrawnAboutItsCentre) {
    auto root = rootOf(100, 100);
    auto bar = box(QRectF(30, 45, 40, 10), Qt::red);  // centred on (50, 50)
    bar->setTransform(QTransform().rotateRadians(M_PI / 2));
    root->addSublayer(bar);
    const QImage img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isColour(at(img, 50, 33), 255, 0, 0));  // now vertical: 30 .. 70 high
    EXPECT_TRUE(isColour(at(img, 50, 67), 255, 0, 0));
    EXPECT_TRUE(isClear(at(img, 33, 50)));              // no longer horizontal
    EXPECT_TRUE(isClear(at(img, 67, 50)));
}

TEST(LayerRender, YFlipPutsTheBottomLeftLayerOnTheLastRows) {
    auto root = rootOf(100, 50);
    root->addSublayer(box(QRectF(0, 0, 10, 10), Qt::blue));
    const QImage img = renderImage(*root, 2, 0);
    ASSERT_EQ(img.size(), QSize(200, 100));
    EXPECT_TRUE(isColour(at(img, 0, 99), 0, 0, 255));
    EXPECT_TRUE(isColour(at(img, 19, 80), 0, 0, 255));
    EXPECT_TRUE(isClear(at(img, 19, 79)));
    EXPECT_TRUE(isClear(at(img, 20, 99)));
    EXPECT_TRUE(isClear(at(img, 0, 0)));
}

TEST(LayerOrder, ZPositionSortsAndInsertionOrderBreaksTies) {
    // Three squares on the same spot; the one drawn last shows.
    struct Case {
        double za, zb, zc;
        QColor top;
    };
    const Case cases[] = {
        {0, 0, 0, Qt::blue},   // all equal: last added on top
        {0, 1, 0, Qt::green},  // b lifted above the later c
        {2, 1, 1, Qt::red},    // a highest although first
        {1, 0, 1, Qt::blue},   // a and c tie above b: c, added later, wins
    };
    for (const auto& c : cases) {
        auto root = rootOf(10, 10);
        auto a = box(QRectF(0, 0, 10, 10), Qt::red);
        auto b = box(QRectF(0, 0, 10, 10), Qt::green);
        auto d = box(QRectF(0, 0, 10, 10), Qt::blue);
        root->addSublayer(a);
        root->addSublayer(b);
        root->addSublayer(d);
        a->setZPosition(c.za);
        b->setZPosition(c.zb);
        d->setZPosition(c.zc);
        const QColor seen = at(renderImage(*root, 1, 0), 5, 5);
        EXPECT_EQ(seen.rgb(), c.top.rgb()) << c.za << " " << c.zb << " " << c.zc;
    }
}

TEST(LayerTree, InsertAboveBelowAndMoveBetweenParents) {
    auto root = rootOf(10, 10);
    auto a = Layer::make(), b = Layer::make(), c = Layer::make(), d = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, a.get());  // c a b
    root->insertSublayerAbove(d, a.get());  // c a d b
    ASSERT_EQ(root->sublayers().size(), 4u);
    EXPECT_EQ(root->sublayers()[0], c);
    EXPECT_EQ(root->sublayers()[1], a);
    EXPECT_EQ(root->sublayers()[2], d);
    EXPECT_EQ(root->sublayers()[3], b);
    root->insertSublayerAbove(c, b.get());  // moving within the same parent: a d b c
    EXPECT_EQ(root->sublayers()[0], a);
    EXPECT_EQ(root->sublayers()[3], c);

    auto other = Layer::make();
    other->addSublayer(a);  // adding elsewhere moves it
    EXPECT_EQ(a->superlayer(), other.get());
    EXPECT_EQ(root->sublayers().size(), 3u);
    a->removeFromSuperlayer();
    EXPECT_EQ(a->superlayer(), nullptr);
    EXPECT_TRUE(other->sublayers().empty());

    // No cycles: a layer cannot go inside its own sublayer.
    root->addSublayer(a);
    a->addSublayer(other);
    other->addSublayer(root);
    EXPECT_EQ(root->superlayer(), nullptr);

    // A dying superlayer leaves its sublayers without one.
    auto child = Layer::make();
    {
        auto parent = Layer::make();
        parent->addSublayer(child);
        EXPECT_EQ(child->superlayer(), parent.get());
    }
    EXPECT_EQ(child->superlayer(), nullptr);
}

TEST(LayerRender, GroupOpacityFadesOverlappingSublayersAsOne) {
    auto root = rootOf(30, 10);
    auto group = Layer::make();
    group->setFrame(QRectF(0, 0, 30, 10));
    group->addSublayer(box(QRectF(0, 0, 20, 10), Qt::red));
    group->addSublayer(box(QRectF(10, 0, 20, 10), Qt::blue));
    group->setOpacity(0.5);
    root->addSublayer(group);
    const QImage img = renderImage(*root, 1, 0);
    // The overlap is blue at half alpha, as are the parts drawn once: the group fades as one.
    EXPECT_NEAR(at(img, 15, 5).alpha(), 128, 2);
    EXPECT_NEAR(at(img, 15, 5).blue(), 255, 2);
    EXPECT_EQ(at(img, 15, 5).red(), 0);
    EXPECT_NEAR(at(img, 5, 5).alpha(), 128, 2);
    EXPECT_NEAR(at(img, 25, 5).alpha(), 128, 2);
}

TEST(LayerRender, OpacityOfASingleLayer) {
    auto root = rootOf(10, 10);
    auto l = box(QRectF(0, 0, 10, 10), Qt::green);
    l->setOpacity(0.25);
    root->addSublayer(l);
    EXPECT_NEAR(at(renderImage(*root, 1, 0), 5, 5).alpha(), 64, 2);
    l->setHidden(true);
    EXPECT_TRUE(isClear(at(renderImage(*root, 1, 0), 5, 5)));
}

TEST(LayerMask, RectangleListShowsOnlyTheirUnion) {
    auto root = rootOf(40, 10);
    auto l = box(QRectF(0, 0, 40, 10), Qt::red);
    root->addSublayer(l);

    l->setMaskRects(std::vector<QRectF>{QRectF(0, 0, 10, 10), QRectF(20, 0, 10, 10), QRectF(5, 0, 10, 10)});
    QImage img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isColour(at(img, 2, 5), 255, 0, 0));
    EXPECT_TRUE(isColour(at(img, 12, 5), 255, 0, 0));  // overlapping rectangles add, never cancel
    EXPECT_TRUE(isClear(at(img, 17, 5)));
    EXPECT_TRUE(isColour(at(img, 25, 5), 255, 0, 0));
    EXPECT_TRUE(isClear(at(img, 35, 5)));

    l->setMaskRects(std::vector<QRectF>{});
    img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isClear(at(img, 2, 5)));
    EXPECT_TRUE(isClear(at(img, 25, 5)));

    l->setMaskRects(std::nullopt);
    img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isColour(at(img, 35, 5), 255, 0, 0));
}

TEST(LayerMask, ShapeLayerMaskClipsToItsPathInTheMaskedSpace) {
    auto root = rootOf(40, 40);
    auto l = box(QRectF(10, 10, 20, 20), Qt::red);
    auto mask = ShapeLayer::make();
    QPainterPath p;
    p.addRect(0, 0, 10, 20);  // left half of the layer's bounds
    mask->setPath(p);
    mask->setAnchorPoint({0, 0});
    l->setMask(mask);
    root->addSublayer(l);
    QImage img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isColour(at(img, 12, 20), 255, 0, 0));
    EXPECT_TRUE(isClear(at(img, 25, 20)));

    // Moving the mask moves the window onto the layer.
    mask->setPosition({10, 0});
    img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isClear(at(img, 12, 20)));
    EXPECT_TRUE(isColour(at(img, 25, 20), 255, 0, 0));
}

TEST(LayerMask, ImageMaskUsesItsAlpha) {
    auto root = rootOf(20, 10);
    auto l = box(QRectF(0, 0, 20, 10), Qt::blue);
    QImage alpha(20, 10, QImage::Format_ARGB32_Premultiplied);
    alpha.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x) alpha.setPixelColor(x, y, QColor(0, 0, 0, 128));
    auto mask = Layer::make();
    mask->setFrame(QRectF(0, 0, 20, 10));
    mask->setContents(alpha);
    l->setMask(mask);
    root->addSublayer(l);
    const QImage img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isClear(at(img, 5, 5)));
    EXPECT_NEAR(at(img, 15, 5).alpha(), 128, 2);
    EXPECT_NEAR(at(img, 15, 5).blue(), 255, 2);
}

TEST(LayerContents, GravityPlacesAndStretchesTheImageUpright) {
    // A 10 × 10 pixel image, red in its top half, blue in its bottom half.
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) image.setPixelColor(x, y, y < 5 ? QColor(Qt::red) : QColor(Qt::blue));

    struct Probe {
        int x, y;  // image pixel (top-left origin) of a 40 × 20 render
        QColor colour;
    };
    struct Case {
        Gravity gravity;
        double scale;
        std::vector<Probe> probes;
    };
    const QColor none(0, 0, 0, 0);
    const std::vector<Case> cases = {
        {Gravity::resize, 1, {{1, 1, Qt::red}, {38, 8, Qt::red}, {1, 18, Qt::blue}, {38, 11, Qt::blue}}},
        {Gravity::center, 1, {{20, 7, Qt::red}, {20, 12, Qt::blue}, {10, 10, none}, {20, 3, none}}},
        {Gravity::bottomLeft, 1, {{1, 11, Qt::red}, {1, 19, Qt::blue}, {12, 19, none}, {1, 8, none}}},
        {Gravity::topRight, 1, {{39, 0, Qt::red}, {31, 9, Qt::blue}, {29, 0, none}, {39, 11, none}}},
        {Gravity::top, 2, {{20, 0, Qt::red}, {20, 4, Qt::blue}, {20, 6, none}, {16, 0, none}}},  // 5 × 5 points at scale 2
        {Gravity::resizeAspect, 1, {{20, 1, Qt::red}, {20, 18, Qt::blue}, {5, 10, none}}},
        {Gravity::resizeAspectFill, 1, {{20, 1, Qt::red}, {1, 18, Qt::blue}, {39, 1, Qt::red}}},
    };
    for (const auto& c : cases) {
        auto root = rootOf(40, 20);
        auto l = Layer::make();
        l->setFrame(QRectF(0, 0, 40, 20));
        l->setContents(image);
        l->setContentsScale(c.scale);
        l->setContentsGravity(c.gravity);
        root->addSublayer(l);
        const QImage img = renderImage(*root, 1, 0);
        for (const auto& p : c.probes) {
            const QColor seen = at(img, p.x, p.y);
            if (p.colour.alpha() == 0) {
                EXPECT_TRUE(isClear(seen)) << int(c.gravity) << " at " << p.x << "," << p.y;
            } else {
                EXPECT_TRUE(isColour(seen, p.colour.red(), p.colour.green(), p.colour.blue(), 8))
                    << int(c.gravity) << " at " << p.x << "," << p.y << " saw " << seen.name(QColor::HexArgb).toStdString();
            }
        }
    }
}

TEST(LayerShadow, FallsBelowRightForAPositiveXNegativeYOffset) {
    auto root = rootOf(60, 60);
    auto l = box(QRectF(20, 20, 20, 20), Qt::white);
    l->setShadowOpacity(1);
    l->setShadowRadius(0);
    l->setShadowOffset({4, -4});
    root->addSublayer(l);
    const QImage img = renderImage(*root, 1, 0);
    // The square covers image x 20..39, y 20..39; the shadow shows right of it and below it.
    EXPECT_TRUE(isColour(at(img, 42, 30), 0, 0, 0));
    EXPECT_TRUE(isColour(at(img, 30, 42), 0, 0, 0));
    EXPECT_TRUE(isClear(at(img, 18, 30)));
    EXPECT_TRUE(isClear(at(img, 30, 18)));
    EXPECT_TRUE(isColour(at(img, 30, 30), 255, 255, 255));
}

TEST(LayerShadow, SoftShadowOfAComposite) {
    auto root = rootOf(60, 60);
    auto holder = Layer::make();
    holder->setFrame(QRectF(0, 0, 60, 60));
    holder->addSublayer(box(QRectF(20, 20, 10, 20), Qt::white));
    holder->addSublayer(box(QRectF(30, 20, 10, 20), Qt::white));
    holder->setShadowOpacity(0.5);
    holder->setShadowRadius(4);
    holder->setShadowOffset({0, -6});
    root->addSublayer(holder);
    const QImage img = renderImage(*root, 1, 0);
    // Under the seam between the two the shadow is as dark as beside it: one composite.
    const int seam = at(img, 30, 44).alpha();
    EXPECT_GT(seam, 20);
    EXPECT_NEAR(seam, at(img, 25, 44).alpha(), 3);
    // Soft: it fades out downwards.
    EXPECT_GT(at(img, 30, 44).alpha(), at(img, 30, 50).alpha());
    EXPECT_TRUE(isClear(at(img, 30, 14)));
}

TEST(ShapeLayer, FillsStrokesAndTrims) {
    auto root = rootOf(100, 20);
    auto line = ShapeLayer::make();
    QPainterPath p;
    p.moveTo(0, 10);
    p.lineTo(100, 10);
    line->setPath(p);
    line->setFillColor(std::nullopt);
    line->setStrokeColor(QColor(Qt::green));
    line->setLineWidth(4);
    line->setStrokeStart(0.25);
    line->setStrokeEnd(0.75);
    root->addSublayer(line);
    const QImage img = renderImage(*root, 1, 0);
    EXPECT_TRUE(isClear(at(img, 20, 10)));
    EXPECT_TRUE(isColour(at(img, 30, 10), 0, 255, 0));
    EXPECT_TRUE(isColour(at(img, 70, 10), 0, 255, 0));
    EXPECT_TRUE(isClear(at(img, 80, 10)));

    const QPainterPath half = trimPath(p, 0, 0.5);
    EXPECT_NEAR(half.length(), 50, 1e-6);
}

TEST(ShapeLayer, AStrokeRedrawnAfterAChangeOfItsPathPenOrPlaceIsTheNewStroke) {
    // A wire bent sharply, drawn once; then one thing of its path, pen or place changes, and it is
    // drawn again: the picture must be that of a wire made with the new setting from the start.
    QPainterPath bent;
    bent.moveTo(15, 10);
    bent.lineTo(55, 50);
    bent.lineTo(63, 10);
    QPainterPath other;
    other.moveTo(15, 30);
    other.lineTo(95, 30);
    struct Case {
        const char* name;
        std::function<void(ShapeLayer&)> change;
    };
    const std::vector<Case> cases = {
        {"path", [&](ShapeLayer& l) { l.setPath(other); }},
        {"width", [](ShapeLayer& l) { l.setLineWidth(9); }},
        {"cap", [](ShapeLayer& l) { l.setLineCap(Qt::SquareCap); }},
        {"join", [](ShapeLayer& l) { l.setLineJoin(Qt::RoundJoin); }},
        {"miter limit", [](ShapeLayer& l) { l.setMiterLimit(0.5); }},
        {"start", [](ShapeLayer& l) { l.setStrokeStart(0.4); }},
        {"end", [](ShapeLayer& l) { l.setStrokeEnd(0.6); }},
        {"colour", [](ShapeLayer& l) { l.setStrokeColor(QColor(30, 40, 200)); }},
        {"opacity", [](ShapeLayer& l) { l.setOpacity(0.5); }},
        {"place", [](ShapeLayer& l) { l.setPosition(QPointF(3.25, -2)); }},
    };
    auto wire = [&](const std::function<void(ShapeLayer&)>& change) {
        // Room round it, so that every pen's stroke lies inside the picture.
        auto root = rootOf(110, 70);
        auto l = ShapeLayer::make();
        l->setPath(bent);
        l->setFillColor(std::nullopt);
        l->setStrokeColor(QColor(200, 40, 30));
        l->setLineWidth(5);
        if (change) change(*l);
        root->addSublayer(l);
        return std::pair(root, l);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn twice, so that the second draw is the one a still wire gets at later repaints.
        auto [root, l] = wire(nullptr);
        renderImage(*root, 2, 0);
        const QImage first = renderImage(*root, 2, 0);
        c.change(*l);
        const QImage again = renderImage(*root, 2, 0);
        const QImage againLater = renderImage(*root, 2, 0);
        const LayerPtr freshRoot = wire(c.change).first;
        const QImage fresh = renderImage(*freshRoot, 2, 0);
        EXPECT_NE(fresh, first);
        EXPECT_EQ(again, fresh);
        EXPECT_EQ(againLater, fresh);
        EXPECT_EQ(renderImage(*freshRoot, 2, 0), fresh);
    }
}

TEST(ShapeLayer, AStillStrokeRepaintedFromItsPictureIsTheStrokeFilledAfresh) {
    // A sagging cord with a bent end, shown in a window that keeps its picture; after one change
    // the window repaints what changed, then a part of itself twice more (the repaints a still
    // cord gets under twinkling bulbs, the second from the cord's kept picture). Every pixel must
    // be what a cord made with the change from the start draws when filled straight away.
    QPainterPath sag;
    sag.moveTo(12.3, 50);
    sag.quadTo(60, 4, 108.6, 46);
    sag.lineTo(96, 60);
    QPainterPath other;
    other.moveTo(14, 30);
    other.cubicTo(40, 60, 70, 0, 104, 32);
    struct Case {
        const char* name;
        double scale;
        std::function<void(ShapeLayer&)> change;
        QRect part;  // target pixels at scale 1, doubled at 2; empty: the whole target
    };
    // Moves are in pixels: a point is two of them at scale 2.
    auto move = [](double x, double y, double scale) {
        return [=](ShapeLayer& l) { l.setPosition(l.position() + QPointF(x, y) / scale); };
    };
    std::vector<Case> cases;
    for (const double scale : {1.0, 2.0}) {
        const std::vector<std::pair<const char*, std::function<void(ShapeLayer&)>>> changes = {
            {"nothing", [](ShapeLayer&) {}},
            {"a move by whole pixels", move(3, -2, scale)},
            {"a move by a fraction of a pixel", move(0.3, 0, scale)},
            {"a move by whole pixels and a fraction", move(-4, 1.5, scale)},
            {"a move partly off the left edge", move(-20, 0, scale)},
            {"a move partly off the right and bottom edges", move(25, -30, scale)},
            {"a new path", [&](ShapeLayer& l) { l.setPath(other); }},
            {"a new width", [](ShapeLayer& l) { l.setLineWidth(7); }},
            {"a new join", [](ShapeLayer& l) { l.setLineJoin(Qt::MiterJoin); }},
            {"a new colour", [](ShapeLayer& l) { l.setStrokeColor(QColor(30, 140, 60)); }},
            {"a see-through colour", [](ShapeLayer& l) { l.setStrokeColor(QColor(30, 140, 60, 120)); }},
            {"an opacity", [](ShapeLayer& l) { l.setOpacity(0.45); }},
            {"a turn", [](ShapeLayer& l) { l.setTransform(QTransform().rotate(4)); }},
            {"a stretch", [](ShapeLayer& l) { l.setTransform(QTransform::fromScale(1.25, 1)); }},
        };
        for (const auto& [name, change] : changes) {
            cases.push_back({name, scale, change, QRect()});
            cases.push_back({name, scale, change, QRect(30, 8, 37, 29)});
        }
    }
    auto wire = [&](const std::function<void(ShapeLayer&)>& change) {
        auto root = rootOf(120, 70);
        auto l = ShapeLayer::make();
        l->setFrame(QRectF(0.25, 0, 120, 70));
        l->setPath(sag);
        l->setFillColor(std::nullopt);
        l->setStrokeColor(QColor(200, 40, 30));
        l->setLineWidth(2.5);
        l->setLineCap(Qt::RoundCap);
        l->setLineJoin(Qt::RoundJoin);
        if (change) change(*l);
        root->addSublayer(l);
        return std::pair(root, l);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " at scale " << c.scale << (c.part.isEmpty() ? ", whole" : ", in part"));
        auto [root, l] = wire(nullptr);
        test::Target window(root, c.scale);
        const QRegion all(window.image.rect());
        const QRegion part = c.part.isEmpty() ? all : QRegion(QRect(c.part.topLeft() * int(c.scale), c.part.size() * int(c.scale)));
        auto repaint = [&](const QRegion& region) {
            window.renderer.damage(0);
            QPainter p(&window.image);
            window.renderer.paint(p, region);
        };
        window.frame(0);
        repaint(part);
        repaint(part);
        c.change(*l);
        window.frame(0);
        repaint(part);
        repaint(part);
        const QImage fresh = renderImage(*wire(c.change).first, c.scale, 0);
        EXPECT_EQ(window.image, fresh);
    }
}

TEST(Transaction, ChangeHandlerFiresOnceWhenTheOutermostScopeEnds) {
    auto root = rootOf(10, 10);
    auto a = Layer::make(), b = Layer::make();
    root->addSublayer(a);
    root->addSublayer(b);
    Renderer renderer(root);
    renderer.damage(0);
    int calls = 0;
    root->setChangeHandler([&] { ++calls; });
    {
        Transaction t;
        a->setPosition({1, 1});
        {
            Transaction inner;
            b->setOpacity(0.5);
        }
        EXPECT_EQ(calls, 0);
        a->setPosition({2, 2});
    }
    EXPECT_EQ(calls, 1);
    // Until the next frame the tree is known to have changed: no more calls.
    b->setOpacity(0.4);
    EXPECT_EQ(calls, 1);
    renderer.damage(1);
    b->setOpacity(0.3);  // outside a transaction: at once
    EXPECT_EQ(calls, 2);
}

} // namespace
} // namespace tw
