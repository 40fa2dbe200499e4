/*
 * Drives an `EditView` with presses, drags and keys, then reads back what it did to the shared
 * editor, the strand list, the stored file and the layers. `ViewRig` supplies the view and runs
 * the queue by hand: a change to the selection or the list redraws the handles and strands only at
 * `runPending()`, so tests that look at these must call it first. Spots given to the view are in
 * points with y downwards, strands keep fractions of the display, and layer positions count y
 * upwards from the bottom.
 */
#include "lights/EditView.h"
#include "lights/StrandEditorRig.h"
#include "lights/StrandShape.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// An edit view over the first display (1440 by 900), with the editor open.
struct ViewRig : Rig {
    // Declared before `view`, so the view is destroyed first and its parent layer outlives it.
    LayerPtr root = Layer::make();
    std::unique_ptr<EditView> view;
    int presses = 0;

    // The editor is open before the view is made, and the queue is emptied at the end so that each
    // test starts from a view already drawn.
    explicit ViewRig(std::vector<Strand> list = {}) : Rig(std::move(list)) {
        editor->begin();
        root->setBounds(QRectF(0, 0, 1440, 900));
        view = make(0);
        queue.runPending();
    }
    // Every view made here shares the rig's editor, store, queue and root layer, as two displays
    // would. The callback holds `this`, so the rig must stay where it was built while a view
    // lives.
    std::unique_ptr<EditView> make(std::size_t display) {
        auto v = std::make_unique<EditView>(EditView::Parts{*editor, *store, queue},
                                            ScreenInfo::from(screens.records)[display], root);
        v->pressed = [this] { ++presses; };
        return v;
    }
    // A drag in eight steps from `from` to `to`, released at `release`.
    void drag(QPointF from, QPointF to, QPointF release) {
        // The eighth motion lands exactly on `to`, since 8 / 8.0 is 1; the release may then differ
        // from the last motion. Nothing queued runs until the button is up.
        view->mouseDown(from, 1);
        for (int i = 1; i <= 8; ++i) view->mouseDragged(from + (to - from) * (i / 8.0));
        view->mouseUp(release);
        queue.runPending();
    }
};

// The middle of a strand's first span, on the cord as drawn.
QPointF onCord(const Strand& s) { return StrandShape(s, screen).line(StrandShape::samples)[StrandShape::samples / 2]; }

// As many points as a strand may hold. On a 1440 by 900 display neighbours are 11.52 pt apart
// across but 180 pt apart in height, so the middle of a span lies far from both its points and a
// press there meets the cord.
std::vector<QPointF> full() {
    std::vector<QPointF> points;
    for (int i = 0; i < StrandCoding::maxPoints; ++i) points.push_back(QPointF(0.1 + i * 0.008, i % 2 ? 0.5 : 0.3));
    return points;
}

} // namespace

TEST(EditView, APressTakesHoldOfWhatItLandsOn) {
    const Strand three = strand(1, {{0.1, 0.2}, {0.4, 0.3}, {0.7, 0.2}});
    const Strand many = strand(2, full());
    using Grab = EditView::Grab;
    // The spots follow from the fractions: 0.1 × 1440 = 144 and 0.2 × 900 = 180 for the first
    // point, 576 and 270 for the second. A point tied on the first span gets index 1, between the
    // old points 0 and 1. An empty `grab` means the press left nothing to drag.
    const struct {
        const char* name;
        QPointF at;
        int clicks;
        std::optional<QUuid> selected;
        std::optional<Grab> grab;
        std::size_t points; // of the first strand afterwards
    } cases[] = {
        {"a point", {144, 180}, 1, three.id, Grab{Grab::Kind::point, three.id, 0, {}, {}}, 3},
        {"a double click on a point unties it", {576, 270}, 2, three.id, std::nullopt, 2},
        {"the cord", onCord(three), 1, three.id, Grab{Grab::Kind::whole, three.id, 0, onCord(three), {}}, 3},
        {"a double click on the cord ties a point", onCord(three), 2, three.id, Grab{Grab::Kind::point, three.id, 1, {}, {}}, 4},
        {"nothing", {1000, 800}, 1, std::nullopt, Grab{Grab::Kind::drawing, {}, 0, {1000, 800}, {1000, 800}}, 3},
        {"a double click on nothing", {1000, 800}, 2, std::nullopt, Grab{Grab::Kind::drawing, {}, 0, {1000, 800}, {1000, 800}}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig({three});
        // An id that no strand here has, so an empty selection afterwards proves that the press
        // cleared it.
        rig.editor->selected = uuid(9);
        rig.view->mouseDown(c.at, c.clicks);
        EXPECT_EQ(rig.editor->selected(), c.selected);
        EXPECT_EQ(rig.view->grab(), c.grab);
        EXPECT_EQ(rig.list()[0].points.size(), c.points);
        EXPECT_EQ(rig.presses, 1) << "a press gives its window the keys";
    }
    {
        SCOPED_TRACE("a double click on the cord of a full strand acts as one press");
        ViewRig rig({many});
        const QPointF at = onCord(many);
        // No point can be added to a full strand, so the second click falls back to holding the
        // whole of it and the list stays as it was.
        rig.view->mouseDown(at, 2);
        EXPECT_EQ(rig.list()[0], many);
        EXPECT_EQ(rig.view->grab(), (Grab{Grab::Kind::whole, many.id, 0, at, {}}));
    }
}

TEST(EditView, ADragHangsAStrandFromThePressToTheReleaseFrom30Points) {
    // Only the distance from press to release counts, 30 pt included. In the third case the last
    // motion is just 10 pt away but the release is 700; in the fourth the pointer went 700 pt out
    // and came back to 20.
    const struct {
        const char* name;
        QPointF to, release;
        bool hangs;
    } cases[] = {
        {"29 pt", {229, 150}, {229, 150}, false},
        {"30 pt", {230, 150}, {230, 150}, true},
        {"the release beyond the last motion", {210, 150}, {900, 180}, true},
        {"the release back near the press", {900, 180}, {220, 150}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig;
        rig.drag({200, 150}, c.to, c.release);
        ASSERT_EQ(rig.list().size(), c.hangs ? 1u : 0u);
        if (!c.hangs) continue;
        const Strand& s = rig.list()[0];
        EXPECT_EQ(rig.editor->selected(), s.id);
        EXPECT_EQ(s.display, "11");
        ASSERT_EQ(s.points.size(), 2u);
        EXPECT_EQ(s.points[0], QPointF(200 / 1440.0, 150 / 900.0));
        EXPECT_EQ(s.points[1], QPointF(c.release.x() / 1440, c.release.y() / 900));
        EXPECT_EQ(rig.view->layers.size(), 1u);
    }
}

TEST(EditView, TheDrawnStrandShowsPast4PointsAndGoesAtTheRelease) {
    ViewRig rig;
    rig.view->mouseDown({200, 150}, 1);
    rig.view->mouseDragged({204, 150});
    // Exactly 4 pt is not yet enough; 4.5 is. The draft changes within the mouse calls themselves,
    // so the queue need not run here.
    EXPECT_FALSE(rig.view->draft);
    rig.view->mouseDragged({204.5, 150});
    ASSERT_TRUE(rig.view->draft);
    EXPECT_EQ(rig.view->draft->tacks.size(), 2u);
    rig.view->mouseUp({204.5, 150});
    EXPECT_FALSE(rig.view->draft);
    EXPECT_TRUE(rig.list().empty());
}

TEST(EditView, DragsMoveAPointOrTheWholeStrand) {
    // The strand names a display that is neither "11" nor "12", yet it can be taken hold of on the
    // first one.
    const Strand s = strand(1, {{0.1, 0.2}, {0.5, 0.2}}, "gone");
    {
        SCOPED_TRACE("a point, off the display");
        ViewRig rig({s});
        rig.drag({144, 180}, {-300, 300}, {-300, 300});
        // The x of -300 is held to the display's edge at 0, while y follows the pointer to 300 /
        // 900.
        EXPECT_EQ(rig.list()[0].points, (std::vector<QPointF>{{0, 300 / 900.0}, {0.5, 0.2}}));
        EXPECT_EQ(rig.list()[0].display, "11") << "edited on the first display, it hangs there for good";
    }
    {
        SCOPED_TRACE("the cord, by (40, 30)");
        ViewRig rig({s});
        const QPointF at = onCord(s);
        rig.drag(at, at + QPointF(40, 30), at + QPointF(40, 30));
        const std::vector<QPointF>& p = rig.list()[0].points;
        // Both points move by the same offset: 144 + 40 = 184 and 720 + 40 = 760 across, 180 + 30
        // = 210 down.
        EXPECT_NEAR(p[0].x() * 1440, 184, 1e-9);
        EXPECT_NEAR(p[0].y() * 900, 210, 1e-9);
        EXPECT_NEAR(p[1].x() * 1440, 760, 1e-9);
        EXPECT_NEAR(p[1].y() * 900, 210, 1e-9);
    }
}

TEST(EditView, KeysEndTheEditorOrTakeTheChosenStrandDown) {
    const Strand s = strand(1, {{0.1, 0.2}, {0.5, 0.2}});
    using Key = EditView::Key;
    // `taken` is what `keyDown` returns. Delete counts as taken even with nothing to delete; only
    // the unrelated key is passed on.
    const struct {
        const char* name;
        Key key;
        bool chosen;
        bool taken, open, strandLeft;
    } cases[] = {
        {"Return or keypad Enter", Key::enter, true, true, false, true},
        {"Escape", Key::escape, false, true, false, true},
        {"Delete with a strand chosen", Key::erase, true, true, true, false},
        {"Delete with nothing chosen", Key::erase, false, true, true, true},
        {"an arrow", Key::other, true, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRig rig({s});
        if (c.chosen) rig.editor->selected = s.id;
        EXPECT_EQ(rig.view->keyDown(c.key), c.taken);
        EXPECT_EQ(rig.editor->active(), c.open);
        EXPECT_EQ(rig.list().size(), c.strandLeft ? 1u : 0u);
        // Held down: a second one changes nothing more.
        rig.view->keyDown(c.key);
        EXPECT_EQ(rig.list().size(), c.strandLeft ? 1u : 0u);
    }
}

TEST(EditView, TheCursorFollowsTheSpot) {
    const Strand s = strand(1, {{0.1, 0.2}, {0.5, 0.2}});
    ViewRig rig({s});
    // This spot is also the end of the cord, so a point wins over the cord it holds.
    EXPECT_EQ(rig.view->cursor({144, 180}), EditView::Cursor::pointingHand);
    EXPECT_EQ(rig.view->cursor(onCord(s)), EditView::Cursor::openHand);
    EXPECT_EQ(rig.view->cursor({1000, 800}), EditView::Cursor::cross);
}

TEST(EditView, HandlesMarkTheChosenStrandOnItsOwnDisplayAboveTheDimmedStrands) {
    // One strand on each display; the first chosen.
    ViewRig rig({strand(1, {{0.1, 0.2}, {0.5, 0.2}, {0.6, 0.4}}, "11"), strand(2, {{0.2, 0.5}, {0.7, 0.5}}, "12")});
    // The second view watches the same editor and store but shows only its own display's strand.
    auto second = rig.make(1);
    rig.editor->selected = uuid(1);
    rig.queue.runPending();

    ASSERT_EQ(rig.view->dots.size(), 3u);
    for (const auto& dot : rig.view->dots) {
        EXPECT_EQ(dot->bounds().size(), QSizeF(16, 16));
        EXPECT_EQ(dot->strokeColor(), std::optional<QColor>(QColor(196, 43, 51)));
        EXPECT_EQ(dot->lineWidth(), 3);
        EXPECT_EQ(dot->zPosition(), 10);
    }
    EXPECT_EQ(rig.view->dots[0]->position(), QPointF(144, 900 - 180));
    ASSERT_EQ(second->dots.size(), 2u);
    for (const auto& dot : second->dots) {
        EXPECT_EQ(dot->bounds().size(), QSizeF(10, 10));
        EXPECT_EQ(dot->strokeColor(), std::nullopt);
    }
    EXPECT_EQ(rig.view->dim->opacity(), 0.3);
    EXPECT_EQ(rig.view->dim->backgroundColor(), QColor(0, 0, 0));
    EXPECT_EQ(rig.view->dim->zPosition(), -1);
    EXPECT_EQ(rig.view->dim->frame(), QRectF(0, 0, 1440, 900));

    // Nothing chosen: every handle small and plain; a strand taken down takes its handles along.
    rig.editor->selected = std::nullopt;
    // Keeps only the strand on display "12", so the first view must drop its handles and its
    // strand layer while the second keeps both handles.
    rig.store->all = {rig.list()[1]};
    rig.queue.runPending();
    EXPECT_TRUE(rig.view->dots.empty());
    EXPECT_TRUE(rig.view->layers.empty());
    EXPECT_EQ(second->dots.size(), 2u);
}

// A drag changes the list at every motion; the file takes the changes a quarter second at a time
// and the last one at the release, not one write per motion.
TEST(EditView, ATwoSecondDragWritesTheFileAtMostNineTimes) {
    // 120 motions at 1/60 s make 2 s: at most 8 writes a quarter second apart, and one more at the
    // release. The clock moves only when the test advances it, so the count does not hang on the
    // machine's speed.
    ViewRig rig({strand(1, {{0.1, 0.2}, {0.5, 0.2}})});
    const QString path = rig.folder.filePath("strands.json");
    QByteArray seen = fileBytes(path);
    int writes = 0;
    // Counts a write when the file's bytes differ from the last look, starting from what the file
    // held before the press.
    const auto look = [&] {
        const QByteArray now = fileBytes(path);
        if (now != seen) ++writes;
        seen = now;
    };
    // Every motion moves the point, so every write differs from the one before it.
    const auto at = [](int i) { return QPointF(144 + 3 * i, 180 + i); };
    rig.view->mouseDown(at(0), 1);
    for (int i = 1; i <= 120; ++i) {
        rig.clock.advance(1.0 / 60);
        rig.view->mouseDragged(at(i));
        rig.queue.runPending();
        look();
    }
    rig.view->mouseUp(at(120));
    rig.queue.runPending();
    look();
    EXPECT_LE(writes, 9);
    const StrandCoding::Decoded stored = StrandCoding::decode(seen);
    ASSERT_TRUE(stored.strands);
    ASSERT_EQ(stored.strands->size(), 1u);
    EXPECT_EQ(stored.strands->front().points[0], QPointF(at(120).x() / 1440, at(120).y() / 900)) << "the release's place is written";
}

TEST(EditView, ManyChangesInOneTurnRedrawOnce) {
    ViewRig rig({strand(1, {{0.1, 0.2}, {0.5, 0.2}})});
    const int before = rig.view->refreshes();
    for (int i = 0; i < 10; ++i) {
        rig.editor->selected = i % 2 ? std::optional<QUuid>(uuid(1)) : std::nullopt;
        rig.editor->move(uuid(1), 0, QPointF(100 + i, 100), screen, "11");
    }
    // Twenty changes are waiting, but no redraw happens until the queue runs, and then just one.
    EXPECT_EQ(rig.view->refreshes(), before);
    rig.queue.runPending();
    EXPECT_EQ(rig.view->refreshes(), before + 1);
    // The last pass has i = 9, which puts the point at (109, 100); counted from the bottom, y is
    // 900 - 100 = 800.
    EXPECT_EQ(rig.view->dots[0]->position(), QPointF(109, 800)) << "drawn as the last change left it";
}
