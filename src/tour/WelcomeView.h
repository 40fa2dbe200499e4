#pragma once

#include "app/Published.h"
#include "tour/Stage.h"
#include "tour/Welcome.h"
#include "ui/Control.h"
#include "ui/SpringValue.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace tw {

class Lang;
class Prefs;
class Wallpapers;

namespace ui {
class ControlTrace;
}

// The footer's capsule buttons: the primary (white on the tint) and Back (on a faint capsule).
struct PillStyle {
    bool prominent;
    double fontSize() const { return 13.5; }
    QFont::Weight weight() const { return prominent ? QFont::DemiBold : QFont::Medium; }
    double padding() const { return prominent ? 20 : 16; }
    double minimumHeight() const { return 34; }
    double minimumWidth() const { return prominent ? 112 : 0; }
    // The plate's fill at these states.
    QColor fill(const QColor& primary, bool enabled, bool pressed) const;
    double scale(bool pressed) const { return pressed ? 0.97 : 1; }
    static constexpr double springResponse = 0.12, springDamping = 0.85;
};

class PillButton : public ui::Control {
public:
    PillButton(const QString& title, bool prominent, QWidget* parent = nullptr);
    const PillStyle& style() const { return style_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    PillStyle style_;
    std::unique_ptr<ui::SpringValue> press_;
};

// The step dots: the current one wide and red, the earlier ones faint red, the later ones grey.
class ProgressDots : public QWidget {
public:
    explicit ProgressDots(QWidget* parent = nullptr);
    ~ProgressDots() override;
    // The dots' own spring.
    static constexpr Spring spring{0.35, 0.85};
    void setCurrent(int current, int count);
    int current() const { return current_; }
    struct Dot {
        double width;
        QColor color;
    };
    // The dots as drawn at rest.
    std::vector<Dot> dots() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int current_ = 0, count_ = 7;
    std::unique_ptr<ui::SpringValue> at_; // where the wide dot is, as a fractional index
};

// The welcome window's content, 640 by 640 points: the stage, the page of the step, the footer.
class WelcomeView : public QWidget {
public:
    static constexpr int side = 640;
    // A change of step moves the page, the stage's height and the scene along this spring.
    static constexpr Spring stepSpring{0.4, 0.85};
    // How far the pages slide as they swap.
    static constexpr double slide = 28;

    WelcomeView(Welcome& welcome, Lang& lang, Prefs& prefs, Wallpapers& walls, QWidget* parent = nullptr);
    ~WelcomeView() override;

    // What the stage shows on the step on screen, and how high it is.
    StageScene scene() const { return scene(welcome_.step()); }
    // What the stage shows on `step` as the settings are now.
    StageScene scene(Welcome::Step step) const;
    static double stageHeight(Welcome::Step step);
    WelcomeStage& stage() const { return *stage_; }
    QWidget* page() const { return page_; }
    PillButton& primary() const { return *primary_; }
    PillButton& back() const { return *back_; }
    ProgressDots& dots() const { return *dots_; }
    // Reads the models again and shows the page of the step (a new one when the step or the
    // language changed).
    void refresh();
    // Runs after each paint of the view.
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* makePage(Welcome::Step step);
    void swapPage(QWidget* next);
    void layoutParts();
    void later();
    void pressPrimary();
    void prepareNeighbours();

    Welcome& welcome_;
    Lang& lang_;
    Prefs& prefs_;
    Wallpapers& walls_;
    WelcomeStage* stage_;
    QWidget* page_ = nullptr;
    QString pageKey_;
    ProgressDots* dots_;
    PillButton* back_;
    PillButton* primary_;
    ui::ControlTrace* trace_ = nullptr;
    class PageSlide;
    QPointer<QWidget> slide_;
    std::unique_ptr<ui::SpringValue> height_; // the stage's height, in points
    Bag bag_;
    bool queued_ = false;
};

} // namespace tw
