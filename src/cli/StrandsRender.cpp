#include "cli/StrandsRender.h"

#include "cli/Output.h"
#include "gfx/Renderer.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "lights/Strands.h"

#include <QColorSpace>

#include <memory>

namespace tw::Snapshot {
namespace {

constexpr QSizeF pictureSize{1440, 900};

} // namespace

std::vector<Strand> sampleStrands(const QString& display) {
    return {
        {QUuid::createUuid(), display, {{0.04, 0.07}, {0.36, 0.13}, {0.68, 0.06}}, 0.45, "classic", "classic"},
        {QUuid::createUuid(), display, {{0.08, 0.42}, {0.4, 0.36}}, 0.7, "fairy", "warm"},
        {QUuid::createUuid(), display, {{0.56, 0.4}, {0.76, 0.5}, {0.96, 0.34}}, 0.3, "globe", "candy"},
    };
}

QImage layersPicture(Layer& root, double now) {
    QImage image = renderImage(root, 1, now);
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

int renderLayers(Layer& root, const QString& path, double now) { return writeRender(layersPicture(root, now), path); }

std::optional<QImage> painting(const QString& name) {
    (void)name; // no paintings are shipped yet: every background shows its own colour
    return std::nullopt;
}

QImage strandsPicture(const std::vector<ScreenInfo>& screens) {
    if (screens.empty()) return {};
    const LayerPtr root = Layer::make();
    root->setFrame(QRectF(QPointF(0, 0), pictureSize));
    root->setBackgroundColor(QColor(27, 42, 94));
    if (const std::optional<QImage> cabin = painting(QStringLiteral("cabin"))) {
        const LayerPtr picture = Layer::make();
        picture->setFrame(root->bounds());
        picture->setContents(*cabin);
        picture->setContentsGravity(Gravity::resizeAspectFill);
        root->addSublayer(picture);
    }
    const StrandLook steady{false, 1};
    std::vector<std::unique_ptr<StrandLayer>> layers;
    for (const Strand& s : sampleStrands(Strands::key(Strands::id(screens.front()), screens))) {
        auto layer = std::make_unique<StrandLayer>(*root);
        layer->show(StrandShape(s, pictureSize), fromRaw<Palette>(s.colors).value_or(Palette::classic), pictureSize.height(),
                    1, steady, Strands::seed(s.id));
        layers.push_back(std::move(layer));
    }
    return layersPicture(*root, 0);
}

int renderStrands(const QString& path) {
    Strands::scratch = true;
    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    if (screens.empty()) return 1;
    return writeRender(strandsPicture(screens), path);
}

} // namespace tw::Snapshot
