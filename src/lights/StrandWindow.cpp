#include "lights/StrandWindow.h"

#include "lights/Strands.h"

#include <QSet>

namespace tw {

namespace {

// The window's rectangle: the display's, one point taller at the top. A window without a frame
// that fills its display exactly is taken by the window manager (openbox) for a full-screen one,
// which it stacks above every window while no window has the focus; one point more keeps it a
// plain keep-below window. The point lies above the display (or at the foot of the one above,
// where nothing is drawn and every click passes), and the layers, whose origin is the window's
// bottom left, lie where they would without it.
QRect windowRect(const QRectF& display) { return display.toAlignedRect().adjusted(0, -1, 0, 0); }

} // namespace

StrandWindow::StrandWindow(const QRectF& frame, double scale)
    : host_(windowRect(frame), Overlay::Stacking::desk), frame_(frame) {
    (void)scale; // the window takes its pixel ratio from the display it lies on
}

StrandWindow::~StrandWindow() { layers.clear(); }

void StrandWindow::show(const std::vector<Strand>& strands, const QRectF& frame, double scale, const StrandLook& look) {
    Transaction transaction;
    if (frame != frame_) {
        frame_ = frame;
        host_.setFrame(windowRect(frame));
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
