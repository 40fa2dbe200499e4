#include "cli/Output.h"

#include "cli/Snapshot.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QTextStream>

namespace tw::Snapshot {

int writeRender(const QImage& image, const QString& path) {
    QImageWriter writer(path, "png");
    if (!image.isNull() && writer.write(image)) {
        printWrote(path);
        return 0;
    }
    QTextStream out(stdout);
    out << "failed: couldn't write " << path << ": " << writer.errorString() << Qt::endl;
    return 1;
}

double renderScale(bool twice) {
    if (twice) return 2.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace tw::Snapshot
