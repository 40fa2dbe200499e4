/*
 * Renders the control panel offscreen through viewPicture, lays the transparent result over opaque
 * grey and hands it to writeRender.
 */
#include "cli/PanelRender.h"

#include "cli/Output.h"
#include "panel/ControlPanel.h"

#include <QCoreApplication>
#include <QPainter>
#include <cmath>

namespace tw::Snapshot {

QImage panel(bool dark, double scale) {
    // Declared before the view, so it is destroyed after it and the fixed look covers the view's
    // whole life.
    const FixedLook look(dark);
    ControlPanel view(dark);
    view.opening();
    view.ensurePolished();
    QCoreApplication::sendPostedEvents();
    // The size hint counts only once polishing and queued events have settled fonts and layout.
    view.resize(view.sizeHint());
    const QImage content = viewPicture(view, scale);
    QImage image(content.size(), QImage::Format_ARGB32_Premultiplied);
    const float grey = dark ? 0.16f : 0.93f;
    image.fill(QColor::fromRgbF(grey, grey, grey));
    QPainter p(&image);
    p.drawImage(0, 0, content);
    return image;
}

int renderPanel(const QString& path, bool dark, bool twice) {
    return writeRender(panel(dark, renderScale(twice)), path);
}

} // namespace tw::Snapshot
