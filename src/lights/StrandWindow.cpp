#include "lights/StrandWindow.h"

#include "lights/Strands.h"

#include <QSet>

namespace tw {

StrandWindow::StrandWindow(const QRectF& frame, double scale)
    : host_(frame.toAlignedRect(), Overlay::Stacking::desk), frame_(frame) {
    (void)scale; // the window takes its pixel ratio from the display it lies on
}

StrandWindow::~StrandWindow() { layers.clear(); }

void StrandWindow::show(const std::vector<Strand>& strands, const QRectF& frame, double scale, const StrandLook& look) {
    Transaction transaction;
    if (frame != frame_) {
        frame_ = frame;
        host_.setFrame(frame.toAlignedRect());
    }
    QSet<QUuid> shown;
    for (const Strand& s : strands) shown.insert(s.id);
    for (auto it = layers.begin(); it != layers.end();) {
        if (!shown.contains(it->first))
            it = layers.erase(it);
        else
            ++it;
    }
    Layer& root = *host_.root();
    for (const Strand& s : strands) {
        std::unique_ptr<StrandLayer>& layer = layers[s.id];
        if (!layer) layer = std::make_unique<StrandLayer>(root);
        layer->container->setFrame(root.bounds());
        const Palette palette = fromRaw<Palette>(s.colors).value_or(Palette::classic);
        layer->show(StrandShape(s, frame.size()), palette, frame.height(), scale, look, Strands::seed(s.id));
    }
    if (!host_.overlay().isVisible()) host_.overlay().show();
}

void StrandWindow::close() {
    layers.clear();
    host_.overlay().hide();
}

bool StrandWindow::twinkling() const {
    for (const auto& [id, layer] : layers)
        if (layer->twinkling()) return true;
    return false;
}

std::vector<QRectF> StrandWindow::extents() const {
    std::vector<QRectF> out;
    for (const auto& [id, layer] : layers)
        if (!layer->extent.isEmpty()) out.push_back(layer->extent.translated(frame_.topLeft()));
    return out;
}

void StrandWindow::frame() {
    if (!covered) host_.frame();
}

} // namespace tw
