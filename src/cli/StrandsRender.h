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

// The picture of "--strands": the sample strands of the first of `screens` on a 1440 by 900
// point night-blue desktop (the "cabin" painting when there is one), steady, at full brightness;
// `editing`: in the strand editor, the third strand chosen.
QImage strandsPicture(const std::vector<ScreenInfo>& screens, bool editing = false);
// The strand editor's bar as "--strands ... editing" draws it: in the dark look, nothing chosen
// but the third sample strand, at `scale` pixels a point.
QImage strandBarPicture(double scale);
// Where "--strands PATH editing" puts the bar: PATH without the extension of its last part,
// then "-bar.png".
QString barPath(const QString& path);

// "--strands PATH [editing]": without a display it says so, status 1; with `editing`
// the bar is written first, and the status is 1 when either picture was not written. Nothing
// the user saved is touched (the store is in scratch).
int renderStrands(const QString& path, bool editing = false, bool twice = false);

} // namespace tw::Snapshot
