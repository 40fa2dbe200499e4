#include "lights/EditPanel.h"

#include "lights/Strands.h"
#include "platform/MainQueue.h"
#include "platform/x11/Compositor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace tw {

namespace {

EditView::Key keyOf(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return EditView::Key::enter;
    case Qt::Key_Escape: return EditView::Key::escape;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return EditView::Key::erase;
    default: return EditView::Key::other;
    }
}

Qt::CursorShape shapeOf(EditView::Cursor cursor) {
    switch (cursor) {
    case EditView::Cursor::pointingHand: return Qt::PointingHandCursor;
    case EditView::Cursor::openHand: return Qt::OpenHandCursor;
    case EditView::Cursor::cross: break;
    }
    return Qt::CrossCursor;
}

} // namespace

EditPanel::EditPanel(EditView::Parts parts, const ScreenInfo& screen, bool key)
    : host_(screen.quartz.toAlignedRect(), Overlay::Stacking::edit), queue_(parts.queue), strands_(parts.strands) {
    Overlay& window = host_.overlay();
    window.setWindowTitle(QStringLiteral("Tindlewick edit panel"));
    view_ = std::make_unique<EditView>(parts, screen, host_.root());
    view_->pressed = [this] { host_.overlay().activateWindow(); };
    window.input = [this](QEvent& event) { return input(event); };
    // The strands twinkle here as on the desktop: the store's frame source serves this window too
    // (while the twinkle is on, also before a strand is hung).
    parts.strands.addViewer(this, {[this] { return view_->look.value_or(StrandLook::now()).twinkle; }, [this] { host_.frame(); }});
    if (!Compositor::shared().running()) {
        // The display as it looks now, under the dimming. The desktop's strand windows close in
        // the layout the editor's opening queued, so the picture is taken after it, or the
        // strands would show twice.
        backdrop_ = Layer::make();
        backdrop_->setFrame(QRectF(QPointF(0, 0), screen.quartz.size()));
        backdrop_->setZPosition(-2);
        host_.root()->addSublayer(backdrop_);
        const QRect frame = screen.quartz.toAlignedRect();
        parts.queue.async([this, alive = std::weak_ptr<bool>(alive_), frame, key] {
            if (!alive.lock()) return;
            if (QScreen* on = QGuiApplication::screenAt(frame.center())) {
                const QPoint from = frame.topLeft() - on->geometry().topLeft();
                backdrop_->setContents(on->grabWindow(0, from.x(), from.y(), frame.width(), frame.height()).toImage());
            }
            host_.overlay().show();
            if (key) forward();
        });
    } else {
        window.show();
        if (key) forward();
    }
}

EditPanel::~EditPanel() {
    strands_.removeViewer(this);
    view_.reset();
    host_.overlay().hide();
}

void EditPanel::forward() {
    Overlay& window = host_.overlay();
    window.raise();
    // A window the window manager does not manage gets the keys only when it takes them itself.
    window.activateWindow();
    window.setFocus(Qt::OtherFocusReason);
}

bool EditPanel::input(QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto& e = static_cast<QMouseEvent&>(event);
        if (e.button() != Qt::LeftButton) return false;
        view_->mouseDown(e.position(), event.type() == QEvent::MouseButtonDblClick ? 2 : 1);
        return true;
    }
    case QEvent::MouseMove: {
        auto& e = static_cast<QMouseEvent&>(event);
        if (e.buttons() & Qt::LeftButton)
            view_->mouseDragged(e.position());
        else
            host_.overlay().setCursor(shapeOf(view_->cursor(e.position())));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto& e = static_cast<QMouseEvent&>(event);
        if (e.button() != Qt::LeftButton) return false;
        view_->mouseUp(e.position());
        host_.overlay().setCursor(shapeOf(view_->cursor(e.position())));
        return true;
    }
    case QEvent::KeyPress: {
        const EditView::Key key = keyOf(static_cast<QKeyEvent&>(event).key());
        if (key == EditView::Key::other) return false;
        // Ending the editor takes this window away: not from inside its own event.
        queue_.async([alive = std::weak_ptr<bool>(alive_), view = view_.get(), key] {
            if (alive.lock()) view->keyDown(key);
        });
        return true;
    }
    default: return false;
    }
}

} // namespace tw
