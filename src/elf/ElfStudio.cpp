#include "elf/ElfStudio.h"

#include "app/L10n.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudioView.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace tw {

class ElfStudio::Window final : public QWidget {
public:
    explicit Window(ElfStudio& studio)
        : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
          studio_(studio) {
        setAttribute(Qt::WA_QuitOnClose, false);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        studio_.windowWillClose();
        event->accept(); // hides it; the window and its view are kept
    }

private:
    ElfStudio& studio_;
};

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
        window_ = std::make_unique<Window>(*this);
        Window* w = window_.get();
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

        // Centred on the display under the pointer.
        const QPoint pointer = Pointer::shared().read().position.toPoint();
        QScreen* screen = QGuiApplication::screenAt(pointer);
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect placed(QPoint(), w->size());
            placed.moveCenter(screen->availableGeometry().center());
            w->setGeometry(placed);
        }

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
