#pragma once

#include "app/L10n.h"
#include "app/Look.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace tw {

namespace ui {
class Label;
class Switch;
} // namespace ui

// The top of Home: the coloured cane and the product's name, a one-line status saying what the
// decorations do now, and the master switch. The status is read again every half second while
// the header shows (through the main queue, so tests drive it) and at every refresh; the label
// repaints only when its text changes, cross-fading from the old text while the panel is open.
class Header : public QWidget {
    Q_OBJECT
public:
    // What the status line reads.
    struct Inputs {
        bool enabled = true;
        bool lights = true;
        bool windowLights = true;
        bool dock = true;
        Rhythm rhythm = Rhythm::twinkle;
        double presence = 0; // of the light show's music, 0...1; not a number counts as none
        bool snow = true;
    };
    // The phrases of the status, never empty, translated.
    static QStringList status(const Inputs& inputs, Language language);
    // The phrases joined by " · " when that fits `width` on one line in `font`, else the first.
    static QString line(const QStringList& phrases, const QFont& font, double width);
    // The inputs now, from the settings and the shared light show.
    static Inputs current();

    explicit Header(QWidget* parent = nullptr);
    void refresh();

    ui::Switch& masterSwitch() const { return *switch_; }
    QString statusText() const;
    ui::Label& statusLabel() const { return *status_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick(bool fade);
    // Reads the status again; a new text cross-fades in when `fade` and the header shows.
    void showStatus(bool fade);

    ui::Label* status_;
    ui::Switch* switch_;
    unsigned ticks_ = 0; // counts showings: a tick queued for an earlier one does nothing
};

} // namespace tw
