/*
 * A top-level window that outlives being closed and reports to its owner through two callbacks,
 * either of which may be empty. On closing, `closing_` runs while the window is still shown, and
 * `changed_` follows once it hides.
 */
#include "ui/KeptWindow.h"

#include "platform/Pointer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tw::ui {

KeptWindow::KeptWindow(std::function<void()> closing, std::function<void()> changed)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      closing_(std::move(closing)), changed_(std::move(changed)) {
    // Otherwise closing this as the last visible window could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);
}

// Centres the window on the screen holding the pointer, not on the pointer itself. It uses the
// current size, so set that first.
void KeptWindow::centreUnderPointer() {
    const QPoint pointer = Pointer::shared().read().position.toPoint();
    QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect placed(QPoint(), size());
    placed.moveCenter(screen->availableGeometry().center());
    setGeometry(placed);
}

void KeptWindow::closeEvent(QCloseEvent* event) {
    event->accept(); // hides it; the window and its content are kept
    if (closing_) closing_();
}

void KeptWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && changed_) changed_();
}

void KeptWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (changed_) changed_();
}

void KeptWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (changed_) changed_();
}

} // namespace tw::ui
