// Other clients' window properties, made up byte by byte: every decoder must answer within its
// bounds whatever a property holds, and the visible frames worked out from any struts must stay
// within their displays.
#include "platform/WindowList.h"
#include "platform/x11/X11Decode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace tw;
using namespace tw::x11;

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// One property value: a format (mostly 32, as the decoders ask for), a type (mostly present) and
// bytes whose count need not be a whole number of items.
PropertyValue property(FuzzedDataProvider& in, std::vector<std::uint8_t>& store) {
    static constexpr std::uint8_t formats[] = {32, 32, 32, 8, 16, 0};
    PropertyValue v;
    v.format = in.PickValueInArray(formats);
    v.type = in.ConsumeBool() ? 0 : in.ConsumeIntegral<std::uint32_t>();
    store = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 80));
    v.bytes = store;
    return v;
}

// A rectangle as the server gives one (16-bit position, 16-bit size), or any doubles at all.
QRectF rect(FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        return QRectF(in.ConsumeIntegral<std::int16_t>(), in.ConsumeIntegral<std::int16_t>(),
                      in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>());
    return QRectF(in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(), in.ConsumeFloatingPoint<double>(),
                  in.ConsumeFloatingPoint<double>());
}

void checkExtents(const std::optional<Extents>& e) {
    if (!e) return;
    for (double side : {e->left, e->right, e->top, e->bottom}) check(side >= 0 && side <= maxExtent);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<std::uint8_t> a, b;
    const QSizeF desktop(in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>());

    const std::optional<Extents> frame = frameExtents(property(in, a));
    checkExtents(frame);
    const std::optional<Extents> shadow = frameExtents(property(in, a));
    checkExtents(shadow);

    const PropertyValue partial = property(in, a);
    const PropertyValue plain = property(in, b);
    const std::optional<Strut> s = strut(partial, plain, desktop);
    if (s) {
        for (int e = 0; e < 4; ++e) {
            const double deep = e < 2 ? desktop.width() : desktop.height();
            const double across = e < 2 ? desktop.height() : desktop.width();
            check(s->reserve[e] >= 0 && s->reserve[e] <= deep);
            check(s->start[e] >= 0 && s->end[e] >= s->start[e] && s->end[e] <= std::max(across - 1, 0.0));
        }
    }

    WindowTypeAtoms atoms;
    atoms.desktop = in.ConsumeIntegral<std::uint8_t>();
    atoms.dock = in.ConsumeIntegral<std::uint8_t>();
    atoms.normal = in.ConsumeIntegral<std::uint8_t>();
    for (std::uint32_t& f : atoms.floating) f = in.ConsumeIntegral<std::uint8_t>();
    const int level = windowLevel(property(in, a), atoms);
    check(level == WindowLevel::normal || level == WindowLevel::floating || level == WindowLevel::dock ||
          level == WindowLevel::desktopIcon);
    windowStates(property(in, a), in.ConsumeIntegral<std::uint8_t>(), in.ConsumeIntegral<std::uint8_t>(),
                 in.ConsumeIntegral<std::uint8_t>());
    desktopNumber(property(in, a));

    const std::int32_t pid = processId(property(in, a));
    check(pid == 0 || (pid >= 1 && static_cast<std::uint32_t>(pid) <= maxPid));
    if (const std::optional<double> alpha = opacity(property(in, a))) check(*alpha >= 0 && *alpha <= 1);
    check(ownerName(property(in, a)).size() <= maxNameBytes);

    // A window's frame: finite, never empty, and within the desktop grown by the margin.
    if (const std::optional<QRectF> bounds = windowFrame(rect(in), frame, shadow, desktop)) {
        const QRectF desk = QRectF(QPointF(0, 0), desktop).adjusted(-deskMargin, -deskMargin, deskMargin, deskMargin);
        check(finite(*bounds) && bounds->width() > 0 && bounds->height() > 0);
        check(bounds->left() >= desk.left() && bounds->top() >= desk.top() && bounds->right() <= desk.right() &&
              bounds->bottom() <= desk.bottom());
    }

    // Each display's visible frame lies within it, whatever the struts on the desktop.
    std::vector<QRectF> displays;
    for (int n = in.ConsumeIntegralInRange(0, 3); n > 0; --n)
        displays.emplace_back(in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>(),
                              in.ConsumeIntegral<std::uint16_t>(), in.ConsumeIntegral<std::uint16_t>());
    std::vector<Strut> struts;
    if (s) struts.push_back(*s);
    for (int n = in.ConsumeIntegralInRange(0, 2); n > 0; --n) {
        const PropertyValue more = property(in, a);
        if (const std::optional<Strut> t = strut(more, more, desktop)) struts.push_back(*t);
    }
    const std::vector<QRectF> visible = visibleFrames(displays, desktop, struts);
    check(visible.size() == displays.size());
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const QRectF& v = visible[i];
        const QRectF& d = displays[i];
        check(finite(v) && v.width() >= 0 && v.height() >= 0);
        check(v.left() >= d.left() && v.top() >= d.top() && v.left() + v.width() <= d.right() + 1e-9 &&
              v.top() + v.height() <= d.bottom() + 1e-9);
    }
    return 0;
}
