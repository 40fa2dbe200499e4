/*
 * Builds a winter desktop step by step and renders one picture of it. scene() installs fixed
 * desktop answers, constructs a Scene and passes its picture to writeRender. The constructor
 * paints the backdrop, settles three light chains, stacks their layers on the stage's overlay,
 * then heaps snow and, unless plain, runs a flight frame by frame. The snow stage is the shared
 * state: its rectangles place the chains, its overlay carries the layers and its clock drives the
 * ride and the final picture.
 */
#include "cli/SceneRender.h"

#include "cli/ChainStage.h"
#include "cli/LightsSnapshot.h"
#include "cli/Output.h"
#include "cli/Painting.h"
#include "cli/Snapshot.h"
#include "platform/Workspace.h"

#include <QColorSpace>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw::Snapshot {
namespace {

constexpr LumvineKind windowKind = LumvineKind::window(Drape::swags);
constexpr LumvineKind dockKind = LumvineKind::dock(DockEdge::bottom);
constexpr double swing = 0.4;

int classicColours() { return int(colors(Palette::classic).size()); }

// The desktop's answers as a freshly set up machine gives them: full motion, full power.
class SteadyWorkspace : public Workspace {
public:
    bool reduceMotion() const override { return false; }
    bool lowPower() const override { return false; }
    // Starts nothing: the answer is the reason for refusing.
    std::optional<QString> start(const QString&, const QStringList&) override { return QStringLiteral("not in a render"); }
    void watchSpaces(std::function<void()>) override {}
    void openUrl(const QUrl&) override {}
};

} // namespace

QImage sceneBackdrop(const SnowStage& stage) {
    const QSize size = stage.screen.quartz.size().toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace::SRgb);
    // Stays visible when there is no painting.
    image.fill(QColor(27, 42, 94));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The painting is drawn for the whole width at the display's own proportions.
    if (const std::optional<QImage> cabin = painting(QStringLiteral("cabin"), size)) p.drawImage(QPointF(0, 0), *cabin);
    // From here on stage coordinates apply: with a screen starting at x = 100, something at x =
    // 150 lands on pixel 50. The painting came before, as it is placed in picture pixels.
    p.translate(-stage.screen.quartz.topLeft());
    drawWindow(p, stage.back, true, false);
    drawWindow(p, stage.front, false, false);
    drawDock(p, stage.dock, 0.22, 0.7);
    p.end();
    return image;
}

// Members are initialised in the header's order, so `stage` must stay declared first: the chains
// and `root` are built from its rectangles.
Scene::Scene(SnowAmount amount, double depth, bool plain)
    : stage(amount, 11),
      front(7, windowKind, BulbStyle::classic, stage.front.size(), stage.front.topLeft(), classicColours(), 0),
      back(3, windowKind, BulbStyle::classic, stage.back.size(), stage.back.topLeft(), classicColours(), 0),
      dockChain(3340, dockKind, BulbStyle::classic, Lumvine::dockRect(dockKind, stage.dock).size(),
                Lumvine::dockRect(dockKind, stage.dock).topLeft(), classicColours(), 0),
      root(stageRoot(stage.screen.quartz.size(), sceneBackdrop(stage), 1)) {
    root->addSublayer(stage.overlay);

    // One run drives all three chains, and each frame is begun once before any chain steps in it.
    SettlingRun run(Palette::classic);
    for (int k = 0; k < settleFrames; ++k) {
        run.frame(k);
        for (Lumvine* chain : {&front, &back, &dockChain}) run.step(*chain, chain->origin, swing);
    }
    // The back chain first, so the others lie over it.
    backLayer = std::make_unique<LumvineLayer>(*stage.overlay);
    frontLayer = std::make_unique<LumvineLayer>(*stage.overlay);
    dockLayer = std::make_unique<LumvineLayer>(*stage.overlay);
    backMask = backChainMask(QRectF(back.origin, back.size), stage.front, stage.screen);
    backLayer->setMask(backMask);
    backLayer->render(back, stage.screen, Palette::classic, 1, drawnAt);
    frontLayer->render(front, stage.screen, Palette::classic, 1, drawnAt);
    dockLayer->render(dockChain, stage.screen, Palette::classic, 1, drawnAt);

    // Snow heaped while none falls, then the air filled as if it had long been snowing.
    stage.falling = false;
    stage.heap(depth);
    stage.falling = true;
    stage.snow.prewarm({stage.screen});
    stage.step(30);
    // A plain scene ends here, with `ride` null and `flown` and `gifts` at 0.
    if (plain) return;

    stage.buildLittleSnowman(littleAt);
    stage.buildSecondSnowman(secondAt);
    stage.pointer.reset();
    stage.step(1);
    stage.heap(depth);
    stage.snow.plowSent = true;
    ride = std::make_unique<SantaRide>(stage.screen, true, stage.overlay, 42);
    // The callback keeps `this`, which holds because a Scene can be neither copied nor moved.
    ride->onGift = [this](QPointF at, QPointF velocity) {
        ++gifts;
        stage.snow.dropGift(at, velocity, stage.screen.id);
    };
    // At most 540 frames of 1/60 s, so 9 s of flight. The stage steps first, so the ride gets the
    // new `stage.now`. The earliest stop is at i = 181, which leaves `flown` at 182.
    for (int i = 0; i < flightFrames; ++i) {
        stage.step(1);
        ride->step(stage.now, 1.0 / 60);
        flown = i + 1;
        if (i >= watchFrom) {
            const Snow::Census c = stage.snow.census();
            if (c.flying > 0 && c.ploughing) break;
        }
    }
}

Scene::~Scene() = default;

QImage Scene::picture(double seconds) {
    // The same moment goes to the far snow and to the layers, so both are shown at one time;
    // `stage.now` itself does not move.
    const double at = stage.now + seconds;
    // The background snowfall goes on falling for the wait: its seeded particles move only when
    // stepped, so the same wait always shows the same flakes.
    for (const auto& [id, field] : stage.snow.fields) field->far.layer()->advance(at);
    return layersPicture(*root, at);
}

double sceneSeconds(const std::optional<QString>& text) {
    constexpr double fallback = 30, most = 600;
    const std::optional<double> v = text ? decimalNumber(*text) : std::nullopt;
    // A word that is no number gives 30, while a number out of range is clamped: "-5" gives 0 and
    // "1000" gives 600.
    if (!v || std::isnan(*v)) return fallback;
    return std::clamp(*v, 0.0, most);
}

int scene(const QString& path, SnowAmount amount, double depth) {
    // Static because the pointer handed to install has to stay valid after this function returns.
    // It is installed before the Scene is built, so that the building already gets the fixed
    // answers.
    static SteadyWorkspace steady;
    Workspace::install(&steady);
    Scene built(amount, depth, qEnvironmentVariableIsSet("SCENE_PLAIN"));
    const std::optional<QString> seconds =
        qEnvironmentVariableIsSet("SCENE_SECONDS") ? std::optional<QString>(qEnvironmentVariable("SCENE_SECONDS")) : std::nullopt;
    return writeRender(built.picture(sceneSeconds(seconds)), path);
}

} // namespace tw::Snapshot
