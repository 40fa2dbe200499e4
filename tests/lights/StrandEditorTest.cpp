/*
 * Checks how a press is matched to a strand's point or cord, how edits turn display positions into
 * stored fractions, and how the editor opens and closes. Hit tests call the static spot() with
 * strands alone; the rest drives a Rig, whose editor changes the store's list and whose surfaces
 * record how they were made. Positions are divided by the display size and held to 0 ... 1, which
 * gives the expected numbers in the tables. Edits that cannot apply must leave the list equal to
 * what it was.
 */
#include "lights/StrandShape.h"
#include "lights/StrandEditorRig.h"

#include <gtest/gtest.h>

using namespace tw;

using namespace tw::test;

namespace {

std::string describe(const StrandEditor::Spot& s) {
    const char* kind = s.kind == StrandEditor::Spot::Kind::point ? "point" : s.kind == StrandEditor::Spot::Kind::cord ? "cord" : "nothing";
    return std::string(kind) + " " + s.id.toString().toStdString() + " " + std::to_string(s.index);
}

} // namespace

TEST(StrandEditor, HitTestTakesPointsWithin12AndCordsWithinLessThan10) {
    // A level strand from (360, 450) to (1080, 450), exact in binary, and the lowest sample of its
    // cord, straight under the middle: a press below it is nearest that sample.
    const Strand level = strand(1, {{0.25, 0.5}, {0.75, 0.5}});
    const QPointF low = StrandShape(level, screen).line(StrandShape::samples)[StrandShape::samples / 2];
    // From 512 up to 1024 doubles have one spacing, so adding 10 to such a y and subtracting it
    // again gives exactly 10. A y below 512 is more finely spaced and could lose its last bits on
    // crossing 512, which would blur the strict limit of 10.
    ASSERT_GT(low.y(), 512) << "the sums below stay exact only within one binary range";
    // Two strands sharing their left tie point (0.25, 0.25); and a one-point strand.
    const Strand a = strand(2, {{0.25, 0.25}, {0.5, 0.25}}), b = strand(3, {{0.1, 0.1}, {0.25, 0.25}});
    // Its point is at (720, 720) on the 1440 by 900 display: a press at y 730 is 10 away and takes
    // it, one at y 700 is 20 away and finds nothing.
    const Strand lone = strand(4, {{0.5, 0.8}});
    // The first strand has a point 11 pt from the press, the second one 1 pt from it.
    const Strand far = strand(5, {{0.1, 0.9}, {0.2, 0.9}}), near = strand(6, {{300 / 1440.0, 0.9}, {0.4, 0.9}});
    // Same geometry under another id, so both cords are equally far from the press and only list
    // order or the choice can decide.
    Strand twin = level;
    twin.id = uuid(7);

    using Spot = StrandEditor::Spot;
    // The fractions scale by the display size: the shared tie point (0.25, 0.25) is (360, 225),
    // which is point 0 of one strand and point 1 of the other. In the nearer-point case the press
    // at x 299 is 11 from x 288 (0.2 of 1440) and 1 from x 300, and the earlier strand still wins.
    const struct {
        const char* name;
        std::vector<Strand> strands;
        // The chosen strand takes precedence over list order, which is why the same press on the
        // shared point gives different strands.
        std::optional<QUuid> selected;
        QPointF at;
        Spot expected;
    } cases[] = {
        {"exactly 12 from a point", {level}, {}, {348, 450}, Spot::point(level.id, 0)},
        {"12.01 from a point, away from the cord", {level}, {}, {347.99, 450}, Spot{}},
        {"9.99 under the cord", {level}, {}, low + QPointF(0, 9.99), Spot::cord(level.id, 0)},
        {"exactly 10 under the cord", {level}, {}, low + QPointF(0, 10), Spot{}},
        {"a shared point, the second chosen", {a, b}, b.id, {360, 225}, Spot::point(b.id, 1)},
        {"a shared point, the first chosen", {b, a}, a.id, {360, 225}, Spot::point(a.id, 0)},
        {"a shared point, nothing chosen", {a, b}, {}, {360, 225}, Spot::point(a.id, 0)},
        {"the first strand within 12 wins over a nearer point", {far, near}, {}, {299, 810}, Spot::point(far.id, 1)},
        {"a one-point strand at its point", {lone}, {}, {720, 730}, Spot::point(lone.id, 0)},
        {"a one-point strand has no cord", {lone}, {}, {720, 700}, Spot{}},
        {"of two cords at one distance the earlier", {twin, level}, {}, low + QPointF(0, 5), Spot::cord(twin.id, 0)},
        {"the chosen cord before an earlier one", {twin, level}, level.id, low + QPointF(0, 5), Spot::cord(level.id, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Spot got = StrandEditor::spot(c.at, c.strands, screen, c.selected);
        EXPECT_EQ(got, c.expected) << describe(got);
    }
}

TEST(StrandEditor, EditsFollowTheFractionRuleAndTieTheStrandToTheEditedDisplay) {
    const QUuid three = uuid(1), two = uuid(2), edge = uuid(3);
    // The stored display is one no edit names, so a change to "K" shows that the edit tied the
    // strand to the display it was made on.
    const std::vector<Strand> start = {strand(1, {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.1}}, "gone"),
                                       strand(2, {{0.2, 0.2}, {0.4, 0.2}}, "gone"),
                                       strand(3, {{0.5, 0.5}, {1.0, 0.3}, {1.0, 0.6}}, "gone")};
    using Points = std::vector<QPointF>;
    // Worked from the 1440 by 900 screen: (720, 450) becomes (0.5, 0.5) and goes in behind point
    // 1, at index 2. The shift of (144, -90) is (0.1, -0.1), and each point is held to the edge by
    // itself: x 0.5 becomes 0.6 while x 1.0 stays 1, so the strand is squeezed. With a 0 by 0 size
    // nothing is divided, so y 7 is simply held to 1.
    const struct {
        const char* name;
        std::function<void(StrandEditor&)> edit;
        int strand;      // which one changes
        Points points;   // its points after the edit
        // Removing a point is given no display, so that case expects the old one.
        const char* display = "K";  // and its display
    } cases[] = {
        {"insert on span 1", [&](StrandEditor& e) { EXPECT_EQ(e.insertPoint(three, 1, {720, 450}, screen, "K"), 2); }, 0,
         Points{{0.1, 0.1}, {0.5, 0.5}, {0.5, 0.5}, {0.9, 0.1}}},
        {"insert on the last span appends", [&](StrandEditor& e) { EXPECT_EQ(e.insertPoint(three, 2, {0, 0}, screen, "K"), 3); }, 0,
         Points{{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.1}, {0, 0}}},
        {"insert past the last span appends", [&](StrandEditor& e) { EXPECT_EQ(e.insertPoint(two, 7, {0, 0}, screen, "K"), 2); }, 1,
         Points{{0.2, 0.2}, {0.4, 0.2}, {0, 0}}},
        {"move off the display lands on its edge", [&](StrandEditor& e) { e.move(two, 0, {-50, 99999}, screen, "K"); }, 1,
         Points{{0, 1}, {0.4, 0.2}}},
        {"huge positions land on the edge", [&](StrandEditor& e) { e.move(two, 1, {1e300, -1e300}, screen, "K"); }, 1,
         Points{{0.2, 0.2}, {1, 0}}},
        {"a 0 by 0 size leaves positions undivided", [&](StrandEditor& e) { e.move(two, 0, {0.3, 7}, QSizeF(0, 0), "K"); }, 1,
         Points{{0.3, 1}, {0.4, 0.2}}},
        {"shift against the right edge", [&](StrandEditor& e) { e.shift(edge, {144, -90}, screen, "K"); }, 2,
         Points{{0.6, 0.4}, {1, 0.2}, {1, 0.5}}},
        {"remove a point of three", [&](StrandEditor& e) { e.removePoint(three, 1); }, 0, Points{{0.1, 0.1}, {0.9, 0.1}},
         "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(start);
        c.edit(*rig.editor);
        for (std::size_t i = 0; i < start.size(); ++i) {
            if (int(i) != c.strand) {
                // Strands not edited must match exactly, display included; the edited one is
                // compared with a tolerance below because its fractions come from rounded
                // arithmetic.
                EXPECT_EQ(rig.list()[i], start[i]);
                continue;
            }
            const Strand& s = rig.list()[i];
            ASSERT_EQ(s.points.size(), c.points.size());
            for (std::size_t k = 0; k < s.points.size(); ++k) {
                EXPECT_NEAR(s.points[k].x(), c.points[k].x(), 1e-12) << k;
                EXPECT_NEAR(s.points[k].y(), c.points[k].y(), 1e-12) << k;
            }
            EXPECT_EQ(s.display, QString::fromUtf8(c.display));
        }
    }
}

TEST(StrandEditor, EditsThatCannotApplyLeaveTheListAsItWas) {
    std::vector<Strand> start = {strand(1, {{0.1, 0.1}, {0.5, 0.5}}), strand(2, {{0.2, 0.2}, {0.4, 0.2}, {0.6, 0.2}})};
    std::vector<QPointF> full;
    for (int i = 0; i < StrandCoding::maxPoints; ++i) full.push_back(QPointF(i / 100.0, 0.5));
    start.push_back(strand(3, full));
    const QUuid unknown = uuid(99);
    const struct {
        const char* name;
        std::function<void(StrandEditor&)> edit;
    } cases[] = {
        {"remove a point of two", [](StrandEditor& e) { e.removePoint(uuid(1), 0); }},
        {"remove a point outside", [](StrandEditor& e) { e.removePoint(uuid(2), 3); }},
        {"remove a negative point", [](StrandEditor& e) { e.removePoint(uuid(2), -1); }},
        {"move a point outside", [](StrandEditor& e) { e.move(uuid(2), 3, {10, 10}, screen, "L"); }},
        {"an unknown id", [&](StrandEditor& e) {
             // The strands are tied to "K" and the edits name "L", so an edit that gave up halfway
             // but had already changed the display would show in the comparison.
             e.move(unknown, 0, {10, 10}, screen, "L");
             e.shift(unknown, {10, 10}, screen, "L");
             EXPECT_EQ(e.insertPoint(unknown, 0, {10, 10}, screen, "L"), std::nullopt);
             e.removePoint(unknown, 0);
         }},
        {"nothing chosen", [](StrandEditor& e) {
             e.change(std::nullopt, [](Strand& s) { s.sag = 0.9; });
             e.removeSelected();
         }},
        {"a position that is not a number", [](StrandEditor& e) {
             // Holding a value to 0 ... 1 does not by itself stop a NaN, since its comparisons are
             // false, so such input has to be refused whole.
             e.move(uuid(1), 0, {notNumber, 10}, screen, "L");
             EXPECT_EQ(e.insertPoint(uuid(1), 0, {10, infinite}, screen, "L"), std::nullopt);
             EXPECT_TRUE(e.add({notNumber, 0}, {500, 500}, screen, "L").isNull());
         }},
        {"an offset that is not finite", [](StrandEditor& e) { e.shift(uuid(1), {infinite, -infinite}, screen, "L"); }},
        {"a size that is not finite", [](StrandEditor& e) {
             e.move(uuid(1), 0, {10, 10}, QSizeF(notNumber, 900), "L");
             // Dividing by an infinite height gives 0, a perfectly usable offset, so checking the
             // quotient alone would let this shift through.
             e.shift(uuid(1), {10, 10}, QSizeF(1440, infinite), "L");
             EXPECT_TRUE(e.add({0, 0}, {500, 500}, QSizeF(infinite, infinite), "L").isNull());
         }},
        {"a full strand takes no more points", [](StrandEditor& e) {
             EXPECT_EQ(e.insertPoint(uuid(3), 5, {10, 10}, screen, "L"), std::nullopt);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(start);
        c.edit(*rig.editor);
        EXPECT_EQ(rig.list(), start);
        rig.store->flush();
    }
}

TEST(StrandEditor, AddHangsTheNextStrandAndChoosesItUpToTheListsBound) {
    Rig rig;
    rig.store->nextBulbs = BulbStyle::globe;
    rig.store->nextColors = Palette::frost;
    rig.store->nextSag = 0.7;
    // Both ends are scaled and held like any edit: (-50, 99999) is kept at (0, 1) and (720, 450)
    // becomes (0.5, 0.5).
    const QUuid id = rig.editor->add({-50, 99999}, {720, 450}, screen, "K");
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(rig.editor->selected(), id);
    ASSERT_EQ(rig.list().size(), 1u);
    EXPECT_EQ(rig.list()[0], (Strand{id, "K", {{0, 1}, {0.5, 0.5}}, 0.7, "globe", "frost"}));
    ASSERT_TRUE(rig.editor->selectedStrand());
    EXPECT_EQ(rig.editor->selectedStrand()->id, id);

    // A 0 by 0 display: positions stored as they are, held to 0 ... 1.
    const QUuid small = rig.editor->add({0.3, 0.6}, {5, -2}, QSizeF(0, 0), "K");
    EXPECT_EQ(rig.list().back().points, (std::vector<QPointF>{{0.3, 0.6}, {1, 0}}));
    EXPECT_EQ(rig.editor->selected(), small);

    // Taken down: gone, nothing chosen, and no chosen strand.
    rig.editor->removeSelected();
    EXPECT_EQ(rig.list().size(), 1u);
    EXPECT_EQ(rig.editor->selected(), std::nullopt);
    EXPECT_FALSE(rig.editor->selectedStrand());

    // A full list hangs nothing more.
    std::vector<Strand> many;
    // The ids start at 1 because uuid(0) would be the null id, which add() uses to report that
    // nothing was hung.
    for (int i = 0; i < StrandCoding::maxStrands; ++i) many.push_back(strand(i + 1, {{0.1, 0.1}, {0.2, 0.2}}));
    rig.store->all = many;
    EXPECT_TRUE(rig.editor->add({0, 0}, {500, 500}, screen, "K").isNull());
    EXPECT_EQ(rig.list(), many);
    rig.store->flush();
}

TEST(StrandEditor, BeginOpensOverEveryDisplayAndEndClosesItAndSavesTheNextStrand) {
    Rig rig({strand(1, {{0.1, 0.1}, {0.5, 0.5}})});
    StrandEditor& e = *rig.editor;

    // Closed: ending does nothing, and saves nothing.
    e.end();
    // The rig zeroed this count after its setup, so a single write by end() would show.
    EXPECT_EQ(rig.defaults.writes, 0);
    EXPECT_FALSE(rig.store->editing());

    rig.store->editing = false;
    e.selected = uuid(1);
    e.begin();
    EXPECT_TRUE(e.active());
    // The rig starts with the switch off, so begin() is what turned it on.
    EXPECT_TRUE(rig.store->on());
    EXPECT_TRUE(rig.store->editing());
    EXPECT_EQ(e.selected(), std::nullopt);
    ASSERT_EQ(rig.shown.panels.size(), 2u);
    EXPECT_EQ(rig.shown.panels[0]->display, 11u);
    EXPECT_EQ(rig.shown.panels[1]->display, 12u);
    // The pointer at (2000, 500) lies in display 12, which spans x 1440 to 2720.
    EXPECT_FALSE(rig.shown.panels[0]->key);
    EXPECT_TRUE(rig.shown.panels[1]->key) << "the pointer's display takes the keys";
    ASSERT_EQ(rig.shown.bars.size(), 1u);
    EXPECT_EQ(rig.shown.bars[0]->display, 12u) << "the bar on the pointer's display";

    // Again while open: only the first panel and the bar come forward; the choice stays.
    e.selected = uuid(1);
    e.begin();
    EXPECT_EQ(rig.shown.panels.size(), 2u);
    EXPECT_EQ(rig.shown.bars.size(), 1u);
    EXPECT_EQ(rig.shown.panels[0]->forwards, 1);
    EXPECT_EQ(rig.shown.panels[1]->forwards, 0);
    EXPECT_EQ(rig.shown.bars[0]->forwards, 1);
    EXPECT_EQ(e.selected(), uuid(1));

    rig.store->nextSag = 0.8;
    rig.defaults.writes = 0;
    e.end();
    EXPECT_FALSE(e.active());
    EXPECT_TRUE(e.panels.empty());
    EXPECT_FALSE(e.bar);
    EXPECT_EQ(e.selected(), std::nullopt);
    EXPECT_FALSE(rig.store->editing());
    EXPECT_TRUE(rig.store->on()) << "closing leaves the switch on";
    // The next strand's settings reach the defaults on closing; 0.8 was set while the editor was
    // open.
    EXPECT_EQ(rig.defaults.number("strandNextSag"), 0.8);
    EXPECT_TRUE(rig.defaults.written.contains("strandNextBulbs"));
    EXPECT_TRUE(rig.defaults.written.contains("strandNextColors"));
}

TEST(StrandEditor, ADisplayChangeClosesTheOpenEditorOnly) {
    Rig rig;
    StrandEditor& e = *rig.editor;
    rig.screens.changed();
    EXPECT_FALSE(e.active());
    e.begin();
    e.end();
    e.begin();
    rig.screens.changed();
    EXPECT_FALSE(e.active());
    EXPECT_TRUE(e.panels.empty());
    EXPECT_FALSE(rig.store->editing());
    // Opening twice above would leave three watchers if each begin() added its own.
    EXPECT_EQ(rig.screens.watchers.size(), 2u) << "the store's watch and one of the editor's, however often it opened";
}

TEST(StrandEditor, PointerOffEveryDisplayOrNoDisplay) {
    {
        SCOPED_TRACE("the pointer on no display: the first takes the keys and the bar");
        Rig rig;
        rig.pointer.state.position = QPointF(-500, -500);
        rig.editor->begin();
        ASSERT_EQ(rig.shown.panels.size(), 2u);
        EXPECT_TRUE(rig.shown.panels[0]->key);
        EXPECT_FALSE(rig.shown.panels[1]->key);
        ASSERT_EQ(rig.shown.bars.size(), 1u);
        EXPECT_EQ(rig.shown.bars[0]->display, 11u);
    }
    {
        SCOPED_TRACE("no display: open, with no panel and no bar");
        Rig rig;
        rig.screens.records.clear();
        rig.editor->begin();
        // Being active does not depend on having a panel: with no display, no surface is asked for
        // at all.
        EXPECT_TRUE(rig.editor->active());
        EXPECT_TRUE(rig.shown.panels.empty());
        EXPECT_TRUE(rig.shown.bars.empty());
    }
}
