#include "cli/DockShot.h"

#include "app/AppIcons.h"
#include "app/RawEnum.h"
#include "cli/ChainStage.h"
#include "cli/Output.h"
#include "gfx/Canvas.h"

#include <QColorSpace>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tw::DockShot {
namespace {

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
    AppIcons::chooseIconTheme();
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

QImage icon(const App& app, int pixels) {
    if (pixels <= 0) return {};
    QImage image = AppIcons::themed(app, pixels);
    return image.isNull() ? tile(app, pixels) : image;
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
