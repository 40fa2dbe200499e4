/*
 * Turns pictures, layer trees and widgets into PNG files and reports the outcome on standard
 * output. A layer tree goes from renderLayers through layersPicture to writeRender, then writePng,
 * pngBytes and writeWhole; a reason for failure travels back up and ends as a printed line and
 * status 1. Widgets are painted by viewPicture, with a FixedLook alive around both their
 * construction and their painting, because style, palette and font belong to the whole
 * application.
 */
#include "cli/Output.h"

#include "cli/Snapshot.h"

#include "gfx/Renderer.h"
#include "ui/Colors.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <cmath>
#include <QImageWriter>
#include <QLayout>
#include <QSaveFile>
#include <QScreen>
#include <QTextStream>

namespace tw::Snapshot {

std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes) {
    // An early return discards the temporary file with `file`, whose destructor drops whatever was
    // not committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // (A write cut short while the buffer is flushed on commit goes unnoticed by commit itself:
    // the short file would be renamed over the old one.)
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) return file.errorString();
    return std::nullopt;
}

std::optional<QByteArray> pngBytes(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return std::nullopt;
    return bytes;
}

std::optional<QString> writePng(const QImage& image, const QString& path) {
    // Checked ahead of pngBytes, whose empty answer cannot tell a missing picture from a failed
    // encoding.
    if (image.isNull()) return QStringLiteral("there is no picture");
    const std::optional<QByteArray> png = pngBytes(image);
    if (!png) return QStringLiteral("the picture could not be encoded");
    return writeWhole(path, *png);
}

void printFailed(const QString& path, const QString& reason) {
    QTextStream out(stdout);
    out << "failed: couldn't write " << path << ": " << reason << Qt::endl;
}

int failedForNoDisplay() {
    QTextStream(stdout) << "failed: no display" << Qt::endl;
    return 1;
}

int writeRender(const QImage& image, const QString& path) {
    if (const std::optional<QString> reason = writePng(image, path)) {
        printFailed(path, *reason);
        return 1;
    }
    printWrote(path);
    return 0;
}

QImage layersPicture(Layer& root, double now) {
    QImage image = renderImage(root, 1, now);
    // Tags the picture for the PNG; the pixel values stay as they are.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

int renderLayers(Layer& root, const QString& path, double now) { return writeRender(layersPicture(root, now), path); }

double renderScale(bool twice) {
    if (twice) return 2.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

FixedLook::FixedLook(bool dark) : palette_(QApplication::palette()), font_(QApplication::font()) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    // Set after the style, since changing the style resets the application's palette.
    QApplication::setPalette(ui::fixedPalette(dark));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
}

FixedLook::~FixedLook() {
    QApplication::setPalette(palette_);
    QApplication::setFont(font_);
}

QImage viewPicture(QWidget& view, double scale) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // The layout gives a top-level view its smallest size. Given before the window is made, it is
    // never handed to the offscreen platform, which keeps no size hints and says so on standard
    // error.
    view.ensurePolished();
    if (QLayout* layout = view.layout()) layout->activate();
    view.show();
    // Delivers layout and polish events still queued, so the size read next is the settled one.
    QCoreApplication::sendPostedEvents();
    // Rounded up so no edge is cut: 345 points at 1.25 make 431.25, so 432 pixels.
    QImage image(QSize(int(std::ceil(view.width() * scale)), int(std::ceil(view.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the view paints in points and fills the larger picture; it goes back to
    // 1 below, so callers can place the result pixel for pixel.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    view.render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

} // namespace tw::Snapshot
