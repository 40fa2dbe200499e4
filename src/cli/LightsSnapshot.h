#pragma once

#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

namespace tw::Snapshot {

// One made-up window, drawn in top-left points: a rounded card with a soft shadow below it,
// three title-bar buttons and six lines of grey text; `outline`: with a thin light edge.
void drawWindow(QPainter& p, const QRectF& r, bool dark, bool outline = true);
// A made-up Dock in top-left points: its plate, white at `plateAlpha`, and ten pale tiles at
// `tileAlpha`, 8 points above the plate's bottom.
void drawDock(QPainter& p, const QRectF& dock, double plateAlpha, double tileAlpha);
// Where the back window's chain may show: around its frame `chain` (340 points to each side,
// 120 above and below), within the display, never over the front window; in the display's
// bottom-left points, as a chain layer's mask. Empty when nothing is left.
std::vector<QRectF> backChainMask(const QRectF& chain, const QRectF& front, const ScreenInfo& screen);

// The still picture of the "--snapshot" mode: a made-up 1440 by 900 point desktop with a dark
// window behind a light one and a Dock, chains hung on both windows and along the Dock, drawn
// at two pixels a point. The chains are real chains and chain layers, carried, swung and lit by
// a short run of fixed frames, so the same choices always give the same picture.
class LightsStage {
public:
    // The stage, in top-left desktop points.
    static constexpr QRectF backWindow{760, 150, 560, 420};
    static constexpr QRectF frontWindow{170, 230, 620, 440};
    static constexpr QRectF dock{420, 822, 600, 66};
    static ScreenInfo display();

    // Builds the scene and the chains, runs the frames and lays out the chain layers.
    LightsStage(BulbStyle style, Drape drape, Palette palette);
    ~LightsStage();

    // The picture: 2880 by 1800 pixels, opaque.
    QImage picture();

    Lumvine front, back, dockChain;
    // The root layer: the drawn desktop at the bottom, then the chain layers, back window's first.
    const LayerPtr root;
    std::unique_ptr<LumvineLayer> backLayer, frontLayer, dockLayer;
};

// Renders the picture to `path` and reports it ("wrote " and the path, or "failed: ..." with
// status 1).
int renderLights(const QString& path, BulbStyle style, Drape drape, Palette palette);

} // namespace tw::Snapshot
