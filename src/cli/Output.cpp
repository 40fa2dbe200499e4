#include "cli/Output.h"

#include "cli/Snapshot.h"

#include "ui/Colors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>
#include <QImageWriter>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>

namespace tw::Snapshot {

int writeRender(const QImage& image, const QString& path) {
    // Written beside the target and renamed over it once whole: a render that is interrupted or
    // fails leaves the picture that was there before, never half a PNG.
    QSaveFile file(path);
    QImageWriter writer(&file, "png");
    QString reason;
    if (image.isNull()) {
        reason = QStringLiteral("there is no picture");
    } else if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else if (!writer.write(image)) {
        reason = writer.errorString();
    } else if (!file.flush() || !file.commit()) {
        // (A write cut short while the buffer is flushed on commit goes unnoticed by commit
        // itself: the short file would be renamed over the picture.)
        reason = file.errorString();
    }
    if (reason.isEmpty()) {
        printWrote(path);
        return 0;
    }
    QTextStream out(stdout);
    out << "failed: couldn't write " << path << ": " << reason << Qt::endl;
    return 1;
}

double renderScale(bool twice) {
    if (twice) return 2.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

FixedLook::FixedLook(bool dark) : palette_(QApplication::palette()), font_(QApplication::font()) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(ui::fixedPalette(dark));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
}

FixedLook::~FixedLook() {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
}

QImage viewPicture(QWidget& view, double scale) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QCoreApplication::sendPostedEvents();
    QImage image(QSize(int(std::ceil(view.width() * scale)), int(std::ceil(view.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace tw::Snapshot
