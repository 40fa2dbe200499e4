#pragma once

#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "lights/Strand.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

namespace tw::Snapshot {

// The three sample strands, made for the display with this key, each with a new id: a classic
// strand along the top, a short fairy strand on the left, a globe strand on the right.
std::vector<Strand> sampleStrands(const QString& display);

// A layer tree as an sRGB picture at one pixel a point of the root's bounds, as presented at
// `now`.
QImage layersPicture(Layer& root, double now = 0);
// A layer tree as a PNG at one pixel a point of the root's bounds, as presented at `now`; reports
// as writeRender does ("wrote " and the path, or "failed: ..." with status 1).
int renderLayers(Layer& root, const QString& path, double now = 0);

// One of the program's paintings by its name; none until the wallpapers bring their paintings.
std::optional<QImage> painting(const QString& name);

// The picture of "--strands": the sample strands of the first of `screens` on a 1440 by 900
// point night-blue desktop (the "cabin" painting when there is one), steady, at full brightness.
QImage strandsPicture(const std::vector<ScreenInfo>& screens);

// "--strands PATH": status 1 and nothing printed without a display; nothing the user saved is
// touched (the store is in scratch).
int renderStrands(const QString& path);

} // namespace tw::Snapshot
