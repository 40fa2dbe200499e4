#include "platform/linux/StatusItem.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace tw {

namespace {
// Tray hosts ask for icons from 16 pixels (small panels) to 48 (large or scaled ones).
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64};
// Space between the icon and the panel dropped under it.
constexpr int gap = 4;
} // namespace

StatusItem::StatusItem(QString title, Art art, Content content)
    : title_(std::move(title)), art_(std::move(art)), content_(std::move(content)) {
    tray_.setToolTip(title_);
    connect(&tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) toggle();
    });
    qApp->installEventFilter(this);
}

StatusItem::~StatusItem() {
    if (window_) delete window_.data();
}

void StatusItem::install() {
    paintIcon();
    tray_.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) openWindow();
}

bool StatusItem::eventFilter(QObject* watched, QEvent* event) {
    // Like a template image, the icon follows the colours of the desktop's theme.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) paintIcon();
    return false;
}

void StatusItem::paintIcon() {
    const QColor ink = QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText);
    QIcon icon;
    for (int pixels : iconSizes) icon.addPixmap(QPixmap::fromImage(art_(pixels, ink)));
    tray_.setIcon(icon);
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
