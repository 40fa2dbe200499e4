// The workshop's five pages: which items stand on each, in which order, what each edits and when
// it shows; and the notes their headings carry.
#include "elf/ElfChoices.h"
#include "elf/ElfStudioParts.h"
#include "ui/CheckBox.h"

#include <QVBoxLayout>

namespace tw {

namespace {

using Choice = ElfStudioView::Choice;
using Kind = Choice::Kind;
using Part = ElfArt::Part;

// The span points into the table and copies nothing, so the table must outlive the Choice and the
// row made from it. Dropping N from the type lets tables of different lengths fill the same field
// of Choice.
template <std::size_t N>
std::span<const char* const> labels(const std::array<const char*, N>& table) {
    return table;
}

// Works as labels() does, with the same rule about the table's lifetime.
template <std::size_t N>
std::span<const RGB> colours(const std::array<RGB, N>& table) {
    return table;
}

// A click on tile i stores i in `field`, so the order of `options` is also the meaning of the
// stored numbers. A null `stands` keeps the row shown for every look.
Choice stylesOf(const char* title, std::span<const char* const> options, qint64 ElfLook::*field, Part part,
                bool (*stands)(const ElfLook&) = nullptr) {
    Choice c;
    c.kind = Kind::styles;
    c.title = title;
    c.options = options;
    c.field = field;
    c.part = part;
    c.stands = stands;
    return c;
}

// With `none` false, colour i is stored as i. With `none` true, 0 means no colour and colour i is
// stored as i + 1. Leaving `names` empty gives a heading without a note and swatches labelled by
// number.
Choice swatchesOf(const char* title, std::span<const RGB> colors, qint64 ElfLook::*field,
                  std::span<const char* const> names = {}, bool none = false,
                  bool (*stands)(const ElfLook&) = nullptr) {
    Choice c;
    c.kind = Kind::swatches;
    c.title = title;
    c.colors = colors;
    c.field = field;
    c.names = names;
    c.none = none;
    c.stands = stands;
    return c;
}

Choice cloth(const char* title, qint64 ElfLook::*field, bool (*stands)(const ElfLook&) = nullptr) {
    return swatchesOf(title, colours(ElfChoices::cloth), field, labels(ElfChoices::clothNames), false, stands);
}

// The list must hold at least one toggle, because the row takes its title from the first.
Choice togglesOf(std::vector<std::pair<const char*, bool ElfLook::*>> toggles, bool (*stands)(const ElfLook&) = nullptr) {
    Choice c;
    c.kind = Kind::toggles;
    // Read before the move below, which leaves `toggles` without its contents.
    c.title = toggles.front().first;
    c.toggles = std::move(toggles);
    c.stands = stands;
    return c;
}

// The text doubles as the row's title, so it is also the row's object name, the key for its
// translation and what shownRows() reports.
Choice noteOf(const char* text, bool (*stands)(const ElfLook&)) {
    Choice c;
    c.kind = Kind::note;
    c.title = text;
    c.stands = stands;
    return c;
}

} // namespace

// List order is the order on the page. The predicates capture nothing, which lets them convert to
// the plain function pointer `stands`. The numbers they test are positions in the option tables,
// since tile i stores i: moving an entry in a table means changing its predicate as well.
std::vector<Choice> ElfStudioView::choices(Page page) {
    switch (page) {
    case Page::face:
        return {
            swatchesOf("Skin", colours(ElfChoices::skins), &ElfLook::skin),
            stylesOf("Ears", labels(ElfChoices::ears), &ElfLook::ears, Part::head),
            stylesOf("Eyes", labels(ElfChoices::eyes), &ElfLook::eyes, Part::head),
            // Only the big eyes have a coloured iris.
            swatchesOf("Eye color", colours(ElfChoices::eyeColors), &ElfLook::eyeColor, {}, false,
                       [](const ElfLook& l) { return l.eyes == 1; }),
            stylesOf("Mouth", labels(ElfChoices::mouths), &ElfLook::mouth, Part::head),
            togglesOf({{"Rosy cheeks", &ElfLook::cheeks},
                       {"Freckles", &ElfLook::freckles},
                       {"Glasses", &ElfLook::glasses},
                       {"Beard", &ElfLook::beard}}),
        };
    case Page::hair:
        return {
            stylesOf("Hair", labels(ElfChoices::hairs), &ElfLook::hair, Part::head),
            swatchesOf("Color", colours(ElfChoices::hairColors), &ElfLook::hairColor),
            // The beard is painted in the hair colour.
            noteOf("His beard is the same color.", [](const ElfLook& l) { return l.beard; }),
        };
    case Page::hat:
        return {
            stylesOf("Hat", labels(ElfChoices::hats), &ElfLook::hat, Part::head),
            cloth("Color", &ElfLook::hatColor),
            cloth("Trim", &ElfLook::hatTrim),
            // Earmuffs carry nothing on the end.
            stylesOf("On the end", labels(ElfChoices::tips), &ElfLook::hatTip, Part::head,
                     [](const ElfLook& l) { return l.hat != 4; }),
        };
    case Page::clothes:
        return {
            stylesOf("Outfit", labels(ElfChoices::outfits), &ElfLook::outfit, Part::clothes),
            cloth("Color", &ElfLook::outfitColor),
            cloth("Trim", &ElfLook::outfitTrim),
            // The sweater is painted without a belt.
            togglesOf({{"Belt", &ElfLook::belt}}, [](const ElfLook& l) { return l.outfit != 1; }),
            stylesOf("Stockings", labels(ElfChoices::legs), &ElfLook::legs, Part::feet),
            cloth("Stocking color", &ElfLook::legColor),
            // Plain stockings carry no bands.
            cloth("Stripes", &ElfLook::legStripe, [](const ElfLook& l) { return l.legs != 1; }),
            cloth("Shoes", &ElfLook::shoeColor),
            togglesOf({{"Bells on the toes", &ElfLook::shoeBells}}),
        };
    // The scarf is the one choice with a None swatch, so its field counts colours from 1, while
    // the fields edited through cloth() count them from 0.
    case Page::extras:
        return {
            stylesOf("Height", labels(ElfChoices::builds), &ElfLook::build, Part::whole),
            stylesOf("Carrying", labels(ElfChoices::things), &ElfLook::holding, Part::whole),
            swatchesOf("Scarf", colours(ElfChoices::cloth), &ElfLook::scarf, labels(ElfChoices::clothNames), true),
        };
    }
    return {};
}

// The value passes through clamp() with the table's size before it is used as an index. An empty
// table has no entry to give, hence the early return.
const char* ElfStudioView::styleNote(std::span<const char* const> options, qint64 value) {
    if (options.empty()) return "";
    return options[ElfChoices::clamp(value, options.size())];
}

// With three names and `none` set, 0 gives "None", 1 gives the first name, 3 the last, and 4 gives
// nothing. Without `none`, 0 gives the first name, 2 the last, and 3 gives nothing. An empty
// result makes the heading hide its note.
std::optional<const char*> ElfStudioView::swatchNote(std::span<const char* const> names, bool none, qint64 value) {
    if (names.empty()) return std::nullopt;
    // Signed, so that a negative value compares as negative; against an unsigned size it would
    // turn into a huge number.
    const auto count = static_cast<qint64>(names.size());
    if (none) {
        if (value == 0) return "None";
        // Colour value − 1, asked only once value is known to lie in 1 ... count.
        if (value >= 1 && value <= count) return names[static_cast<std::size_t>(value - 1)];
        return std::nullopt;
    }
    if (value >= 0 && value < count) return names[static_cast<std::size_t>(value)];
    return std::nullopt;
}

// Makes a page the first time it is asked for and hands back the same one afterwards. A new page
// starts out stale: its rows have their texts, but the tiles' figures, the headings' notes and the
// rows' visibility come only with refresh().
ElfStudioView::PageRows& ElfStudioView::build(Page page) {
    auto& slot = pages_[static_cast<std::size_t>(page)];
    if (slot) return *slot;
    slot = std::make_unique<PageRows>();
    slot->widget = new QWidget(pagesBox_);
    slot->widget->setObjectName(rawValue(page));
    auto* rows = new QVBoxLayout(slot->widget);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(18);
    for (const Choice& c : choices(page)) {
        ElfStudioRow* row = nullptr;
        switch (c.kind) {
        case Kind::styles:
            row = styles(c.title, c.options, c.field, c.part);
            break;
        case Kind::swatches:
            row = swatches(c.title, c.colors, c.field, c.names, c.none);
            break;
        case Kind::toggles:
            // A lone flag goes through toggle(), which makes the same kind of row with one box in
            // it.
            if (c.toggles.size() == 1) {
                row = toggle(c.toggles.front().first, c.toggles.front().second);
            } else {
                auto* line = new ElfTogglesRow(c.title);
                for (const auto& [title, field] : c.toggles) line->add(title, field, flagBox(field));
                // Has to follow the loop, because relabel() gives titles only to the boxes already
                // added.
                line->relabel(language_);
                row = line;
            }
            break;
        case Kind::note: {
            auto* note = new ElfNoteRow(c.title);
            note->relabel(language_);
            row = note;
            break;
        }
        }
        // Only stored here; refresh() is where the predicate is asked.
        row->stands = c.stands;
        // The layout makes the row a child of the page's widget, which then owns it. The pointers
        // kept in `rows` own nothing.
        rows->addWidget(row);
        slot->rows.push_back(row);
    }
    // Goes in ahead of whatever the box already holds. The cast is unchecked, so pagesBox_ must
    // keep a QVBoxLayout.
    static_cast<QVBoxLayout*>(pagesBox_->layout())->insertWidget(0, slot->widget);
    return *slot;
}

// Shows look_ on a page that has been built; for one that has not, it does nothing and does not
// build it. Hidden rows are refreshed too, so they are up to date when their predicate lets them
// back in.
void ElfStudioView::refresh(Page page) {
    auto& slot = pages_[static_cast<std::size_t>(page)];
    if (!slot) return;
    // A hidden row takes no room, and keeps the value it edits for when it shows again.
    for (ElfStudioRow* row : slot->rows) {
        row->setVisible(!row->stands || row->stands(look_));
        row->refresh(look_);
    }
    slot->stale = false;
}

// Gives the untranslated titles, in page order. Visibility is asked relative to the page's widget,
// so the answer does not depend on the window being on screen.
QStringList ElfStudioView::shownRows() const {
    QStringList out;
    const auto& slot = pages_[static_cast<std::size_t>(page_)];
    if (!slot) return out;
    for (const ElfStudioRow* row : slot->rows)
        if (row->isVisibleTo(slot->widget)) out << QString::fromUtf8(row->title());
    return out;
}

} // namespace tw
