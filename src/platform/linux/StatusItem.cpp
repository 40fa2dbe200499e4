#include "platform/linux/StatusItem.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace tw {

namespace {
// Tray hosts ask for icons from 16 pixels (small panels) to 48 (large ones), and twice that on
// scaled displays; each size is drawn for itself, so none is a blurred copy of another.
constexpr int iconSizes[] = {16, 22, 24, 32, 44, 48, 64, 96, 128};
// Space between the icon and the panel dropped under it.
constexpr int gap = 4;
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

StatusItem::StatusItem(QString title, Art art, Content content)
    : title_(std::move(title)), art_(std::move(art)), content_(std::move(content)) {
    tray_.setToolTip(title_);
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) toggle();
    });
    look_.setInterval(lookEvery);
    connect(&look_, &QTimer::timeout, this, &StatusItem::lookBehind);
}

StatusItem::~StatusItem() {
    if (window_) delete window_.data();
}

void StatusItem::install() {
    paintIcon();
    tray_.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) openWindow();
    // The tray embeds the icon some time after it is shown: look soon, then keep looking.
    QTimer::singleShot(lookEvery / 4, this, &StatusItem::lookBehind);
    look_.start();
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

void StatusItem::toggle() {
    if (window_ && window_->isVisible()) {
        close();
        return;
    }
    open();
}

void StatusItem::open() {
    const QRect icon = tray_.geometry();
    if (QSystemTrayIcon::isSystemTrayAvailable() && tray_.isVisible() && icon.isValid() && !icon.isEmpty())
        openUnder(icon);
    else
        openWindow();
}

void StatusItem::close() {
    if (window_) window_->close();
}

void StatusItem::openWindow() {
    if (window_ && window_->isVisible() && !(window_->windowFlags() & Qt::Popup)) {
        window_->raise();
        window_->activateWindow();
        return;
    }
    close();
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title_);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_());
    window_ = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void StatusItem::openUnder(const QRect& icon) {
    close();
    // A popup closes itself when the pointer is pressed anywhere outside it.
    auto* window = new QWidget(nullptr, Qt::Popup);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title_);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content_());
    window->adjustSize();

    const QSize size = window->size();
    QScreen* screen = QGuiApplication::screenAt(icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(QPoint(0, 0), size);
    // Centred under the icon; above it when the tray sits in the lower half of the screen.
    int x = icon.center().x() - size.width() / 2;
    int y = icon.center().y() < area.center().y() ? icon.bottom() + 1 + gap : icon.top() - gap - size.height();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    window->move(x, y);
    window_ = window;
    window->show();
}

} // namespace tw
