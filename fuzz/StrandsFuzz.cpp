// The strands file: any bytes through the strand list's reader. What must hold: a list that was
// read stays within its bounds with every point on its display and every number finite; it
// writes, and reading what was written gives the same list; and laying out its bulbs on a
// display stays within the thousand a strand may carry, at finite places.
#include "lights/Strand.h"
#include "lights/StrandShape.h"

#include <cmath>
#include <cstdint>

namespace {

bool finite(QPointF p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const tw::StrandCoding::Decoded decoded = tw::StrandCoding::decode(bytes);
    if (!decoded.strands) {
        if (decoded.error.isEmpty()) __builtin_trap();
        return 0;
    }
    const std::vector<tw::Strand>& list = *decoded.strands;
    if (list.size() > std::size_t(tw::StrandCoding::maxStrands)) __builtin_trap();
    for (const tw::Strand& s : list) {
        if (s.points.size() > std::size_t(tw::StrandCoding::maxPoints) || !std::isfinite(s.sag)) __builtin_trap();
        for (const QPointF& p : s.points)
            if (!(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1)) __builtin_trap();
    }

    const std::optional<QByteArray> written = tw::StrandCoding::encode(list);
    if (!written) __builtin_trap();
    const tw::StrandCoding::Decoded again = tw::StrandCoding::decode(*written);
    if (!again.strands || !(*again.strands == list)) __builtin_trap();

    std::vector<tw::StrandShape::Bulb> bulbs;
    std::vector<QPointF> line;
    for (const tw::Strand& s : list) {
        const tw::StrandShape shape(s, QSizeF(3840, 2160));
        shape.bulbs(bulbs, line);
        if (bulbs.size() > std::size_t(tw::StrandShape::maxBulbs)) __builtin_trap();
        for (const tw::StrandShape::Bulb& b : bulbs)
            if (!finite(b.at) || !std::isfinite(b.slope)) __builtin_trap();
        if (!s.points.empty() && !std::isfinite(shape.nearest(s.points.front()).distance) && s.points.size() > 1)
            __builtin_trap();
    }
    return 0;
}
