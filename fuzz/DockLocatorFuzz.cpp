// The Dock from what the desktop tells of its panels: the panels' frames and the space each one
// keeps free (other clients set both), read against displays of any scale. Whatever they say, a
// placement is a rectangle of finite numbers that is never turned inside out, on the Dock's own
// edge and on one of the displays; and a panel that keeps its space is placed inside itself.
#include "app/DockLocator.h"
#include "platform/DockSource.h"
#include "platform/memory/Memory.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace tw;

namespace {

// Reads the input as numbers, each a double taken whole from 8 bytes (so every value, NaN and
// infinities included, can come), or a small count from one byte.
struct Bytes {
    const uint8_t* p;
    size_t n;
    double number() {
        double v = 0;
        if (n >= sizeof v) {
            std::memcpy(&v, p, sizeof v);
            p += sizeof v;
            n -= sizeof v;
        } else {
            n = 0;
        }
        return v;
    }
    int count(int most) {
        if (n == 0) return 0;
        const int v = *p % (most + 1);
        ++p;
        --n;
        return v;
    }
};

bool finite(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

MemoryDockSource& source() {
    static MemoryDockSource s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DockSource::install(&source());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes in{data, size};
    std::vector<QRectF> frames;
    std::vector<ScreenInfo> screens;
    const int displays = in.count(3);
    for (int i = 0; i < displays; ++i) {
        ScreenInfo s;
        s.id = std::uint32_t(i + 1);
        s.quartz = QRectF(in.number(), in.number(), in.number(), in.number());
        s.cocoa = s.quartz;
        s.visible = QRectF(in.number(), in.number(), in.number(), in.number());
        s.scale = in.number();
        screens.push_back(s);
        frames.push_back(s.quartz);
    }
    std::vector<PanelWindow> panels(in.count(4));
    for (PanelWindow& p : panels) {
        p.frame = QRectF(in.number(), in.number(), in.number(), in.number());
        for (double& r : p.reserve) r = in.number();
    }

    const DockReading reading = dockAmong(panels, frames);
    source().reading = reading;
    const std::optional<DockLocator::Placement> placed = DockLocator::locate(screens);
    if (!placed) return 0;

    bool known = false;
    for (const ScreenInfo& s : screens) known = known || s.id == placed->screen;
    if (!known) __builtin_trap();
    if (reading.orientation != rawValue(placed->edge)) __builtin_trap();
    const QRectF& r = placed->rect;
    // Finite where what it was found from is finite.
    if (reading.rect && finite(*reading.rect) && !finite(r)) __builtin_trap();
    // Inside the panel, for panels of the sizes X can describe (a coordinate is 16 bits there):
    // far beyond them, the trims are lost below a double's precision.
    const QRectF panel = reading.rect.value_or(QRectF());
    const bool measurable = std::abs(panel.x()) < 1e6 && std::abs(panel.y()) < 1e6 && std::abs(panel.width()) < 1e6 &&
                            std::abs(panel.height()) < 1e6;
    if (reading.reserved >= 16 && measurable) {
        if (r.width() < 0 || r.height() < 0) __builtin_trap();
        const double e = 1e-6;
        if (r.left() < panel.left() - e || r.top() < panel.top() - e || r.right() > panel.right() + e ||
            r.bottom() > panel.bottom() + e)
            __builtin_trap();
    }
    return 0;
}
