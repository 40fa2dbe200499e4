#pragma once

#include "app/RawEnum.h"

#include <QColor>
#include <functional>
#include <span>

namespace tw {

enum class BulbStyle { classic, fairy, globe };
enum class Palette { classic, warm, candy, frost, gold };
enum class Rhythm { music, twinkle, steady };
enum class Drape { swags, drape, frame };
enum class DockLook { lumvine, strand };
enum class SnowAmount { light, snowy, blizzard };

template <> struct RawNames<BulbStyle> { static constexpr std::array names{"classic", "fairy", "globe"}; };
template <> struct RawNames<Palette> { static constexpr std::array names{"classic", "warm", "candy", "frost", "gold"}; };
template <> struct RawNames<Rhythm> { static constexpr std::array names{"music", "twinkle", "steady"}; };
template <> struct RawNames<Drape> { static constexpr std::array names{"swags", "drape", "frame"}; };
template <> struct RawNames<DockLook> { static constexpr std::array names{"lumvine", "strand"}; };
template <> struct RawNames<SnowAmount> { static constexpr std::array names{"light", "snowy", "blizzard"}; };

// A colour as three components from 0 to 1.
struct RGB {
    double r = 0, g = 0, b = 0;

    static constexpr RGB bytes(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
    // Component-wise: 0 and -0 compare equal.
    friend constexpr bool operator==(const RGB& a, const RGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    QColor color(double alpha = 1.0) const { return QColor::fromRgbF(float(r), float(g), float(b), float(alpha)); }
};

// The bulb colours of a palette, in order; bulbs pick theirs by index.
std::span<const RGB> colors(Palette palette);
// The wire colour of a chain or strand with these bulbs.
RGB cordColor(Palette palette, BulbStyle style);
// The colour of the bows.
RGB ribbon(Palette palette);

// The distance between neighbouring bulbs along a chain or a light strand, in points.
constexpr double spacing(BulbStyle style) {
    switch (style) {
    case BulbStyle::classic: return 35;
    case BulbStyle::fairy: return 16;
    case BulbStyle::globe: return 48;
    }
    return 35;
}

// The shared interface colours, sRGB and opaque.
namespace Brand {
const QColor& red();
const QColor& ink();
const QColor& cream();
} // namespace Brand

} // namespace tw

template <>
struct std::hash<tw::RGB> {
    std::size_t operator()(const tw::RGB& c) const noexcept {
        // Adding 0.0 turns -0 into +0, so values equal under == hash alike.
        std::size_t h = std::hash<double>{}(c.r + 0.0);
        h = h * 1'000'003u ^ std::hash<double>{}(c.g + 0.0);
        return h * 1'000'003u ^ std::hash<double>{}(c.b + 0.0);
    }
};
