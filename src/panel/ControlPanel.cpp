#include "panel/ControlPanel.h"

#include "app/L10n.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

ControlPanel::ControlPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Tindlewick"), this);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* quit = new QPushButton(localized(QStringLiteral("Quit")), this);
    quit->setObjectName(QStringLiteral("quit"));
    layout->addWidget(quit);
    // Nothing is saved at exit: every setting was stored when it changed.
    connect(quit, &QPushButton::clicked, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace tw
