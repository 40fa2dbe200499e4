#include "GfxTestUtil.h"

#include "gfx/ShapeLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tw {
namespace {

using test::rootOf;
using test::Target;

// A mound along a line, as a pile of snow draws: a column every 4 points, smoothed through the
// midpoints, over a lip a little under the line.
QPainterPath moundOf(const std::vector<double>& depths) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const std::size_t n = depths.size();
    const double width = 4.0 * double(n);
    path.moveTo(0, 0);
    auto through = [&](auto point) {
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const QPointF here = point(k), next = point(k + 1);
            const QPointF end = (here + next) / 2;
            path.quadTo(here, end);
        }
        path.lineTo(point(n - 1));
    };
    through([&](std::size_t k) { return QPointF(4.0 * double(k) + 2, depths[k]); });
    path.lineTo(width, 0);
    through([&](std::size_t k) { return QPointF(width - 4.0 * double(k) - 2, depths[n - 1 - k] > 0.1 ? -2.5 : 0.0); });
    path.closeSubpath();
    return path;
}

// A tree of one mound: a bluish shade with its shadow a little lower, a white body over it, on a
// dark ground, as a display's overlay shows a pile.
struct Mound {
    LayerPtr root = rootOf(420, 60);
    std::shared_ptr<ShapeLayer> shade = ShapeLayer::make();
    std::shared_ptr<ShapeLayer> body = ShapeLayer::make();
    LayerPtr strip = Layer::make();

    explicit Mound(const QPainterPath& path) {
        auto ground = test::box(QRectF(0, 0, 420, 60), QColor(60, 80, 110));
        root->addSublayer(ground);
        strip->setAnchorPoint({0, 0});
        strip->setPosition({10, 20.25});   // a quarter point off the pixels, as windows may lie
        shade->setAnchorPoint({0, 0});
        shade->setPosition({0, -1.7});
        shade->setFillColor(QColor(195, 209, 229));
        shade->setShadowColor(QColor(27, 42, 74));
        shade->setShadowOpacity(0.3);
        shade->setShadowRadius(2.4);
        shade->setShadowOffset({0, -1});
        body->setAnchorPoint({0, 0});
        body->setFillColor(Qt::white);
        strip->addSublayer(shade);
        strip->addSublayer(body);
        root->addSublayer(strip);
        set(path, {});
    }
    void set(const QPainterPath& path, std::span<const QRectF> parts) {
        shade->setPath(path, parts);
        shade->setShadowPath(path, parts);
        body->setPath(path, parts);
    }
};

int largestDifference(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                              std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

// A mound changed in parts, frame after frame, and repainted only where the frame's damage says:
// at each step it shows what a mound made afresh with the same outline shows, and the frame
// repainted only around the changed columns.
TEST(PartChange, AShapeChangedInPartsRepaintsThoseAloneAndShowsWhatAFreshOneShows) {
    std::vector<double> depths(100);
    for (std::size_t i = 0; i < depths.size(); ++i) depths[i] = 6 + 4 * std::sin(double(i) / 7);
    struct Step {
        const char* what;
        std::size_t first, last;   // the columns changed
        double depth;              // their new depth (0: bare)
    };
    const std::vector<Step> steps = {
        {"a scoop in the middle", 40, 44, 1},
        {"a landing beside it", 45, 47, 12},
        {"the deepest column deeper still", 10, 10, 16},
        {"the first columns bare", 0, 3, 0},
        {"the last column", 99, 99, 9},
        {"a wide stretch", 20, 80, 7},
    };
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Mound kept(moundOf(depths));
        Target target(kept.root, scale);
        target.frame(0);
        std::vector<double> now = depths;
        double t = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(s.what);
            for (std::size_t i = s.first; i <= s.last; ++i) now[i] = s.depth;
            // The curves through a column reach the middles of its neighbours; a point more.
            const QRectF part(QPointF(4.0 * (double(s.first) - 1) - 1, -4), QPointF(4.0 * (double(s.last) + 2) + 1, 20));
            kept.set(moundOf(now), std::span<const QRectF>(&part, 1));
            const QRegion damage = target.frame(t += 1);

            Mound fresh(moundOf(now));
            Target whole(fresh.root, scale);
            whole.frame(0);
            EXPECT_LE(largestDifference(target.image, whole.image), 1);
            // The changed columns and their shadow's blur around them (three standard deviations
            // of 1.2 pt, and a point), in pixels.
            const QRect reach = QRectF((10 + part.left() - 5) * scale, 0, (part.width() + 10) * scale, 60 * scale).toAlignedRect();
            EXPECT_FALSE(damage.isEmpty());
            EXPECT_TRUE(reach.contains(damage.boundingRect())) << "repainted beyond the change";
        }
    }
}

// A mound whose fills are repainted over and over while it stays as it is (flakes falling past
// it) keeps them as pictures; changed in parts it fills them again there, changed otherwise or
// moved it fills them anew. At every frame it shows what a mound drawn afresh shows, under a
// mask of one rectangle (a pile's, behind a window) or none. (Without the shadow, whose picture
// a move by a fraction of a pixel carries along as it is.)
TEST(PartChange, AFillKeptAsAPictureShowsWhatAFreshFillShows) {
    struct State {
        std::vector<double> depths = std::vector<double>(100);
        QColor white = Qt::white;
        QPointF at{10, 20.25};
        QPointF flake{30, 22};
    };
    auto build = [](const State& s, bool masked) {
        auto mound = std::make_shared<Mound>(moundOf(s.depths));
        mound->shade->setShadowOpacity(0);
        mound->body->setFillColor(s.white);
        mound->strip->setPosition(s.at);
        if (masked) mound->strip->setMaskRects(std::vector<QRectF>{QRectF(60, -10, 240, 50)});
        auto flake = test::box(QRectF(s.flake, QSizeF(6, 6)), QColor(200, 210, 255, 160));
        mound->root->addSublayer(flake);
        return std::pair(mound, flake);
    };
    auto depth = [](State& s, std::size_t first, std::size_t last, double d) {
        for (std::size_t i = first; i <= last; ++i) s.depths[i] = d;
        return QRectF(QPointF(4.0 * (double(first) - 1) - 1, -4), QPointF(4.0 * (double(last) + 2) + 1, 40));
    };
    struct Step {
        const char* what;
        std::function<void(State&, Mound&)> change;
    };
    // Columns first ... last to depth d, given with the part where the outline changed.
    auto inParts = [&](std::size_t first, std::size_t last, double d) {
        return [=](State& s, Mound& m) {
            const QRectF part = depth(s, first, last, d);
            m.set(moundOf(s.depths), std::span<const QRectF>(&part, 1));
        };
    };
    const std::vector<Step> steps = {
        {"flakes past", nullptr},
        {"flakes past again", nullptr},
        {"a scoop in the middle", inParts(40, 44, 1)},
        {"flakes past the scoop", nullptr},
        {"a landing beside it", inParts(45, 47, 12)},
        {"flakes past the landing", nullptr},
        {"a column past the picture's room", inParts(60, 60, 30)},
        {"flakes past the column", nullptr},
        {"flakes past the column again", nullptr},
        {"a new outline", [&](State& s, Mound& m) { depth(s, 20, 80, 7), m.set(moundOf(s.depths), {}); }},
        {"flakes past the new outline", nullptr},
        {"flakes past the new outline again", nullptr},
        {"another white", [&](State& s, Mound& m) { m.body->setFillColor(s.white = QColor(250, 250, 255)); }},
        {"flakes past the other white", nullptr},
        {"moved by a point", [&](State& s, Mound& m) { m.strip->setPosition(s.at += QPointF(1, -1)); }},
        {"flakes past the moved mound", nullptr},
        {"flakes past the moved mound again", nullptr},
        {"moved by a quarter", [&](State& s, Mound& m) { m.strip->setPosition(s.at += QPointF(0.25, 0)); }},
        {"flakes past it there", nullptr},
        {"flakes past it there again", nullptr},
    };
    for (const double scale : {1.0, 2.0}) {
        for (const bool masked : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << (masked ? ", masked" : ""));
            State state;
            for (std::size_t i = 0; i < state.depths.size(); ++i) state.depths[i] = 6 + 4 * std::sin(double(i) / 7);
            auto [kept, flake] = build(state, masked);
            Target target(kept->root, scale);
            target.frame(0);
            double t = 0;
            int k = 0;
            for (const Step& step : steps) {
                SCOPED_TRACE(step.what);
                if (step.change) step.change(state, *kept);
                // A flake over the mound somewhere else at every frame.
                state.flake = QPointF(20 + (k * 53) % 370, 18 + (k % 3) * 4);
                ++k;
                flake->setFrame(QRectF(state.flake, QSizeF(6, 6)));
                target.frame(t += 1);
                auto [fresh, freshFlake] = build(state, masked);
                Target whole(fresh->root, scale);
                whole.frame(0);
                ASSERT_LE(largestDifference(target.image, whole.image), 1);
            }
        }
    }
}

// Any other change of the layer, with or after a change in parts, repaints the layer whole.
TEST(PartChange, AnyOtherChangeRepaintsTheWholeLayer) {
    std::vector<double> depths(100, 8);
    Mound kept(moundOf(depths));
    Target target(kept.root, 1);
    target.frame(0);
    depths[50] = 2;
    const QRectF part(195, -4, 16, 20);
    kept.set(moundOf(depths), std::span<const QRectF>(&part, 1));
    kept.body->setFillColor(QColor(250, 250, 255));
    const QRect bound = target.frame(1).boundingRect();
    EXPECT_LE(bound.left(), 10);
    EXPECT_GE(bound.right(), 409);
    Mound fresh(moundOf(depths));
    fresh.body->setFillColor(QColor(250, 250, 255));
    Target whole(fresh.root, 1);
    whole.frame(0);
    EXPECT_LE(largestDifference(target.image, whole.image), 1);
}

} // namespace
} // namespace tw
