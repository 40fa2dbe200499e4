// The tray's colour read off a picture of the tray icon's place on the screen: whatever the
// picture's size and pixels, each channel of the answer is a value found at the picture's sides.
#include "platform/linux/StatusItem.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // A picture of up to 64 by 64 pixels, filled from the rest of the input.
    const int w = data[0] % 65, h = data[1] % 65;
    QImage shot(w, h, QImage::Format_RGB32);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (!shot.isNull()) {
        std::memset(shot.bits(), 0, shot.sizeInBytes());
        std::memcpy(shot.bits(), data + 2, std::min(bytes, size - 2));
    }

    const QColor c = tw::colourAtSides(shot);
    if (shot.isNull()) {
        if (c.isValid()) __builtin_trap();
        return 0;
    }
    if (!c.isValid()) __builtin_trap();
    // Each channel is the value of some pixel in the two columns at each side.
    const int columns = std::min(2, (w + 1) / 2);
    bool red = false, green = false, blue = false;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < columns; ++i)
            for (int x : {i, w - 1 - i}) {
                const QRgb p = shot.pixel(x, y);
                red = red || qRed(p) == c.red();
                green = green || qGreen(p) == c.green();
                blue = blue || qBlue(p) == c.blue();
            }
    if (!red || !green || !blue) __builtin_trap();
    return 0;
}
