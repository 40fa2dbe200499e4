#include "desk/DeskWidget.h"

#include "app/ScreenInfo.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "app/Geometry.h"
#include "platform/WindowList.h"
#include "platform/x11/DeskPanel.h"
#include "platform/x11/Occlusion.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>

#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>
#include <cstdio>
#include <cmath>

namespace tw {
namespace {

// The height that turns bottom-left coordinates into top-left ones: the first display's.
double firstHeight() {
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    return displays.empty() ? 0 : displays.front().frame.height();
}

// Every controller alive, for the look at the window list.
std::vector<DeskWidget*>& live() {
    static std::vector<DeskWidget*> all;
    return all;
}

// On X11, one watch of the windows for every desk panel, made with the first panel; the
// changes that arrive together are looked at once, on the next turn of the event loop.
void watchWindows() {
    static std::unique_ptr<OcclusionWatch> watch;
    static bool pending = false;
    if (watch || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    watch = std::make_unique<OcclusionWatch>([] {
        if (std::exchange(pending, true)) return;
        QTimer::singleShot(0, [] {
            pending = false;
            DeskWidget::lookAtWindows();
        });
    });
}

// The card's drawn shape inside a panel of `size`: what a panel without a compositor is cut to
// (its shadow is then left out).
QRegion cardShape(QSizeF size) {
    QPainterPath card;
    card.addRoundedRect(QRectF(DeskWidget::inset, DeskWidget::inset, size.width() - 2 * DeskWidget::inset,
                               size.height() - 2 * DeskWidget::inset),
                        Card::corner, Card::corner);
    return QRegion(card.toFillPolygon().toPolygon());
}

} // namespace

std::optional<QPointF> DeskWidget::offstage;

bool DeskWidget::seenPast(const QRectF& panel, const std::vector<QRectF>& above) {
    if (panel.isEmpty()) return false;
    return !subtract(panel, above).empty();
}

void DeskWidget::lookAtWindows() {
    static std::vector<WindowRecord> records;
    static std::vector<QRectF> above;
    if (!WindowList::shared().read(records)) return;
    // The desk panels stand under every window the list holds (desktop windows are not in it).
    above.clear();
    for (const WindowRecord& r : records)
        if (finite(r.bounds)) above.push_back(r.bounds);
    for (DeskWidget* w : live())
        if (w->visible()) w->setSeen(seenPast(QRectF(w->panel_->geometry()), above));
}

void DeskWidget::setSeen(bool seen) {
    if (seen == seen_) return;
    seen_ = seen;
    // A line for the desktop tests, in the style of the engine's trace.
    static const bool trace = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    if (trace) std::fprintf(stderr, "Tindlewick desk: %s seen %d\n", qPrintable(spot_.name.chopped(4)), seen_ ? 1 : 0);
    if (visible()) handle_.visible = seen_;
}

DeskWidget::DeskWidget(const QString& name, QSizeF size, bool typing, Place place, Build build)
    : DeskWidget(Recipe{name, size, typing}, std::move(place), std::move(build)) {}

DeskWidget::DeskWidget(Recipe recipe, Place place, Build build)
    : spot_{recipe.name + QStringLiteral("Spot"), recipe.margin,
            DeskSpot::Legacy{recipe.name + QStringLiteral("Origin"), recipe.legacyTop}},
      recipe_(std::move(recipe)), margin_(recipe_.margin), size_(recipe_.size), typing_(recipe_.typing),
      place_(std::move(place)), build_(std::move(build)), self_(std::make_shared<DeskWidget*>(this)) {
    if (recipe_.title.isEmpty()) recipe_.title = recipe_.name + QStringLiteral(" card");
    if (!recipe_.shape) recipe_.shape = [](QSizeF size) { return cardShape(size); };
    std::weak_ptr<DeskWidget*> weak = self_;
    handle_.onPress = [weak](QPointF at) {
        if (auto self = weak.lock()) (*self)->grab(at);
    };
    handle_.onDrag = [weak] {
        if (auto self = weak.lock()) (*self)->drag();
    };
    handle_.onDragEnd = [weak] {
        if (auto self = weak.lock()) (*self)->dragEnd();
    };
    DeskSpot::follow([weak] {
        if (auto self = weak.lock()) (*self)->replace();
    });
    live().push_back(this);
}

DeskWidget::~DeskWidget() { std::erase(live(), this); }

bool DeskWidget::visible() const { return panel_ && panel_->isVisible(); }

QRectF DeskWidget::panelFrame() const {
    if (!panel_) return {};
    return ScreenInfo::flipped(QRectF(panel_->geometry()), firstHeight());
}

std::optional<QRectF> DeskWidget::cardFrame() const {
    if (!visible()) return std::nullopt;
    return QRectF(panel_->geometry()).adjusted(margin_, margin_, -margin_, -margin_);
}

void DeskWidget::setFrame(const QRectF& bottomLeft) {
    const QRectF topLeft = ScreenInfo::flipped(bottomLeft, firstHeight());
    // Window geometry is in whole points; places are rounded to them already.
    panel_->setGeometry(QRect(QPoint(static_cast<int>(std::lround(topLeft.x())), static_cast<int>(std::lround(topLeft.y()))),
                              QSize(static_cast<int>(std::lround(topLeft.width())), static_cast<int>(std::lround(topLeft.height())))));
    panel_->reshape();
}

QPointF DeskWidget::startOrigin() const {
    if (offstage) return *offstage;
    if (const std::optional<QPointF> o = spot_.origin(panelSize())) return *o;
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    const QRectF v = screens.empty() ? QRectF() : screens.front().visible;
    const QPointF p = place_(v, size_);
    return {p.x() - margin_ - (recipe_.slides ? DeskWidgets::slide(v) : 0.0), p.y() - margin_};
}

void DeskWidget::makePanel() {
    // The view first: a card view that knows its size gives it while it is made, so the panel
    // is placed at the size it keeps (a place held from the bottom edge is laid out for the
    // card's real height, not moved by a resize that holds the top).
    QWidget* view = build_(handle_);
    panel_ = std::make_unique<DeskPanel>();
    panel_->setShaper([this] { return recipe_.shape(QSizeF(panel_->size())); });
    // Named for the window list's readers (tests, window tools); shown nowhere.
    panel_->setWindowTitle(recipe_.title);
    auto* layout = new QVBoxLayout(panel_.get());
    // The view fills the panel: the card it shows keeps the margin for its shadow.
    layout->setContentsMargins(0, 0, 0, 0);
    // The controller sizes the panel; the layout only fills it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->setSpacing(0);
    layout->addWidget(view);
    setFrame(QRectF(startOrigin(), panelSize()));
    if (!offstage && !spot_.read()) spot_.settle(panelFrame(), recipe_.x, recipe_.y);
}

void DeskWidget::setVisible(bool on) {
    if (on) {
        // A card whose view is not built has nothing to show.
        if (!build_) return;
        if (!panel_) makePanel();
        panel_->show();
        watchWindows();
        handle_.visible = seen_;
        // What covers the panel now is known only from the window list.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) QTimer::singleShot(0, [] { lookAtWindows(); });
        return;
    }
    if (!visible()) return;
    // A hidden panel gets no release: the drag ends here, and nothing is saved.
    dragOffset_.reset();
    grabbed_.reset();
    panel_->hide();
    handle_.visible = false;
}

void DeskWidget::grab(QPointF at) {
    if (!panel_) return;
    // From the panel's bottom-left origin, as the places count.
    grabbed_ = QPointF(at.x(), panelFrame().height() - at.y());
}

void DeskWidget::drag() {
    if (!panel_) return;
    const QPointF m = ScreenInfo::flipped(Pointer::shared().read().position, firstHeight());
    const QPointF origin = panelFrame().topLeft();
    // The drag starts only once the pointer has moved a few points: the point pressed, not the
    // one reached, stays under the pointer (a drag with no press seen holds the one reached).
    if (!dragOffset_) dragOffset_ = grabbed_.value_or(m - origin);
    const QPointF to = m - *dragOffset_;
    if (std::lround(to.x()) == std::lround(origin.x()) && std::lround(to.y()) == std::lround(origin.y())) return;
    setFrame(QRectF(to, panelSize()));
}

void DeskWidget::dragEnd() {
    dragOffset_.reset();
    grabbed_.reset();
    if (panel_ && !offstage) spot_.save(panelFrame(), true);
}

void DeskWidget::dragLost() {
    dragOffset_.reset();
    grabbed_.reset();
}

bool DeskWidget::Press::press(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    pressed_ = event.position();
    dragging_ = false;
    handle_.onPress(event.scenePosition());
    return true;
}

void DeskWidget::Press::move(const QMouseEvent& event) {
    if (!pressed_ || !(event.buttons() & Qt::LeftButton)) return;
    if (!dragging_) {
        const QPointF d = event.position() - *pressed_;
        if (std::hypot(d.x(), d.y()) < 3) return;
        dragging_ = true;
    }
    handle_.onDrag();
}

std::optional<QPointF> DeskWidget::Press::release(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton || !pressed_) return std::nullopt;
    const std::optional<QPointF> at = std::exchange(pressed_, std::nullopt);
    if (!std::exchange(dragging_, false)) return at;
    handle_.onDragEnd();
    return std::nullopt;
}

void DeskWidget::Press::cancel() {
    if (dragging_) handle_.onDragEnd();
    pressed_.reset();
    dragging_ = false;
}

void DeskWidget::replace() {
    if (!panel_ || dragOffset_ || offstage) return;
    const std::optional<QPointF> o = spot_.origin(panelSize());
    if (o && *o != panelFrame().topLeft()) setFrame(QRectF(*o, panelSize()));
}

void DeskWidget::reshape() {
    if (panel_) panel_->reshape();
}

void DeskWidget::resize(QSizeF size, bool holdingRight) {
    size_ = size;
    if (!panel_) return;
    const QSizeF target = panelSize();
    const QRectF old = panelFrame();
    if (std::abs(old.height() - target.height()) <= 0.5 && std::abs(old.width() - target.width()) <= 0.5) return;
    const double y = old.y() + old.height() - target.height();
    const double x = holdingRight ? old.x() + old.width() - target.width() : old.x();
    setFrame(QRectF(x, y, target.width(), target.height()));
    if (!offstage) spot_.save(panelFrame(), false);
}

} // namespace tw
