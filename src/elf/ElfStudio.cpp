#include "elf/ElfStudio.h"

#include "app/L10n.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudioView.h"
#include "platform/MainQueue.h"
#include "ui/KeptWindow.h"

#include <QVBoxLayout>
#include <QWidget>

namespace tw {

ElfStudio::ElfStudio(ElfStore& store, Lang& lang) : store_(store), lang_(lang) {}

ElfStudio::~ElfStudio() = default;

ElfStudio& ElfStudio::shared() {
    // Lives to the end of the process, like the window it keeps.
    static ElfStudio* studio = new ElfStudio(ElfStore::shared(), Lang::shared());
    return *studio;
}

QWidget* ElfStudio::window() const { return window_.get(); }

void ElfStudio::show() {
    if (!window_) {
        window_ = std::make_unique<ui::KeptWindow>([this] { windowWillClose(); });
        ui::KeptWindow* w = window_.get();
        w->setWindowTitle(localized(QStringLiteral("Elf Workshop"), lang_.current()));
        auto* content = new QVBoxLayout(w);
        content->setContentsMargins(0, 0, 0, 0);
        view_ = new ElfStudioView(ElfStudioView::Page::face, [w] { w->close(); }, store_, lang_, w);
        content->addWidget(view_);
        // No control has the focus at first, so a stray key changes nothing (Return still
        // presses "Done"); a click or Tab gives it to one.
        view_->setFocusPolicy(Qt::ClickFocus);
        view_->setFocus(Qt::OtherFocusReason);
        // Minimum and maximum size alike: the window manager offers no resizing and no maximising.
        w->setFixedSize(view_->size());

        w->centreUnderPointer();

        auto retitle = [w = QPointer<QWidget>(w), this](const auto&) {
            MainQueue::shared().async([w, this] {
                if (w) w->setWindowTitle(localized(QStringLiteral("Elf Workshop"), lang_.current()));
            });
        };
        subscriptions_.push_back(lang_.chosen.subscribe(retitle));
        subscriptions_.push_back(lang_.trial.subscribe(retitle));
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ElfStudio::windowWillClose() { store_.designed = true; }

} // namespace tw
