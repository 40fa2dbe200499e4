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
#include <QGraphicsOpacityEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tw {
namespace {

using Doing = ElfLife::Doing;
constexpr double unit = Cabin::sceneScale;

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
    fieldTransition(true);
}

namespace {

QGraphicsEffect* fieldShadow() {
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, int(0.22 * 255)));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    return shadow;
}

} // namespace

void PlacedCabin::fieldTransition(bool shown) {
    // The field's picture with its shadow, as it is drawn once settled. A widget rendered through
    // a graphics effect comes out blank: the field is rendered bare, and the same shadow is cast
    // by its picture in a scene of its own.
    field_->setGraphicsEffect(nullptr);
    const double ratio = devicePixelRatioF();
    QPixmap bare(field_->size() * ratio);
    bare.setDevicePixelRatio(ratio);
    bare.fill(Qt::transparent);
    field_->render(&bare, QPoint(), QRegion(), QWidget::DrawChildren);
    const int margin = 8;
    fieldArea_ = field_->geometry().adjusted(-margin, -margin, margin, margin);
    fieldPicture_ = QPixmap(fieldArea_.size() * ratio);
    fieldPicture_.setDevicePixelRatio(ratio);
    fieldPicture_.fill(Qt::transparent);
    {
        QGraphicsScene scene;
        scene.addPixmap(bare)->setGraphicsEffect(fieldShadow());
        QPainter p(&fieldPicture_);
        const QRectF room(QPointF(0, 0), QSizeF(fieldArea_.size()));
        scene.render(&p, room, room.translated(-margin, -margin));
    }
    fieldOutlineAt_.reset();
    fieldMoving_ = true;
    if (shown) {
        // Taking the keys at once, drawn only by the picture until it has come in.
        auto* hidden = new QGraphicsOpacityEffect;
        hidden->setOpacity(0);
        field_->setGraphicsEffect(hidden);
    }
    if (!fieldAnimation_) {
        fieldAnimation_ = new QVariantAnimation(this);
        fieldAnimation_->setDuration(350);
        fieldAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(fieldAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            fieldPresence_ = v.toDouble();
            update(fieldArea_);
            // Without a compositor the field shows only inside the cut, and it reaches beyond the
            // sign over the sky and the snow.
            if (DeskWidget* desk = cabin_.desk()) desk->reshape();
        });
        connect(fieldAnimation_, &QVariantAnimation::finished, this, [this] { fieldSettled(); });
    }
    fieldAnimation_->stop();
    fieldAnimation_->setStartValue(fieldPresence_);
    fieldAnimation_->setEndValue(shown ? 1.0 : 0.0);
    fieldAnimation_->start();
}

void PlacedCabin::fieldSettled() {
    if (fieldPresence_ >= 1 && field_ && field_->isVisible()) field_->setGraphicsEffect(fieldShadow());
    fieldMoving_ = false;
    update(fieldArea_);
}

void PlacedCabin::paintField(QPainter& p) const {
    if (fieldPicture_.isNull() || !(fieldPresence_ > 0)) return;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(fieldPresence_, 0.0, 1.0));
    const QPointF centre = QRectF(fieldArea_).center();
    const double k = 0.6 + 0.4 * fieldPresence_;
    p.translate(centre);
    p.scale(k, k);
    p.translate(-centre);
    p.drawPixmap(fieldArea_.topLeft(), fieldPicture_);
    p.restore();
}

void PlacedCabin::paintEvent(QPaintEvent* event) {
    CabinView::paintEvent(event);
    // Settled, the field draws itself.
    if (!fieldMoving_) return;
    QPainter p(this);
    paintField(p);
}

void PlacedCabin::commit() {
    // One line: a line break pasted inside reads as a space.
    QString draft = field_->text().trimmed();
    draft.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    fieldTransition(false);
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

namespace {

// A picture's pixels more than half opaque, in view points.
QRegion opaque(const QImage& picture) { return QRegion(QBitmap::fromImage(picture.createAlphaMask(Qt::ThresholdAlphaDither))); }

} // namespace

const QRegion& PlacedCabin::fieldOutline() {
    if (!(fieldPresence_ > 0) || fieldPicture_.isNull()) {
        fieldOutline_ = QRegion();
    } else if (fieldOutlineAt_ != fieldPresence_) {
        // Its soft shadow is left out where nothing drawn lies under it, as the figures' are.
        QImage drawn(fieldArea_.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            p.translate(-fieldArea_.topLeft());
            paintField(p);
        }
        fieldOutline_ = opaque(drawn).translated(fieldArea_.topLeft());
        fieldOutlineAt_ = fieldPresence_;
    }
    return fieldOutline_;
}

QRegion PlacedCabin::outline() {
    if (backRegionFor_ != backDraws()) {
        backRegion_ = opaque(backPicture());
        backRegionFor_ = backDraws();
    }
    // The figures as drawn now, cut the same way: a box round them would show black where they
    // do not cover it (nothing can show through without a compositor), and the Z's and the
    // bubble reach beyond the cabin into the sky. Not the smoke: its puffs are translucent, and
    // would stand black over the sky.
    QRegion cut = backRegion_ + fieldOutline();
    const QRect area = figuresArea();
    if (area.isEmpty()) return cut;
    QImage figures(area.size(), QImage::Format_ARGB32_Premultiplied);
    figures.fill(Qt::transparent);
    {
        QPainter p(&figures);
        p.translate(-area.topLeft());
        p.scale(scale(), scale());
        paintFigures(p, scale(), true);
    }
    return cut + opaque(figures).translated(area.topLeft());
}

void PlacedCabin::afterTick() {
    cabin_.trace();
    // Without a compositor the panel follows what it draws (the desk panel asks for the outline
    // only then, and sends a cut only when it differs).
    if (figuresMoved())
        if (DeskWidget* desk = cabin_.desk()) desk->reshape();
}

} // namespace tw
