#include "cli/DockShot.h"

#include "app/RawEnum.h"
#include "cli/ChainStage.h"
#include "cli/Output.h"
#include "gfx/Canvas.h"

#include <QColorSpace>
#include <QFont>
#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <algorithm>

namespace tw::DockShot {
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

// The strip's two halves.
const QColor lightSide = QColor::fromRgb(220, 228, 236);
const QColor darkSide = QColor::fromRgb(35, 42, 56);

// How many frames the chain hangs and swings before it is drawn, and how much of a move is left
// to the physics (the chain is built where it hangs, so this only lets the bulbs sway).
constexpr int settleFrames = 90;
constexpr double swing = 0.5;

QImage square(int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(Qt::transparent);
    return image;
}

// The theme's picture under the first of the app's names the theme has, fitted into the square:
// themes often stop at 48 pixels, so it is scaled up smoothly when it has none as large.
QImage themed(const App& app, int pixels) {
    for (const char* name : app.themeNames) {
        const QString n = QString::fromLatin1(name);
        // An exact name only: fromTheme alone would also take a shorter name ("web-browser" for
        // "web-browser-extra"), which can be any picture at all.
        if (!QIcon::hasThemeIcon(n)) continue;
        const QImage picture = QIcon::fromTheme(n).pixmap(QSize(pixels, pixels), 1.0).toImage();
        if (picture.isNull()) continue;
        const QImage fitted = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                  .scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QImage out = square(pixels);
        QPainter p(&out);
        p.drawImage(QPoint((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2), fitted);
        return out;
    }
    return {};
}

// A drawn stand-in: a rounded square in the app's own colour, lighter at the top, with the
// name's initial in white.
QImage tile(const App& app, int pixels) {
    QImage out = square(pixels);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(pixels / Stage::iconSize, pixels / Stage::iconSize);
    // Drawn in the icon's 57 points: a 51-point tile, the size of a theme icon's picture within
    // its transparent margin.
    const QRectF body(3, 3, 51, 51);
    const RGB& c = app.tile;
    const RGB top{c.r + (1 - c.r) * 0.25, c.g + (1 - c.g) * 0.25, c.b + (1 - c.b) * 0.25};
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, top.color());
    fill.setColorAt(1, c.color());
    QPainterPath shape;
    shape.addRoundedRect(body, 12, 12);
    p.fillPath(shape, fill);
    p.strokePath(shape, QPen(QColor::fromRgbF(0, 0, 0, 0.18f), 0.6));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(body, Qt::AlignCenter, QString::fromUtf8(app.name).left(1));
    return out;
}

// The strip, the plate and the icons, in top-left points at `scale` pixels a point.
QImage backdrop(double scale) {
    chooseIconTheme();
    Canvas canvas(Stage::strip, scale, Canvas::Origin::topLeft);
    QPainter& p = canvas.painter();
    const double half = Stage::strip.width() / 2;
    p.fillRect(QRectF(0, 0, half, Stage::strip.height()), lightSide);
    p.fillRect(QRectF(half, 0, half, Stage::strip.height()), darkSide);

    QPainterPath plate;
    plate.addRoundedRect(Stage::plate, 24, 24);
    p.fillPath(plate, QColor::fromRgbF(1, 1, 1, 0.24f));
    p.strokePath(plate, QPen(QColor::fromRgbF(1, 1, 1, 0.4f), 0.6));

    const int pixels = int(std::lround(Stage::iconSize * scale));
    const std::span<const App> all = apps();
    for (int i = 0; i < int(all.size()); ++i) {
        const QImage image = icon(all[std::size_t(i)], pixels);
        if (image.isNull()) continue;
        const QPointF c = Stage::iconCentre(i);
        const double h = Stage::iconSize / 2;
        p.drawImage(QRectF(c.x() - h, c.y() - h, Stage::iconSize, Stage::iconSize), image);
    }
    return canvas.image();
}

LumvineKind kindFor(DockLook look) {
    return look == DockLook::strand ? LumvineKind::dock(DockEdge::bottom) : LumvineKind::bough(DockEdge::bottom);
}

// Where the chain is laid along the plate, as along a desktop's Dock; the bough at the plate's
// own length.
QRectF laidFor(DockLook look) {
    QRectF laid = Lumvine::dockRect(kindFor(look), Stage::plate);
    if (look == DockLook::lumvine) laid.setSize(Stage::plate.size());
    return laid;
}

} // namespace

std::span<const App> apps() { return appList; }

QImage icon(const App& app, int pixels) {
    if (pixels <= 0) return {};
    QImage image = themed(app, pixels);
    return image.isNull() ? tile(app, pixels) : image;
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

ScreenInfo Stage::display(double scale) {
    ScreenInfo s;
    s.id = 1;
    s.cocoa = QRectF(QPointF(0, 0), strip);
    s.quartz = s.cocoa;
    // The 90 points above the Dock's band (bottom-left origin).
    s.visible = QRectF(0, 80, strip.width(), 90);
    s.scale = scale;
    s.notch = 0;
    return s;
}

Stage::Stage(BulbStyle style, Palette palette, DockLook look, double scale)
    : scale(scale),
      chain(3340, kindFor(look), style, laidFor(look).size(), laidFor(look).topLeft(),
            std::max(int(colors(palette).size()), 1), 0),
      root(Snapshot::stageRoot(strip, backdrop(scale), scale)) {
    Snapshot::SettlingRun run(palette);
    for (int k = 0; k < settleFrames; ++k) {
        run.frame(k);
        run.step(chain, chain.origin, swing);
    }
    layer = std::make_unique<LumvineLayer>(*root);
    layer->render(chain, display(scale), palette, 1, Snapshot::drawnAt);
}

Stage::~Stage() = default;

QImage Stage::picture() { return Snapshot::renderPicture(root, scale, Snapshot::drawnAt); }

Choices choices(const QStringList& args) {
    Choices c;
    const qsizetype at = args.indexOf(QStringLiteral("--dock"));
    // The argument n places after the path; none past the end or where an option stands.
    auto arg = [&](int n) -> std::optional<QString> {
        if (at < 0) return std::nullopt;
        const qsizetype i = at + 1 + n;
        if (i >= args.size() || args[i].startsWith(QLatin1String("--"))) return std::nullopt;
        return args[i];
    };
    if (auto v = arg(1)) c.style = fromRaw<BulbStyle>(*v).value_or(c.style);
    if (auto v = arg(2)) c.palette = fromRaw<Palette>(*v).value_or(c.palette);
    if (auto v = arg(3)) c.look = fromRaw<DockLook>(*v).value_or(c.look);
    c.scale = args.contains(QStringLiteral("--2x")) ? 2 : 1;
    return c;
}

int render(const QStringList& args, const QString& path) {
    const Choices c = choices(args);
    Stage stage(c.style, c.palette, c.look, c.scale);
    return Snapshot::writeRender(stage.picture(), path);
}

} // namespace tw::DockShot
