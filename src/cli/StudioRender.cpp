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
    // The look of a render is the same on every desktop: one style, one palette, the fonts the
    // install script provides.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    QApplication::setPalette(ui::fixedPalette(dark));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));

    QImage image;
    {
        ElfStudioView view(page, [] {});
        // Laid out and polished as on screen, without a window being shown anywhere.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.show();
        QCoreApplication::sendPostedEvents();
        image = QImage(QSize(int(std::ceil(view.width() * scale)), int(std::ceil(view.height() * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        view.render(&image);
        image.setDevicePixelRatio(1);
    }

    QApplication::setPalette(palette);
    QApplication::setFont(font);
    return image;
}

int renderStudio(const QString& path, ElfStudioView::Page page, bool dark, bool twice) {
    return writeRender(studio(page, dark, renderScale(twice)), path);
}

} // namespace tw::Snapshot
