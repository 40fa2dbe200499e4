#include "panel/ControlPanel.h"

#include "app/Look.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "lights/Strands.h"
#include "panel/PageTitle.h"
#include "panel/PanelPages.h"
#include "panel/WhenClosed.h"
#include "platform/Defaults.h"
#include "platform/MainQueue.h"
#include "ui/Colors.h"
#include "ui/ScrollColumn.h"
#include "ui/Trace.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdio>

namespace tw {

ControlPanel::ControlPanel(QWidget* parent) : ControlPanel(ui::desktopIsDark(), parent) {}

ControlPanel::ControlPanel(bool dark, QWidget* parent) : QWidget(parent), language_(Lang::shared().current()) {
    setPalette(ui::panelPalette(dark, Brand::red()));
    // The window around the panel paints its background (rounded where a compositor runs).
    setAccessibleName(QStringLiteral("Tindlewick"));
    setLocale(tw::locale(language_));
    setFixedWidth(panelWidth);
    // The panel itself takes the focus when it opens, so no control has it and a stray Space
    // changes nothing; Tab goes on to the first control.
    setFocusPolicy(Qt::ClickFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new ui::ScrollColumn(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll_);
    column_ = new QWidget;
    column_->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(column_);
    stack->setContentsMargins(margin, margin, margin, margin);
    stack->setSpacing(spacing);
    scroll_->setWidget(column_);
    scroll_->viewport()->setAutoFillBackground(false);

    // The page to open on; the panel only reads it.
    page_ = openingPage(Defaults::shared().value(QStringLiteral("panelPage")), bodyBuilt);
    whenClosed_ = new WhenClosed(*this, [this] { go(PanelPage::home); });

    if (qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE")) trace_ = new ui::ControlTrace(*this, QStringLiteral("Tindlewick panel:"));
    build();

    // Will-change subscribers still read the old values: the refresh waits for the next turn.
    auto changed = [this] { modelsChanged(); };
    subscriptions_.push_back(Prefs::shared().willChange.subscribe(changed));
    subscriptions_.push_back(ElfStore::shared().willChange.subscribe(changed));
    subscriptions_.push_back(Strands::shared().willChange.subscribe(changed));
    // Subscribing delivers the language now: that is no change.
    rebuildQueued_ = true;
    auto language = [this](const std::optional<Language>&) {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QPointer<ControlPanel> self(this);
        // A rebuild for another reason in between (a page change) already read the new
        // language and cleared the flag: the page it built stays.
        MainQueue::shared().async([self] {
            if (self && self->rebuildQueued_) self->rebuild();
        });
    };
    subscriptions_.push_back(Lang::shared().chosen.subscribe(language));
    subscriptions_.push_back(Lang::shared().trial.subscribe(language));
    rebuildQueued_ = false;
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::build() {
    auto* stack = static_cast<QVBoxLayout*>(column_->layout());
    if (page_ != PanelPage::home) {
        const PageSpec& spec = pageSpec(page_);
        title_ = new PageTitle(localized(QString::fromLatin1(spec.title), language_), spec.isOn ? spec.isOn() : nullptr,
                               [this] { back(); }, column_);
        stack->addWidget(title_);
    }
    body_ = pageSpec(page_).body(*this);
    body_->setParent(column_);
    stack->addWidget(body_);
    body_->refresh();
    tracePage();
    // A page of another height: the window around the panel places it again.
    updateGeometry();
}

void ControlPanel::go(PanelPage page) {
    if (!bodyBuilt(page)) page = PanelPage::home;
    if (page == page_ && body_) return;
    page_ = page;
    rebuild();
}

void ControlPanel::rebuild() {
    rebuildQueued_ = false;
    language_ = Lang::shared().current();
    setLocale(tw::locale(language_));
    // The keyboard stays with the panel: a focused control of the old page (the Home row just
    // clicked) goes with it, and with no focus left the keys would go to the window, whose own
    // Escape closes a popup and does nothing in a window.
    if (QWidget* focused = window()->focusWidget(); focused && focused != this && isAncestorOf(focused))
        setFocus(Qt::OtherFocusReason);
    // The old page may be the one whose control is handling the click that led here: it goes on
    // the next turn, never inside its own handler.
    for (QWidget* old : {static_cast<QWidget*>(title_), static_cast<QWidget*>(body_)}) {
        if (!old) continue;
        old->hide();
        column_->layout()->removeWidget(old);
        old->deleteLater();
    }
    title_ = nullptr;
    body_ = nullptr;
    build();
}

void ControlPanel::modelsChanged() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    if (refreshQueued_) return;
    refreshQueued_ = true;
    QPointer<ControlPanel> self(this);
    MainQueue::shared().async([self] {
        if (self) self->refreshNow();
    });
}

void ControlPanel::refreshNow() {
    refreshQueued_ = false;
    stale_ = false;
    if (title_) title_->refresh();
    if (body_) body_->refresh();
    if (trace_) trace_->soon();
    updateGeometry();
}

void ControlPanel::tracePage() {
    if (!trace_) return;
    std::fprintf(stderr, "Tindlewick panel: page %s\n", qPrintable(rawValue(page_)));
    trace_->soon();
}

void ControlPanel::opening() {
    // Also when nothing changed: the countdown's day may have.
    refreshNow();
    tracePage();
    setFocus(Qt::OtherFocusReason);
}

void ControlPanel::setHeightCap(int points) {
    points = std::max(1, points);
    if (points == heightCap_) return;
    heightCap_ = points;
    updateGeometry();
}

QSize ControlPanel::sizeHint() const {
    const int height = column_->layout()->totalHeightForWidth(panelWidth);
    return QSize(panelWidth, std::min(height > 0 ? height : column_->sizeHint().height(), heightCap_));
}

void ControlPanel::close() {
    if (window() != this) window()->close();
}

void ControlPanel::makeWay() {
    if (window() != this && window()->windowType() == Qt::Popup) window()->close();
}

void ControlPanel::keyPressEvent(QKeyEvent* event) {
    // Return and Enter press the focused button or row (a switch or tile flips with Space only);
    // the kit's buttons leave them to their window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && isAncestorOf(button) && !button->isCheckable() && button->isEnabled()) {
            button->animateClick();
            event->accept();
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        if (page_ == PanelPage::home)
            close();
        else
            back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ControlPanel::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) updateGeometry();
    return QWidget::event(event);
}

} // namespace tw
