/*
 * Chooses where the desktop picture is written and holds two checks that the Plasma store calls.
 * The session's desktop string is reduced to one short store name, which is tried against the
 * GSettings, Plasma and Xfconf stores in that order. A store that is named but can't be used falls
 * through to the X root window, and failing that to a store that only reports why nothing can be
 * set, so the caller gets an object in each case and never null.
 */
#include "platform/linux/DesktopStores.h"

#include "platform/Log.h"
#include "platform/linux/GSettingsPicture.h"
#include "platform/linux/PlasmaPicture.h"
#include "platform/linux/XfconfPicture.h"
#include "platform/x11/RootPicture.h"
#include "platform/x11/X11Workspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <QStandardPaths>

#include <cmath>

namespace tw {

QString desktopStoreFor(const QString& currentDesktop) {
    // "ubuntu:GNOME" gives "gnome": the first entry matches no name and is passed over, the second
    // matches once it is in lower case.
    for (const QString& entry : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString e = entry.trimmed().toLower();
        // What is returned is the name of a store, not of a desktop, so several desktops can share
        // one. GSettingsPicture::make compares it with its table letter for letter.
        if (e == "gnome" || e == "unity" || e == "budgie" || e == "pantheon") return QStringLiteral("gnome");
        if (e == "x-cinnamon" || e == "cinnamon") return QStringLiteral("cinnamon");
        if (e == "mate") return QStringLiteral("mate");
        if (e == "kde") return QStringLiteral("plasma");
        if (e == "xfce") return QStringLiteral("xfce");
    }
    return QStringLiteral("root");
}

std::optional<int> wholeOption(const StoredPicture& picture, const QString& store) {
    if (picture.store != store || !picture.options.isDouble()) return std::nullopt;
    const double v = picture.options.toDouble();
    // The range is tested as a negation so that a NaN, which fails both comparisons, is refused
    // too. It also comes before the conversion, which is undefined for a double that no int can
    // hold. 2.0 gives 2, while 2.5 and 101 give nothing.
    if (!(v >= 0 && v <= 100) || v != std::floor(v)) return std::nullopt;
    return int(v);
}

bool sessionServiceAvailable(const QString& name) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (bus.interface()->isServiceRegistered(name)) return true;
    // A name without an owner still counts when the bus can start its service on demand. An error
    // reply counts as no.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(name);
}

std::unique_ptr<DesktopPicture> makeDesktopPicture() {
    const QString wanted = desktopStoreFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    // Tried for every name without a check here: make() gives null for the names that are not in
    // its table, such as "plasma" or "root".
    if (auto settings = GSettingsPicture::make(wanted)) {
        logLine(QStringLiteral("desktop pictures go to the %1 settings").arg(wanted));
        return settings;
    }
    if (wanted == QLatin1String("plasma") && PlasmaPicture::available()) {
        logLine(QStringLiteral("desktop pictures go to the Plasma shell"));
        return std::make_unique<PlasmaPicture>();
    }
    if (wanted == QLatin1String("xfce") && XfconfPicture::available()) {
        logLine(QStringLiteral("desktop pictures go to xfconf"));
        return std::make_unique<XfconfPicture>([] { return X11Workspace::current().value_or(0); });
    }
    // Reached for "root" and also for a named store that was not usable, so the name in the log
    // can be "gnome" when its schema is not installed.
    if (RootWindowPicture::available()) {
        logLine(QStringLiteral("desktop pictures go to the root window (the desktop asked for: %1)").arg(wanted));
        // The copies of the user's own root picture live outside the prepared folder, which is tidied.
        return std::make_unique<RootWindowPicture>(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                                   QStringLiteral("/Tindlewick/Saved pictures"));
    }
    logLine(QStringLiteral("no desktop picture store for this desktop (%1)").arg(wanted));
    return std::make_unique<UnavailableDesktopPicture>(QStringLiteral("there is no X server to set the root window's picture on"));
}

} // namespace tw
