#include "app/AppIcons.h"

#include <QColorSpace>
#include <QIcon>
#include <QPainter>
#include <QStandardPaths>
#include <cstring>

namespace tw::AppIcons {

namespace {

// The icon-theme names for each application: the closest names of the freedesktop icon naming
// rules first, then names that the common Adwaita theme carries.
constexpr const char* finder[] = {"system-file-manager"};
constexpr const char* safari[] = {"web-browser"};
constexpr const char* messages[] = {"internet-chat", "user-available"};
constexpr const char* mail[] = {"internet-mail", "mail-unread"};
constexpr const char* maps[] = {"mark-location"};
constexpr const char* photos[] = {"emblem-photos", "camera-photo"};
constexpr const char* facetime[] = {"camera-web", "camera-video"};
constexpr const char* calendar[] = {"x-office-calendar"};
constexpr const char* notes[] = {"accessories-text-editor"};
constexpr const char* reminders[] = {"task-due"};
constexpr const char* music[] = {"multimedia-audio-player", "audio-x-generic"};
constexpr const char* podcasts[] = {"audio-input-microphone", "audio-microphone"};
constexpr const char* appStore[] = {"system-software-install"};
constexpr const char* settings[] = {"preferences-system"};
constexpr const char* calculator[] = {"accessories-calculator"};
constexpr const char* preview[] = {"image-x-generic"};
constexpr const char* trash[] = {"user-trash"};

constexpr App appList[] = {
    {"Finder", finder, RGB::bytes(52, 130, 236)},       {"Safari", safari, RGB::bytes(38, 150, 230)},
    {"Messages", messages, RGB::bytes(52, 199, 89)},    {"Mail", mail, RGB::bytes(24, 118, 242)},
    {"Maps", maps, RGB::bytes(95, 180, 110)},           {"Photos", photos, RGB::bytes(236, 110, 80)},
    {"FaceTime", facetime, RGB::bytes(40, 180, 70)},    {"Calendar", calendar, RGB::bytes(230, 70, 60)},
    {"Notes", notes, RGB::bytes(245, 200, 60)},         {"Reminders", reminders, RGB::bytes(250, 140, 40)},
    {"Music", music, RGB::bytes(240, 60, 90)},          {"Podcasts", podcasts, RGB::bytes(150, 80, 220)},
    {"App Store", appStore, RGB::bytes(20, 140, 250)},  {"System Settings", settings, RGB::bytes(130, 135, 145)},
    {"Calculator", calculator, RGB::bytes(70, 70, 75)}, {"Preview", preview, RGB::bytes(80, 160, 220)},
    {"Trash", trash, RGB::bytes(150, 155, 160)},
};

} // namespace

std::span<const App> apps() { return appList; }

const App* app(const char* name) {
    for (const App& a : appList)
        if (std::strcmp(a.name, name) == 0) return &a;
    return nullptr;
}

// The theme's picture under the first of the app's names the theme has, fitted into the square:
// themes often stop at 48 pixels, so it is scaled up smoothly when it has none as large.
QImage themed(const App& app, int pixels) {
    if (pixels <= 0) return {};
    for (const char* name : app.themeNames) {
        const QString n = QString::fromLatin1(name);
        // An exact name only: fromTheme alone would also take a shorter name ("web-browser" for
        // "web-browser-extra"), which can be any picture at all.
        if (!QIcon::hasThemeIcon(n)) continue;
        const QImage picture = QIcon::fromTheme(n).pixmap(QSize(pixels, pixels), 1.0).toImage();
        if (picture.isNull()) continue;
        const QImage fitted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  .scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage out(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        out.setColorSpace(QColorSpace::SRgb);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.drawImage(QPoint((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2), fitted);
        return out;
    }
    return {};
}

void chooseIconTheme() {
    // The offscreen platform searches Qt's own resources only; the system's themes live in the
    // "icons" folder of every data folder.
    QStringList paths = QIcon::themeSearchPaths();
    bool added = false;
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory)) {
        if (paths.contains(dir)) continue;
        paths << dir;
        added = true;
    }
    if (added) QIcon::setThemeSearchPaths(paths);
    // "hicolor" is only the fallback every theme inherits, with no application icons of its own.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace tw::AppIcons
