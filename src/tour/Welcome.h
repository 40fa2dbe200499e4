#pragma once

#include "app/Published.h"

#include <memory>
#include <optional>

#include <QString>

class QWidget;

namespace tw {

class Demo;
class Lang;
class Prefs;
class Wallpapers;
class WelcomeView;
namespace ui {
class KeptWindow;
}

// The welcome tour: its window and the step on screen. The window is made at the first show()
// and kept for the life of the program; closing it in any way counts as having seen the tour,
// and show() brings it back at the step left. While the window can be seen on the lights, snow
// or desk step, the tour preview (Demo) shows the real decorations of that step.
class Welcome {
public:
    enum class Step { language, lights, snow, desk, sound, wallpaper, record };
    static constexpr int stepCount = 7;
    // The step of a raw value 0 ... 6; none for any other.
    static std::optional<Step> stepFrom(long long raw);

    Welcome(Demo& demo, Prefs& prefs, Lang& lang, Wallpapers& walls);
    ~Welcome();
    Welcome(const Welcome&) = delete;
    Welcome& operator=(const Welcome&) = delete;

    static Welcome& shared();

    Signal<> willChange;
    // Writable from outside (the command line sets it without starting the preview).
    Published<Step> step{Step::language};

    // Makes the window the first time; every time, shows it in front with the keyboard and
    // brings the preview in line.
    void show();
    // Moves by `n` steps; a move out of the seven changes nothing at all.
    void go(int n);
    // The last step's button: the decorations on, the tour seen, the window closed.
    void finish();
    // Every way of closing the window ends here.
    void windowWillClose();
    // The window was minimised, restored, shown or hidden: the preview follows.
    void windowStateChanged() { syncDemo(); }

    QWidget* window() const;
    WelcomeView* view() const { return view_; }
    // Whether the window can be seen: shown and not minimised.
    bool windowVisible() const;

private:
    void syncDemo();

    void trace(const QString& line) const;

    Demo& demo_;
    Prefs& prefs_;
    Lang& lang_;
    Wallpapers& walls_;
    std::unique_ptr<ui::KeptWindow> window_;
    WelcomeView* view_ = nullptr;
    // With TINDLEWICK_WELCOME_TRACE set: the steps, the preview and the window's opening and
    // closing on standard error, for the desktop tests.
    bool tracing_ = false;
    std::optional<double> opening_;
    Bag traces_;
};

} // namespace tw
