#include "cabin/PlacedCabin.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "app/Prefs.h"
#include "cabin/Cabin.h"
#include "cabin/ElfOut.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "platform/x11/DeskPanel.h"
#include "ui/Bubble.h"

#include <QBitmap>
#include <QContextMenuEvent>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace tw {
namespace {

using Doing = ElfLife::Doing;
constexpr double unit = Cabin::sceneScale;

// The elf's box for the panel's cut, in steps of 10 units so that a walk reshapes the panel
// only now and then.
QRectF elfZone(double x) {
    const double left = std::floor((x - 30) / 10) * 10;
    return QRectF(left, 140, 70, 104);
}

} // namespace

PlacedCabin::PlacedCabin(Cabin& cabin, DeskWidget::Handle& handle, QWidget* parent)
    : CabinView(cabin.life, ElfStore::shared().look(), false, !ElfStore::shared().designed(), std::nullopt, parent),
      cabin_(cabin), handle_(handle) {
    setFixedSize(int(Cabin::width), int(Cabin::height));
    ElfStore& store = ElfStore::shared();
    bag_.push_back(store.look.subscribe([this](const ElfLook& look) {
        setLook(look);
        QTimer::singleShot(0, this, [this] { relabel(); });
    }));
    bag_.push_back(store.designed.subscribe([this](bool designed) { setInvite(!designed); }));
    bag_.push_back(Lang::shared().willChange.subscribe([this] { QTimer::singleShot(0, this, [this] { relabel(); }); }));
    bag_.push_back(cabin_.naming.subscribe([this](bool on) {
        if (!on && field_ && field_->isVisible()) commit();
    }));
    ticked = [this] { afterTick(); };
    relabel();
}

PlacedCabin::~PlacedCabin() = default;

void PlacedCabin::relabel() {
    const Language l = Lang::shared().current();
    setAccessibleName(fill(localized(QStringLiteral("%@'s cabin"), l), {ElfStore::shared().look().name}, {}, l));
}

bool PlacedCabin::picksUp(QPointF at) const {
    const ElfLife& life = cabin_.life;
    const QPointF s = at / unit;
    return !ElfLife::indoors(life.doing) && !life.away && std::abs(s.x() - life.x) < 24 && s.y() > 152 && s.y() < 242;
}

void PlacedCabin::tap(QPointF at, unsigned long timestamp) {
    const QPointF p = at / unit;
    ElfStore& store = ElfStore::shared();
    if (!signZone.contains(p)) {
        cabin_.life.clicked(p, store.look().name);
        return;
    }
    if (!store.designed()) {
        ElfStudio::shared().show();
        return;
    }
    startNaming(timestamp);
}

void PlacedCabin::startNaming(unsigned long timestamp) {
    if (!field_) {
        field_ = new QLineEdit(this);
        field_->setPlaceholderText(localized(QStringLiteral("Name")));
        field_->setAlignment(Qt::AlignCenter);
        field_->setFont(ui::roundedFont(12.5, QFont::Black));
        const QColor ink = Brand::ink(), red = Brand::red();
        field_->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: %1; border: 1.5px solid rgba(%2, %3, %4, 0.8);"
                                             " border-radius: %5px; padding: 5px 9px; }")
                                  .arg(ink.name())
                                  .arg(red.red())
                                  .arg(red.green())
                                  .arg(red.blue())
                                  .arg(int(std::lround((QFontMetricsF(field_->font()).height() + 10) / 2))));
        auto* shadow = new QGraphicsDropShadowEffect(field_);
        shadow->setColor(QColor(0, 0, 0, int(0.22 * 255)));
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        field_->setGraphicsEffect(shadow);
        field_->setFixedWidth(112 + 18);
        field_->installEventFilter(this);
        connect(field_, &QLineEdit::returnPressed, this, [this] { cabin_.endNaming(); });
    }
    field_->setPlaceholderText(localized(QStringLiteral("Name")));
    field_->setText(ElfStore::shared().look().name);
    field_->adjustSize();
    field_->setFixedWidth(112 + 18);
    field_->move(int(std::lround(70 - field_->width() / 2.0)), int(std::lround(237 - field_->height() / 2.0)));
    field_->show();
    field_->raise();
    if (auto* panel = qobject_cast<DeskPanel*>(window())) panel->takeKeyboard(timestamp);
    field_->setFocus(Qt::MouseFocusReason);
    field_->selectAll();
    cabin_.naming = true;
}

void PlacedCabin::commit() {
    // One line: a line break pasted inside reads as a space.
    QString draft = field_->text().trimmed();
    draft.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    field_->hide();
    ElfStore& store = ElfStore::shared();
    ElfLook look = store.look();
    if (draft.isEmpty() || draft == look.name) return;
    look.name = ElfLook::cutName(draft);
    if (look.name == store.look().name) return;
    store.look = look;
}

bool PlacedCabin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            field_->setText(ElfStore::shared().look().name);
            cabin_.endNaming();
            return true;
        }
        // Losing the keyboard (a click elsewhere, another window) ends the naming as Return does.
        if (event->type() == QEvent::FocusOut) cabin_.endNaming();
    }
    return CabinView::eventFilter(watched, event);
}

std::vector<PlacedCabin::Item> PlacedCabin::menu() const {
    const Language l = Lang::shared().current();
    return {{fill(localized(QStringLiteral("Design %@…"), l), {ElfStore::shared().look().name}, {}, l),
             [] { ElfStudio::shared().show(); }},
            {QString(), {}},
            {localized(QStringLiteral("Hide the Cabin"), l), [] { Prefs::shared().cabin = false; }}};
}

void PlacedCabin::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return CabinView::mousePressEvent(event);
    pressed_ = event->position();
    carrying_.reset();
    pressTime_ = event->timestamp();
    handle_.onPress(event->scenePosition());
}

void PlacedCabin::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    if (!carrying_) {
        const QPointF d = event->position() - *pressed_;
        if (std::hypot(d.x(), d.y()) < 3) return;
        // Decided at the first move: the elf is carried out, or the panel moves.
        carrying_ = picksUp(*pressed_);
        // The carry hands him to the outdoor elf, who follows the pointer by himself.
        if (*carrying_) ElfOut::shared().pickUp();
    }
    if (!*carrying_) handle_.onDrag();
}

void PlacedCabin::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    const QPointF at = *std::exchange(pressed_, std::nullopt);
    const std::optional<bool> was = std::exchange(carrying_, std::nullopt);
    if (!was)
        tap(at, event->timestamp());
    else if (*was)
        ElfOut::shared().letGo();
    else
        handle_.onDragEnd();
}

void PlacedCabin::contextMenuEvent(QContextMenuEvent* event) {
    // A drag in progress ends here: the menu takes the pointer.
    if (carrying_ && !*carrying_) handle_.onDragEnd();
    if (carrying_ && *carrying_) ElfOut::shared().letGo();
    pressed_.reset();
    carrying_.reset();
    ui::showMenu(this, menu(), event->globalPos());
}

QRegion PlacedCabin::outline() {
    if (backRegionFor_ != backDraws()) {
        // The back picture's pixels more than half opaque, in view points.
        const QImage& back = backPicture();
        backRegion_ = QRegion(QBitmap::fromImage(back.createAlphaMask(Qt::ThresholdAlphaDither)));
        backRegionFor_ = backDraws();
    }
    QRegion region = backRegion_;
    const double k = scale();
    const auto add = [&](const QRectF& r) {
        if (!r.isEmpty()) region += QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k).toAlignedRect();
    };
    // Not the smoke: its puffs are translucent, which a desktop without a compositor cannot show;
    // its box would stand black over the chimney.
    if (const auto b = bubbleRect()) add(b->adjusted(-2, -2, 2, 8));
    const State& s = state();
    if (!s.away && !ElfLife::indoors(s.doing)) add(elfZone(s.x));
    return region;
}

void PlacedCabin::afterTick() {
    cabin_.trace();
    // Without a compositor the panel follows what it draws: the elf's and the bubble's boxes.
    const State& s = state();
    const QRect elf = (!s.away && !ElfLife::indoors(s.doing)) ? elfZone(s.x).toAlignedRect() : QRect();
    const QRect bubble = bubbleRect() ? bubbleRect()->toAlignedRect() : QRect();
    if (elf != outlineKey_[0] || bubble != outlineKey_[1]) {
        outlineKey_[0] = elf;
        outlineKey_[1] = bubble;
        if (DeskWidget* desk = cabin_.desk()) desk->reshape();
    }
}

} // namespace tw
