// The workshop view's frame: the two panes, the name field, the tabs, the scrolling column of the
// page on show, the bottom row; what a change of the look or the language does to them; and the
// trace the desktop tests read.
#include "elf/ElfStudioView.h"

#include "app/L10n.h"
#include "app/SplitMix.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudioParts.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/ScrollColumn.h"
#include "ui/SegmentedControl.h"
#include "ui/TextField.h"
#include "ui/Trace.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace tw {

namespace {

constexpr int viewWidth = 880, viewHeight = 600;
constexpr int leftWidth = 310;
constexpr int sidePadding = 28;

QStringList pageTitles(Language language) {
    QStringList titles;
    for (auto page : allCases<ElfStudioView::Page>()) titles << localized(rawValue(page), language);
    return titles;
}

} // namespace

ElfStudioView::ElfStudioView(Page start, std::function<void()> done, QWidget* parent)
    : ElfStudioView(start, std::move(done), ElfStore::shared(), Lang::shared(), parent) {}

ElfStudioView::ElfStudioView(Page start, std::function<void()> done, ElfStore& store, Lang& lang, QWidget* parent)
    : QWidget(parent), store_(store), lang_(lang), onDone_(std::move(done)), page_(start), look_(store.look()),
      language_(lang.current()) {
    setFixedSize(viewWidth, viewHeight);
    setAutoFillBackground(true);
    ui::holdKit(*this, Brand::red(), 0.5);
    if (qEnvironmentVariableIsSet("TINDLEWICK_STUDIO_TRACE"))
        trace_ = new ui::ControlTrace(*this, QStringLiteral("Tindlewick studio:"));

    // Left: the stage, and the name under it.
    auto* left = new QWidget(this);
    left->setFixedWidth(leftWidth);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 34, 0, 0);
    leftColumn->setSpacing(16);
    stage_ = new ElfStudioStage(left);
    stage_->setLook(look_, false);
    leftColumn->addWidget(stage_, 0, Qt::AlignHCenter);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->setSpacing(6);
    name_ = new ui::TextField(left);
    name_->setFixedWidth(240);
    name_->setFont(ui::serifFont(26, QFont::DemiBold, this));
    name_->setAlignment(Qt::AlignCenter);
    name_->setText(look_.name);
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) { nameEdited(text); });
    nameNote_ = new ui::Label({}, left);
    nameNote_->setFixedWidth(250);
    nameNote_->setFont(ui::font(11.5, QFont::Normal, this));
    nameNote_->setTone(ui::Label::Tone::secondary);
    nameNote_->setAlignment(Qt::AlignHCenter);
    nameNote_->setFitting(0);
    nameColumn->addWidget(name_, 0, Qt::AlignHCenter);
    nameColumn->addWidget(nameNote_, 0, Qt::AlignHCenter);
    leftColumn->addLayout(nameColumn);
    leftColumn->addStretch(1);

    // Right: the tabs, the page in its column, the bottom row.
    auto* right = new QWidget(this);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    tabs_ = new ui::SegmentedControl(pageTitles(language_), right);
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setContentsMargins(sidePadding, 44, sidePadding, 0);
    tabsRow->addWidget(tabs_);
    rightColumn->addLayout(tabsRow);
    connect(tabs_, &ui::SegmentedControl::currentChanged, this, [this](int index) { setPage(Page(index)); });

    // The column spans the pane, its rows start after the left padding: the widest rows (eight
    // hair styles, fifteen scarf swatches) reach into the right padding rather than being cut.
    column_ = new ui::ScrollColumn(right);
    pagesBox_ = new QWidget;
    auto* pagesColumn = new QVBoxLayout(pagesBox_);
    pagesColumn->setContentsMargins(sidePadding, 20, 0, 20);
    pagesColumn->setSpacing(0);
    pagesColumn->addStretch(1);
    column_->setWidget(pagesBox_);
    rightColumn->addWidget(column_, 1);
    connect(column_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { traceSoon(); });

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(sidePadding, 0, sidePadding, 22);
    surprise_ = new ui::Button({}, ui::Button::Style::bordered, right);
    surprise_->setSymbol(QStringLiteral("dice"));
    surprise_->setControlSize(ui::Button::Size::large);
    done_ = new ui::Button({}, ui::Button::Style::prominent, right);
    done_->setControlSize(ui::Button::Size::large);
    bottom->addWidget(surprise_);
    bottom->addStretch(1);
    bottom->addWidget(done_);
    rightColumn->addLayout(bottom);
    connect(surprise_, &QAbstractButton::clicked, this, [this] { surprise(); });
    connect(done_, &QAbstractButton::clicked, this, [this] {
        if (onDone_) onDone_();
    });

    auto* panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    panes->addWidget(left);
    panes->addWidget(right, 1);

    relabel();
    setPage(start);

    // Every assignment of the look comes here, by whichever writer; a change of language is taken
    // up on the next turn, when the language in force reads the new value.
    subscriptions_.push_back(store_.look.subscribe([this](const ElfLook& look) { lookChanged(look); }));
    QPointer<ElfStudioView> self(this);
    auto relabelSoon = [self](const std::optional<Language>&) {
        MainQueue::shared().async([self] {
            if (self) self->relabel();
        });
    };
    subscriptions_.push_back(lang_.chosen.subscribe(relabelSoon));
    subscriptions_.push_back(lang_.trial.subscribe(relabelSoon));
}

ElfStudioView::~ElfStudioView() = default;

QString ElfStudioView::text(const char* english) const { return localized(QString::fromUtf8(english), language_); }

void ElfStudioView::setPage(Page page) {
    PageRows& rows = build(page);
    page_ = page;
    for (std::size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]) pages_[i]->widget->setVisible(i == static_cast<std::size_t>(page));
    if (rows.stale) refresh(page);
    tabs_->setCurrent(static_cast<int>(page));
    column_->verticalScrollBar()->setValue(0);
    traceSoon();
}

void ElfStudioView::lookChanged(const ElfLook& look) {
    // An equal look (a click on what was already chosen) shows nothing new and does not bounce.
    if (look == look_) return;
    look_ = look;
    // A closed workshop only takes note: its rows catch up when it shows again.
    const bool shown = isVisible();
    stage_->setLook(look, shown);
    if (name_->text() != look.name) name_->setText(look.name);
    for (auto& slot : pages_)
        if (slot) slot->stale = true;
    if (shown) refresh(page_);
    traceSoon();
}

void ElfStudioView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const auto& slot = pages_[static_cast<std::size_t>(page_)];
    if (slot && slot->stale) refresh(page_);
}

void ElfStudioView::nameEdited(const QString& typed) {
    // The name keeps its first 14 characters as a reader counts them; nothing else is done to it.
    const QString cut = ElfLook::cutName(typed);
    if (cut != typed) {
        const int at = std::min(name_->cursorPosition(), int(cut.size()));
        name_->setText(cut);
        name_->setCursorPosition(at);
    }
    ElfLook look = store_.look();
    look.name = cut;
    store_.look = look;
}

void ElfStudioView::pick(qint64 ElfLook::*field, qint64 value) {
    ElfLook look = store_.look();
    look.*field = value;
    store_.look = look;
}

void ElfStudioView::pick(bool ElfLook::*field, bool value) {
    ElfLook look = store_.look();
    look.*field = value;
    store_.look = look;
}

void ElfStudioView::surprise() {
    // The seed is the wall clock in whole milliseconds since 1970, so two presses within one
    // millisecond dress him alike.
    const double ms = std::floor(Clock::shared().wall() * 1000.0);
    const quint64 seed = ms > 0 && ms < 1.8e19 ? static_cast<quint64>(ms) : 0;
    SplitMix rng(seed);
    ElfLook look = ElfLook::random(rng);
    look.name = store_.look().name;
    store_.look = look;
}

void ElfStudioView::relabel() {
    language_ = lang_.current();
    tabs_->setTitles(pageTitles(language_));
    // The tabs' own label is not shown; it names them for accessibility.
    tabs_->setAccessibleName(text("Part"));
    surprise_->setTitle(text("Surprise me"));
    done_->setTitle(text("Done"));
    name_->setPlaceholderText(text("Name"));
    name_->setAccessibleName(text("Name"));
    nameNote_->setText(text("Give your elf a name. It goes on the sign by the cabin."));
    for (auto& slot : pages_) {
        if (!slot) continue;
        for (ElfStudioRow* row : slot->rows) row->relabel(language_);
    }
    refresh(page_);
    traceSoon();
}

void ElfStudioView::keyPressEvent(QKeyEvent* event) {
    // Return presses "Done" from anywhere in the window; the name field passes it on.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done_->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ElfStudioView::mousePressEvent(QMouseEvent* event) {
    // A press that no control took lands on the background: it moves the window.
    QWidget* top = window();
    if (event->button() == Qt::LeftButton && top != this && top->windowHandle() &&
        !top->testAttribute(Qt::WA_DontShowOnScreen)) {
        top->windowHandle()->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ElfStudioView::traceSoon() {
    if (trace_) trace_->soon();
}

} // namespace tw
