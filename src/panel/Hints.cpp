/*
 * Keeps the advice cards in step with what HintRules decides. evaluate() reads the inputs through
 * read_, compares the resulting notes with those on show, and replaces the views when they differ.
 * A showing looks up the sound settings program, then starts a chain of ticks one second apart,
 * each evaluating and queuing the next. showings_ changes at every show and hide, which is what
 * ends an old chain.
 */
#include "panel/Hints.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "lights/Audio.h"
#include "lights/LightShow.h"
#include "panel/PageRows.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Workspace.h"
#include "ui/Button.h"
#include "ui/Fonts.h"
#include "ui/Label.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tw {

NoteView::NoteView(const Note& note, std::function<void()> perform, QWidget* parent) : QWidget(parent), note_(note) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new CardBox(this);
    outer->addWidget(card);
    card->content().setSpacing(6);
    text_ = new ui::Label(note.text, card);
    text_->setFont(ui::font(11.5, QFont::Normal, this));
    text_->setTone(ui::Label::Tone::secondary);
    text_->setFitting(0);
    card->content().addWidget(text_);
    // On Linux a card may have nothing to open.
    if (!note.action.isEmpty()) {
        button_ = new ui::Button(note.action, ui::Button::Style::bordered, card);
        button_->setFont(ui::font(12, QFont::Normal, this));
        button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(button_, &QAbstractButton::clicked, this, [perform = std::move(perform)] {
            // A button may come without an action to perform; a click then does nothing.
            if (perform) perform();
        });
        card->content().addWidget(button_, 0, Qt::AlignLeft);
    }
}

Hints::Hints(std::function<HintInputs()> read, std::function<void()> close, QWidget* parent)
    : QWidget(parent), read_(std::move(read)), close_(std::move(close)) {
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(8);
    // Looked up here too, so an evaluate() before the first showing already knows whether the
    // music card gets a button.
    soundSettings_ = SoundSettings::find();
}

HintInputs Hints::live() {
    const Prefs& prefs = Prefs::shared();
    const LightShow& show = LightShow::shared();
    const AudioReactor& audio = show.audio;
    HintInputs in;
    in.enabled = prefs.enabled();
    in.lights = prefs.lights();
    in.windowLights = prefs.windowLights();
    in.dock = prefs.dock();
    in.rhythm = prefs.rhythm();
    in.silentFor = show.silentFor;
    // Start and present must be read from the same clock. Started at 100 and now at 107.5 gives
    // 7.5 seconds, past the threshold of 6; while not listening the field stays empty.
    if (const auto since = audio.listeningSince()) in.listeningFor = Clock::shared().media() - *since;
    in.listenerRunning = audio.isRunning();
    in.dockFound = Engine::shared().dockFound;
    return in;
}

void Hints::evaluate() {
    std::vector<Note> notes = HintRules::evaluate(read_(), Lang::shared().current(), soundSettings_.has_value());
    // The notes hold the translated text, so a change of language also counts as a difference.
    if (notes == notes_) return;
    notes_ = std::move(notes);
    // One differing note replaces all the views, not just its own. deleteLater() keeps the old
    // ones alive until the event loop runs, so a button still handling its click isn't destroyed
    // under it.
    for (NoteView* v : views_) v->deleteLater();
    views_.clear();
    for (const Note& n : notes_) {
        std::function<void()> perform;
        if (n.card == Note::Card::music && soundSettings_) {
            // The launch is copied into the closure, so the button doesn't depend on
            // soundSettings_, which each showing replaces.
            perform = [this, launch = *soundSettings_] {
                // The panel goes before another program's window comes.
                if (close_) close_();
                SoundSettings::open(launch, Workspace::shared());
            };
        }
        auto* view = new NoteView(n, std::move(perform), this);
        stack_->addWidget(view);
        views_.push_back(view);
    }
    // The gap above the block is its own, so that an empty block takes no room on the page.
    stack_->setContentsMargins(0, views_.empty() ? 0 : gapAbove, 0, 0);
    // Called last, when cards() already holds the new views.
    if (changed) changed(notes_);
}

void Hints::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A program installed since the last showing is found now; the tick itself reads no file.
    soundSettings_ = SoundSettings::find();
    // The lookup above comes first because this evaluates at once, and the outcome decides the
    // music card's button.
    tick(++showings_);
}

void Hints::hideEvent(QHideEvent* event) {
    ++showings_;
    QWidget::hideEvent(event);
}

void Hints::tick(unsigned showing) {
    evaluate();
    QPointer<Hints> self(this);
    MainQueue::shared().after(1.0, [self, showing] {
        // The number alone ends the chain here: hiding raises it, so the queued call finds a
        // mismatch and queues nothing more.
        if (self && self->showings_ == showing) self->tick(showing);
    });
}

} // namespace tw
