// Cover pictures from players and web answers: whatever the bytes, decoding gives no picture or
// one of at most 600 pixels a side, one pixel a point.
#include "toys/CoverArt.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QImage image = tw::CoverArt::decode(bytes);
    if (image.isNull()) return 0;
    if (image.width() < 1 || image.height() < 1 || image.width() > tw::CoverArt::maxSide ||
        image.height() > tw::CoverArt::maxSide || image.devicePixelRatio() != 1.0)
        __builtin_trap();
    return 0;
}
