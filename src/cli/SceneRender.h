#pragma once

#include "app/Look.h"
#include "cli/SnowStage.h"
#include "lights/Lumvine.h"
#include "lights/LumvineLayer.h"
#include "snow/Santa.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tw::Snapshot {

// The whole decorated winter desktop of "--scene", built on the snow stage (seed 11): the cabin
// painting behind a dark back window, a light front window and a Dock, lit chains on the three
// (seeds 7, 3 and 3340, in the classic palette whatever the user chose), snow heaped to a depth
// and falling in an amount and, unless plain, two little snowmen, the snowplough at work and a
// Santa flight (seed 42) dropping presents into the snow. Everything is stepped in fixed frames,
// so the same choices build the same scene.
class Scene {
public:
    Scene(SnowAmount amount, double depth, bool plain);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // How many frames the chains settle for, and how long Santa's flight runs at most; from
    // `watchFrom` on it stops as soon as something flies while the plough works.
    static constexpr int settleFrames = 90;
    static constexpr int flightFrames = 540;
    static constexpr int watchFrom = 181;
    // Where the two little snowmen are built.
    static constexpr double littleAt = 600, secondAt = 1140;

    // The picture at one pixel a point, as presented `seconds` after the stage's last frame: the
    // background snowfall has fallen on for that long, the rest stands as the stage left it.
    QImage picture(double seconds);

    SnowStage stage;
    Lumvine front, back, dockChain;
    // The back chain's mask, in the overlay's bottom-left points.
    std::vector<QRectF> backMask;
    const LayerPtr root;
    std::unique_ptr<LumvineLayer> backLayer, frontLayer, dockLayer;
    std::unique_ptr<SantaRide> ride;   // none when plain
    int flown = 0;                     // frames of the flight run
    int gifts = 0;                     // presents Santa dropped
};

// The backdrop of the scene: night blue, the "cabin" painting across the whole width when there
// is one, the back window dark and the front one light (without their outlines), the Dock's
// plate and tiles; 1440 by 900 pixels.
QImage sceneBackdrop(const SnowStage& stage);

// The wait of SCENE_SECONDS: a decimal number of seconds, 30 when it is absent or no finite
// number, within 0 and 600.
double sceneSeconds(const std::optional<QString>& text);

// "--scene": builds the scene (plain when SCENE_PLAIN is in the environment, with any value),
// presents it SCENE_SECONDS later and writes it, reporting as writeRender does. The snow's
// reduced-motion and low-power answers are fixed, never the desktop's.
int scene(const QString& path, SnowAmount amount, double depth);

} // namespace tw::Snapshot
