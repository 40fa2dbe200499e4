#include "tour/WelcomeView.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "gfx/RoundedRect.h"
#include "platform/MainQueue.h"
#include "tour/TourPages.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Trace.h"
#include "wallpapers/Wallpapers.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace tw {

namespace {
constexpr double footerHeight = 12 + 34 + 22;
constexpr double pageTop = 22;
} // namespace

// Footer buttons ---------------------------------------------------------------------------------

QColor PillStyle::fill(const QColor& primary, bool enabled, bool pressed) const {
    QColor c = prominent ? Brand::red() : primary;
    if (prominent) c.setAlphaF(!enabled ? 0.32 : pressed ? 0.82 : 1);
    else c.setAlphaF(primary.alphaF() * (pressed ? 0.13 : 0.075));
    return c;
}

PillButton::PillButton(const QString& title, bool prominent, QWidget* parent)
    : Control(parent), style_{prominent},
      press_(std::make_unique<ui::SpringValue>(*this, Spring{PillStyle::springResponse, PillStyle::springDamping}, 1)) {
    setTitle(title);
    setFont(ui::font(style_.fontSize(), style_.weight(), this));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::pressed, this, [this] { press_->moveTo(style_.scale(true), true); update(); });
    connect(this, &QAbstractButton::released, this, [this] { press_->moveTo(style_.scale(false), true); update(); });
}

QSize PillButton::sizeHint() const {
    const QFontMetricsF m(font());
    const double w = std::max(style_.minimumWidth(), 2 * style_.padding() + std::ceil(m.horizontalAdvance(text())));
    return QSize(int(std::ceil(w)), int(std::max(style_.minimumHeight(), std::ceil(m.height()))));
}

bool PillButton::hitButton(const QPoint& pos) const {
    return continuousRoundedRect(QRectF(rect()), height() / 2.0).contains(QPointF(pos));
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const QRectF r(rect());
    const double s = press_->value();
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());
    const QPainterPath plate = continuousRoundedRect(r, r.height() / 2);
    p.fillPath(plate, style_.fill(c.primary, isEnabled(), isDown()));
    if (style_.prominent) {
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 0.5));
        p.drawPath(continuousRoundedRect(r.adjusted(0.25, 0.25, -0.25, -0.25), r.height() / 2 - 0.25));
    }
    QColor ink = style_.prominent ? QColor(Qt::white) : c.primary;
    if (style_.prominent && !isEnabled()) ink.setAlphaF(0.6);
    p.setPen(ink);
    p.setFont(font());
    const QString shown = QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, r.width() - 2 * style_.padding());
    p.drawText(r, Qt::AlignCenter, shown);
    paintFocusRing(p, plate);
}

// Step dots -------------------------------------------------------------------------------------

ProgressDots::ProgressDots(QWidget* parent)
    : QWidget(parent), at_(std::make_unique<ui::SpringValue>(*this, spring, 0)) {}

ProgressDots::~ProgressDots() = default;

void ProgressDots::setCurrent(int current, int count) {
    at_->moveTo(current, current != current_);
    current_ = current;
    count_ = count;
    // One element for accessibility, named by the step it shows.
    setAccessibleName(fill(localized(QStringLiteral("Step %d of %d")), {}, {current + 1, count}, Lang::shared().current()));
    updateGeometry();
    update();
}

std::vector<ProgressDots::Dot> ProgressDots::dots() const {
    std::vector<Dot> out;
    const QColor primary = ui::Colors::of(*this).primary;
    for (int i = 0; i < count_; ++i) {
        QColor c = i <= current_ ? Brand::red() : primary;
        if (i < current_) c.setAlphaF(0.32);
        if (i > current_) c.setAlphaF(primary.alphaF() * 0.14);
        out.push_back({i == current_ ? 20.0 : 6.0, c});
    }
    return out;
}

QSize ProgressDots::sizeHint() const { return {20 + (count_ - 1) * 6 + (count_ - 1) * 5, 6}; }

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double x = 0;
    const double y = (height() - 6) / 2.0;
    // On the way from one step to the next the wide dot passes from one place to the other.
    const double at = at_->value();
    const QColor primary = ui::Colors::of(*this).primary;
    for (int i = 0; i < count_; ++i) {
        const double wide = std::clamp(1 - std::abs(i - at), 0.0, 1.0);
        QColor before = Brand::red(), after = primary;
        before.setAlphaF(0.32);
        after.setAlphaF(primary.alphaF() * 0.14);
        const QColor rest = i < at ? before : after;
        const double w = 6 + 14 * wide;
        p.fillPath(continuousRoundedRect(QRectF(x, y, w, 6), 3), ui::mix(rest, Brand::red(), wide));
        x += w + 5;
    }
}

// The view --------------------------------------------------------------------------------------

// The swap of two pages: pictures of both taken at the change, the old one leaving to the left
// and fading, the new one coming from the right and fading in. It takes no clicks; the new page
// lies live under it and shows once the slide is over.
class WelcomeView::PageSlide : public QWidget {
public:
    PageSlide(WelcomeView& view, QImage from, QImage to)
        : QWidget(&view), view_(view), from_(std::move(from)), to_(std::move(to)), way_(*this, stepSpring, 0) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Once shown: a hidden widget's spring is at its end at once.
    void start() { way_.moveTo(1, true); }
    bool over() const { return !way_.moving(); }

protected:
    void paintEvent(QPaintEvent*) override {
        const double v = way_.value();
        QPainter p(this);
        p.setOpacity(std::clamp(1 - v, 0.0, 1.0));
        p.drawImage(QPointF(-slide * v, 0), from_);
        p.setOpacity(std::clamp(v, 0.0, 1.0));
        p.drawImage(QPointF(slide * (1 - v), 0), to_);
        if (over()) QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
    }

private:
    void end() {
        if (view_.page_) view_.page_->show();
        if (view_.trace_) view_.trace_->soon();
        deleteLater();
    }

    WelcomeView& view_;
    QImage from_, to_;
    ui::SpringValue way_;
};

WelcomeView::WelcomeView(Welcome& welcome, Lang& lang, Prefs& prefs, Wallpapers& walls, QWidget* parent)
    : QWidget(parent), welcome_(welcome), lang_(lang), prefs_(prefs), walls_(walls) {
    setFixedSize(side, side);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    // The tint of every control, and the secondary style as the primary at 55 %.
    ui::holdKit(*this, Brand::red(), 0.55);
    stage_ = new WelcomeStage(this);
    height_ = std::make_unique<ui::SpringValue>(*this, stepSpring, stageHeight(welcome_.step()));
    dots_ = new ProgressDots(this);
    back_ = new PillButton(QString(), false, this);
    primary_ = new PillButton(QString(), true, this);
    connect(back_, &QAbstractButton::clicked, this, [this] { welcome_.go(-1); });
    connect(primary_, &QAbstractButton::clicked, this, [this] { pressPrimary(); });

    const auto queue = [this] { later(); };
    bag_.push_back(welcome_.willChange.subscribe(queue));
    bag_.push_back(lang_.willChange.subscribe(queue));
    bag_.push_back(prefs_.willChange.subscribe(queue));
    bag_.push_back(walls_.willChange.subscribe(queue));
    bag_.push_back(ElfStore::shared().willChange.subscribe(queue));
    if (qEnvironmentVariableIsSet("TINDLEWICK_WELCOME_TRACE")) trace_ = new ui::ControlTrace(*this, QStringLiteral("Tindlewick welcome:"));
    refresh();
}

WelcomeView::~WelcomeView() = default;

void WelcomeView::later() {
    // The models tell before they change: read them on the next turn.
    if (queued_) return;
    queued_ = true;
    QPointer<WelcomeView> self(this);
    MainQueue::shared().async([self] {
        if (!self) return;
        self->queued_ = false;
        self->refresh();
    });
}

double WelcomeView::stageHeight(Welcome::Step step) {
    switch (step) {
    case Welcome::Step::language: return 262;
    case Welcome::Step::lights:
    case Welcome::Step::snow:
    case Welcome::Step::desk: return 336;
    case Welcome::Step::sound: return 244;
    case Welcome::Step::wallpaper: return 200;
    case Welcome::Step::record: return 178;
    }
    return 262;
}

StageScene WelcomeView::scene(Welcome::Step step) const {
    StageScene s;
    switch (step) {
    case Welcome::Step::language: s.kind = StageScene::Kind::night; break;
    case Welcome::Step::lights: s.kind = StageScene::Kind::mac; break;
    case Welcome::Step::snow:
        s.kind = StageScene::Kind::mac;
        s.snow = true;
        break;
    case Welcome::Step::desk: s.kind = StageScene::Kind::desk; break;
    case Welcome::Step::sound:
        s.kind = StageScene::Kind::mac;
        s.music = prefs_.rhythm() == Rhythm::music;
        break;
    case Welcome::Step::wallpaper:
        s.kind = StageScene::Kind::mac;
        s.wallpaper = walls_.current();
        break;
    case Welcome::Step::record:
        s.kind = StageScene::Kind::desk;
        s.things = DeskThings(prefs_);
        break;
    }
    return s;
}

QWidget* WelcomeView::makePage(Welcome::Step step) {
    const auto t = [](const char* english) { return localized(QString::fromUtf8(english)); };
    switch (step) {
    case Welcome::Step::language: return new LanguageStep(lang_, this);
    case Welcome::Step::lights:
        return new TourStep(t("Lights on your windows"),
                            t("They hang on the window you're using and along the Dock, and twinkle to your music."),
                            t("Take a look at your screen and your Dock."), QStringLiteral("eyes"), this);
    case Welcome::Step::snow:
        return new TourStep(t("Snow you can play with"),
                            t("It falls on your windows and the Dock and piles up. Brush it off with the pointer, roll "
                              "snowballs, and keep an eye out for Santa."),
                            t("Move the pointer through the snow."), QStringLiteral("cursorarrow.motionlines"), this);
    case Welcome::Step::desk:
        return new TourStep(t("Christmas on your desktop"),
                            t("An elf in a cabin, a snowman to build, a record player for your music, and notes, a "
                              "clock and a calendar."),
                            t("They're on your desktop right now."), QStringLiteral("eyes"), this);
    case Welcome::Step::sound: return new SoundStep(prefs_, this);
    case Welcome::Step::wallpaper: return new WallpaperStep(walls_, this);
    case Welcome::Step::record: return new RecordStep(prefs_, ElfStore::shared(), this);
    }
    return new QWidget(this);
}

void WelcomeView::refresh() {
    const Welcome::Step step = welcome_.step();
    // The scene first: a new kind fades in over a picture of the old one as it was laid out.
    stage_->setScene(scene());
    const QString key = QStringLiteral("%1 %2").arg(int(step)).arg(rawValue(lang_.current()));
    if (key != pageKey_) {
        // A change of step or of language replaces the page, so every text follows.
        pageKey_ = key;
        swapPage(makePage(step));
        back_->setTitle(localized(QStringLiteral("Back")));
        primary_->setTitle(localized(step == Welcome::Step::record ? QStringLiteral("Turn on the lights")
                                                                   : QStringLiteral("Continue")));
        // Reading order for Tab: the page's controls, then Back, then the primary.
        setTabOrder(back_, primary_);
        prepareNeighbours();
    }
    back_->setVisible(step != Welcome::Step::language);
    dots_->setCurrent(int(step), Welcome::stepCount);
    layoutParts();
    if (trace_) trace_->soon();
}

void WelcomeView::swapPage(QWidget* next) {
    QWidget* old = page_;
    page_ = next;
    height_->moveTo(stageHeight(welcome_.step()), old != nullptr);
    layoutParts();
    page_->show();
    if (!old) return;
    // Only while the window shows: a hidden one changes at once.
    if (isVisible()) {
        const double dpr = devicePixelRatioF();
        const auto picture = [dpr](QWidget* w) {
            QImage image((QSizeF(w->size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            image.fill(Qt::transparent);
            w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage from = picture(old), to = picture(page_);
        delete slide_;
        slide_ = new PageSlide(*this, from, to);
        slide_->setGeometry(page_->geometry());
        // The new page shows itself once the slide is over.
        page_->hide();
        slide_->show();
        slide_->raise();
        static_cast<PageSlide*>(slide_.data())->start();
    }
    delete old;
}

void WelcomeView::prepareNeighbours() {
    // Once the change has settled, the stage draws ahead the still layers of the steps on either
    // side, the next first, each on a turn of its own: a step that changes the kind of scene
    // then starts by copying them, not by drawing them during its first frame.
    QPointer<WelcomeView> self(this);
    const Welcome::Step step = welcome_.step();
    const auto ahead = [self, step](int n) {
        if (!self || self->welcome_.step() != step) return;
        if (const auto next = Welcome::stepFrom(static_cast<long long>(step) + n))
            self->stage_->prepare(self->scene(*next), stageHeight(*next));
    };
    MainQueue::shared().after(0.8, [ahead] {
        ahead(+1);
        MainQueue::shared().async([ahead] { ahead(-1); });
    });
}

void WelcomeView::layoutParts() {
    // The stage grows or shrinks to its step's height along the step's spring; its scene is laid
    // out at the height it is heading for, and shows as much of it as it has room for.
    const double h = std::round(height_->value());
    stage_->setGeometry(0, 0, side, int(h));
    stage_->setLayoutHeight(height_->target());
    const int footerTop = side - int(footerHeight);
    if (page_) page_->setGeometry(0, int(h + pageTop), side, std::max(0, footerTop - int(h + pageTop)));
    if (slide_ && page_) slide_->setGeometry(page_->geometry());
    const QSize dots = dots_->sizeHint();
    dots_->setGeometry(28, footerTop + 12 + (34 - dots.height()) / 2, dots.width(), dots.height());
    const QSize primary = primary_->sizeHint();
    int x = side - 28 - primary.width();
    primary_->setGeometry(x, footerTop + 12, primary.width(), 34);
    const QSize back = back_->sizeHint();
    back_->setGeometry(x - 10 - back.width(), footerTop + 12, back.width(), 34);
}

void WelcomeView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (height_->moving() || std::round(height_->value()) != stage_->height())
        QMetaObject::invokeMethod(this, &WelcomeView::layoutParts, Qt::QueuedConnection);
    if (painted) painted();
}

void WelcomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void WelcomeView::pressPrimary() {
    if (welcome_.step() == Welcome::Step::record) welcome_.finish();
    else welcome_.go(+1);
}

void WelcomeView::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are the window's default action wherever the focus is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        primary_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeView::mousePressEvent(QMouseEvent* event) {
    // A press that no control takes moves the window, as a title bar would; not one on a page
    // that is still sliding in (its controls take clicks once it is in place).
    if (slide_ && slide_->geometry().contains(event->position().toPoint())) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && window()->windowHandle() && window()->isWindow() && window() != this) {
        window()->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace tw
