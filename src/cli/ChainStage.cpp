/*
 * Builds the layer tree a chain render starts from, advances chains and their light show frame by
 * frame, and paints the finished tree into an image. SettlingRun::frame must come before that
 * frame's steps, since step reads the time and the show's state that frame sets.
 */
#include "cli/ChainStage.h"

#include "gfx/Renderer.h"
#include "lights/Audio.h"
#include "lights/Lumvine.h"

#include <QColorSpace>
#include <QPainter>

namespace tw::Snapshot {

LayerPtr stageRoot(QSizeF size, const QImage& backdrop, double scale) {
    auto root = Layer::make();
    root->setBounds(QRectF(QPointF(0, 0), size));
    auto scene = Layer::make();
    scene->setFrame(root->bounds());
    scene->setContents(backdrop);
    scene->setContentsScale(scale);
    root->addSublayer(scene);
    return root;
}

SettlingRun::SettlingRun(Palette palette) : show_(AudioReactor::shared()), colourCount_(int(colors(palette).size())) {
    show_.rhythm = Rhythm::twinkle;
}

void SettlingRun::frame(int k) {
    // Multiplied out from k rather than added up, so no rounding error builds up over a run: frame
    // 45 is at 0.75 s.
    now_ = k * settleFrame;
    show_.update(settleFrame, now_ + 2);
}

void SettlingRun::step(Lumvine& chain, QPointF to, double swing) {
    chain.step(to, settleFrame, now_, swing, true);
    for (Bulb& b : chain.bulbs) b.bright = show_.level(b.seq, b.color, colourCount_, b.phase, b.speed);
}

QImage renderPicture(const LayerPtr& root, double scale, double now) {
    Renderer renderer(root, scale);
    renderer.damage(now);
    QImage image(renderer.size(), QImage::Format_ARGB32_Premultiplied);
    image.setColorSpace(QColorSpace::SRgb);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.paint(painter);
    painter.end();
    return image;
}

} // namespace tw::Snapshot
