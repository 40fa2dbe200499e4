#pragma once

#include "app/Look.h"
#include "app/RawEnum.h"
#include "app/Signal.h"
#include "elf/ElfArt.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tw {

class ElfStore;
class Lang;
enum class Language;

namespace ui {
class Button;
class Label;
class CheckBox;
class ControlTrace;
class ScrollColumn;
class SegmentedControl;
class TextField;
} // namespace ui

class ElfStudioHeading;
class ElfStudioStage;
class ElfStudioRow;
class ElfSwatch;

// The Elf Workshop's content, 880 by 600 points: on the left the stage where the elf breathes,
// blinks and glances about, with his name under it; on the right the five pages of choices under
// their tabs, in a scrolling column, and "Surprise me" and "Done" at the bottom. Every click reads
// the store's look, sets one field and assigns the whole look back, so it is saved at once and the
// stage bounces.
//
// A page's rows are built the first time the page shows and then only updated: on every change
// of the look their marks, notes, previews and visibility follow (a row that does not stand
// takes no room), and on a change of language every text is relabelled.
class ElfStudioView : public QWidget {
    Q_OBJECT
public:
    enum class Page { face, hair, hat, clothes, extras };

    // One item of a page, as `choices` lists them.
    struct Choice {
        enum class Kind { styles, swatches, toggles, note };
        Kind kind = Kind::note;
        // The heading of a row, or the text of a note line.
        const char* title = nullptr;
        // styles: one label per option, in table order.
        std::span<const char* const> options;
        // swatches: the colours, their names (empty: "Color %d" labels and no note), and whether
        // a "None" swatch leads the row (it stores 0, colour i then stores i + 1).
        std::span<const RGB> colors;
        std::span<const char* const> names;
        bool none = false;
        // styles and swatches: the field the row edits; styles: the part the previews frame.
        qint64 ElfLook::*field = nullptr;
        ElfArt::Part part = ElfArt::Part::head;
        // toggles: check boxes on one line, title and flag.
        std::vector<std::pair<const char*, bool ElfLook::*>> toggles;
        // The item stands only while this holds for the look; none: always.
        bool (*stands)(const ElfLook&) = nullptr;
    };
    // The items of a page, top to bottom.
    static std::vector<Choice> choices(Page page);

    // A style row's note: the label (English) of the option the value stands for, clamped into
    // the table.
    static const char* styleNote(std::span<const char* const> options, qint64 value);
    // A swatch row's note (English), if any: "None" for 0 when the row has a None swatch, else the
    // name the stored value stands for when it names one. Decided by comparisons alone, so no
    // stored value, however large or small, can overflow.
    static std::optional<const char*> swatchNote(std::span<const char* const> names, bool none, qint64 value);

    // The stage's figure at `t` seconds since 1 January 2001: the neutral pose breathing,
    // blinking 0.14 s every 4.3 s, glancing right and left.
    static ElfPose idle(double t);
    // The bounce after a change of the look, `since` seconds after it: a spring (response 0.3 s,
    // damping 0.42) from 0.94 to 1.
    static double bounceScale(double since);

    // The view on the shared store and language.
    ElfStudioView(Page start, std::function<void()> done, QWidget* parent = nullptr);
    ElfStudioView(Page start, std::function<void()> done, ElfStore& store, Lang& lang, QWidget* parent = nullptr);
    ~ElfStudioView() override;

    Page page() const { return page_; }
    void setPage(Page page);

    // The headings of the rows that stand on the page on show, top to bottom (the face page's
    // check boxes as "Rosy cheeks", the note line as its text), in English.
    QStringList shownRows() const;
    ElfStudioStage& stage() const { return *stage_; }
    ui::TextField& nameField() const { return *name_; }
    ui::SegmentedControl& tabs() const { return *tabs_; }
    ui::Button& surpriseButton() const { return *surprise_; }
    ui::Button& doneButton() const { return *done_; }
    ui::ScrollColumn& column() const { return *column_; }

    // The row builders. Each returns a row that updates itself from the look.
    ElfStudioHeading* heading(const char* title);
    ElfStudioRow* styles(const char* title, std::span<const char* const> options, qint64 ElfLook::*field,
                         ElfArt::Part part);
    ElfStudioRow* swatches(const char* title, std::span<const RGB> colors, qint64 ElfLook::*field,
                           std::span<const char* const> names, bool none);
    ElfSwatch* swatch(std::optional<RGB> color, bool chosen, const char* label, std::function<void()> pick);
    ElfStudioRow* toggle(const char* title, bool ElfLook::*field);

    // Writes one field into the store's look (the clicks of the rows come here).
    void pick(qint64 ElfLook::*field, qint64 value);
    void pick(bool ElfLook::*field, bool value);
    // "Surprise me": a random look from the wall clock's milliseconds, keeping the name.
    void surprise();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct PageRows;

    void lookChanged(const ElfLook& look);
    void nameEdited(const QString& text);
    void relabel();
    void refresh(Page page);
    PageRows& build(Page page);
    ui::CheckBox* flagBox(bool ElfLook::*field);
    QString text(const char* english) const;
    void traceSoon();

    ElfStore& store_;
    Lang& lang_;
    std::function<void()> onDone_;
    Page page_;
    ElfLook look_;
    Language language_;

    ElfStudioStage* stage_ = nullptr;
    ui::TextField* name_ = nullptr;
    ui::Label* nameNote_ = nullptr;
    ui::SegmentedControl* tabs_ = nullptr;
    ui::ScrollColumn* column_ = nullptr;
    QWidget* pagesBox_ = nullptr;
    ui::Button* surprise_ = nullptr;
    ui::Button* done_ = nullptr;
    std::array<std::unique_ptr<PageRows>, 5> pages_;

    ui::ControlTrace* trace_ = nullptr; // with TINDLEWICK_STUDIO_TRACE set
    Bag subscriptions_;
};

template <>
struct RawNames<ElfStudioView::Page> {
    static constexpr std::array names{"Face", "Hair", "Hat", "Clothes", "Extras"};
};

} // namespace tw
