#pragma once

#include "app/Published.h"
#include "app/ScreenInfo.h"
#include "lights/StrandEditor.h"

#include <QWidget>

namespace tw {

class MainQueue;
class Strands;

namespace ui {
class Button;
class Label;
class PaletteChips;
class SegmentedControl;
class Slider;
} // namespace ui

// The strand editor's bar: what to do, the bulbs, colours and sag of the chosen strand (of the
// next strand while none is chosen), "Remove" and "Done". A window of its own above the edit
// panels, left alone by the window manager, that takes the first click and, when clicked, the
// keys (Escape closes the editor). Every control writes the next-strand setting first, then the
// chosen strand.
class StrandBar : public QWidget, public StrandEditor::Surface {
    Q_OBJECT
public:
    struct Parts {
        StrandEditor& editor;
        Strands& strands;
        MainQueue& queue;
    };
    explicit StrandBar(Parts parts, QWidget* parent = nullptr);
    ~StrandBar() override;

    static constexpr double width = 790, lift = 22;

    // Puts the bar at the foot of a display's visible frame, centred, and shows it.
    void place(const ScreenInfo& screen);
    void forward() override;

    // Brings the controls and texts up to the editor and the store now.
    void refresh();

    ui::SegmentedControl& bulbs() const { return *bulbs_; }
    ui::PaletteChips& chips() const { return *chips_; }
    ui::Slider& sag() const { return *sag_; }
    ui::Button& remove() const { return *remove_; }
    ui::Button& done() const { return *done_; }
    ui::Label& hint() const { return *hint_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One update on the main queue, however many changes come in this turn.
    void later();
    // Ends the editor after this event: ending it takes this window away.
    void endLater();
    // Takes the height of the bar's contents at its width.
    void fitHeight();

    StrandEditor& editor_;
    Strands& strands_;
    MainQueue& queue_;
    ui::Label* title_;
    ui::Label* hint_;
    ui::Label* sagLabel_;
    ui::Button* done_;
    ui::SegmentedControl* bulbs_;
    ui::PaletteChips* chips_;
    ui::Slider* sag_;
    ui::Button* remove_;
    bool queued_ = false;
    Bag bag_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tw
