/*
 * Draws one page of the workshop view off-screen in a fixed look and passes the image to the
 * shared writer, whose status is returned.
 */
#include "cli/StudioRender.h"

#include "cli/Output.h"
#include "ui/Colors.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <cmath>

namespace tw::Snapshot {

QImage studio(ElfStudioView::Page page, bool dark, double scale) {
    const FixedLook look(dark);
    ElfStudioView view(page, [] {});
    return viewPicture(view, scale);
}

int renderStudio(const QString& path, ElfStudioView::Page page, bool dark, bool twice) {
    return writeRender(studio(page, dark, renderScale(twice)), path);
}

} // namespace tw::Snapshot
