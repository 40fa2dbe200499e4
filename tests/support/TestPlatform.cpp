/*
 * Holds one in-memory platform for the process and hands a pointer to each of its parts to that
 * part's `install`; also makes the tests' output folder.
 */
#include "support/TestPlatform.h"

#include <QDir>

namespace tw::test {

SharedPlatform& sharedPlatform() {
    // Built on first use and kept until the process exits, so the pointers installed below stay
    // valid throughout the run.
    static SharedPlatform platform;
    return platform;
}

void installSharedPlatform() {
    auto& p = sharedPlatform();
    Clock::install(&p.clock);
    MainQueue::install(&p.queue);
    Log::install(&p.log);
    LoginItem::install(&p.loginItem);
    Defaults::install(&p.defaults);
    Screens::install(&p.screens);
    WindowList::install(&p.windows);
    Pointer::install(&p.pointer);
    DockSource::install(&p.dock);
    // Installing again starts with no watcher left from before.
    p.workspace.spaceWatchers.clear();
    Workspace::install(&p.workspace);
    DisplayLink::install(&p.links);
    AudioTap::install(&p.audioTap);
    DesktopPicture::install(&p.desktopPicture);
    Players::install(&p.players);
    Bus::install(&p.bus);
    Http::install(&p.http);
    StackedWindow::install(&p.stackedWindows);
}

QString outputPath(const QString& name) {
    const QString dir = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

} // namespace tw::test
