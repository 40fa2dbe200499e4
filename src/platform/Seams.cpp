// The shared instance of each platform layer: the installed one, else the real Linux one.
#include "platform/AudioTap.h"
#include "platform/Bus.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DesktopPicture.h"
#include "platform/DisplayLink.h"
#include "platform/DockSource.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/Players.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/StackedWindow.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"
#include "platform/linux/AutostartLoginItem.h"
#include "platform/linux/DesktopStores.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/linux/QtDisplayLink.h"
#include "platform/linux/QtMainQueue.h"
#include "platform/linux/SystemLog.h"
#include "platform/dbus/DBusBus.h"
#include "platform/dbus/DBusPlayers.h"
#include "platform/linux/NetworkHttp.h"
#include "platform/pulse/PulseAudioTap.h"
#include "platform/x11/X11DockSource.h"
#include "platform/x11/X11Pointer.h"
#include "platform/x11/X11Screens.h"
#include "platform/x11/X11StackedWindow.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/X11Workspace.h"

namespace tw {
namespace {

// Each type this is instantiated with gets a static of its own, so this one function holds a
// separate slot for every layer. The slot comes back by reference: sharedSeam() reads it and the
// install() functions assign through it. It is a plain pointer and nothing here deletes what it
// points to, so the installer keeps ownership and must keep the object alive while callers may
// still use it.
template <class Seam>
Seam*& installed() {
    static Seam* seam = nullptr;
    return seam;
}

// The installed layer, else the real one, made on first use.
template <class Seam, class Real>
Seam& sharedSeam() {
    // The slot is read on every call, so an install takes effect at the next shared(), and
    // installing nullptr brings the real layer back. References handed out earlier still point to
    // the previous layer.
    if (Seam* seam = installed<Seam>()) return *seam;
    // Reached only while nothing is installed: a program that installs its own layer before the
    // first use never constructs the real one.
    static Real real;
    return real;
}

} // namespace

Clock& Clock::shared() { return sharedSeam<Clock, SystemClock>(); }
// The slot is keyed by the interface, not by the real class: this must name the same type as the
// first argument of sharedSeam() above, or shared() would look in another slot.
void Clock::install(Clock* clock) { installed<Clock>() = clock; }

MainQueue& MainQueue::shared() { return sharedSeam<MainQueue, QtMainQueue>(); }
void MainQueue::install(MainQueue* queue) { installed<MainQueue>() = queue; }

Log& Log::shared() { return sharedSeam<Log, SystemLog>(); }
void Log::install(Log* log) { installed<Log>() = log; }

LoginItem& LoginItem::shared() { return sharedSeam<LoginItem, AutostartLoginItem>(); }
void LoginItem::install(LoginItem* item) { installed<LoginItem>() = item; }

// Same order as sharedSeam(), written out because the real layer comes from a factory as a pointer
// to the interface, so there is no concrete type to hand to the template.
DesktopPicture& DesktopPicture::shared() {
    if (DesktopPicture* picture = installed<DesktopPicture>()) return *picture;
    static const std::unique_ptr<DesktopPicture> real = makeDesktopPicture();
    return *real;
}
void DesktopPicture::install(DesktopPicture* picture) { installed<DesktopPicture>() = picture; }

Defaults& Defaults::shared() { return sharedSeam<Defaults, JsonFileDefaults>(); }
void Defaults::install(Defaults* defaults) { installed<Defaults>() = defaults; }

Screens& Screens::shared() { return sharedSeam<Screens, X11Screens>(); }
void Screens::install(Screens* screens) { installed<Screens>() = screens; }

WindowList& WindowList::shared() { return sharedSeam<WindowList, X11WindowList>(); }
void WindowList::install(WindowList* list) { installed<WindowList>() = list; }

Pointer& Pointer::shared() { return sharedSeam<Pointer, X11Pointer>(); }
void Pointer::install(Pointer* pointer) { installed<Pointer>() = pointer; }

Workspace& Workspace::shared() { return sharedSeam<Workspace, X11Workspace>(); }
void Workspace::install(Workspace* workspace) { installed<Workspace>() = workspace; }

DockSource& DockSource::shared() { return sharedSeam<DockSource, X11DockSource>(); }
void DockSource::install(DockSource* source) { installed<DockSource>() = source; }

// The sound server's tap opens no connection until something is captured.
AudioTap& AudioTap::shared() { return sharedSeam<AudioTap, PulseAudioTap>(); }
void AudioTap::install(AudioTap* tap) { installed<AudioTap>() = tap; }

Players& Players::shared() { return sharedSeam<Players, DBusPlayers>(); }
void Players::install(Players* players) { installed<Players>() = players; }

Bus& Bus::shared() { return sharedSeam<Bus, DBusBus>(); }
void Bus::install(Bus* bus) { installed<Bus>() = bus; }

Http& Http::shared() { return sharedSeam<Http, NetworkHttp>(); }
void Http::install(Http* http) { installed<Http>() = http; }

// The shared object here is the maker, not the link: each call gives the caller a link of its own.
// Installing another maker changes only the links made afterwards.
std::unique_ptr<DisplayLink> DisplayLink::make(std::uint32_t display, Tick tick) {
    return sharedSeam<Maker, QtDisplayLink::Maker>().make(display, std::move(tick));
}
void DisplayLink::install(Maker* maker) { installed<Maker>() = maker; }

// This Maker and DisplayLink's are different nested types, so their slots stay apart although the
// names match.
std::unique_ptr<StackedWindow> StackedWindow::make(QSize size) {
    return sharedSeam<StackedWindow::Maker, X11StackedWindow::Maker>().make(size);
}
void StackedWindow::install(Maker* maker) { installed<StackedWindow::Maker>() = maker; }

// The log is looked up for each line, so a newly installed log receives the very next one.
void logLine(const QString& text) { Log::shared().write(text); }

} // namespace tw
