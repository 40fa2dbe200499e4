/*
 * Maps palettes and bulb styles to fixed colours for bulbs, wires and bows, and holds the shared
 * interface colours. The switches have no default, so a compiler can warn when a new case is left
 * out; the return after each one answers with the classic colour for a value outside the enum.
 */
#include "app/Look.h"

namespace tw {
namespace {
// The palettes differ in length, five colours here and two for candy, so an index must be kept
// within the span's own size. The arrays are static, so the spans stay valid.
constexpr RGB classicColors[] = {RGB::bytes(242, 70, 58), RGB::bytes(255, 176, 46), RGB::bytes(47, 203, 110),
                                 RGB::bytes(61, 123, 255), RGB::bytes(242, 72, 155)};
constexpr RGB warmColors[] = {RGB::bytes(255, 195, 122), RGB::bytes(255, 180, 99), RGB::bytes(255, 212, 154)};
constexpr RGB candyColors[] = {RGB::bytes(242, 61, 61), RGB::bytes(255, 241, 222)};
constexpr RGB frostColors[] = {RGB::bytes(234, 246, 255), RGB::bytes(140, 200, 255), RGB::bytes(185, 180, 255),
                               RGB::bytes(111, 227, 240)};
constexpr RGB goldColors[] = {RGB::bytes(255, 180, 60), RGB::bytes(255, 210, 122), RGB::bytes(255, 230, 181)};
} // namespace

std::span<const RGB> colors(Palette palette) {
    switch (palette) {
    case Palette::classic: return classicColors;
    case Palette::warm: return warmColors;
    case Palette::candy: return candyColors;
    case Palette::frost: return frostColors;
    case Palette::gold: return goldColors;
    }
    return classicColors;
}

RGB cordColor(Palette palette, BulbStyle style) {
    // The bulb style decides first, and only classic bulbs go on to the palette: warm gives 23,
    // 24, 26 with globe bulbs but 30, 42, 32 with classic ones.
    switch (style) {
    case BulbStyle::fairy: return RGB::bytes(185, 121, 74);
    case BulbStyle::globe: return palette == Palette::frost ? RGB::bytes(217, 222, 227) : RGB::bytes(23, 24, 26);
    case BulbStyle::classic: break;
    }
    switch (palette) {
    case Palette::classic: return RGB::bytes(28, 58, 38);
    case Palette::warm: return RGB::bytes(30, 42, 32);
    case Palette::candy: return RGB::bytes(32, 54, 38);
    case Palette::frost: return RGB::bytes(191, 201, 211);
    case Palette::gold: return RGB::bytes(46, 38, 22);
    }
    return RGB::bytes(28, 58, 38);
}

RGB ribbon(Palette palette) {
    switch (palette) {
    case Palette::classic: return RGB::bytes(200, 31, 44);
    case Palette::warm: return RGB::bytes(179, 36, 44);
    case Palette::candy: return RGB::bytes(200, 31, 44);
    case Palette::frost: return RGB::bytes(183, 207, 226);
    case Palette::gold: return RGB::bytes(200, 154, 60);
    }
    return RGB::bytes(200, 31, 44);
}

namespace Brand {
const QColor& red() {
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const QColor c(196, 43, 51);
    return c;
}
const QColor& ink() {
    static const QColor c(46, 27, 20);
    return c;
}
const QColor& cream() {
    static const QColor c(255, 251, 244);
    return c;
}
} // namespace Brand

} // namespace tw
