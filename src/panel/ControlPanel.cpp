#include "panel/ControlPanel.h"

#include "app/L10n.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "lights/StrandEditor.h"
#include "lights/Strands.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Trace.h"

#include <QCoreApplication>
#include <QHBoxLayout>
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
    // The title's row also holds the hanging lights: their switch and the way into the strand
    // editor (the panel stays small enough for the window manager to fit it beside windows).
    auto* top = new QHBoxLayout;
    top->addWidget(title, 1);
    layout->addLayout(top);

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

    strandsOn_ = new ui::CheckBox({}, this);
    strandsOn_->setObjectName(QStringLiteral("strandsOn"));
    hang_ = new ui::Button({}, ui::Button::Style::bordered, this);
    hang_->setObjectName(QStringLiteral("hang"));
    top->addWidget(strandsOn_);
    top->addWidget(hang_);
    connect(strandsOn_, &QAbstractButton::toggled, this, [](bool on) {
        if (Strands::shared().on() != on) Strands::shared().on = on;
    });
    connect(hang_, &QAbstractButton::clicked, this, [this] {
        if (window()->windowType() == Qt::Popup) window()->close();
        StrandEditor::shared().begin();
    });
    subscriptions_.push_back(Strands::shared().on.subscribe([this](bool on) {
        const QSignalBlocker quiet(strandsOn_);
        strandsOn_->setChecked(on);
        hang_->setEnabled(on);
    }));

    auto* quit = new QPushButton(localized(QStringLiteral("Quit")), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setAccessibleName(quit->text());
    // The lower part of the panel is Quit's: the desktop test without a tray clicks two thirds
    // of the way down.
    quit->setMinimumHeight(48);
    quit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    layout->addWidget(quit, 1);
    // Every setting was stored when it changed; the strands' last change may still wait for its
    // write.
    connect(quit, &QPushButton::clicked, this, [] { Strands::shared().flush(); });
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
    strandsOn_->setTitle(localized(QStringLiteral("Hanging lights"), language));
    // The row's detail, kept out of the way until the home page has room for it.
    strandsOn_->setToolTip(localized(QStringLiteral("Hang them anywhere on your desktop"), language));
    hang_->setTitle(localized(QStringLiteral("Hang"), language));
}

} // namespace tw
