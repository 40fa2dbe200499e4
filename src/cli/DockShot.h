#pragma once

#include "app/AppIcons.h"
#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <span>

// The "--dock" picture: the Dock's decoration alone. A strip of 1100 by 170 points, light on its
// left half and dark on its right, with a translucent Dock plate carrying seventeen application
// icons, and along it one real chain: on the evergreen bough (the "lumvine" look) or a plain
// chain (the "strand" look), hung, swung and lit by a short run of fixed frames.
namespace tw::DockShot {

using App = AppIcons::App;
using AppIcons::apps;

// The icon of `app` as a square image of `pixels` pixels: the icon theme's picture scaled to
// fit, or a drawn tile (a rounded square in the app's colour with its initial) when the theme
// has none of its names.
QImage icon(const App& app, int pixels);

class Stage {
public:
    // In top-left points.
    static constexpr QSizeF strip{1100, 170};
    static constexpr QRectF plate{25.5, 90, 1049, 74};
    static constexpr double iconSize = 57;
    // The centre of icon i: 8 points in from the plate's ends, 4 points apart, half a point
    // below the plate's middle.
    static QPointF iconCentre(int i) { return {plate.left() + 36.5 + 61 * i, plate.center().y() + 0.5}; }
    // The display the chain is drawn on: the strip, at `scale` pixels a point.
    static ScreenInfo display(double scale);

    // Draws the strip and the plate, hangs and settles the chain and lays out its layer.
    Stage(BulbStyle style, Palette palette, DockLook look, double scale);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The picture: 1100 by 170 points at the scale, opaque.
    QImage picture();

    const double scale;
    Lumvine chain;
    const LayerPtr root;
    std::unique_ptr<LumvineLayer> layer;
};

// The choices read from the arguments after "--dock": each value n places after its path
// (style 1, palette 2, look 3) is used when it names a case, anything else gives the default
// (classic, classic, lumvine); "--2x" anywhere doubles the pixels.
struct Choices {
    BulbStyle style = BulbStyle::classic;
    Palette palette = Palette::classic;
    DockLook look = DockLook::lumvine;
    double scale = 1;
};
Choices choices(const QStringList& args);

// Renders the picture for the process arguments `args` to `path` and reports it ("wrote " and
// the path, or "failed: ..." with status 1).
int render(const QStringList& args, const QString& path);

} // namespace tw::DockShot
