// The Elf Workshop off screen: its pages for a look, what clicks, typing and "Surprise me" store,
// what the rows mark and note, its language, its window and its keys.
#include "app/L10n.h"
#include "app/SplitMix.h"
#include "elf/ElfChoices.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "elf/ElfStudioParts.h"
#include "platform/memory/Memory.h"
#include "support/TestPlatform.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <limits>

using namespace tw;
using Page = ElfStudioView::Page;

namespace {

// Values at both ends of 64 bits stand in for a look field far out of range. The tests store them
// to show that rows, notes and marks cope with them unchanged.
constexpr qint64 minInt = std::numeric_limits<qint64>::min();
constexpr qint64 maxInt = std::numeric_limits<qint64>::max();

// A workshop over a store and a language of its own, shown off screen.
struct StudioRig {
    // The order of these members matters. They are built from the top down, so both defaults exist
    // before the store and the language that are built over them. They are torn down from the
    // bottom up, so the view goes before the store and language it was given.
    MemoryDefaults defaults;
    MemoryDefaults langDefaults;
    ElfStore store{defaults};
    // The language list answers "en" whatever the machine is set to, so labels can be compared
    // with English text until a test sets `trial`.
    Lang lang{langDefaults, [] { return QStringList{QStringLiteral("en")}; }};
    std::unique_ptr<ElfStudioView> view;
    // How many times the view has called its done callback.
    int dones = 0;

    // With no `dress` the store keeps its default look. Otherwise `dress` changes a default look,
    // which is stored before the view is built, so the view's first showing already has it.
    explicit StudioRig(Page page = Page::face, const std::function<void(ElfLook&)>& dress = {}) {
        if (dress) {
            ElfLook look;
            dress(look);
            store.look = look;
            // Dressing the store is preparation, so its write is wiped from both records. What the
            // tests count afterwards comes from the view and the clicks.
            defaults.writes = 0;
            defaults.written.clear();
        }
        // The callback holds the rig's address, so the rig must stay where it is for as long as
        // the view lives.
        view = std::make_unique<ElfStudioView>(page, [this] { ++dones; }, store, lang);
        view->show();
        settle();
    }

    // The queue runs before the Qt events, so events posted by queued work are handled in the same
    // call. Work that those events put on the queue in turn waits for the next settle.
    static void settle() {
        test::sharedPlatform().queue.runPending();
        QApplication::processEvents();
    }

    // A page's widget is found by its object name, which is the raw value of the page, such as
    // "Hat". The answer follows whichever tab is current, so lookups by title below see one page
    // at a time.
    QWidget* pageWidget() const { return view->findChild<QWidget*>(rawValue(view->page())); }

    // Finds a row of the current page by its English title. It gives null when no row has the
    // title, and also when the row that has it is of another kind than `Row`. Titles such as
    // "Color" and "Trim" occur on several pages, so go to the right page first.
    template <class Row = ElfStudioRow>
    Row* row(const char* title) const {
        // The title compared is the untranslated one, so this works in any language. Rows that are
        // not standing are found too, since visibility is not asked about.
        for (auto* r : pageWidget()->findChildren<ElfStudioRow*>(Qt::FindDirectChildrenOnly))
            if (QString::fromUtf8(r->title()) == QString::fromUtf8(title)) return dynamic_cast<Row*>(r);
        return nullptr;
    }
    ElfStylesRow* styles(const char* title) const { return row<ElfStylesRow>(title); }
    ElfSwatchesRow* swatches(const char* title) const { return row<ElfSwatchesRow>(title); }

    // Check boxes sit inside toggle rows, several to a row, and are found by their own English
    // title and not by that of the row. Null means the current page has no such box.
    ui::CheckBox* box(const char* title) const {
        for (auto* r : pageWidget()->findChildren<ElfTogglesRow*>())
            for (const auto& t : r->toggles)
                if (QString::fromUtf8(t.title) == QString::fromUtf8(title)) return t.box;
        return nullptr;
    }

    // Clicks the middle of a button and settles, so the next line of a test sees the new look and
    // layout. A null button fails the test here, but the assertion returns from this method alone
    // and the caller carries on.
    void click(QAbstractButton* button) {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        settle();
    }

    // Uses the page's enum value as the tab's index, so the order of `Page` and the order of the
    // tabs must stay the same.
    void go(Page page) { click(view->tabs().segment(static_cast<int>(page))); }

    // The note a row's heading shows, or "-" for none.
    static QString note(ElfStudioRow* row) {
        ElfStudioHeading* heading = nullptr;
        if (auto* s = dynamic_cast<ElfStylesRow*>(row)) heading = s->heading;
        if (auto* s = dynamic_cast<ElfSwatchesRow*>(row)) heading = s->heading;
        // "?" means the row is neither a styles row nor a swatches row, or has no heading. It
        // differs from "-", so a wrong row cannot pass for one without a note.
        if (!heading) return "?";
        const QString shown = heading->shownNote();
        return shown.isEmpty() ? QString("-") : shown;
    }

    // Which tile or swatch of a row is marked: its index, -1 for none, -2 for several.
    static int marked(ElfStudioRow* row) {
        // Tiles and swatches are put in one list in row order, so the index means the same for
        // both kinds of row.
        QList<QAbstractButton*> buttons;
        if (auto* s = dynamic_cast<ElfStylesRow*>(row))
            for (auto* t : s->tiles) buttons << t;
        if (auto* s = dynamic_cast<ElfSwatchesRow*>(row))
            for (auto* w : s->swatches) buttons << w;
        int found = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            if (!buttons[i]->isChecked()) continue;
            // A second mark ends the search with -2, which matches no expected index, so two
            // marked buttons fail a test even when the first is the right one.
            if (found >= 0) return -2;
            found = i;
        }
        return found;
    }
};

// What a screen reader is told: the widget must be reported as checkable as well as checked. A
// widget without an accessible interface counts as unchecked.
bool accessiblyChecked(QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && a->state().checked && a->state().checkable;
}

} // namespace

TEST(ElfStudio, PageNamesParseOnlyAsWritten) {
    EXPECT_EQ(fromRaw<Page>("Hat"), Page::hat);
    EXPECT_EQ(fromRaw<Page>("Extras"), Page::extras);
    // Matching is exact: another case, an empty text, or a space before or after a valid name
    // gives no page.
    for (const char* other : {"hat", "HAT", "", " Face", "--dark", "Clothes "}) EXPECT_FALSE(fromRaw<Page>(other)) << other;
}

TEST(ElfStudio, EachPageShowsTheRowsThatStandForTheLook) {
    struct Case {
        Page page;
        std::function<void(ElfLook&)> dress;
        QStringList rows;
    };
    const QStringList face{"Skin", "Ears", "Eyes", "Mouth", "Rosy cheeks"};
    // "Eye color" stands between "Eyes" and "Mouth" when `eyes` is 1, and for no other value tried
    // below.
    const QStringList faceBig{"Skin", "Ears", "Eyes", "Eye color", "Mouth", "Rosy cheeks"};
    const QStringList hat{"Hat", "Color", "Trim", "On the end"};
    const QStringList clothes{"Outfit", "Color", "Trim", "Belt", "Stockings", "Stocking color", "Stripes", "Shoes",
                              "Bells on the toes"};
    // Each condition looks at one exact stored value. 1 + 2^32 is 4294967297, which would become 1
    // if it were cut to 32 bits and would wrongly bring in "Eye color". Hat 4 has no "On the end",
    // but hat 9 has it, although 9 lies past the last hat. Outfit 1 drops "Belt" and legs 1 drops
    // "Stripes".
    const Case cases[] = {
        {Page::face, {}, face},
        {Page::face, [](ElfLook& l) { l.eyes = 1; }, faceBig},
        {Page::face, [](ElfLook& l) { l.eyes = 2; }, face},
        {Page::face, [](ElfLook& l) { l.eyes = minInt; }, face},
        {Page::face, [](ElfLook& l) { l.eyes = 1 + (qint64(1) << 32); }, face}, // exactly 1, nothing else
        {Page::hair, {}, {"Hair", "Color"}},
        {Page::hair, [](ElfLook& l) { l.beard = true; }, {"Hair", "Color", "His beard is the same color."}},
        {Page::hat, {}, hat},
        {Page::hat, [](ElfLook& l) { l.hat = 4; }, {"Hat", "Color", "Trim"}},
        {Page::hat, [](ElfLook& l) { l.hat = 9; }, hat},
        {Page::clothes, {}, clothes},
        {Page::clothes, [](ElfLook& l) { l.outfit = 1; },
         {"Outfit", "Color", "Trim", "Stockings", "Stocking color", "Stripes", "Shoes", "Bells on the toes"}},
        {Page::clothes, [](ElfLook& l) { l.legs = 1; },
         {"Outfit", "Color", "Trim", "Belt", "Stockings", "Stocking color", "Shoes", "Bells on the toes"}},
        {Page::clothes, [](ElfLook& l) { l.legs = 2, l.outfit = 3; }, clothes},
        {Page::extras, {}, {"Height", "Carrying", "Scarf"}},
        {Page::extras, [](ElfLook& l) { l.scarf = maxInt, l.holding = minInt, l.build = maxInt; },
         {"Height", "Carrying", "Scarf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.page).toStdString() + " " + c.rows.join(",").toStdString());
        // A new rig for each case, so no page or look is left over from the one before.
        StudioRig r(c.page, c.dress);
        EXPECT_EQ(r.view->shownRows(), c.rows);
        EXPECT_EQ(r.view->page(), c.page);
        EXPECT_EQ(r.view->tabs().current(), static_cast<int>(c.page));
        // A row that does not stand takes no room: the next row sits where it would have.
        EXPECT_EQ(r.defaults.writes, 0);
    }
}

TEST(ElfStudio, RowsAppearAndGoAsClicksChangeTheLookAndKeepWhatTheyEdit) {
    StudioRig r;
    // "Big" brings "Eye color" in between "Eyes" and "Mouth"; its rows keep their places.
    const int mouthTop = r.row("Mouth")->geometry().top();
    // The tile's index is the value stored, so tile 1 sets `eyes` to 1.
    r.click(r.styles("Eyes")->tiles[1]);
    EXPECT_EQ(r.store.look().eyes, 1);
    EXPECT_EQ(r.view->shownRows(), (QStringList{"Skin", "Ears", "Eyes", "Eye color", "Mouth", "Rosy cheeks"}));
    // The row that came in must push "Mouth" down by at least 30 pixels, so it really takes up
    // room and is not just listed.
    EXPECT_GT(r.row("Mouth")->geometry().top(), mouthTop + 29);
    r.click(r.swatches("Eye color")->swatches[3]);
    EXPECT_EQ(r.store.look().eyeColor, 3);
    // "Happy" takes it away; the colour stays in the look.
    r.click(r.styles("Eyes")->tiles[2]);
    EXPECT_EQ(r.view->shownRows(), (QStringList{"Skin", "Ears", "Eyes", "Mouth", "Rosy cheeks"}));
    // Back at exactly the old height: the row that went leaves no gap behind.
    EXPECT_EQ(r.row("Mouth")->geometry().top(), mouthTop);
    EXPECT_EQ(r.store.look().eyeColor, 3);
    // "Beard" on the face page puts the note on the hair page.
    r.click(r.box("Beard"));
    // The beard is switched on the face page but changes the rows of the hair page, so a change
    // must reach pages that are not in front.
    EXPECT_TRUE(r.store.look().beard);
    r.go(Page::hair);
    EXPECT_EQ(r.view->shownRows(), (QStringList{"Hair", "Color", "His beard is the same color."}));

    // Earmuffs carry no tip; the Elf hat shows it again with the tip chosen before.
    r.go(Page::hat);
    // The tip is chosen first, so there is something to lose when the hat that has no tip comes
    // next.
    r.click(r.styles("On the end")->tiles[2]);
    r.click(r.styles("Hat")->tiles[4]);
    EXPECT_EQ(r.view->shownRows(), (QStringList{"Hat", "Color", "Trim"}));
    r.click(r.styles("Hat")->tiles[0]);
    EXPECT_EQ(r.view->shownRows(), (QStringList{"Hat", "Color", "Trim", "On the end"}));
    EXPECT_EQ(r.store.look().hatTip, 2);
    // The store kept the 2, and the row that came back must also mark it, not the tile it marked
    // at the start.
    EXPECT_EQ(StudioRig::marked(r.styles("On the end")), 2);

    // The sweater has no belt; plain stockings no stripes.
    r.go(Page::clothes);
    // The belt is on by default, so one click takes it off. Off is the state that must survive the
    // change of outfit and back.
    r.click(r.box("Belt"));
    EXPECT_FALSE(r.store.look().belt);
    r.click(r.styles("Outfit")->tiles[1]);
    EXPECT_FALSE(r.view->shownRows().contains("Belt"));
    r.click(r.styles("Outfit")->tiles[0]);
    EXPECT_TRUE(r.view->shownRows().contains("Belt"));
    // The box returns unchecked: hiding the row neither reset the belt nor put it back on.
    EXPECT_FALSE(r.box("Belt")->isChecked());
    r.click(r.styles("Stockings")->tiles[1]);
    EXPECT_FALSE(r.view->shownRows().contains("Stripes"));
    r.click(r.styles("Stockings")->tiles[2]);
    EXPECT_TRUE(r.view->shownRows().contains("Stripes"));
}

TEST(ElfStudio, NotesAndMarksFollowTheStoredValueWhateverItIs) {
    struct Case {
        Page page;
        const char* row;
        std::function<void(ElfLook&)> dress;
        QString note; // "-" for none
        int marked;   // -1 for none
    };
    // The two kinds of row treat odd values differently. A styles row names the nearest option, so
    // a `build` of maxInt reads "Tall" and `ears` of -2 reads "Little", but no tile is marked. A
    // swatches row shows no note and no mark. "Scarf" is shifted by one: 0 is "None", 14 is the
    // last colour "Forest" and 15 is already outside, while for the hat "Forest" is 13. Skin and
    // hair colours have no names, so their note is empty even for a valid value.
    const Case cases[] = {
        {Page::extras, "Scarf", {}, "None", 0},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = 1; }, "Red", 1},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = 14; }, "Forest", 14},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = 15; }, "-", -1},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = -1; }, "-", -1},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = minInt; }, "-", -1},
        {Page::extras, "Scarf", [](ElfLook& l) { l.scarf = maxInt; }, "-", -1},
        {Page::extras, "Carrying", [](ElfLook& l) { l.holding = minInt; }, "Nothing", -1},
        {Page::extras, "Height", [](ElfLook& l) { l.build = maxInt; }, "Tall", -1},
        {Page::face, "Ears", [](ElfLook& l) { l.ears = 7; }, "Very pointy", -1},
        {Page::face, "Ears", [](ElfLook& l) { l.ears = -2; }, "Little", -1},
        {Page::face, "Ears", {}, "Pointy", 1},
        {Page::face, "Skin", {}, "-", 1},
        {Page::face, "Skin", [](ElfLook& l) { l.skin = 8; }, "-", -1},
        {Page::hair, "Color", [](ElfLook& l) { l.hairColor = 10; }, "-", 10},
        {Page::hat, "Hat", [](ElfLook& l) { l.hat = 7; }, "Earmuffs", -1},
        {Page::hat, "Color", [](ElfLook& l) { l.hatColor = 14; }, "-", -1},
        {Page::hat, "Color", [](ElfLook& l) { l.hatColor = 13; }, "Forest", 13},
        {Page::hat, "Trim", [](ElfLook& l) { l.hatTrim = minInt; }, "-", -1},
        {Page::clothes, "Shoes", [](ElfLook& l) { l.shoeColor = -1; }, "-", -1},
        {Page::clothes, "Stocking color", {}, "Red", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.note.toStdString());
        StudioRig r(c.page, c.dress);
        ElfStudioRow* row = r.row(c.row);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(StudioRig::note(row), c.note);
        EXPECT_EQ(StudioRig::marked(row), c.marked);
    }

    // The notes as functions of a stored value, at the edges of 64 bits.
    const std::span<const char* const> names = ElfChoices::clothNames;
    // With `true` the value 0 stands for none and the colours start at 1. The index is then the
    // value less one, a step that would overflow at minInt, so the range has to hold there too.
    EXPECT_EQ(ElfStudioView::swatchNote(names, true, minInt), std::nullopt);
    EXPECT_EQ(ElfStudioView::swatchNote(names, false, maxInt), std::nullopt);
    // 3 less one is index 2, "Ink". With `false` the 3 would be the index itself.
    EXPECT_STREQ(*ElfStudioView::swatchNote(names, true, 3), "Ink");
    // Style notes always have a name to give: below the range it is the first option, above it the
    // last.
    EXPECT_STREQ(ElfStudioView::styleNote(ElfChoices::hats, minInt), "Elf");
    EXPECT_STREQ(ElfStudioView::styleNote(ElfChoices::hats, maxInt), "Earmuffs");
}

TEST(ElfStudio, ClicksStoreTheirValueAndTheNoteFollows) {
    StudioRig r(Page::extras);
    auto* scarf = r.swatches("Scarf");
    // Fourteen cloth colours and, in front of them, the swatch for none.
    ASSERT_EQ(scarf->swatches.size(), 15);
    r.click(scarf->swatches[3]); // colour 2, Ink
    EXPECT_EQ(r.store.look().scarf, 3);
    EXPECT_EQ(StudioRig::note(scarf), "Ink");
    r.click(scarf->swatches[1]);
    EXPECT_EQ(r.store.look().scarf, 1);
    EXPECT_EQ(StudioRig::note(scarf), "Red");
    r.click(scarf->swatches[14]);
    EXPECT_EQ(r.store.look().scarf, 14);
    EXPECT_EQ(StudioRig::note(scarf), "Forest");
    r.click(scarf->swatches[0]);
    EXPECT_EQ(r.store.look().scarf, 0);
    EXPECT_EQ(StudioRig::note(scarf), "None");
    // One write for each of the four clicks, all under the same key, because the look is stored
    // whole.
    EXPECT_EQ(r.defaults.written, (QStringList{"elf", "elf", "elf", "elf"}));
    // The look is one object under "elf" with a member for each field, and it holds the value of
    // the last click.
    EXPECT_EQ(r.defaults.stored("elf").toObject().value("scarf").toInteger(), 0);

    // A tile's preview is the look with its option applied, framed to the row's part.
    r.click(r.styles("Carrying")->tiles[3]);
    // From here the stored look has 3 for `holding`. The loop below relies on that number.
    EXPECT_EQ(r.store.look().holding, 3);
    for (int i = 0; i < 5; ++i) {
        const ElfFigure& f = r.styles("Carrying")->tiles[i]->figure();
        EXPECT_EQ(f.look.holding, i);
        EXPECT_EQ(f.part, ElfArt::Part::whole);
        EXPECT_EQ(f.pose, ElfPose{});
        ElfLook rest = f.look;
        // Putting the stored 3 back must make the preview's look equal to the stored one. That
        // proves a tile changes its own field and nothing else, and that the other tiles have
        // taken up the new look as well.
        rest.holding = 3;
        EXPECT_EQ(rest, r.store.look());
    }
    // The figure inside a "Carrying" tile has a size of its own, smaller than the tiles measured
    // below.
    EXPECT_EQ(r.styles("Carrying")->tiles[0]->findChild<ElfFigureView*>()->size(), QSize(40, 56));
    EXPECT_EQ(r.styles("Height")->tiles[0]->size(), QSize(60, 62));
}

TEST(ElfStudio, TheChosenOneWritesNothingAndACheckBoxWritesEachTime) {
    StudioRig r(Page::hat);
    // The reference is used again after the change of page, so the stage must belong to the view
    // and not to a page.
    ElfStudioStage& stage = r.view->stage();
    r.click(r.styles("Hat")->tiles[0]); // the Elf hat is already chosen
    // Swatch 1 is the hat's default colour, so this click chooses what is already chosen, like the
    // one above.
    r.click(r.swatches("Color")->swatches[1]);
    EXPECT_EQ(r.defaults.writes, 0);
    // He bounces for a change of look, so a click that changes nothing leaves him still.
    EXPECT_FALSE(stage.bouncing());

    r.go(Page::face);
    r.click(r.box("Glasses"));
    // The second click takes the glasses off again. The look ends as it began, yet each click was
    // a change of its own and was written.
    r.click(r.box("Glasses"));
    EXPECT_EQ(r.defaults.written, (QStringList{"elf", "elf"}));
    EXPECT_EQ(r.store.look(), ElfLook{});
    EXPECT_FALSE(r.box("Glasses")->isChecked());
    EXPECT_TRUE(stage.bouncing());
}

TEST(ElfStudio, LabelsNameEveryOptionAndColour) {
    StudioRig r;
    struct Case {
        Page page;
        const char* row;
        int count;
    };
    // "Eye color" does not stand for the default eyes, but its row exists all the same, so its
    // labels can be read without choosing "Big".
    for (const Case& c : {Case{Page::face, "Skin", 8}, Case{Page::face, "Eye color", 6}, Case{Page::hair, "Color", 11}}) {
        SCOPED_TRACE(c.row);
        // The rig opens on the face page, so the first two cases need no click on a tab.
        if (c.page != r.view->page()) r.go(c.page);
        auto* row = r.swatches(c.row);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->swatches.size(), c.count);
        for (int i = 0; i < c.count; ++i) {
            // Colours without names are numbered from one: index 0 is "Color 1" and the last skin,
            // index 7, is "Color 8".
            EXPECT_EQ(row->swatches[i]->toolTip(), QString("Color %1").arg(i + 1));
            EXPECT_EQ(row->swatches[i]->accessibleName(), QString("Color %1").arg(i + 1));
        }
    }
    r.go(Page::hat);
    auto* hats = r.styles("Hat");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hats->tiles[i]->accessibleName(), QString::fromLatin1(ElfChoices::hats[std::size_t(i)]));
        EXPECT_EQ(hats->tiles[i]->toolTip(), QString::fromLatin1(ElfChoices::hats[std::size_t(i)]));
        // Hat 0 is the default, so it alone is reported as checked. A mark that was merely painted
        // would fail here.
        EXPECT_EQ(accessiblyChecked(hats->tiles[i]), i == 0);
    }
    EXPECT_EQ(r.swatches("Trim")->swatches[5]->accessibleName(), "Gold");
    EXPECT_TRUE(accessiblyChecked(r.swatches("Trim")->swatches[0]));
    r.go(Page::extras);
    // The none swatch takes index 0, which moves the named colours up by one: "Red" is 1 here but
    // 0 for the stockings.
    EXPECT_EQ(r.swatches("Scarf")->swatches[0]->accessibleName(), "None");
    EXPECT_EQ(r.swatches("Scarf")->swatches[1]->accessibleName(), "Red");
}

TEST(ElfStudio, TheNameKeepsFourteenCharactersAsTyped) {
    const QString accent = QString("e") + QChar(0x0301); // e and a combining acute: one character
    // The tree is one character held in a surrogate pair. A cut between its two halves would leave
    // text that is not valid.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\x84");   // a tree, two UTF-16 units
    struct Case {
        const char* what;
        QString typed;
        QString kept;
    };
    // Characters are counted, not UTF-16 units. Thirteen letters and the tree make fourteen
    // characters but fifteen units, so a limit of fourteen units would split the tree. The same
    // holds for the letter with its accent.
    const Case cases[] = {
        {"twenty letters", "Abcdefghijklmnopqrst", "Abcdefghijklmn"},
        {"an emoji at the cut stays whole", "Abcdefghijklm" + emoji + "xyz", "Abcdefghijklm" + emoji},
        {"an emoji past the cut goes whole", "Abcdefghijklmn" + emoji, "Abcdefghijklmn"},
        {"an accent at the cut stays with its letter", "Abcdefghijklm" + accent + "xyz", "Abcdefghijklm" + accent},
        {"spaces are kept", " Pip the elf ", " Pip the elf "},
        {"cleared", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StudioRig r;
        ui::TextField& field = r.view->nameField();
        field.selectAll();
        if (c.typed.isEmpty()) {
            // Clearing is done with a key on the selected text, so that it reaches the store as an
            // edit by the user.
            QTest::keyClick(&field, Qt::Key_Backspace);
        } else {
            // Typed one character after another, as the keyboard and input methods hand them in.
            field.clear();
            // The text is split by grapheme, so a letter and its combining accent arrive together
            // in one key event, as do the two halves of the tree.
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, c.typed);
            // `toNextBoundary` gives the end of the next character and -1 when there are no more,
            // which ends the loop. `from` then moves up to `to`, so no part of the text is sent
            // twice.
            for (qsizetype from = 0, to; (to = characters.toNextBoundary()) > 0; from = to)
                QTest::sendKeyEvent(QTest::Click, &field, Qt::Key_unknown, c.typed.mid(from, to - from), Qt::NoModifier);
        }
        StudioRig::settle();
        // Field, look in memory and stored object must agree. A limit applied to the store alone
        // would leave the field showing a longer name than the one kept.
        EXPECT_EQ(r.store.look().name, c.kept);
        EXPECT_EQ(field.text(), c.kept);
        EXPECT_EQ(r.defaults.stored("elf").toObject().value("name").toString(), c.kept);
        if (c.kept.isEmpty()) {
            EXPECT_EQ(field.placeholderText(), "Name");
        }
    }

    // A pasted megabyte keeps its first fourteen characters.
    StudioRig r;
    // 1 << 20 is 1,048,576 characters, arriving in a single edit and not one by one as above.
    QApplication::clipboard()->setText(QString(1 << 20, u'x'));
    r.view->nameField().selectAll();
    r.view->nameField().paste();
    StudioRig::settle();
    EXPECT_EQ(r.store.look().name, QString(14, u'x'));

    // A pasted line break is not the end of the name: what the field holds is stored untrimmed.
    QApplication::clipboard()->setText(" Pip\nelf ");
    // Selecting everything first makes the paste replace the old name. Otherwise the field would
    // still be full. The new text has nine characters, so the limit plays no part in this check.
    r.view->nameField().selectAll();
    r.view->nameField().paste();
    StudioRig::settle();
    // What the field turns the line break into is left open. The test asks that the store holds
    // the same text as the field, with the spaces at both ends.
    EXPECT_EQ(r.store.look().name, r.view->nameField().text());
    EXPECT_TRUE(r.store.look().name.startsWith(" Pip"));
    EXPECT_TRUE(r.store.look().name.endsWith("elf "));
}

TEST(ElfStudio, SurpriseMeDressesHimAtRandomButKeepsHisName) {
    auto& clock = test::sharedPlatform().clock;
    // The clock is shared by all tests on this platform, so its time is remembered here and put
    // back at the end.
    const double wall = clock.wall();
    // The time lies well inside millisecond 123 and not on its edge, so the rounding of a double
    // cannot move it into the one before.
    clock.setWall(1'797'422'400.1234);
    StudioRig r;
    ElfLook named = r.store.look();
    named.name = "Twinkletoes";
    r.store.look = named;

    r.click(&r.view->surpriseButton());
    const ElfLook first = r.store.look();
    SplitMix rng(1'797'422'400'123ULL); // the wall clock in whole milliseconds
    // The expected look comes from the same generator and seed as the button's. The random look
    // brings a name of its own to overwrite, so the old name is put back afterwards.
    ElfLook expected = ElfLook::random(rng);
    expected.name = "Twinkletoes";
    EXPECT_EQ(first, expected);

    // 0.1238 seconds is 123.8 milliseconds, which is cut to 123. Rounding would give 124, another
    // seed and most likely another look.
    clock.setWall(1'797'422'400.1238); // the same millisecond
    r.click(&r.view->surpriseButton());
    EXPECT_EQ(r.store.look(), first);
    // Millisecond 125 is a new seed, so the look must change while the name stays.
    clock.setWall(1'797'422'400.125);
    r.click(&r.view->surpriseButton());
    EXPECT_NE(r.store.look(), first);
    EXPECT_EQ(r.store.look().name, "Twinkletoes");
    clock.setWall(wall);
}

TEST(ElfStudio, ALanguageChangeRelabelsEverything) {
    StudioRig r(Page::hat);
    // Setting `trial` on the running language is enough. The view must follow by itself, without
    // being built again.
    r.lang.trial = Language::german;
    StudioRig::settle();
    const auto de = [](const char* english) { return localized(QString::fromUtf8(english), Language::german); };
    // If the table had no German for this text, both sides of the comparisons below could be
    // English and prove nothing.
    ASSERT_NE(de("Surprise me"), "Surprise me"); // the table has these
    EXPECT_EQ(r.view->tabs().segment(2)->text(), de("Hat"));
    EXPECT_EQ(r.view->tabs().segment(4)->accessibleName(), de("Extras"));
    EXPECT_EQ(r.view->tabs().accessibleName(), de("Part"));
    EXPECT_EQ(r.view->surpriseButton().title(), de("Surprise me"));
    EXPECT_EQ(r.view->doneButton().title(), de("Done"));
    EXPECT_EQ(r.view->nameField().placeholderText(), de("Name"));
    EXPECT_EQ(r.view->findChild<ui::Label*>()->text().isEmpty(), false);
    QStringList labels;
    // Headings, hints and notes are all labels, so their texts are gathered and searched, without
    // relying on where each one sits.
    for (auto* l : r.view->findChildren<ui::Label*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(de("Give your elf a name. It goes on the sign by the cabin.")));
    EXPECT_TRUE(labels.contains(de("On the end")));
    EXPECT_TRUE(labels.contains(de("Bell")));
    // Rows are still looked up by their English title, which does not change with the language.
    // The tooltip does.
    EXPECT_EQ(r.styles("Hat")->tiles[2]->toolTip(), de("Santa"));
    EXPECT_EQ(r.swatches("Color")->swatches[6]->toolTip(), de("Navy"));
    // Numbers in the language's own digits and words.
    r.lang.trial = Language::chinese;
    StudioRig::settle();
    r.go(Page::face);
    // The number is put into the translated pattern by the same `fill` the app has, so digits and
    // word order follow the language.
    EXPECT_EQ(r.swatches("Skin")->swatches[0]->toolTip(),
              fill(localized("Color %d", Language::chinese), {}, {1}, Language::chinese));
    // Guards the line above, which would also hold if both sides had stayed English.
    EXPECT_NE(r.swatches("Skin")->swatches[0]->toolTip(), "Color 1");
    EXPECT_EQ(r.box("Freckles")->text(), localized("Freckles", Language::chinese));
}

TEST(ElfStudio, ReturnPressesDoneFromAnywhere) {
    StudioRig r;
    QTest::keyClick(&r.view->nameField(), Qt::Key_Return);
    EXPECT_EQ(r.dones, 1);
    // The key goes to a tile here, and Enter on the number pad counts like Return. The tile must
    // pass it on and not take it as a press.
    QTest::keyClick(r.styles("Ears")->tiles[0], Qt::Key_Enter);
    EXPECT_EQ(r.dones, 2);
    r.click(&r.view->doneButton());
    EXPECT_EQ(r.dones, 3);
    // Space on a focused tile chooses it instead.
    r.styles("Ears")->tiles[2]->setFocus(Qt::TabFocusReason);
    // Space belongs to the focused tile, so the ears change and the count of dones stays at 3.
    QTest::keyClick(r.styles("Ears")->tiles[2], Qt::Key_Space);
    EXPECT_EQ(r.store.look().ears, 2);
    EXPECT_EQ(r.dones, 3);
}

TEST(ElfStudio, TheWindowIsKeptAndClosingMarksTheElfDesigned) {
    // The window belongs to `ElfStudio`, not to the view, so this test builds the studio over its
    // own store and not a rig.
    MemoryDefaults defaults, langDefaults;
    ElfStore store(defaults);
    Lang lang(langDefaults, [] { return QStringList{QStringLiteral("en")}; });
    ElfStudio studio(store, lang);
    // The window is made by the first `show` and not before.
    EXPECT_EQ(studio.window(), nullptr);

    studio.show();
    QWidget* window = studio.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Elf Workshop");
    // Equal least and greatest sizes fix the window at 880 by 600, so it cannot be resized from
    // its frame.
    EXPECT_EQ(window->minimumSize(), QSize(880, 600));
    EXPECT_EQ(window->maximumSize(), QSize(880, 600));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(studio.view()->page(), Page::face);
    // Nothing is focused to take a stray key; Return closes.
    EXPECT_EQ(window->focusWidget(), studio.view());

    // The user goes to the hat page and closes the window from its frame.
    QTest::mouseClick(studio.view()->tabs().segment(2), Qt::LeftButton);
    // Closing from the frame does not pass through "Done", yet it must leave the same mark.
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(store.designed());
    // This is the one write so far: changing the page is not stored, and neither is a look he did
    // not change.
    EXPECT_EQ(defaults.written, QStringList{"elfDesigned"});

    // Shown again: the same window, on the page left open.
    studio.show();
    // The same pointer as before: closing hides the window and does not delete it. That is also
    // why the page is still the one left open.
    EXPECT_EQ(studio.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(studio.view()->page(), Page::hat);

    // "Done" closes it the same way.
    QTest::mouseClick(&studio.view()->doneButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Each closing writes the mark again, even though it is already set.
    EXPECT_EQ(defaults.written, (QStringList{"elfDesigned", "elfDesigned"}));
    // And so does Return, with nothing focused.
    studio.show();
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(defaults.written.size(), 3);

    // The title follows the language.
    lang.trial = Language::french;
    // The window is closed at this point, so the title must follow the language even while it is
    // hidden.
    StudioRig::settle();
    EXPECT_EQ(window->windowTitle(), localized("Elf Workshop", Language::french));
}
