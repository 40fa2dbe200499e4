#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>

#include <optional>

class QWidget;

namespace tw {
class Layer;
}

namespace tw::Snapshot {

// Writes `bytes` to `path` whole: into a file beside it that is renamed over it once complete,
// so an interrupted or failed write leaves what was there. Nothing on success, else why not.
std::optional<QString> writeWhole(const QString& path, const QByteArray& bytes);
// The picture encoded as PNG; nothing for a null picture or a failed encoding.
std::optional<QByteArray> pngBytes(const QImage& image);
// Writes a picture as a PNG file whole (as writeWhole does); nothing on success, else why not.
std::optional<QString> writePng(const QImage& image, const QString& path);
// The line that says a file could not be written: "failed: couldn't write PATH: REASON".
void printFailed(const QString& path, const QString& reason);

// Says why a mode that needs a display did nothing: "failed: no display" on standard output.
// Gives the status the mode ends with, 1.
int failedForNoDisplay();

// Writes a render as PNG and reports it: "wrote " and the path, status 0; or, when the file
// could not be written, "failed: " with the reason, status 1.
int writeRender(const QImage& image, const QString& path);

// A layer tree as an sRGB picture at one pixel a point of the root's bounds, as presented at
// `now`.
QImage layersPicture(Layer& root, double now = 0);
// A layer tree as a PNG at one pixel a point of the root's bounds, as presented at `now`; reports
// as writeRender does.
int renderLayers(Layer& root, const QString& path, double now = 0);

// The pixels per point of a render: 2 with "--2x", else the offscreen display's own.
double renderScale(bool twice);

// The same look on every desktop while a view is rendered: one style, the fixed light or dark
// palette, the fonts the install script provides; the application's own come back after.
class FixedLook {
public:
    explicit FixedLook(bool dark);
    ~FixedLook();
    FixedLook(const FixedLook&) = delete;
    FixedLook& operator=(const FixedLook&) = delete;

private:
    QPalette palette_;
    QFont font_;
};

// A view laid out and polished as on screen, without a window shown anywhere, painted at
// `scale` pixels a point on a transparent picture.
QImage viewPicture(QWidget& view, double scale);

// The light grey of a window's background that the renders stand the desk things on.
inline const QColor standardGrey(236, 236, 236);

} // namespace tw::Snapshot
