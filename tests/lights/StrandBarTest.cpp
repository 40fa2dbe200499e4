/*
 * Works the strand bar's controls as a user would and reads the outcome from the store, the strand
 * list and the editor. A click or key reaches the bar first; draining the manual queue with
 * settle() then runs what was queued, so outcomes are checked after a settle, except where a test
 * shows that something is still waiting. The bar, editor and store share one rig, and each test
 * builds its own.
 */
#include "app/L10n.h"
#include "lights/StrandBar.h"
#include "lights/StrandEditorRig.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/PaletteChips.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

// As a member of the derived struct, the bar is destroyed before the base's editor, store and
// queue that it was built from. The editor is opened first and the queue drained once, so a test
// starts with an open editor and a bar whose first queued work has run.
struct BarRig : Rig {
    std::unique_ptr<StrandBar> bar;
    explicit BarRig(std::vector<Strand> list = {}) : Rig(std::move(list)) {
        editor->begin();
        bar = std::make_unique<StrandBar>(StrandBar::Parts{*editor, *store, queue});
        queue.runPending();
    }
    void settle() { queue.runPending(); }
};

// The language for the length of a test.
struct Speaking {
    explicit Speaking(Language language) { Lang::shared().chosen = language; }
    // Clears the choice instead of putting back an earlier one, so two of these must not be
    // nested.
    ~Speaking() { Lang::shared().chosen = std::nullopt; }
};

} // namespace

TEST(StrandBar, WithNothingChosenTheControlsSetTheNextStrand) {
    BarRig rig;
    StrandBar& bar = *rig.bar;
    EXPECT_FALSE(bar.remove().isEnabled());
    EXPECT_EQ(bar.hint().text(), "Drag across the screen to hang a string of lights.");

    // Home takes the slider to its low end, here a sag of 0.
    QTest::keyClick(&bar.sag(), Qt::Key_Home);
    rig.settle();
    EXPECT_EQ(rig.store->nextSag(), 0);
    bar.bulbs().segment(1)->click();
    bar.chips().chip(3)->click();
    rig.settle();
    EXPECT_EQ(rig.store->nextBulbs(), BulbStyle::fairy);
    EXPECT_EQ(rig.store->nextColors(), Palette::frost);
    EXPECT_TRUE(rig.list().empty());

    // A strand drawn afterwards takes them.
    rig.editor->add({100, 100}, {500, 100}, screen, "11");
    rig.settle();
    ASSERT_EQ(rig.list().size(), 1u);
    EXPECT_EQ(rig.list()[0].sag, 0);
    EXPECT_EQ(rig.list()[0].bulbs, "fairy");
    EXPECT_EQ(rig.list()[0].colors, "frost");
    rig.store->flush();
}

TEST(StrandBar, WithAStrandChosenTheControlsChangeItAndTheNextStrand) {
    Strand odd = strand(1, {{0.1, 0.2}, {0.5, 0.2}});
    // No palette has this name; the chips fall back to the first one, checked below as chip 0.
    odd.colors = "silver";
    odd.sag = 0.9;
    BarRig rig({odd, strand(2, {{0.1, 0.6}, {0.5, 0.6}})});
    StrandBar& bar = *rig.bar;
    rig.editor->selected = odd.id;
    rig.settle();
    EXPECT_TRUE(bar.remove().isEnabled());
    EXPECT_EQ(bar.hint().text(),
              "Drag the dots to move it. Double-click the string to add a point, or a point to take it out.");
    EXPECT_EQ(bar.chips().current(), 0) << "a palette name that names none shows classic";
    EXPECT_EQ(bar.sag().valueF(), 0.9);

    bar.bulbs().segment(2)->click();
    bar.chips().chip(2)->click();
    rig.settle();
    EXPECT_EQ(rig.list()[0].bulbs, "globe");
    EXPECT_EQ(rig.list()[0].colors, "candy");
    EXPECT_EQ(rig.store->nextBulbs(), BulbStyle::globe);
    EXPECT_EQ(rig.store->nextColors(), Palette::candy);
    EXPECT_EQ(rig.list()[1], strand(2, {{0.1, 0.6}, {0.5, 0.6}})) << "the other strand stays as it was";

    // Remove takes it down and nothing is chosen any more.
    bar.remove().click();
    rig.settle();
    EXPECT_EQ(rig.list().size(), 1u);
    EXPECT_FALSE(bar.remove().isEnabled());
    rig.store->flush();
}

// The hint wraps at the width the bar gives it, and the bar is only as tall as the lines it has:
// laid out at a narrower width first, it took the height of many lines.
TEST(StrandBar, IsAsTallAsItsHintsLines) {
    const Strand s = strand(1, {{0.1, 0.2}, {0.5, 0.2}});
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "a strand chosen" : "nothing chosen");
        BarRig rig({s});
        if (chosen) rig.editor->selected = s.id;
        rig.settle();
        StrandBar& bar = *rig.bar;
        const ui::Label& hint = bar.hint();
        EXPECT_EQ(bar.QWidget::width(), 790);
        EXPECT_GT(hint.width(), 400);
        // One pixel of slack is allowed; a hint laid out for a narrower width would exceed this by
        // whole lines.
        EXPECT_LE(hint.height(), hint.heightForWidth(hint.width()) + 1) << "room for lines the hint does not have";
        EXPECT_LE(bar.height(), bar.sizeHint().height());
    }
}

TEST(StrandBar, DoneEndsTheEditorAfterTheClick) {
    BarRig rig;
    // The click only queues the ending: the editor stays active until settle() runs the queue.
    rig.bar->done().click();
    EXPECT_TRUE(rig.editor->active()) << "not from inside the bar's own event";
    rig.settle();
    EXPECT_FALSE(rig.editor->active());
}

TEST(StrandBar, SpeaksTheChosenLanguage) {
    BarRig rig;
    // The bar already exists when the language changes, so its texts have to be renewed in place
    // and not just read at construction.
    Speaking spanish(Language::spanish);
    rig.settle();
    StrandBar& bar = *rig.bar;
    const struct {
        QString got, english;
    } texts[] = {
        {bar.done().title(), "Done"},
        {bar.remove().title(), "Remove"},
        {bar.hint().text(), "Drag across the screen to hang a string of lights."},
        {bar.bulbs().segment(1)->title(), "Fairy"},
        {bar.chips().chip(1)->toolTip(), "Warm white"},
        {bar.chips().chip(2)->accessibleName(), "Candy cane"},
        {bar.sag().accessibleName(), "Sag"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.english.toStdString());
        EXPECT_EQ(t.got, localized(t.english, Language::spanish));
        // Without this, a text missing from the translations could pass the check above by staying
        // English on both sides.
        EXPECT_NE(t.got, t.english);
    }
}
