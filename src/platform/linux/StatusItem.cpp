#include "platform/linux/StatusItem.h"

#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/x11/Compositor.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <array>
#include <vector>

namespace tw {

namespace {
// Tray hosts ask for icons from 16 pixels (small panels) to 48 (large ones), and twice that on
// scaled displays; each size is drawn for itself, so none is a blurred copy of another.
constexpr int iconSizes[] = {16, 22, 24, 32, 44, 48, 64, 96, 128};
// Space between the anchor and the panel, and kept free between the panel and its screen's edges.
constexpr int gap = 4;
constexpr int spare = 8;
// What a window manager's frame may add to an ordinary window's height (title bar and borders).
constexpr int windowFrame = 48;
// An icon rectangle larger than this is no tray icon.
constexpr int largestIcon = 512;
// A click on the icon that closed the popup by pressing outside it is no request to open it.
constexpr qint64 reopenGuard = 300; // ms
const bool tracing = qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE");

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...) {
    if (!tracing) return;
    std::va_list values;
    va_start(values, format);
    std::fprintf(stderr, "Tindlewick panel: ");
    std::vfprintf(stderr, format, values);
    std::fprintf(stderr, "\n");
    va_end(values);
}
// How often the colour behind the icon is read: the tray may start, move, restart with another
// look, or embed the icon late.
constexpr int lookEvery = 2000; // ms
// How many pixels at each side of the icon's picture are read.
constexpr int sideColumns = 2;

// The colour behind decides between two arts only; it counts as changed when it moves to the
// other side of middle grey.
bool sameSide(const QColor& a, const QColor& b) {
    if (a.isValid() != b.isValid()) return false;
    return !a.isValid() || (a.lightnessF() < 0.5f) == (b.lightnessF() < 0.5f);
}
} // namespace

QColor colourAtSides(const QImage& shot) {
    if (shot.isNull()) return {};
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    const int columns = std::min(sideColumns, (rgb.width() + 1) / 2);
    std::array<std::vector<int>, 3> channels;
    for (int y = 0; y < rgb.height(); ++y)
        for (int i = 0; i < columns; ++i)
            for (int x : {i, rgb.width() - 1 - i}) {
                const QRgb p = rgb.pixel(x, y);
                channels[0].push_back(qRed(p));
                channels[1].push_back(qGreen(p));
                channels[2].push_back(qBlue(p));
            }
    int middle[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<int>& v = channels[c];
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        middle[c] = v[v.size() / 2];
    }
    return QColor::fromRgb(middle[0], middle[1], middle[2]);
}


void PopupGrab::shown() { *this = {}; }

PopupGrab::Next PopupGrab::tried(bool took, int elapsed) {
    if (took) taken_ = true;
    if (taken_) return Next::taken;
    return elapsed < span ? Next::retry : Next::giveUp;
}

QRect placePanel(const PanelPlacement& in) {
    using Screen = PanelPlacement::Screen;
    const Screen fallback{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)};
    const Screen& primary = in.screens.empty() ? fallback : in.screens.front();
    const auto screenAt = [&](QPoint p) -> const Screen* {
        for (const Screen& s : in.screens)
            if (s.frame.contains(p)) return &s;
        return nullptr;
    };
    const QRect& icon = in.icon;
    const bool iconSane = icon.isValid() && !icon.isEmpty() && icon.width() <= largestIcon &&
                          icon.height() <= largestIcon && screenAt(icon.center());
    const Screen* on = nullptr;
    QRect anchor;
    if (iconSane) {
        anchor = icon;
        on = screenAt(icon.center());
    } else if (in.click && screenAt(*in.click)) {
        anchor = QRect(*in.click, QSize(1, 1));
        on = screenAt(*in.click);
    } else {
        on = in.pointerKnown ? screenAt(in.pointer) : nullptr;
        if (!on) on = &primary;
        anchor = QRect(QPoint(on->available.right(), on->available.top()), QSize(1, 1));
    }
    const QRect area = on->available.isEmpty() ? on->frame : on->available;
    const int middleX = anchor.left() + anchor.width() / 2, middleY = anchor.top() + anchor.height() / 2;
    const bool beside = iconSane && (middleX < area.left() || middleX > area.right());
    const bool under = middleY < on->frame.top() + on->frame.height() / 2;
    // The room the panel may take from top to bottom: the area less its spare edges and, where the
    // panel hangs under or above an anchor inside the area (a tray that keeps no space free, a
    // click), less what lies beyond the anchor.
    int top = area.top() + spare, bottom = area.bottom() + 1 - spare;
    if (!beside && under) top = std::max(top, anchor.bottom() + 1 + gap);
    if (!beside && !under) bottom = std::min(bottom, anchor.top() - gap);
    const int width = in.panel.width();
    const int height = std::min(std::max(1, in.panel.height()), std::max(1, bottom - top));
    int x = middleX - width / 2, y;
    if (beside) {
        x = middleX < area.left() ? anchor.right() + 1 + gap : anchor.left() - gap - width;
        y = middleY - height / 2;
    } else {
        y = under ? anchor.bottom() + 1 + gap : anchor.top() - gap - height;
    }
    x = std::clamp(x, area.left() + spare, std::max(area.left() + spare, area.right() + 1 - spare - width));
    y = std::clamp(y, top, std::max(top, bottom - height));
    return QRect(x, y, width, height);
}

namespace {

// The window around the kept panel: the panel's background, with 12-point rounded corners and a
// faint border where a compositor shows the corners through, square where none runs.
class PanelFrame final : public QWidget {
public:
    PanelFrame(Qt::WindowFlags flags, bool rounded) : QWidget(nullptr, flags), rounded_(rounded) {
        if (rounded_) setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor background = palette().color(QPalette::Window);
        if (!rounded_ || !Compositor::shared().running()) {
            p.fillRect(rect(), background);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), Qt::transparent);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.1f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        p.fillPath(shape, background);
        p.setPen(QPen(border, 1));
        p.drawPath(shape);
    }

private:
    bool rounded_;
};

std::vector<PanelPlacement::Screen> screensNow() {
    std::vector<PanelPlacement::Screen> screens;
    for (const DisplayRecord& d : Screens::shared().displays())
        screens.push_back({d.frame.toAlignedRect(), d.visible.toRect()});
    return screens;
}

} // namespace

StatusItem::StatusItem(QString title, Art art, Panel panel)
    : title_(std::move(title)), art_(std::move(art)), panel_(std::move(panel)) {
    tray_.setToolTip(title_);
    connect(&tray_, &QSystemTrayIcon::activated, this, &StatusItem::activated);
    look_.setInterval(lookEvery);
    connect(&look_, &QTimer::timeout, this, &StatusItem::lookBehind);
    grabRetry_.setInterval(PopupGrab::every);
    connect(&grabRetry_, &QTimer::timeout, this, &StatusItem::grab);
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) {
        if (popup_ && popup_->isVisible() && popup_->screen() == gone) close();
    });
}

StatusItem::~StatusItem() {
    if (content_ && !content_->parent()) delete content_.data();
    delete popup_.data();
    delete window_.data();
}

void StatusItem::install() {
    paintIcon();
    tray_.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        opened_.start();
        openWindow();
    }
    // The panel is made at the first idle moment, and painted once off the screen, so that the
    // first click does not pay for its fonts and drawn symbols.
    QTimer::singleShot(0, this, [this] {
        QWidget* panel = content();
        if (!panel->isVisible()) panel->grab();
    });
    // The tray embeds the icon some time after it is shown: look soon, then keep looking.
    QTimer::singleShot(lookEvery / 4, this, &StatusItem::lookBehind);
    look_.start();
}

QWidget* StatusItem::panel() const {
    if (popup_ && popup_->isVisible()) return popup_;
    if (window_ && window_->isVisible()) return window_;
    return nullptr;
}

QWidget* StatusItem::content() {
    if (!content_) {
        content_ = panel_.make();
        content_->installEventFilter(this);
    }
    return content_;
}

void StatusItem::paintIcon() {
    QIcon icon;
    for (int pixels : iconSizes) icon.addPixmap(QPixmap::fromImage(art_(pixels, behind_)));
    tray_.setIcon(icon);
}

void StatusItem::lookBehind() {
    const QRect icon = tray_.geometry();
    if (!tray_.isVisible() || !icon.isValid() || icon.isEmpty()) return;
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) return;
    const QRect on = screen->geometry();
    const QColor behind =
        colourAtSides(screen->grabWindow(0, icon.x() - on.x(), icon.y() - on.y(), icon.width(), icon.height()).toImage());
    if (!behind.isValid() || sameSide(behind, behind_)) return;
    behind_ = behind;
    paintIcon();
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) return;
    if (popup_ && popup_->isVisible()) {
        close();
        return;
    }
    // The press on the icon that closed the open popup comes here as well: it stays closed.
    if (closedAt_.isValid() && closedAt_.elapsed() < reopenGuard) return;
    opened_.start();
    const QRect icon = tray_.geometry();
    std::optional<QPoint> click;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const PointerState pointer = Pointer::shared().read();
        click = pointer.position.toPoint();
    }
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_.isVisible())
        openUnder(icon, click);
    else
        openWindow();
}

void StatusItem::open() {
    opened_.start();
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_.isVisible())
        openUnder(tray_.geometry(), std::nullopt);
    else
        openWindow();
}

void StatusItem::close() {
    if (popup_) popup_->close();
}

void StatusItem::openWindow() {
    if (window_ && window_->isVisible()) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    close();
    if (!window_) {
        window_ = new PanelFrame(Qt::Window, false);
        window_->setWindowTitle(title_);
        window_->installEventFilter(this);
    }
    QWidget* panel = content();
    window_->setPalette(panel->palette());
    window_->layout()->addWidget(panel);
    if (panel_.opening) panel_.opening();
    // As tall as the screen under the pointer allows, with room for the window manager's frame.
    if (panel_.capHeight) {
        QScreen* screen = QGuiApplication::screenAt(Pointer::shared().read().position.toPoint());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) panel_.capHeight(screen->availableGeometry().height() - 2 * spare - windowFrame);
    }
    painted_ = false;
    panel->show();
    fitWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void StatusItem::openUnder(const QRect& icon, std::optional<QPoint> click) {
    if (!popup_) {
        popup_ = new PanelFrame(Qt::Popup | Qt::FramelessWindowHint, Compositor::shared().running());
        popup_->setWindowTitle(title_);
        popup_->setAccessibleName(title_);
        // The press outside that closes the popup is not handed on: a press on the icon closes
        // the panel and nothing more.
        popup_->setAttribute(Qt::WA_NoMouseReplay);
        popup_->installEventFilter(this);
    }
    if (window_ && window_->isVisible()) window_->close();
    QWidget* panel = content();
    popup_->setPalette(panel->palette());
    popup_->layout()->addWidget(panel);
    panel->show();

    placement_ = {};
    placement_.icon = icon;
    placement_.click = click;
    const PointerState pointer = Pointer::shared().read();
    placement_.pointer = pointer.position.toPoint();
    placement_.pointerKnown = QGuiApplication::platformName() == QLatin1String("xcb");
    placement_.screens = screensNow();
    if (panel_.opening) panel_.opening();
    painted_ = false;
    place();
    popup_->show();
    grabbing_.shown();
    shownAt_.start();
    grab();
}

void StatusItem::place() {
    if (!popup_ || !content_) return;
    // The tallest the panel may be on the anchor's screen is known once the anchor is.
    placement_.panel = QSize(content_->sizeHint().width(), 1 << 20);
    const QRect tallest = placePanel(placement_);
    if (panel_.capHeight) panel_.capHeight(tallest.height());
    placement_.panel = content_->sizeHint();
    const QRect frame = placePanel(placement_);
    // On the anchor's screen before it shows, so that its first paint is at that screen's scale.
    // (Setting the same frame again would ask for another layout, and so for another placing.)
    if (frame == popup_->geometry() && popup_->isVisible()) return;
    if (QScreen* screen = QGuiApplication::screenAt(frame.center())) popup_->setScreen(screen);
    popup_->setGeometry(frame);
}

void StatusItem::fitWindow() {
    if (!window_ || !content_ || content_->parentWidget() != window_) return;
    // Its fitting size (adjustSize would hold it to two thirds of the screen). A window the page
    // once stretched would keep its height: the layout only ever grows a window to its minimum.
    const QSize fitting = window_->sizeHint();
    if (window_->size() != fitting) window_->resize(fitting);
}

void StatusItem::grab() {
    if (!popup_ || !popup_->isVisible()) {
        grabRetry_.stop();
        return;
    }
    QWindow* handle = popup_->windowHandle();
    const bool took = handle && handle->setMouseGrabEnabled(true) && handle->setKeyboardGrabEnabled(true);
    const int elapsed = int(shownAt_.elapsed());
    switch (grabbing_.tried(took, elapsed)) {
    case PopupGrab::Next::taken:
        grabRetry_.stop();
        trace("grab taken after %d ms", elapsed);
        break;
    case PopupGrab::Next::giveUp:
        grabRetry_.stop();
        trace("grab given up after %d ms", elapsed);
        break;
    case PopupGrab::Next::retry:
        if (!grabRetry_.isActive()) {
            trace("grab refused, trying again");
            grabRetry_.start();
        }
        break;
    }
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    // The window's first repaint after it shows paints the whole panel into its backing store.
    if ((watched == popup_ || watched == window_) && event->type() == QEvent::UpdateRequest && !painted_) {
        painted_ = true;
        // After this repaint is done and flushed.
        QTimer::singleShot(0, this, [this] { trace("opened in %lld ms", static_cast<long long>(opened_.elapsed())); });
    }
    // A page of another height (the panel asks its window for another layout).
    if (event->type() == QEvent::LayoutRequest) {
        if ((watched == content_ || watched == popup_) && popup_ && popup_->isVisible())
            QTimer::singleShot(0, this, &StatusItem::place);
        if ((watched == content_ || watched == window_) && window_ && window_->isVisible())
            QTimer::singleShot(0, this, &StatusItem::fitWindow);
    }
    if (watched == popup_) {
        switch (event->type()) {
        case QEvent::WindowActivate:
            grabbing_.activated();
            break;
        case QEvent::WindowDeactivate:
            // Another client took the keyboard (a screen locker, a window that focuses itself), or,
            // before the grab took, whoever held the pointer or the keyboard.
            trace("lost the focus");
            if (grabbing_.closesOnDeactivation()) QTimer::singleShot(0, this, &StatusItem::close);
            break;
        case QEvent::Hide:
            if (QGuiApplication::mouseButtons() != Qt::NoButton) closedAt_.start();
            grabRetry_.stop();
            trace("closed");
            break;
        default:
            break;
        }
    }
    if (watched == window_ && event->type() == QEvent::Hide) trace("closed");
    return false;
}

} // namespace tw
