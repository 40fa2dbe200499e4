/*
 * Builds the panel's content, a scrolling column of cards, and ties its controls to the settings,
 * the engine and the cues. A click writes a setting or calls a cue. Settings come back the other
 * way: their will-change signal queues one `refresh()`, which copies the current values onto the
 * controls. The display picker stands apart from that loop: `chose()` writes the target into the
 * engine, and `reload()` reads displays and target back from it. The constructor has to run
 * `build()` before `refresh()`, which uses the controls made there. Both button classes leave
 * their plate and press animation to `CueStyle`.
 */
#include "panel/DirectorView.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "app/ScreenInfo.h"
#include "engine/Engine.h"
#include "gfx/RoundedRect.h"
#include "panel/Cue.h"
#include "panel/PageRows.h"
#include "platform/MainQueue.h"
#include "toys/Snowman.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/PopUpMenu.h"
#include "ui/ScrollColumn.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/Symbols.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>

namespace tw {

namespace {

QColor brandAt(double opacity) {
    QColor c = Brand::red();
    c.setAlphaF(float(opacity));
    return c;
}

// The red badge of the header: the camera in white on a red disc.
class CameraBadge : public QWidget {
public:
    explicit CameraBadge(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Brand::red());
        p.drawEllipse(QRectF(0, 0, 32, 32));
        // A 15-point symbol in a 32-point disc leaves (32 - 15) / 2 = 8.5 on each side.
        ui::Symbols::draw(p, u"video.fill", QRectF(8.5, 8.5, 15, 15), Qt::white);
    }
};

} // namespace

void directorTrace(const QString& line) {
    // The variable is looked up once, at the first call, and the answer holds for the life of the
    // process.
    static const bool on = qEnvironmentVariableIsSet("TINDLEWICK_DIRECTOR_TRACE");
    if (!on) return;
    const QByteArray text = (QStringLiteral("Tindlewick director: ") + line + u'\n').toUtf8();
    // The length is that of the UTF-8 bytes, not of the characters: an accented letter takes two.
    // The flush makes each line appear at once, in step with what the user does.
    std::fwrite(text.constData(), 1, std::size_t(text.size()), stderr);
    std::fflush(stderr);
}

// The press scale rests at 1.0, goes to `pressed` while the button is held and returns on release.
// Qt also emits `released` when the pointer is dragged off a held button, so the plate never stays
// shrunk. The slots capture this object but are tied to the button's life, so a style must live as
// long as its button; both button classes hold theirs as a member.
CueStyle::CueStyle(QAbstractButton& button, bool strong)
    : button_(button), strong_(strong), press_(button, spring, 1.0) {
    QObject::connect(&button, &QAbstractButton::pressed, &button, [this] { press_.moveTo(pressed, true); });
    QObject::connect(&button, &QAbstractButton::released, &button, [this] { press_.moveTo(1.0, true); });
}

// Pressing takes a strong plate from full red down to 0.8, while a weak one doubles from 0.13 to
// 0.26: each moves away from its resting look.
QColor CueStyle::plate() const {
    const bool down = button_.isDown();
    return brandAt(strong_ ? (down ? 0.8 : 1.0) : (down ? 0.26 : 0.13));
}

// Paints the background and leaves the painter changed on purpose of its callers' layout: the
// scaling about the centre stays in force, so a symbol and title drawn afterwards shrink together
// with the plate. Callers paint the plate first and set their own pen after it, because the pen is
// left off.
void CueStyle::paintPlate(QPainter& p) const {
    const QRectF r = button_.rect();
    const double k = scale();
    p.translate(r.center());
    p.scale(k, k);
    p.translate(-r.center());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(plate());
    p.drawPath(continuousRoundedRect(r, 10));
}

// `big` decides both the size and the strong plate. Without a focus policy of its own a click
// would move the focus inside the panel, so it is switched off here as on the other controls.
CueButton::CueButton(const QString& symbol, const QString& title, bool big, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), big_(big), style_(*this, big) {
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(big ? ui::font(12.5, QFont::DemiBold, this) : ui::font(11.5, QFont::Medium, this));
}

// `refresh()` calls this after every settings change, so an unchanged title returns early. The
// accessible name has to follow the text, or a screen reader would keep announcing the old one.
void CueButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    setAccessibleName(title);
}

QSize CueButton::sizeHint() const { return {80, big_ ? 62 : 46}; }
// The tiny minimum width lets the three grid columns stay equal however long a title is; the title
// is fitted to the width when painted.
QSize CueButton::minimumSizeHint() const { return {10, big_ ? 62 : 46}; }

void CueButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    style_.paintPlate(p);
    const ui::Colors colors = ui::Colors::of(*this);
    const QColor mark = big_ ? QColor(Qt::white) : Brand::red();
    const QColor ink = big_ ? QColor(Qt::white) : colors.primary;
    const double symbol = big_ ? 19 : 14;
    const ui::FittedText title = ui::fitText(text(), font(), width() - 12, 1, 0.7);
    // The symbol over the title, 4 points apart, the pair centred in the plate.
    const double stack = symbol + 4 + title.lineHeight;
    // With a big button 62 high and a title line of, say, 15, the stack is 19 + 4 + 15 = 38 and
    // starts at (62 - 38) / 2 = 12.
    const double top = (height() - stack) / 2;
    ui::Symbols::draw(p, symbol_, QRectF((width() - symbol) / 2, top, symbol, symbol), mark);
    p.setFont(title.font);
    p.setPen(ink);
    p.drawText(QRectF(6, top + symbol + 4, width() - 12, title.lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
               title.lines.value(0));
}

// Being checkable, the button flips its own mark on a click before `clicked` is emitted. The
// setting is changed by the handler connected in `build()`, and `refresh()` then sets the mark
// from the setting.
DeskSwitch::DeskSwitch(const QString& title, QWidget* parent) : QAbstractButton(parent), style_(*this, false) {
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(ui::font(11.5, QFont::Medium, this));
}

QSize DeskSwitch::sizeHint() const { return {80, 32}; }
QSize DeskSwitch::minimumSizeHint() const { return {10, 32}; }

void DeskSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Set before anything is drawn, so plate, mark and title all fade together when the switch is
    // off.
    p.setOpacity(isChecked() ? 1.0 : 0.6);
    style_.paintPlate(p);
    const ui::Colors colors = ui::Colors::of(*this);
    const double mark = 13;
    // The title gets what is left after 8 points on each side, the mark and the gap: at a width of
    // 115 that is 115 - 16 - 13 - 5 = 81.
    const ui::FittedText title = ui::fitText(text(), font(), width() - 16 - mark - 5, 1, 0.75);
    // The mark and the title, 5 points apart, the row centred.
    const double row = mark + 5 + title.width;
    // For the same 115 and a title 50 wide, the row is 13 + 5 + 50 = 68 and starts at 23.5.
    const double left = (width() - row) / 2;
    ui::Symbols::draw(p, isChecked() ? u"checkmark.circle.fill" : u"circle",
                      QRectF(left, (height() - mark) / 2, mark, mark), Brand::red());
    p.setFont(title.font);
    p.setPen(colors.primary);
    p.drawText(QRectF(left + mark + 5, 0, title.width + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
               title.lines.value(0));
}

Section::Section(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(9);
    auto* label = new ui::Label(title.toUpper(), this);
    QFont f = ui::font(10.5, QFont::Bold, this);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(f);
    label->setTone(ui::Label::Tone::secondary);
    label->setFitting(1);
    stack->addWidget(label);
    // A layout of its own under the title: whatever callers add to it lands below the heading, in
    // the order of the calls. The outer layout owns it.
    content_ = new QVBoxLayout;
    content_->setSpacing(9);
    stack->addLayout(content_);
}

// Each call appends a new grid of three equal columns to the content, so call it at the point
// where the grid should appear. The grid belongs to the section's layout; callers only fill it.
QGridLayout& Section::grid3() {
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    for (int c = 0; c < 3; ++c) {
        grid->setColumnStretch(c, 1);
        grid->setColumnMinimumWidth(c, 10);
    }
    content_->addLayout(grid);
    return *grid;
}

void Section::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::Colors::of(*this).primaryAt(0.05));
    p.drawPath(continuousRoundedRect(QRectF(rect()), 12));
}

const QString DirectorView::explanation = QStringLiteral(
    "Papá Noel, el quitanieves, los regalos y la nieve acumulada van a esa pantalla. Cada botón también sale con un "
    "enlace, para un atajo de teclado o un Stream Deck: lumvine://cue/santa, /plough, /everything, /snowman, /dance, "
    "/present, /reset…");

DirectorView::DirectorView(Prefs& prefs, Engine& engine, Displays displays, std::optional<std::uint32_t> target,
                           QWidget* parent)
    : QWidget(parent), prefs_(prefs), engine_(engine), displays_(std::move(displays)), target_(target) {
    const auto screens = ScreenInfo::all();
    // The first screen listed counts as the primary; with no screens there is none and no picker
    // row gets the mark.
    if (!screens.empty()) primary_ = screens.front().id;
    setAutoFillBackground(true);
    ui::holdKit(*this, Brand::red(), 0.55);
    // The order matters: `refresh()` dereferences the master switch, the amount control and the
    // rhythm button that `build()` creates.
    build();
    refresh();
    // Will-change subscribers still read the old values: the refresh waits for the next turn.
    subscriptions_.push_back(prefs_.willChange.subscribe([this] {
        // Several settings changed in one turn share a single refresh: the first queues it, the
        // rest find the flag set.
        if (refreshQueued_) return;
        refreshQueued_ = true;
        // The view may be destroyed before the queued call runs; the guarded pointer then reads as
        // null and the call does nothing.
        QPointer<DirectorView> self(this);
        MainQueue::shared().async([self] {
            if (!self) return;
            // Cleared before refreshing, so a change published from here on queues a refresh of
            // its own.
            self->refreshQueued_ = false;
            self->refresh();
        });
    }));
}

DirectorView::~DirectorView() = default;

// The window code casts this to a scroll area to follow its scroll bar when tracing.
QWidget& DirectorView::column() const { return *scroll_; }

// Runs once, from the constructor. Widgets appear in the order they are added, and the switches'
// states are left to the `refresh()` that follows.
void DirectorView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new ui::ScrollColumn(this);
    scroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(14, 14, 14, 14);
    stack->setSpacing(12);
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);

    // Lambdas below capture these by reference. Such a capture refers to the object itself, not to
    // the local name, so it stays valid after this method returns, as long as the settings and the
    // engine outlive the view.
    Prefs& prefs = prefs_;
    Engine& engine = engine_;
    // Joins a control and a setting both ways: a click writes the setting, and the entry in
    // `bound_` lets `refresh()` write the control. It listens to `clicked`, which `setChecked()`
    // does not emit, so a refresh cannot write back into the settings.
    const auto bind = [this](QAbstractButton* control, Published<bool>& setting) {
        bound_.emplace_back(control, &setting);
        connect(control, &QAbstractButton::clicked, this, [&setting](bool on) { setting = on; });
    };

    // The header: badge, title and master switch; the display picker; the explanation.
    auto* header = new QVBoxLayout;
    header->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new CameraBadge(column));
    auto* title = new ui::Label(QStringLiteral("Estudio de grabación"), column);
    title->setFont(ui::font(15, QFont::Bold, column));
    title->setFitting(1);
    top->addWidget(title, 1);
    master_ = new ui::Switch(QStringLiteral("Encendido"), column);
    master_->setControlSize(ui::Switch::Size::regular);
    bind(master_, prefs.enabled);
    top->addWidget(master_, 0, Qt::AlignVCenter);
    header->addLayout(top);

    auto* screenRow = new QHBoxLayout;
    screenRow->setSpacing(8);
    auto* screenLabel = new ui::Label(QStringLiteral("Pantalla"), column);
    screenLabel->setFont(ui::font(12, QFont::Medium, column));
    screenRow->addWidget(screenLabel, 0, Qt::AlignVCenter);
    picker_ = new ui::PopUpMenu(column);
    picker_->setAccessibleName(QStringLiteral("Pantalla"));
    picker_->setFocusPolicy(Qt::NoFocus);
    picker_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fillPicker();
    // `activated` comes only from a choice by the user, even of the row already current, and not
    // from `setCurrentIndex()`.
    connect(picker_, &QComboBox::activated, this, [this](int index) { chose(index); });
    screenRow->addWidget(picker_, 1);
    auto* reload = new ui::Button(QString(), ui::Button::Style::borderless, column);
    reload->setSymbol(QStringLiteral("arrow.clockwise"));
    reload->setToolTip(QStringLiteral("Volver a leer las pantallas"));
    reload->setAccessibleName(QStringLiteral("Volver a leer las pantallas"));
    reload->setFocusPolicy(Qt::NoFocus);
    // The local button named `reload` hides the method, hence the explicit `this->`.
    connect(reload, &QAbstractButton::clicked, this, [this] { this->reload(); });
    screenRow->addWidget(reload);
    header->addLayout(screenRow);

    // Plain text that the mouse can select and copy; a link in it is not followed.
    auto* about = new QLabel(explanation, column);
    about->setTextFormat(Qt::PlainText);
    about->setWordWrap(true);
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);
    about->setFont(ui::font(11, QFont::Normal, column));
    about->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(about);
    stack->addLayout(header);

    const auto add = [column, stack](const char* name) {
        auto* s = new Section(QString::fromUtf8(name), column);
        stack->addWidget(s);
        return s;
    };
    // The next free cell follows from the number of items: with four placed, the fifth goes to row
    // 4 / 3 = 1, column 4 % 3 = 1. This holds only while the cells are filled in order, one widget
    // to a cell.
    const auto put = [](QGridLayout& grid, QWidget* w) {
        const int n = grid.count();
        grid.addWidget(w, n / 3, n % 3);
    };
    const auto cue = [this](QGridLayout& grid, const char* symbol, const char* title, std::function<void()> action,
                            bool big = false) {
        // The view is only the first parent: adding the button to the grid hands it to the section
        // that carries the layout.
        auto* b = new CueButton(QString::fromLatin1(symbol), QString::fromUtf8(title), big, this);
        connect(b, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        const int n = grid.count();
        grid.addWidget(b, n / 3, n % 3);
        return b;
    };
    // Fetched at the click, not while the panel is being built.
    const auto snowman = [] () -> Snowman& { return Snowman::shared(); };
    // Returns an action for `cue()` and starts nothing itself: the activity and its length in
    // seconds are copied into it and used at each click.
    const auto elf = [&prefs](ElfLife::Doing doing, double seconds) {
        return [&prefs, doing, seconds] { Cue::elf(prefs, Cue::ElfCalls::shared(), doing, seconds); };
    };
    using D = ElfLife::Doing;

    Section* moments = add("Momentos");
    QGridLayout& big = moments->grid3();
    cue(big, "sparkles", "Todo junto", [&prefs, &engine, snowman] {
        Cue::everything(prefs, engine, snowman(), Cue::ElfCalls::shared());
    }, true);
    cue(big, "gift.fill", "Papá Noel", [&prefs, &engine] { Cue::santa(prefs, engine); }, true);
    cue(big, "truck.pickup.side.fill", "Quitanieves", [&prefs, &engine] { Cue::plough(prefs, engine); }, true);
    auto* reset = new CueButton(QStringLiteral("arrow.counterclockwise"), QStringLiteral("Dejar todo limpio"), false, this);
    connect(reset, &QAbstractButton::clicked, this,
            [&engine, snowman] { Cue::reset(engine, snowman(), Cue::ElfCalls::shared()); });
    // Added to the content rather than the grid, so it takes the full width below the three big
    // buttons.
    moments->content().addWidget(reset);

    Section* snow = add("Nieve");
    auto* falling = new SwitchRow(QStringLiteral("Nevando"), snow);
    bind(&falling->toggle(), prefs.snow);
    snow->content().addWidget(falling);
    amount_ = new ui::SegmentedControl({QStringLiteral("Copos"), QStringLiteral("Nevada"), QStringLiteral("Ventisca")}, snow);
    amount_->setAccessibleName(QStringLiteral("Cantidad"));
    // The segment's index picks directly from the list of amounts, so the labels must stand in the
    // same order as the cases of `SnowAmount` and must not outnumber them.
    connect(amount_, &ui::SegmentedControl::chosen, this,
            [&prefs](int index) { Cue::snow(prefs, allCases<SnowAmount>()[std::size_t(index)]); });
    snow->content().addWidget(amount_);
    QGridLayout& snowGrid = snow->grid3();
    cue(snowGrid, "square.stack.3d.up.fill", "Acumular", [&prefs, &engine] { Cue::pile(prefs, engine, 0.7); });
    cue(snowGrid, "shippingbox.fill", "Regalo", [&prefs, &engine] { Cue::present(prefs, engine); });
    cue(snowGrid, "trash.fill", "Sin nieve", [&engine] { engine.snow.reset(); });

    Section* man = add("Muñeco de nieve");
    QGridLayout& manGrid = man->grid3();
    cue(manGrid, "figure.stand", "Armarlo", [&prefs, snowman] { Cue::buildSnowman(prefs, snowman()); });
    cue(manGrid, "plus.circle.fill", "Una pieza", [&prefs, snowman] { Cue::snowmanPiece(prefs, snowman()); });
    cue(manGrid, "hand.wave.fill", "Saludar", [snowman] { Cue::snowmanHi(snowman()); });
    cue(manGrid, "crown.fill", "Gorro", [snowman] { snowman().nextHat(); });
    cue(manGrid, "scribble.variable", "Bufanda", [snowman] { snowman().nextScarf(); });
    cue(manGrid, "arrow.uturn.backward", "De nuevo", [snowman] { Cue::snowmanStartOver(snowman()); });

    Section* elfCard = add("Elfo");
    QGridLayout& elfGrid = elfCard->grid3();
    cue(elfGrid, "hand.wave.fill", "Saludar", elf(D::wave, 1.6));
    cue(elfGrid, "music.note", "Bailar", elf(D::dance, 9));
    cue(elfGrid, "party.popper.fill", "Festejar", elf(D::cheer, 2.5));
    cue(elfGrid, "wind", "Barrer", elf(D::sweep, 7));
    cue(elfGrid, "cup.and.saucer.fill", "Chocolate", elf(D::cocoa, 6));
    cue(elfGrid, "bubble.left.fill", "Hablar", [&prefs] { Cue::elfSays(prefs, Cue::ElfCalls::shared()); });
    cue(elfGrid, "figure.walk", "Salir a pasear", [&prefs] { Cue::elfOut(prefs, Cue::ElfCalls::shared()); });
    cue(elfGrid, "house.fill", "A casa", [] { Cue::callHome(Cue::ElfCalls::shared()); });

    Section* lights = add("Luces");
    auto* three = new QHBoxLayout;
    three->setSpacing(0);
    int placed = 0;
    for (auto [name, setting] : {std::pair{"Luces", &prefs.lights}, std::pair{"Ventanas", &prefs.windowLights},
                                 std::pair{"Dock", &prefs.dock}}) {
        // A stretch goes before each row but the first, so three rows get two equal gaps and reach
        // both edges of the card.
        if (placed++) three->addStretch(1);
        auto* row = new QWidget(lights);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        // These names are plain ASCII. One with an accent has to go through `fromUtf8`, as in the
        // desk list below.
        auto* label = new ui::Label(QString::fromLatin1(name), row);
        label->setFont(ui::font(12, QFont::Normal, row));
        auto* toggle = new ui::Switch(QString::fromLatin1(name), row);
        toggle->setControlSize(ui::Switch::Size::small);
        bind(toggle, *setting);
        h->addWidget(label, 0, Qt::AlignVCenter);
        h->addWidget(toggle, 0, Qt::AlignVCenter);
        three->addWidget(row);
    }
    lights->content().addLayout(three);
    auto* front = new SwitchRow(QStringLiteral("Solo en la ventana de adelante"), lights);
    bind(&front->toggle(), prefs.frontOnly);
    lights->content().addWidget(front);
    QGridLayout& lightGrid = lights->grid3();
    cue(lightGrid, "lightbulb.fill", "Otro foco", [&prefs] { Cue::nextStyle(prefs); });
    cue(lightGrid, "paintpalette.fill", "Otros colores", [&prefs] { Cue::nextPalette(prefs); });
    // Anything other than music switches to music, and music goes back to twinkle. The button is
    // kept because `refresh()` rewrites its title to name the current rhythm.
    rhythm_ = cue(lightGrid, "music.note.list", "Con música", [&prefs] {
        prefs.rhythm = prefs.rhythm() == Rhythm::music ? Rhythm::twinkle : Rhythm::music;
    });

    Section* desk = add("Escritorio");
    QGridLayout& deskGrid = desk->grid3();
    for (auto [name, setting] : {std::pair{"Cabaña", &prefs.cabin}, std::pair{"Muñeco", &prefs.snowman},
                                 std::pair{"Tocadiscos", &prefs.recordPlayer}, std::pair{"Notas", &prefs.notes},
                                 std::pair{"Reloj", &prefs.clock}, std::pair{"Calendario", &prefs.advent}}) {
        auto* s = new DeskSwitch(QString::fromUtf8(name), desk);
        // The setting flips; the mark follows when the settings publish.
        // (A copy: clang captures no structured binding.)
        Published<bool>* flipped = setting;
        // The new value comes from the setting, not from the button's own mark, so the setting
        // decides if the two ever differ.
        connect(s, &QAbstractButton::clicked, this, [flipped] { *flipped = !(*flipped)(); });
        bound_.emplace_back(s, setting);
        put(deskGrid, s);
    }
    auto* santa = new SwitchRow(QStringLiteral("Papá Noel pasa solo de vez en cuando"), desk);
    bind(&santa->toggle(), prefs.santa);
    desk->content().addWidget(santa);
    // Takes up spare height at the bottom, keeping the cards at their natural height at the top.
    stack->addStretch(1);
}

// Row 0 means no fixed target, and display i sits in row i + 1; `chose()` relies on that offset.
void DirectorView::fillPicker() {
    // While this is set `chose()` ignores calls, so rebuilding the list cannot change the engine's
    // target.
    filling_ = true;
    picker_->clear();
    picker_->addItem(QStringLiteral("Donde esté el puntero"));
    // Stays on the first row when there is no target or the target is not among the displays.
    int chosen = 0;
    for (std::size_t i = 0; i < displays_.size(); ++i) {
        const auto& [id, name] = displays_[i];
        picker_->addItem(primary_ && id == *primary_ ? name + QStringLiteral(" (principal)") : name);
        // With displays 7 and 9 and target 9, the match at i = 1 selects row 2.
        if (target_ && *target_ == id) chosen = int(i) + 1;
    }
    picker_->setCurrentIndex(chosen);
    filling_ = false;
}

void DirectorView::chose(int index) {
    if (filling_ || index < 0) return;
    std::optional<std::uint32_t> target;
    // Row 2 gives the second display, `displays_[1]`. Row 0, or a row beyond the list, leaves the
    // target empty.
    if (index > 0 && std::size_t(index) <= displays_.size()) target = displays_[std::size_t(index) - 1].first;
    target_ = target;
    // The engine's target and the plough's screen are set together, here and in
    // `Director::show()`; changing one alone would send them to different displays.
    engine_.target = target;
    engine_.snow.plowScreen = target;
    directorTrace(QStringLiteral("target ") + (target ? QString::number(*target) : QStringLiteral("none")));
}

// Takes everything from the engine and the screens and writes nothing back. `Director::show()`
// calls it after choosing a target itself, so that an existing picker shows that choice.
void DirectorView::reload() {
    displays_ = engine_.displays();
    target_ = engine_.target;
    const auto screens = ScreenInfo::all();
    primary_ = screens.empty() ? std::nullopt : std::optional<std::uint32_t>(screens.front().id);
    fillPicker();
}

// Copies settings to controls, never the reverse. It is safe to repeat, since setting a state that
// already holds changes nothing.
void DirectorView::refresh() {
    master_->setChecked(prefs_.enabled());
    for (auto& [control, setting] : bound_) control->setChecked((*setting)());
    const auto amounts = allCases<SnowAmount>();
    // The segment is found by comparing values; if no case matches, the current segment is left as
    // it is.
    for (std::size_t i = 0; i < amounts.size(); ++i)
        if (amounts[i] == prefs_.snowAmount()) amount_->setCurrent(int(i));
    rhythm_->setTitle(prefs_.rhythm() == Rhythm::music ? QStringLiteral("Con música") : QStringLiteral("Titilando"));
}

// Works on the shared settings and engine, so clicking its controls changes the same state as the
// real panel does.
DirectorPreview::DirectorPreview() : DirectorView(Prefs::shared(), Engine::shared(), Engine::shared().displays(), Engine::shared().target) {}

} // namespace tw
