#include "shell/TindlewickApp.h"

#include "app/MenuIcon.h"
#include "panel/ControlPanel.h"
#include "platform/Log.h"
#include "platform/dbus/Instance.h"
#include "platform/linux/QuitSignals.h"
#include "platform/linux/StatusItem.h"
#include "shell/App.h"

#include <QApplication>
#include <QPointer>

namespace tw {

int runApplication(QApplication& app, const QStringList& arguments) {
    const QStringList handed = arguments.mid(1);

    Instance instance;
    switch (instance.claim(handed)) {
    case Instance::Role::handedOver:
        return 0;
    case Instance::Role::failed:
        logLine(QStringLiteral("couldn't reach the running Tindlewick: ") + instance.error());
        return 1;
    case Instance::Role::alone:
        logLine(QStringLiteral("no session bus, so a second launch will not find this one"));
        break;
    case Instance::Role::first:
        break;
    }

    // From here on this is the running Tindlewick: a terminating signal saves what the stores
    // still hold before the program ends.
    QuitSignals quitSignals;

    // One panel, kept between openings by the window it is shown in.
    QPointer<ControlPanel> panel;
    StatusItem item(
        QStringLiteral("Tindlewick"), [](int pixels, const QColor& behind) { return MenuIcon::tray(pixels, behind); },
        StatusItem::Panel{[&panel] { return panel = new ControlPanel; },
                          [&panel] {
                              if (panel) panel->opening();
                          },
                          [&panel](int points) {
                              if (panel) panel->setHeightCap(points);
                          }});
    item.install();

    AppDelegate delegate(AppDelegate::Parts::shared());
    instance.received = [&](const QStringList& later) {
        // A plain second launch means "show me Tindlewick": open the panel.
        if (later.isEmpty())
            item.open();
        else
            delegate.open(later);
    };
    delegate.applicationDidFinishLaunching();
    delegate.open(handed);
    return app.exec();
}

} // namespace tw
