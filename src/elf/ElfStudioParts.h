#pragma once

// The pieces of the Elf Workshop's view: the stage, the rows of the pages, and the two kinds of
// drawn button (the preview tiles and the colour swatches).

#include "app/L10n.h"
#include "elf/ElfFigure.h"
#include "elf/ElfSprites.h"
#include "elf/ElfStudioView.h"
#include "platform/DisplayLink.h"
#include "ui/Control.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <memory>

namespace tw {

class ElfFigureView;

namespace ui {
class CheckBox;
class Label;
} // namespace ui

// The stage: a navy plate with rounded corners and a faint border, the backdrop of snow dots and
// the white bank along the bottom (drawn once per size and pixel ratio, then copied), and the
// elf standing on the bank. While the stage shows, the elf's pose follows the idle timeline in
// steps of 0.12 s; after a change of his look he bounces, and only then does the stage repaint
// his rectangle at the display's rate.
class ElfStudioStage : public QWidget {
    Q_OBJECT
public:
    struct Dot {
        QPointF centre;
        double radius;
        double opacity;
    };
    // The backdrop's dots for a stage of `size`, from a generator seeded with 31: the same at
    // every drawing.
    static std::array<Dot, 26> dots(QSizeF size);
    // The snow bank along the bottom.
    static QPainterPath bank(QSizeF size);
    // Where the elf stands: 236 by 334 points, centred, 22 above the bottom.
    static QRectF figureFrame();
    static constexpr int stageWidth = 262, stageHeight = 392;
    static constexpr double tickSeconds = 0.12;
    // How long a bounce is painted at the display's rate; by then the spring is at rest.
    static constexpr double bounceSeconds = 0.6;

    explicit ElfStudioStage(QWidget* parent = nullptr);
    ~ElfStudioStage() override;

    // The look shown; `bounce` when it takes the place of a different one.
    void setLook(const ElfLook& look, bool bounce);
    const ElfLook& look() const { return look_; }
    // One step of the idle timeline: the pose at the wall clock's time.
    void tick();
    const ElfPose& pose() const { return pose_; }
    // The bounce's scale now: 1 at rest.
    double scale() const;
    bool bouncing() const { return bounceFrom_.has_value(); }
    int backdropsMade() const { return backdropsMade_; }
    // How many steps of the timeline are waiting (0 or 1: the stage keeps one in the queue while
    // it shows).
    bool ticking() const { return ticking_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void schedule();
    void frame();
    QRect figureDamage() const;
    const QImage& backdrop(double ratio);

    ElfLook look_;
    ElfPose pose_;
    ElfSprites sprites_;
    QImage backdrop_;
    int backdropsMade_ = 0;
    std::optional<double> bounceFrom_; // media time of the change
    std::unique_ptr<DisplayLink> link_;
    bool ticking_ = false;
    unsigned generation_ = 0; // a scheduled step of an earlier showing does nothing
};

// A preview tile: the elf with one option applied, on a faint rounded plate, ringed in the tint
// when that option is the chosen one. Checkable, so "chosen" is its accessible checked state;
// the mark follows the look, not the click.
class ElfTile : public ui::Control {
    Q_OBJECT
public:
    explicit ElfTile(ElfArt::Part part, QWidget* parent = nullptr);
    void setFigure(const ElfFigure& figure);
    const ElfFigure& figure() const;
    void setChosen(bool chosen);
    QSize sizeHint() const override { return {60, 62}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    ElfFigureView* preview_;
};

// A colour swatch: a disc of the colour with a thin ring, or the face for no colour (a ring
// crossed by a bar); ringed in the tint when chosen. Checkable as the tiles are.
class ElfSwatch : public ui::Control {
    Q_OBJECT
public:
    ElfSwatch(std::optional<RGB> color, QWidget* parent = nullptr);
    std::optional<RGB> color() const { return color_; }
    void setChosen(bool chosen);
    QSize sizeHint() const override { return {29, 29}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::optional<RGB> color_;
};

// One item of a page. It updates itself from the look (marks, notes, previews) and relabels
// itself in a language; the view decides whether it stands.
class ElfStudioRow : public QWidget {
    Q_OBJECT
public:
    ElfStudioRow(const char* title, QWidget* parent = nullptr);
    const char* title() const { return title_; }

    // Shown only while this holds; null: always.
    bool (*stands)(const ElfLook&) = nullptr;

    virtual void refresh(const ElfLook& look) = 0;
    // New texts in `language`; the next refresh uses it too.
    virtual void relabel(Language language) = 0;

protected:
    QString text(const char* english) const;
    const char* title_;
    Language language_ = Language::english;
};

// A heading: the title, semibold, and a note after it in the secondary colour.
class ElfStudioHeading final : public ElfStudioRow {
    Q_OBJECT
public:
    ElfStudioHeading(const char* title, QWidget* parent = nullptr);
    void setNote(std::optional<const char*> note);
    std::optional<const char*> note() const { return note_; }
    QString shownNote() const;
    void refresh(const ElfLook&) override {}
    void relabel(Language language) override;

private:
    ui::Label* titleLabel_;
    ui::Label* noteLabel_;
    std::optional<const char*> note_;
};

// A row of preview tiles, one per option, under a heading naming the chosen option.
class ElfStylesRow final : public ElfStudioRow {
    Q_OBJECT
public:
    ElfStylesRow(ElfStudioHeading* heading, std::span<const char* const> options, qint64 ElfLook::*field,
                 ElfArt::Part part, QWidget* parent = nullptr);
    void refresh(const ElfLook& look) override;
    void relabel(Language language) override;
    ElfStudioHeading* heading;
    QList<ElfTile*> tiles;

private:
    std::span<const char* const> options_;
    qint64 ElfLook::*field_;
    ElfArt::Part part_;
};

// A row of colour swatches under a heading naming the chosen colour, when the colours have names.
class ElfSwatchesRow final : public ElfStudioRow {
    Q_OBJECT
public:
    ElfSwatchesRow(ElfStudioHeading* heading, std::span<const char* const> names, bool none, qint64 ElfLook::*field,
                   QWidget* parent = nullptr);
    void refresh(const ElfLook& look) override;
    void relabel(Language language) override;
    // The swatches in order, the None swatch first when there is one.
    ElfStudioHeading* heading;
    QList<ElfSwatch*> swatches;

private:
    std::span<const char* const> names_;
    bool none_;
    qint64 ElfLook::*field_;
};

// Check boxes on one line, each showing a flag of the look.
class ElfTogglesRow final : public ElfStudioRow {
    Q_OBJECT
public:
    ElfTogglesRow(const char* title, QWidget* parent = nullptr);
    void add(const char* title, bool ElfLook::*field, ui::CheckBox* box);
    void refresh(const ElfLook& look) override;
    void relabel(Language language) override;
    struct Toggle {
        const char* title;
        bool ElfLook::*field;
        ui::CheckBox* box;
    };
    QList<Toggle> toggles;
};

// One line of text in the secondary colour.
class ElfNoteRow final : public ElfStudioRow {
    Q_OBJECT
public:
    ElfNoteRow(const char* text, QWidget* parent = nullptr);
    void refresh(const ElfLook&) override {}
    void relabel(Language language) override;
    ui::Label* label;
};

// A page built: its widget, its rows in order, and whether they still show an older look.
struct ElfStudioView::PageRows {
    QWidget* widget = nullptr;
    std::vector<ElfStudioRow*> rows;
    bool stale = true;
};

} // namespace tw
