// The shared instance of each platform layer: the installed one, else the real Linux one.
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DisplayLink.h"
#include "platform/DockSource.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/QtDisplayLink.h"
#include "platform/linux/QtMainQueue.h"
#include "platform/linux/SystemLog.h"
#include "platform/x11/X11DockSource.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11WindowList.h"

namespace tw {
namespace {
Clock* installedClock = nullptr;
MainQueue* installedQueue = nullptr;
Log* installedLog = nullptr;
LoginItem* installedLoginItem = nullptr;
Defaults* installedDefaults = nullptr;
Screens* installedScreens = nullptr;
WindowList* installedWindowList = nullptr;
Pointer* installedPointer = nullptr;
DockSource* installedDockSource = nullptr;
DisplayLink::Maker* installedLinkMaker = nullptr;
} // namespace

Clock& Clock::shared() {
    if (installedClock) return *installedClock;
    static SystemClock system;
    return system;
}
void Clock::install(Clock* clock) { installedClock = clock; }

MainQueue& MainQueue::shared() {
    if (installedQueue) return *installedQueue;
    static QtMainQueue qt;
    return qt;
}
void MainQueue::install(MainQueue* queue) { installedQueue = queue; }

Log& Log::shared() {
    if (installedLog) return *installedLog;
    static SystemLog system;
    return system;
}
void Log::install(Log* log) { installedLog = log; }

void logLine(const QString& text) { Log::shared().write(text); }

LoginItem& LoginItem::shared() {
    if (installedLoginItem) return *installedLoginItem;
    static AutostartLoginItem autostart;
    return autostart;
}
void LoginItem::install(LoginItem* item) { installedLoginItem = item; }

Defaults& Defaults::shared() {
    if (installedDefaults) return *installedDefaults;
    static JsonFileDefaults file(JsonFileDefaults::standardPath());
    return file;
}
void Defaults::install(Defaults* defaults) { installedDefaults = defaults; }

Screens& Screens::shared() {
    if (installedScreens) return *installedScreens;
    static X11Screens x11;
    return x11;
}
void Screens::install(Screens* screens) { installedScreens = screens; }

WindowList& WindowList::shared() {
    if (installedWindowList) return *installedWindowList;
    static X11WindowList x11;
    return x11;
}
void WindowList::install(WindowList* list) { installedWindowList = list; }

Pointer& Pointer::shared() {
    if (installedPointer) return *installedPointer;
    static X11Pointer x11;
    return x11;
}
void Pointer::install(Pointer* pointer) { installedPointer = pointer; }

DockSource& DockSource::shared() {
    if (installedDockSource) return *installedDockSource;
    static X11DockSource x11;
    return x11;
}
void DockSource::install(DockSource* source) { installedDockSource = source; }

std::unique_ptr<DisplayLink> DisplayLink::make(std::uint32_t display, Tick tick) {
    if (installedLinkMaker) return installedLinkMaker->make(display, std::move(tick));
    static QtDisplayLink::Maker qt;
    return qt.make(display, std::move(tick));
}
void DisplayLink::install(Maker* maker) { installedLinkMaker = maker; }

} // namespace tw
