#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QString>

class QWidget;

namespace tw::Snapshot {

// Writes a render as PNG and reports it: "wrote " and the path, status 0; or, when the file
// could not be written, "failed: " with the reason, status 1.
int writeRender(const QImage& image, const QString& path);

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

} // namespace tw::Snapshot
