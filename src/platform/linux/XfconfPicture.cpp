/*
 * Reads and writes Xfce's desktop pictures as xfconf properties over the session D-Bus, where a
 * property's path is built from the monitor's output name and a workspace number. Reads block the
 * caller with a short timeout, and a failed one counts as a property that is not set. Writes are
 * asynchronous and report once through their callback, after the last answer. Reading and writing
 * a display's picture both ask first which workspace's picture shows, so they address the same
 * property as long as that does not change.
 */
#include "platform/linux/XfconfPicture.h"

#include "platform/linux/DesktopStores.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QRegularExpression>

namespace tw {

namespace XfconfBackdrop {

std::optional<QString> monitor(const QString& output) {
    // xfconf's property names take letters, digits and a few marks; a slash would reach into
    // another folder.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_.:,-]{1,64}$"));
    if (!name.match(output).hasMatch()) return std::nullopt;
    // No slash comes between the two parts: output "DP-1" gives "/backdrop/screen0/monitorDP-1".
    return QStringLiteral("/backdrop/screen0/monitor") + output;
}

std::optional<QString> property(const QString& output, std::uint32_t workspace, const char* name) {
    const auto folder = monitor(output);
    if (!folder) return std::nullopt;
    // For "DP-1", workspace 2 and "last-image" this is
    // "/backdrop/screen0/monitorDP-1/workspace2/last-image".
    return *folder + QStringLiteral("/workspace%1/").arg(workspace) + QLatin1String(name);
}

std::uint32_t shownWorkspace(const QVariant& singleMode, const QVariant& singleNumber, std::uint32_t current) {
    // Only a real bool switches the mode on. An unset property arrives as an invalid variant and,
    // like a value of another type, leaves the current workspace.
    if (singleMode.metaType() != QMetaType::fromType<bool>() || !singleMode.toBool()) return current;
    bool ok = false;
    const qlonglong n = singleNumber.toLongLong(&ok);
    // Workspaces are counted from 0; a number out of any sane range is no workspace.
    return ok && n >= 0 && n < 1024 ? std::uint32_t(n) : current;
}

std::set<QString> images(const QVariantMap& properties) {
    std::set<QString> out;
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("/backdrop/")) || !it.key().endsWith(QLatin1String("/last-image"))) continue;
        if (it.value().metaType() != QMetaType::fromType<QString>()) continue;
        const QString path = it.value().toString();
        // Values come from a store that other programs write too, so relative paths, overlong ones
        // and those with a null character are dropped.
        if (path.size() > 4096 || !QDir::isAbsolutePath(path) || path.contains(QChar(0))) continue;
        // Cleaning gives one spelling per path, "/a/../b.png" becoming "/b.png", so the set holds
        // it once. A caller must clean its own path before looking it up.
        out.insert(QDir::cleanPath(path));
    }
    return out;
}

} // namespace XfconfBackdrop

namespace {

const QString service = QStringLiteral("org.xfce.Xfconf");

QDBusMessage method(const char* name, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, QStringLiteral("/org/xfce/Xfconf"), QStringLiteral("org.xfce.Xfconf"),
                                                    QLatin1String(name));
    m.setArguments(args);
    return m;
}

QString channel() { return QLatin1String(XfconfBackdrop::channel); }

// A reply's single value, unwrapped from its variant.
QVariant valueOf(const QDBusMessage& reply) {
    // An error or a timeout gives an invalid variant, which fails the callers' type checks just as
    // an unset property does.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    QVariant v = reply.arguments().front();
    if (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    return v;
}

} // namespace

XfconfPicture::XfconfPicture(std::function<std::uint32_t()> workspace) : workspace_(std::move(workspace)) {}

bool XfconfPicture::available() { return sessionServiceAvailable(service); }

QVariant XfconfPicture::get(const QString& property) const {
    return valueOf(QDBusConnection::sessionBus().call(method("GetProperty", {channel(), property}), QDBus::Block, readTimeout));
}

// Both settings are read on each call, even with the mode off, so this can block for two read
// timeouts.
std::uint32_t XfconfPicture::workspaceShown() const {
    return XfconfBackdrop::shownWorkspace(get(QStringLiteral("/backdrop/single-workspace-mode")),
                                          get(QStringLiteral("/backdrop/single-workspace-number")), workspace_());
}

std::optional<StoredPicture> XfconfPicture::shown(const DisplayRecord& display) const {
    const std::uint32_t workspace = workspaceShown();
    const auto image = XfconfBackdrop::property(display.output, workspace, "last-image");
    if (!image) return std::nullopt;
    const QVariant path = get(*image);
    if (path.metaType() != QMetaType::fromType<QString>() || path.toString().isEmpty()) return std::nullopt;
    // The dereference holds because this output name already passed the check when the image
    // property was built.
    const QVariant style = get(*XfconfBackdrop::property(display.output, workspace, "image-style"));
    bool ok = false;
    const int s = style.toInt(&ok);
    // A style that is missing or no int is stored as null, and the path is still returned.
    return StoredPicture{path.toString(), ok && style.metaType() == QMetaType::fromType<int>() ? QJsonValue(s) : QJsonValue(), store()};
}

std::set<QString> XfconfPicture::referenced() const {
    const QDBusMessage reply = QDBusConnection::sessionBus().call(method("GetAllProperties", {channel(), QStringLiteral("/backdrop")}),
                                                                  QDBus::Block, readTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    // An a{sv} arrives as a D-Bus argument to unpack; its values stay wrapped.
    QVariantMap properties;
    const QVariant arg = reply.arguments().front();
    if (arg.metaType() != QMetaType::fromType<QDBusArgument>()) return {};
    const QDBusArgument dbus = arg.value<QDBusArgument>();
    // The signature is checked before unpacking, since the extraction below fits only a map of
    // strings to variants.
    if (dbus.currentSignature() != QLatin1String("a{sv}")) return {};
    dbus >> properties;
    // images() accepts only plain strings, so each value is taken out of its D-Bus variant first.
    for (auto it = properties.begin(); it != properties.end(); ++it)
        if (it.value().metaType() == QMetaType::fromType<QDBusVariant>()) it.value() = it.value().value<QDBusVariant>().variant();
    return XfconfBackdrop::images(properties);
}

void XfconfPicture::set(const DisplayRecord& display, const QString& file, Done done) {
    write(display, file, XfconfBackdrop::zoomed, std::move(done));
}

void XfconfPicture::putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) {
    write(display, picture.path, wholeOption(picture, store()), std::move(done));
}

// Sets the image and, when a style is given, the style beside it; without one the style in the
// store stays as it is. An unusable output name calls `done` before this returns, otherwise `done`
// comes later from the event loop.
void XfconfPicture::write(const DisplayRecord& display, const QString& path, std::optional<int> style, Done done) {
    // Read once, so that picture and style go to the same workspace even if the user switches
    // meanwhile.
    const std::uint32_t workspace = workspaceShown();
    const auto image = XfconfBackdrop::property(display.output, workspace, "last-image");
    if (!image) return done(QStringLiteral("the display's output name cannot be an xfconf property: ") + display.output.left(80));
    std::vector<QDBusMessage> calls{method("SetProperty", {channel(), *image, QVariant::fromValue(QDBusVariant(path))})};
    if (style)
        calls.push_back(method("SetProperty", {channel(), *XfconfBackdrop::property(display.output, workspace, "image-style"),
                                               QVariant::fromValue(QDBusVariant(*style))}));
    struct State {
        std::size_t remaining;
        std::optional<QString> why;
        Done done;
    };
    // Shared by the callbacks and freed with the last of them. The count is complete before any
    // call is sent, so an early answer cannot end it too soon.
    auto state = std::make_shared<State>(State{calls.size(), std::nullopt, std::move(done)});
    for (const QDBusMessage& m : calls) {
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(m, answerTimeout));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [state](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // The first error is the one reported; later ones only count down.
            if (w->isError() && !state->why)
                state->why = QStringLiteral("xfconf refused the picture: ") + w->error().message().left(300);
            // With two calls the count goes 2, 1, 0, and `done` runs once at 0, even after a
            // failure. A call without an answer ends as a timeout error, so it counts too.
            if (--state->remaining == 0) state->done(state->why);
        });
    }
}

} // namespace tw
