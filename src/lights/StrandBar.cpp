/*
 * Builds the floating bar that sets the look of hanging strands and keeps it in step with the
 * editor. A control writes its value to the settings for the next strand and then, through the
 * editor, to the selected one. Changes in the selection, the strands, those settings or the
 * language come back through later(), which folds a burst of them into one queued refresh(). That
 * refresh reads the whole state again and sets the texts and controls from it, then fits the
 * height. Done and Escape both end the editing through the queue.
 */
#include "lights/StrandBar.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "gfx/RoundedRect.h"
#include "lights/Strands.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/PaletteChips.h"
#include "lights/LightChoices.h"
#include "ui/SegmentedControl.h"
#include "ui/Slider.h"
#include "ui/Trace.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

using LightChoices::paletteNames;
using LightChoices::palettes;
using LightChoices::styleNames;
using LightChoices::styles;
constexpr double radius = 18;

// Two small bulbs hanging from a wire, in the brand red: the bar's glyph.
class Glyph : public QWidget {
public:
    // The painting below uses fixed coordinates that assume this 20 by 20 size.
    explicit Glyph(QWidget* parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor red = Brand::red();
        p.setPen(QPen(red, 1.4));
        p.drawLine(QPointF(1, 4), QPointF(19, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        // Each x is a bulb's centre line: at 6 the cap spans 4.5 to 7.5 and the bulb 2.5 to 9.5,
        // at 14 the bulb spans 10.5 to 17.5, so the two stay a point apart.
        for (double x : {6.0, 14.0}) {
            p.drawRect(QRectF(x - 1.5, 4, 3, 3));
            p.drawEllipse(QRectF(x - 3.5, 7, 7, 10));
        }
    }
};

// The enumerator's value serves as the control's index, while the handlers below go back through
// styles[i] and palettes[i]. The enums, those tables and the order of the segments and chips must
// therefore agree.
int indexOf(BulbStyle s) { return int(s); }
int indexOf(Palette p) { return int(p); }

} // namespace

// Bypassing the window manager leaves placing, raising and taking the keyboard to the bar itself;
// see place, forward and eventFilter. The labels and buttons are made without text, which the
// refresh at the end fills in.
StrandBar::StrandBar(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint),
      editor_(parts.editor), strands_(parts.strands), queue_(parts.queue) {
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Tindlewick strand bar"));
    ui::holdKit(*this, Brand::red(), 0.55);
    setFixedWidth(int(width));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 13, 16, 13);
    column->setSpacing(11);

    auto* first = new QHBoxLayout;
    first->setSpacing(10);
    first->addWidget(new Glyph(this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    title_ = new ui::Label({}, this);
    title_->setFont(ui::font(14, QFont::Bold, this));
    hint_ = new ui::Label({}, this);
    hint_->setFont(ui::font(11.5, QFont::Normal, this));
    hint_->setTone(ui::Label::Tone::secondary);
    hint_->setFitting(0);
    texts->addWidget(title_);
    texts->addWidget(hint_);
    first->addLayout(texts, 1);
    first->addSpacing(12);
    done_ = new ui::Button({}, ui::Button::Style::prominent, this);
    first->addWidget(done_, 0, Qt::AlignVCenter);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(16);
    // These titles last only until the first refresh, which puts the translated ones in their
    // place.
    bulbs_ = new ui::SegmentedControl({"Classic", "Fairy", "Globe"}, this);
    bulbs_->setFixedWidth(200);
    second->addWidget(bulbs_);
    chips_ = new ui::PaletteChips(LightChoices::paletteChips(), this);
    second->addWidget(chips_);
    auto* sagRow = new QHBoxLayout;
    sagRow->setSpacing(7);
    sagLabel_ = new ui::Label({}, this);
    sagLabel_->setFont(ui::font(12, QFont::Normal, this));
    sagLabel_->setTone(ui::Label::Tone::secondary);
    sag_ = new ui::Slider(this);
    sag_->setFixedWidth(96);
    sagRow->addWidget(sagLabel_);
    sagRow->addWidget(sag_);
    second->addLayout(sagRow);
    second->addStretch(1);
    remove_ = new ui::Button({}, ui::Button::Style::bordered, this);
    second->addWidget(remove_);
    column->addLayout(second);

    // Each control: the next-strand setting first, then the chosen strand.
    connect(bulbs_, &ui::SegmentedControl::currentChanged, this, [this](int i) {
        // The index goes straight into a table, so one outside it is dropped; the bounds here and
        // in the palette handler have to follow the number of styles and palettes.
        if (i < 0 || i >= 3) return;
        strands_.nextBulbs = styles[i];
        editor_.change(editor_.selected(), [&](Strand& s) { s.bulbs = rawValue(styles[i]); });
    });
    connect(chips_, &ui::PaletteChips::chosen, this, [this](int i) {
        if (i < 0 || i >= 5) return;
        strands_.nextColors = palettes[i];
        editor_.change(editor_.selected(), [&](Strand& s) { s.colors = rawValue(palettes[i]); });
    });
    connect(sag_, &ui::Slider::moved, this, [this](double v) {
        strands_.nextSag = v;
        editor_.change(editor_.selected(), [&](Strand& s) { s.sag = v; });
    });
    connect(remove_, &QAbstractButton::clicked, this, [this] { editor_.removeSelected(); });
    connect(done_, &QAbstractButton::clicked, this, [this] { endLater(); });

    // For the desktop tests, as the control panel does: where the bar's controls are on the screen.
    if (qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE")) new ui::ControlTrace(*this, QStringLiteral("Tindlewick bar:"));

    // A press on a control goes to that control and not to the bar, so the filter sits on every
    // descendant as well. This has to come after the controls are built: a widget added later
    // would not be watched.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    // The callbacks ignore the value they are given, since the refresh reads everything afresh;
    // which of them fired, and in what order, makes no difference.
    bag_.push_back(editor_.selected.subscribe([this](const auto&) { later(); }));
    bag_.push_back(strands_.all.subscribe([this](const auto&) { later(); }));
    bag_.push_back(strands_.nextBulbs.subscribe([this](const auto&) { later(); }));
    bag_.push_back(strands_.nextColors.subscribe([this](const auto&) { later(); }));
    bag_.push_back(strands_.nextSag.subscribe([this](const auto&) { later(); }));
    bag_.push_back(Lang::shared().chosen.subscribe([this](const auto&) { later(); }));
    bag_.push_back(Lang::shared().trial.subscribe([this](const auto&) { later(); }));
    // Called directly and not through later(), so the bar has its texts and height before anyone
    // places it.
    refresh();
}

StrandBar::~StrandBar() = default;

// Asks for one refresh however many changes arrive before it runs: of three in a row, the first
// sets queued_ and posts the work, and the other two return at once.
void StrandBar::later() {
    if (queued_) return;
    queued_ = true;
    // The queue may reach this after the bar is destroyed. The weak pointer is tried before any
    // member is touched, because `this` may dangle by then.
    queue_.async([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // Cleared before the refresh, so that a change raised while it runs queues another one and
        // is not lost.
        queued_ = false;
        refresh();
    });
}

// Posted, so the click or key handler that asked for it is not still running inside the bar when
// the editor ends; the liveness check is the one later() makes.
void StrandBar::endLater() {
    queue_.async([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) editor_.end();
    });
}

void StrandBar::refresh() {
    const Language language = Lang::shared().current();
    auto text = [language](const char* english) { return localized(QString::fromUtf8(english), language); };
    title_->setText(text("Hanging lights"));
    const std::optional<Strand> chosen = editor_.selectedStrand();
    hint_->setText(chosen ? text("Drag the dots to move it. Double-click the string to add a point, or a point to take it out.")
                          : text("Drag across the screen to hang a string of lights."));
    done_->setTitle(text("Done"));
    remove_->setTitle(text("Remove"));
    sagLabel_->setText(text("Sag"));
    sag_->setAccessibleName(text("Sag"));
    bulbs_->setAccessibleName(text("Bulbs"));
    bulbs_->setTitles({text(styleNames[0]), text(styleNames[1]), text(styleNames[2])});
    QStringList names;
    for (const char* n : paletteNames) names << text(n);
    chips_->setNames(names);

    // The selected strand decides what the controls show, and without one the settings for the
    // next strand do. A stored name that matches no style or palette shows as classic, the way
    // such a strand is drawn.
    const BulbStyle style = chosen ? fromRaw<BulbStyle>(chosen->bulbs).value_or(BulbStyle::classic) : strands_.nextBulbs();
    const Palette palette = chosen ? fromRaw<Palette>(chosen->colors).value_or(Palette::classic) : strands_.nextColors();
    bulbs_->setCurrent(indexOf(style));
    chips_->setCurrent(indexOf(palette), isVisible());
    sag_->setValueF(chosen ? chosen->sag : strands_.nextSag());
    remove_->setEnabled(chosen.has_value());
    // The hint changes with the selection and all the texts with the language, so the height is
    // fitted only once they are set.
    fitHeight();
    QWidget::update();
}

void StrandBar::fitHeight() {
    // The hint wraps at the width the layout gives it, and asks for the height of its lines at the
    // width it has now: lay the bar out at its own width first, then ask again, or a label still
    // at a narrower width holds the bar open to the height of lines it does not have.
    layout()->activate();
    hint_->updateGeometry();
    layout()->activate();
    adjustSize();
}

void StrandBar::place(const ScreenInfo& screen) {
    fitHeight();
    // The visible frame is kept with the bottom-left origin of the first display.
    const std::vector<ScreenInfo> all = ScreenInfo::all();
    // The height of the first display is what turns the bottom-left frame into top-left points;
    // with no displays listed, this screen's own height stands in. An empty visible frame falls
    // back to the display's full rectangle.
    const double H = all.empty() ? screen.quartz.height() : all.front().cocoa.height();
    const QRectF visible = screen.visible.isEmpty() ? screen.quartz : ScreenInfo::flipped(screen.visible, H);
    // Centred across, with the bottom edge `lift` above the bottom of the visible frame. With that
    // bottom at 1040 and a bar 90 high, the top lands at 950 less `lift`, which is why the height
    // had to be fitted first.
    move(int(visible.center().x() - width / 2), int(visible.bottom() - lift - height()));
    show();
    forward();
}

void StrandBar::forward() {
    // In front, but the keys stay with the edit panel that has them.
    raise();
}

bool StrandBar::eventFilter(QObject* watched, QEvent* event) {
    // A click anywhere on the bar gives it the keys, so Escape works there too.
    if (event->type() == QEvent::MouseButtonPress) activateWindow();
    // The base filter returns false, so the press still goes on to the control under the pointer.
    return QWidget::eventFilter(watched, event);
}

void StrandBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = ui::Colors::of(*this);
    const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius);
    // X11 offers no blur behind a window: the window colour, a little translucent.
    QColor fill = c.background;
    fill.setAlphaF(0.94f);
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(255, 255, 255, int(0.12 * 255)), 0.5));
    // The inset is the fill's 0.5 plus half the 0.5 wide pen, so the outer side of the line meets
    // the edge of the fill.
    p.drawPath(continuousRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), radius));
}

void StrandBar::keyPressEvent(QKeyEvent* event) {
    // Escape stops here, and other keys get the usual QWidget handling.
    if (event->key() == Qt::Key_Escape) return endLater();
    QWidget::keyPressEvent(event);
}

} // namespace tw
