/*
 * Draws the director panel without a window on screen: the fixed look is set up before the view is
 * made, sized and pictured.
 */
#include "cli/DirectorRender.h"

#include "cli/Output.h"
#include "panel/DirectorView.h"

#include <QPainter>

namespace tw::Snapshot {

QImage director(bool dark, double scale) {
    const FixedLook look(dark);
    DirectorPreview view;
    view.resize(DirectorView::width, DirectorView::height);
    return viewPicture(view, scale);
}

int renderDirector(const QString& path, bool dark, bool twice) { return writeRender(director(dark, renderScale(twice)), path); }

} // namespace tw::Snapshot
