/*
 * Drives the welcome tour: it holds the current step, builds the window around a WelcomeView on
 * first use, and keeps the Demo preview matched to both. show(), go() and the window's state
 * callback all end in syncDemo(), which works only from the window's visibility and the step, so
 * repeating it is harmless. Assigning the step directly tells subscribers but does not reach
 * syncDemo().
 */
#include "tour/Welcome.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "ui/KeptWindow.h"
#include "tour/Demo.h"
#include "tour/WelcomeView.h"
#include "wallpapers/Wallpapers.h"

#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdio>

namespace tw {

std::optional<Welcome::Step> Welcome::stepFrom(long long raw) {
    // Checked before the cast, so a Step never holds a value outside the enum: -1 and 7 both give
    // none.
    if (raw < 0 || raw >= stepCount) return std::nullopt;
    return Step(raw);
}

Welcome::Welcome(Demo& demo, Prefs& prefs, Lang& lang, Wallpapers& walls)
    : demo_(demo), prefs_(prefs), lang_(lang), walls_(walls) {
    step.setWillChange(&willChange);
    tracing_ = qEnvironmentVariableIsSet("TINDLEWICK_WELCOME_TRACE");
    if (tracing_) {
        traces_.push_back(step.subscribe([this](Step s) { trace(QStringLiteral("step %1").arg(int(s))); }));
        // Told before the flags are stored: the scene is read once all three are set.
        traces_.push_back(demo_.desk.subscribe([this](bool) {
            MainQueue::shared().async([this] {
                // The first match names the scene, so desk is reported even if snowing is set as
                // well.
                const QString scene = !demo_.active() ? QStringLiteral("off")
                                      : demo_.desk()  ? QStringLiteral("desk")
                                      : demo_.snowing() ? QStringLiteral("snow")
                                                        : QStringLiteral("lights");
                trace(QStringLiteral("preview ") + scene);
            });
        }));
    }
}

void Welcome::trace(const QString& line) const {
    if (!tracing_) return;
    std::fprintf(stderr, "Tindlewick welcome: %s\n", qPrintable(line));
    std::fflush(stderr);
}

// Defined here because the header only declares KeptWindow, and unique_ptr needs the complete type
// to delete it.
Welcome::~Welcome() = default;

Welcome& Welcome::shared() {
    // Lives to the end of the process, like the window it keeps.
    static Welcome* welcome = new Welcome(Demo::shared(), Prefs::shared(), Lang::shared(), Wallpapers::shared());
    return *welcome;
}

QWidget* Welcome::window() const { return window_.get(); }

bool Welcome::windowVisible() const { return window_ && window_->isVisible() && !window_->isMinimized(); }

void Welcome::show() {
    // From the call to the first paint, made or not.
    if (!windowVisible()) opening_ = Clock::shared().media();
    if (!window_) {
        window_ = std::make_unique<ui::KeptWindow>([this] { windowWillClose(); }, [this] { windowStateChanged(); });
        ui::KeptWindow* w = window_.get();
        // Set once: the window manager shows it in the frame's title bar.
        w->setWindowTitle(localized(QStringLiteral("Welcome to Tindlewick"), lang_.current()));
        auto* content = new QVBoxLayout(w);
        content->setContentsMargins(0, 0, 0, 0);
        view_ = new WelcomeView(*this, lang_, prefs_, walls_, w);
        view_->painted = [this] {
            // painted runs after each paint; clearing opening_ below limits the report to the
            // first one after an opening. A gap of 0.1234 s is traced as 123 ms.
            if (!opening_) return;
            trace(QStringLiteral("welcome opened in %1 ms").arg(std::lround((Clock::shared().media() - *opening_) * 1000)));
            opening_.reset();
        };
        content->addWidget(view_);
        // Minimum and maximum size alike: no resizing and no maximising.
        w->setFixedSize(WelcomeView::side, WelcomeView::side);
        w->centreUnderPointer();
    }
    // Clears only the minimised bit, so the other window states survive.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    // Must follow show(): before it windowVisible() is false and the preview would be stopped.
    syncDemo();
}

void Welcome::go(int n) {
    // From record (6), go(1) asks for 7, gets none and leaves both step and preview alone.
    const auto target = stepFrom(static_cast<long long>(step()) + n);
    if (!target) return;
    step = *target;
    syncDemo();
}

void Welcome::finish() {
    // Stored here too, so the tour counts as seen even when no window was made.
    prefs_.welcomed = true;
    prefs_.enabled = true;
    demo_.stop();
    // Closing repeats the stop and the mark, through windowWillClose().
    if (window_) window_->close();
}

void Welcome::windowWillClose() {
    demo_.stop();
    prefs_.welcomed = true;
    trace(QStringLiteral("welcome closed"));
}

void Welcome::syncDemo() {
    if (windowVisible()) {
        // The three preview steps return early; the other steps, and a hidden or minimised window,
        // reach the stop below.
        switch (step()) {
        case Step::lights: demo_.show(Demo::Scene::lights); return;
        case Step::snow: demo_.show(Demo::Scene::snow); return;
        case Step::desk: demo_.show(Demo::Scene::desk); return;
        default: break;
        }
    }
    demo_.stop();
}

} // namespace tw
