#include "platform/x11/X11Decode.h"

#include "platform/WindowList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tw::x11 {

std::size_t itemCount(const PropertyValue& v) {
    if (v.format != 32 || v.type == 0) return 0;
    return v.bytes.size() / 4;
}

std::uint32_t item(const PropertyValue& v, std::size_t i) {
    // Copied out: the bytes need not be aligned for a 32-bit read.
    std::uint32_t out = 0;
    std::memcpy(&out, v.bytes.data() + 4 * i, 4);
    return out;
}

std::optional<Extents> frameExtents(const PropertyValue& v) {
    if (itemCount(v) < 4) return std::nullopt;
    double e[4];
    for (std::size_t i = 0; i < 4; ++i) {
        // A frame wider than any window manager draws is not believed at all: the client area
        // alone is then the better guess of where the window stands.
        e[i] = item(v, i);
        if (e[i] > maxExtent) return std::nullopt;
    }
    return Extents{e[0], e[1], e[2], e[3]};
}

std::optional<Strut> strut(const PropertyValue& partial, const PropertyValue& plain, QSizeF desktop) {
    const double w = std::max(desktop.width(), 0.0), h = std::max(desktop.height(), 0.0);
    // Along the left and right edges the stretch runs down the rows, along the top and bottom
    // across the columns: the last of them is the furthest a stretch reaches.
    const double across[4] = {std::max(h - 1, 0.0), std::max(h - 1, 0.0), std::max(w - 1, 0.0), std::max(w - 1, 0.0)};
    const double deep[4] = {w, w, h, h};
    Strut s;
    if (itemCount(partial) >= 12) {
        for (int e = 0; e < 4; ++e) {
            s.reserve[e] = std::min<double>(item(partial, e), deep[e]);
            s.start[e] = std::min<double>(item(partial, 4 + 2 * e), across[e]);
            s.end[e] = std::min<double>(item(partial, 5 + 2 * e), across[e]);
            if (s.end[e] < s.start[e]) s.reserve[e] = s.start[e] = s.end[e] = 0;
        }
        return s;
    }
    if (itemCount(plain) >= 4) {
        for (int e = 0; e < 4; ++e) {
            s.reserve[e] = std::min<double>(item(plain, e), deep[e]);
            s.start[e] = 0;
            s.end[e] = across[e];
        }
        return s;
    }
    return std::nullopt;
}

int windowLevel(const PropertyValue& types, const WindowTypeAtoms& a) {
    const std::size_t n = itemCount(types);
    // The list runs from the most to the least specific, and a type of another desktop's own
    // may come first.
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t t = item(types, i);
        if (t == 0) continue;
        if (t == a.desktop) return WindowLevel::desktopIcon;
        if (t == a.dock) return WindowLevel::dock;
        if (t == a.normal || t == a.dialog || t == a.utility) return WindowLevel::normal;
        if (std::find(std::begin(a.floating), std::end(a.floating), t) != std::end(a.floating))
            return WindowLevel::floating;
    }
    // A managed window without a type is a normal window (or a dialog, when transient).
    return WindowLevel::normal;
}

WindowStates windowStates(const PropertyValue& states, std::uint32_t hiddenAtom, std::uint32_t fullscreenAtom,
                          std::uint32_t belowAtom) {
    WindowStates out;
    const std::size_t n = itemCount(states);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t s = item(states, i);
        if (s == 0) continue;
        out.hidden = out.hidden || s == hiddenAtom;
        out.fullscreen = out.fullscreen || s == fullscreenAtom;
        out.below = out.below || s == belowAtom;
    }
    return out;
}

int listedLevel(int typeLevel, const WindowStates& states) {
    return typeLevel == WindowLevel::normal && states.below ? WindowLevel::desktopThing : typeLevel;
}

std::optional<std::uint32_t> desktopNumber(const PropertyValue& v) {
    if (itemCount(v) < 1) return std::nullopt;
    return item(v, 0);
}

std::int32_t processId(const PropertyValue& v) {
    if (itemCount(v) < 1) return 0;
    const std::uint32_t pid = item(v, 0);
    return pid >= 1 && pid <= maxPid ? static_cast<std::int32_t>(pid) : 0;
}

std::optional<double> opacity(const PropertyValue& v) {
    if (itemCount(v) < 1) return std::nullopt;
    // Read at single precision, as window-list alphas are: a client that truncated
    // 0.05 * 0xFFFFFFFF still reads as 0.05, not as a hair below it. Rounding to single
    // precision can reach just past 1.
    return std::min(static_cast<double>(static_cast<float>(item(v, 0) / 4294967295.0)), 1.0);
}

QString ownerName(const PropertyValue& wmClass) {
    if (wmClass.format != 8 || wmClass.type == 0) return {};
    const auto* v = reinterpret_cast<const char*>(wmClass.bytes.data());
    const std::size_t len = wmClass.bytes.size();
    // "instance\0class\0": the class names the application.
    const void* end = len ? std::memchr(v, '\0', len) : nullptr;
    if (!end) return {};
    const char* cls = static_cast<const char*>(end) + 1;
    const std::size_t room = std::min<std::size_t>(v + len - cls, maxNameBytes);
    const void* stop = room ? std::memchr(cls, '\0', room) : nullptr;
    const std::size_t n = stop ? static_cast<const char*>(stop) - cls : room;
    return QString::fromUtf8(cls, static_cast<qsizetype>(n));
}

std::optional<QRectF> windowFrame(QRectF client, std::optional<Extents> frame, std::optional<Extents> shadow,
                                  QSizeF desktop) {
    if (!std::isfinite(client.x()) || !std::isfinite(client.y()) || !std::isfinite(client.width()) ||
        !std::isfinite(client.height()) || !(client.width() > 0) || !(client.height() > 0))
        return std::nullopt;
    if (!std::isfinite(desktop.width()) || !std::isfinite(desktop.height())) return std::nullopt;
    QRectF r = client;
    if (frame) r.adjust(-frame->left, -frame->top, frame->right, frame->bottom);
    // Client-side decorations draw their shadow inside the window; the frame the user sees lies
    // within it, unless the shadow would leave nothing.
    if (shadow && shadow->left + shadow->right < r.width() && shadow->top + shadow->bottom < r.height())
        r.adjust(shadow->left, shadow->top, -shadow->right, -shadow->bottom);
    const QRectF desk = QRectF(QPointF(0, 0), desktop).adjusted(-deskMargin, -deskMargin, deskMargin, deskMargin);
    const QRectF cut = r.intersected(desk);
    if (!(cut.width() > 0) || !(cut.height() > 0)) return std::nullopt;
    return cut;
}

} // namespace tw::x11
