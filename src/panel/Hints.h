#pragma once

#include "panel/HintRules.h"
#include "panel/SoundSettings.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace tw {

namespace ui {
class Button;
class Label;
} // namespace ui

class CardBox;

// One advice card in the card look: its text in 11.5-point regular, secondary, wrapping, and
// under it, 6 points apart, a small button when the card has one.
class NoteView : public QWidget {
    Q_OBJECT
public:
    NoteView(const Note& note, std::function<void()> perform, QWidget* parent = nullptr);
    const Note& note() const { return note_; }
    ui::Label& text() const { return *text_; }
    ui::Button* button() const { return button_; }

private:
    Note note_;
    ui::Label* text_;
    ui::Button* button_ = nullptr;
};

// The advice cards at the foot of the Lights page, 8 points apart: decided afresh by HintRules
// from what is in memory at every settings change (the page's refresh) and once a second while
// they show (through MainQueue). A card is rebuilt only when what it says changes.
class Hints : public QWidget {
    Q_OBJECT
public:
    // `read` gives what the cards are decided from; `close` closes the panel before the sound
    // settings open.
    Hints(std::function<HintInputs()> read, std::function<void()> close, QWidget* parent = nullptr);

    // The live inputs: the settings, the light show, the listener and the engine's Dock search.
    static HintInputs live();

    // The room above the first card; none while no card shows.
    static constexpr int gapAbove = 14;

    // Evaluates the cards now.
    void evaluate();
    const std::vector<NoteView*>& cards() const { return views_; }

    // Runs when a card comes or goes (the panel's trace names them).
    std::function<void(const std::vector<Note>&)> changed;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick(unsigned showing);

    std::function<HintInputs()> read_;
    std::function<void()> close_;
    std::optional<SoundSettings::Launch> soundSettings_;
    std::vector<Note> notes_;
    std::vector<NoteView*> views_;
    QVBoxLayout* stack_;
    unsigned showings_ = 0; // a tick of an earlier showing does nothing
};

} // namespace tw
