/*
 * Answers questions about the X11 desktop and hears its workspace changes. Motion and the current
 * workspace are read through the shared X connection on each call, while power saving is answered
 * from a cached flag that a D-Bus reply updates later. Workspace changes arrive on a second X
 * connection, opened at the first watchSpaces() and drained by a socket notifier. The power
 * replies and the workspace changes both need a running Qt event loop.
 */
#include "platform/x11/X11Workspace.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Decode.h"
#include "platform/x11/X11Reply.h"
#include "platform/x11/XSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace tw {

namespace {

// The blob is outside input: a daemon's blob is a few kilobytes; more is not read.
constexpr std::uint32_t longestBlob = 256 * 1024 / 4;   // in 32-bit units

// The 1 asks only for an atom that already exists, so a lookup never creates one; an unknown name
// and a failed request both come back as XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const std::string& name) {
    xcb_generic_error_t* error = nullptr;
    const auto reply = x11::take(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.data()), &error), error);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Counts the setup's screens until one has the shared connection's root: a root on the second
// screen gives 1, and so the selection name _XSETTINGS_S1.
int screenNumber(X11Connection& x) {
    int i = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(x.connection())); it.rem; xcb_screen_next(&it), ++i)
        if (it.data->root == x.root()) return i;
    return 0;
}

} // namespace

// The call watchers and their callbacks hang on context, so destroying Power drops a call still in
// flight before its reply could touch a dead this.
struct X11Workspace::Power {
    QObject context;
    bool saving = false;
    bool asking = false;

    void ask(int which) {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) return;
        static const char* const services[][2] = {{"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"},
                                                  {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"}};
        QDBusMessage m = QDBusMessage::createMethodCall(services[which][0], services[which][1],
                                                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        m << QString::fromLatin1(services[which][0]) << QStringLiteral("ActiveProfile");
        // Set only once the bus is known to be there; set earlier, a missing bus would leave it
        // true and lowPower() would never ask again.
        asking = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(m, 2000), &context);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context, [this, which](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            const QDBusPendingReply<QDBusVariant> reply = *w;
            // Cleared before ask(1), which sets it again for the second call. A timeout also lands
            // here as an error, so two silent services take about 2 + 2 s to settle on false.
            asking = false;
            if (reply.isError()) {
                // The older name is asked only when the newer one is not there.
                if (which == 0) ask(1);
                else saving = false;
                return;
            }
            saving = reply.value().variant().toString() == QLatin1String("power-saver");
        });
    }
};

// Property changes of the root, on a connection of its own: only _NET_CURRENT_DESKTOP's wake
// the watchers, once for the changes that arrived together.
struct X11Workspace::Spaces {
    xcb_connection_t* c = nullptr;
    xcb_atom_t current = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    std::vector<std::function<void()>> watchers;

    Spaces() {
        X11Connection* x = X11Connection::shared();
        if (!x) return;
        current = x->ewmh()->_NET_CURRENT_DESKTOP;
        c = xcb_connect(nullptr, nullptr);
        // A failed xcb_connect still returns an object to be released, which the destructor does;
        // with no notifier, drain() never runs.
        if (xcb_connection_has_error(c)) return;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Event masks are kept per client, so selecting here leaves the shared connection's own
        // mask on the root alone.
        xcb_change_window_attributes(c, x->root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { drain(); });
    }
    ~Spaces() {
        // The notifier goes first, as disconnecting closes the descriptor it watches.
        notifier.reset();
        if (c) xcb_disconnect(c);
    }
    void drain() {
        bool changed = false;
        // Empties the queue: one read from the socket can bring in several events, and those left
        // in xcb's queue would not make the descriptor readable again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                changed = changed || reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == current;
            std::free(event);
        }
        if (xcb_connection_has_error(c)) {
            // A closed connection stays readable, so an enabled notifier would fire without end.
            notifier->setEnabled(false);
            return;
        }
        if (!changed) return;
        // A watcher may add another while it runs.
        const std::vector<std::function<void()>> now = watchers;
        for (const auto& w : now) w();
    }
};

X11Workspace::X11Workspace() : power_(std::make_unique<Power>()) {}
X11Workspace::~X11Workspace() = default;

void X11Workspace::watchSpaces(std::function<void()> changed) {
    if (!spaces_) spaces_ = std::make_unique<Spaces>();
    spaces_->watchers.push_back(std::move(changed));
}

std::optional<std::uint32_t> X11Workspace::current() {
    X11Connection* x = X11Connection::shared();
    if (!x) return std::nullopt;
    xcb_connection_t* c = x->connection();
    bool failed = false;
    const auto reply = x11::property(
        c, xcb_get_property(c, 0, x->root(), x->ewmh()->_NET_CURRENT_DESKTOP, XCB_ATOM_CARDINAL, 0, 1), failed);
    // Workspaces are few; a number far out is not one (0xFFFFFFFF means "all" elsewhere).
    const auto n = x11::desktopNumber(x11::valueOf(reply.get()));
    if (!n || *n >= 1024) return std::nullopt;
    return n;
}

bool X11Workspace::reduceMotion() const {
    X11Connection* x = X11Connection::shared();
    if (!x) return false;
    xcb_connection_t* c = x->connection();
    static const xcb_atom_t selection = atom(c, "_XSETTINGS_S" + std::to_string(screenNumber(*x)));
    static const xcb_atom_t settings = atom(c, "_XSETTINGS_SETTINGS");
    if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) return false;
    xcb_generic_error_t* error = nullptr;
    const auto owner = x11::take(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), &error), error);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return false;
    bool gone = false;
    // The length is in 32-bit units, so at most 65536 * 4 = 262144 bytes come back; a longer blob
    // shows in bytes_after and is refused whole rather than parsed cut short.
    const auto blob = x11::property(c, xcb_get_property(c, 0, owner->owner, settings, settings, 0, longestBlob), gone);
    if (!blob || blob->format != 8 || blob->bytes_after > 0) return false;
    const int n = xcb_get_property_value_length(blob.get());
    if (n <= 0) return false;
    const auto on = xsettings::integer({static_cast<const std::uint8_t*>(xcb_get_property_value(blob.get())), std::size_t(n)},
                                       "Gtk/EnableAnimations");
    return on && *on == 0;
}

std::optional<QString> X11Workspace::start(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // Nothing of ours is handed on: not our input, and not our standard error's log lines.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Success means only that the program was launched, not how it ended; it outlives the local
    // QProcess.
    if (process.startDetached()) return std::nullopt;
    const QString why = process.errorString();
    return why.isEmpty() ? QStringLiteral("it could not be started") : why;
}

bool X11Workspace::lowPower() const {
    // The reply arrives later through the event loop, so this call still returns the previous
    // answer, which is false the very first time.
    if (!power_->asking) power_->ask(0);
    return power_->saving;
}

void X11Workspace::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

} // namespace tw
