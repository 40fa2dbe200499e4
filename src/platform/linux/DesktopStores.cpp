#include "platform/linux/DesktopStores.h"

#include "platform/Log.h"
#include "platform/linux/GSettingsPicture.h"

namespace tw {

QString desktopStoreFor(const QString& currentDesktop) {
    for (const QString& entry : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString e = entry.trimmed().toLower();
        if (e == "gnome" || e == "unity" || e == "budgie" || e == "pantheon") return QStringLiteral("gnome");
        if (e == "x-cinnamon" || e == "cinnamon") return QStringLiteral("cinnamon");
        if (e == "mate") return QStringLiteral("mate");
        if (e == "kde") return QStringLiteral("plasma");
        if (e == "xfce") return QStringLiteral("xfce");
    }
    return QStringLiteral("root");
}

std::unique_ptr<DesktopPicture> makeDesktopPicture() {
    const QString wanted = desktopStoreFor(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    if (auto settings = GSettingsPicture::make(wanted)) {
        logLine(QStringLiteral("desktop pictures go to the %1 settings").arg(wanted));
        return settings;
    }
    // The Plasma, Xfce and root-window stores are not there yet: say so when asked to set.
    logLine(QStringLiteral("no desktop picture store for this desktop (%1)").arg(wanted));
    return std::make_unique<UnavailableDesktopPicture>(QStringLiteral("this desktop's pictures (%1) cannot be set yet").arg(wanted));
}

} // namespace tw
