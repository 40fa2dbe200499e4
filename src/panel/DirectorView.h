#pragma once

#include "app/Published.h"
#include "app/Signal.h"
#include "ui/SpringValue.h"

#include <QAbstractButton>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QGridLayout;
class QVBoxLayout;

namespace tw {

class Engine;
class Prefs;

namespace ui {
class Label;
class PopUpMenu;
class SegmentedControl;
class Switch;
class Button;
} // namespace ui

// With TINDLEWICK_DIRECTOR_TRACE set, a line for the desktop tests on standard error.
void directorTrace(const QString& line);

// The press of the director's plates: a rounded plate in the brand red, solid (strong) or pale,
// deeper or lighter while pressed, and shrinking to 0.96 about its centre along a quick spring.
// Only the plate's painting moves; the button keeps its place and size.
class CueStyle {
public:
    CueStyle(QAbstractButton& button, bool strong);
    // The plate's fill now.
    QColor plate() const;
    // How large the plate is drawn now (1 at rest, 0.96 while held).
    double scale() const { return press_.value(); }
    bool strong() const { return strong_; }
    // Paints the plate, scaled about the button's centre, and leaves the painter scaled so the
    // label drawn next shrinks with it.
    void paintPlate(QPainter& painter) const;

    static constexpr double pressed = 0.96;
    static constexpr Spring spring{0.12, 0.85};

private:
    QAbstractButton& button_;
    bool strong_;
    ui::SpringValue press_;
};

// A cue's button: its symbol over its one-line title on a plate. A big one is solid red with white
// marks and at least 62 points high; an ordinary one pale red with a red symbol, 46 high. The
// title shrinks to 0.7 of its size before it is cut.
class CueButton : public QAbstractButton {
    Q_OBJECT
public:
    CueButton(const QString& symbol, const QString& title, bool big, QWidget* parent = nullptr);
    // A new title; the same one changes nothing, and repaints nothing.
    void setTitle(const QString& title);
    const CueStyle& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool big_;
    CueStyle style_;
};

// A desk thing's switch: a check mark in a circle (an empty circle while off) and its name on a
// pale plate; the whole at 0.6 opacity while off. Checkable, so its state is its accessible state.
class DeskSwitch : public QAbstractButton {
    Q_OBJECT
public:
    DeskSwitch(const QString& title, QWidget* parent = nullptr);
    const CueStyle& style() const { return style_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    CueStyle style_;
};

// A card of the director: its title in small capitals above its content, on a faint rounded plate.
class Section : public QWidget {
    Q_OBJECT
public:
    Section(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout& content() const { return *content_; }
    // A grid of three equal columns, 8 points apart, added to the content.
    QGridLayout& grid3();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
};

// The director panel's content: the master switch, the display where Santa, the presents, the
// piles and the plough go, and six cards of cue buttons and switches. Its texts are Spanish in
// every language. The list of displays and the choice are taken when it is made and change only
// through the picker and the reload button.
class DirectorView : public QWidget {
    Q_OBJECT
public:
    using Displays = std::vector<std::pair<std::uint32_t, QString>>;

    DirectorView(Prefs& prefs, Engine& engine, Displays displays, std::optional<std::uint32_t> target,
                 QWidget* parent = nullptr);
    ~DirectorView() override;

    // The reload button: the engine's list of displays and its target again.
    void reload();
    const Displays& displays() const { return displays_; }
    std::optional<std::uint32_t> target() const { return target_; }
    ui::PopUpMenu& picker() const { return *picker_; }
    // The scrolling column, for the panel to cap its height.
    QWidget& column() const;

    static constexpr int width = 392, height = 700;
    QSize sizeHint() const override { return {width, height}; }

    // The explanation under the picker.
    static const QString explanation;

private:
    void build();
    void fillPicker();
    void chose(int index);
    void refresh();

    Prefs& prefs_;
    Engine& engine_;
    Displays displays_;
    std::optional<std::uint32_t> target_;
    std::optional<std::uint32_t> primary_;
    bool filling_ = false;
    bool refreshQueued_ = false;

    QWidget* scroll_ = nullptr;
    ui::Switch* master_ = nullptr;
    ui::PopUpMenu* picker_ = nullptr;
    ui::SegmentedControl* amount_ = nullptr;
    CueButton* rhythm_ = nullptr;
    std::vector<std::pair<QAbstractButton*, Published<bool>*>> bound_;
    std::vector<Subscription> subscriptions_;
};

// The director's content on the shared settings and engine, as the panel shows it when it opens.
class DirectorPreview : public DirectorView {
public:
    DirectorPreview();
};

} // namespace tw
