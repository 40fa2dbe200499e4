/*
 * Shows one step of the welcome tour, either as a still picture drawn under a stopped clock or as
 * a live window that closes after a given time. Both ways set the step on the shared tour object
 * before they build a view on it. The word parsers turn missing or unusable command-line text into
 * defaults, so the drawing code gets a valid step and a bounded time.
 */
#include "cli/WelcomeRender.h"

#include "app/AppIcons.h"
#include "app/L10n.h"
#include "app/Prefs.h"
#include "cli/Output.h"
#include "cli/Snapshot.h"
#include "platform/Clock.h"
#include "platform/memory/Memory.h"
#include "tour/WelcomeView.h"
#include "ui/Colors.h"
#include "wallpapers/Wallpapers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace tw::Snapshot {

namespace {
// Christmas Eve 2026, 19:30 UTC: the moment every render shows.
constexpr double renderMoment = 1798140600;
} // namespace

Welcome::Step welcomeStep(const std::optional<QString>& word) {
    // Two fallbacks lead to the first step: text that is no integer stops at the next line, and an
    // integer that names no step stops at value_or.
    const std::optional<long long> raw = word ? integerNumber(*word) : std::nullopt;
    if (!raw) return Welcome::Step::language;
    return Welcome::stepFrom(*raw).value_or(Welcome::Step::language);
}

double welcomeSeconds(const std::optional<QString>& word) {
    constexpr double fallback = 6, most = 600;
    if (!word) return fallback;
    bool number = false;
    const double v = word->toDouble(&number);
    // "inf" and "nan" can parse as numbers, so they are turned away here and give 6; "-3" passes
    // and is clamped to 0, "900" to 600.
    if (!number || !std::isfinite(v)) return fallback;
    return std::clamp(v, 0.0, most);
}

QImage welcome(Welcome::Step step, bool dark, double scale) {
    const FixedLook look(dark);
    // The miniature panel's icons come from a theme of their own, not the desktop's.
    AppIcons::chooseIconTheme();
    // A still moment: the stage's animations and the mini clock read this clock.
    static ManualClock clock;
    // The clock is static and was advanced by any earlier call, so it is set back to the same
    // moment each time.
    clock.setWall(renderMoment);
    const ClockInUse still(clock);
    Welcome& tour = Welcome::shared();
    tour.step = step;
    WelcomeView view(tour, Lang::shared(), Prefs::shared(), Wallpapers::shared());
    // The snow, on its step, has fallen for 5 s.
    clock.advance(5);
    QImage content = viewPicture(view, scale);
    QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
    // Filled first, so that the window colour shows wherever the content is transparent.
    image.fill(ui::fixedPalette(dark).color(QPalette::Window));
    QPainter p(&image);
    p.drawImage(0, 0, content);
    p.end();
    return image;
}

int renderWelcome(const QString& path, Welcome::Step step, bool dark, bool twice) {
    return writeRender(welcome(step, dark, renderScale(twice)), path);
}

int welcomeLive(Welcome::Step step, double seconds) {
    // The id printed below is an X11 window id only on the xcb platform.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return failedForNoDisplay();
    Welcome& tour = Welcome::shared();
    tour.step = step;
    // A window of its own, not the tour's: the preview never starts.
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(localized(QStringLiteral("Welcome to Tindlewick")));
    // The window is the view's parent and deletes it when it goes out of scope.
    auto* view = new WelcomeView(tour, Lang::shared(), Prefs::shared(), Wallpapers::shared(), &window);
    view->move(0, 0);
    window.setFixedSize(WelcomeView::side, WelcomeView::side);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(), window.size());
        placed.moveCenter(screen->availableGeometry().center());
        window.setGeometry(placed);
    }
    window.show();
    std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
    // Flushed now, since piped output could otherwise stay in the buffer until the window has
    // gone.
    std::fflush(stdout);
    QEventLoop loop;
    // Whole milliseconds: 1.5 s becomes 1500, and the 600 s that welcomeSeconds allows at most
    // fits an int easily.
    QTimer::singleShot(int(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

} // namespace tw::Snapshot
