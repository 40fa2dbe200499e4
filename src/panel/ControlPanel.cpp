#include "panel/ControlPanel.h"

#include "app/L10n.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/Trace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Tindlewick"), this);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);

    design_ = new ui::Button({}, ui::Button::Style::bordered, this);
    design_->setSymbol(QStringLiteral("paintbrush.fill"));
    design_->setControlSize(ui::Button::Size::large);
    // A long name shrinks the title a little, then is cut.
    design_->setMinimumTextScale(0.75);
    layout->addWidget(design_);
    connect(design_, &QAbstractButton::clicked, this, [this] {
        // A panel dropped under the tray icon goes before another window opens.
        if (window()->windowType() == Qt::Popup) window()->close();
        ElfStudio::shared().show();
    });

    auto* quit = new QPushButton(localized(QStringLiteral("Quit")), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAccessibleName(quit->text());
    // The lower part of the panel is Quit's: the desktop test without a tray clicks two thirds
    // of the way down.
    quit->setMinimumHeight(48);
    quit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(quit, 1);
    // Nothing is saved at exit: every setting was stored when it changed.
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    // The name as it is assigned; the language once it is in force (its subscribers are told
    // before it changes).
    subscriptions_.push_back(ElfStore::shared().look.subscribe([this](const ElfLook& look) { retitle(look.name); }));
    QPointer<ControlPanel> self(this);
    auto relabel = [self](const std::optional<Language>&) {
        MainQueue::shared().async([self] {
            if (self) self->retitle(self->name_);
        });
    };
    subscriptions_.push_back(Lang::shared().chosen.subscribe(relabel));
    subscriptions_.push_back(Lang::shared().trial.subscribe(relabel));

    if (qEnvironmentVariableIsSet("TINDLEWICK_PANEL_TRACE")) new ui::ControlTrace(*this, QStringLiteral("Tindlewick panel:"));
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::retitle(const QString& name) {
    name_ = name;
    const Language language = Lang::shared().current();
    design_->setTitle(fill(localized(QStringLiteral("Design %@"), language), {name}, {}, language));
}

} // namespace tw
