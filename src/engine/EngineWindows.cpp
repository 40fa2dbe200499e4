// The bulb chains on windows: one per decorated window, made when the window first shows, re-laid
// when it changes size or the look changes, carried along when it moves, faded out when it goes,
// and drawn in its display's overlay with the windows in front of it cut out.
#include "engine/Engine.h"

#include "app/Geometry.h"
#include "app/OverlayHost.h"
#include "app/Prefs.h"
#include "lights/LightShow.h"
#include "lights/LumvineLayer.h"

#include <algorithm>

namespace tw {
namespace {

// A chain whose window went is gone this long after it began fading: the layer's fade-out takes
// 0.3 s.
constexpr double retireAfter = 0.32;
// Room around a window's rectangle for swinging bulbs and drapes.
constexpr double maskSide = 340;
constexpr double maskAbove = 120;
// Chains of front windows cover the chains behind them.
constexpr double frontZ = 1000;

bool sameSize(const QSizeF& a, const QSizeF& b) { return a.width() == b.width() && a.height() == b.height(); }

} // namespace

void Engine::updateWindows(const WindowSnapshot& snap, bool on, double now, double dt, std::vector<std::uint32_t>& drawn) {
    const Prefs& p = prefs_;
    const int colorCount = static_cast<int>(colors(p.palette()).size());
    const LumvineKind kind = LumvineKind::window(p.drape());
    const BulbStyle style = p.style();

    live_.clear();
    if (on) {
        for (const TrackedWindow& w : snap.decorated) {
            live_.push_back(w.id);
            const auto found = lumvines.find(w.id);
            if (found != lumvines.end()) {
                Lumvine& c = found->second;
                // A chain fading out comes back when its window returns.
                c.dying.reset();
                if (!sameSize(c.size, w.frame.size()) || !(c.kind == kind) || c.style != style ||
                    c.colorCount != colorCount) {
                    c.origin = w.frame.topLeft();
                    c.rebuild(w.frame.size(), kind, style, colorCount);
                }
                c.z = w.z;
                c.screen = w.screen;
                stepChain(c, w.frame.topLeft(), dt, now);
            } else {
                // Seeded by the window's number, a window always gets the same chain. It is first
                // stepped in the next update.
                Lumvine& c = lumvines
                                 .emplace(std::piecewise_construct, std::forward_as_tuple(w.id),
                                          std::forward_as_tuple(std::uint64_t(w.id), kind, style, w.frame.size(),
                                                                w.frame.topLeft(), colorCount, now))
                                 .first->second;
                c.z = w.z;
                c.screen = w.screen;
                lastActive = now;
            }
        }
    }

    for (auto it = lumvines.begin(); it != lumvines.end();) {
        Lumvine& c = it->second;
        if (std::find(live_.begin(), live_.end(), it->first) != live_.end()) {
            ++it;
            continue;
        }
        if (!c.dying) c.dying = now;
        if (now - *c.dying > retireAfter) {
            layers.erase(it->first); // its layer leaves the overlay with it
            it = lumvines.erase(it);
            continue;
        }
        ++it;
    }

    drawn.clear();
    const Palette palette = p.palette();
    const double brightness = p.brightness();
    // One transaction for every chain: the overlay then works out what changed once a frame, not
    // once a chain.
    Transaction t;
    for (auto& [id, c] : lumvines) {
        const auto s = std::find_if(screens.begin(), screens.end(), [&c = c](const ScreenInfo& d) { return d.id == c.screen; });
        if (s == screens.end()) continue;
        const auto o = overlays.find(c.screen);
        if (o == overlays.end()) continue;

        if (std::find(drawn.begin(), drawn.end(), s->id) == drawn.end()) drawn.push_back(s->id);
        lightChain(c, now, dt);

        // The layer is made in the display's overlay; one made for another display goes.
        auto entry = layers.find(id);
        if (entry != layers.end() && entry->second.screen != c.screen) {
            layers.erase(entry);
            entry = layers.end();
        }
        if (entry == layers.end())
            entry = layers.emplace(id, ChainLayer{c.screen, std::make_unique<LumvineLayer>(*o->second.host->root())}).first;
        LumvineLayer& layer = *entry->second.layer;
        layer.container->setZPosition(frontZ - c.z);

        // A fading chain keeps the mask it had.
        if (!c.dying) {
            if (maskFor(c, *s, snap))
                layer.setMask(std::span<const QRectF>(pieces_));
            else
                layer.setMask(std::nullopt);
        }
        layer.render(c, *s, palette, brightness, now);
    }
}

bool Engine::maskFor(const Lumvine& chain, const ScreenInfo& screen, const WindowSnapshot& snap) {
    const QRectF region = QRectF(chain.origin, chain.size).adjusted(-maskSide, -maskAbove, maskSide, maskAbove);
    const QRectF clip = region.intersected(screen.quartz);
    // The windows in front of the chain's window are the first `z` of the front-to-back list.
    holes_.clear();
    const std::size_t front = std::min<std::size_t>(std::max(chain.z, 0), snap.occluders.size());
    for (std::size_t i = 0; i < front; ++i)
        if (snap.occluders[i].intersects(clip)) holes_.push_back(snap.occluders[i]);
    if (holes_.empty()) return false;
    subtract(clip, holes_, pieces_);
    // Into the overlay's bottom-left coordinates.
    const QRectF& q = screen.quartz;
    for (QRectF& r : pieces_) r = QRectF(r.left() - q.left(), q.height() - (r.bottom() - q.top()), r.width(), r.height());
    return true;
}

namespace {

// The parts of a frame of `dt` seconds: one, unless the frame is longer than a stall of the busy
// pace lets a frame be (so only at the beat pace), then one per thirtieth of a second; none
// when the beat pace carried all of a short frame's time to the next.
int parts(double dt) {
    if (!(dt > 0)) return 0;
    return dt > 0.05 ? std::max(1, int(std::lround(dt * 30))) : 1;
}

} // namespace

void Engine::stepChain(Lumvine& chain, QPointF to, double dt, double now) {
    const Prefs& p = prefs_;
    const int n = parts(dt);
    const QPointF from = chain.origin;
    const double end = now - chainLag_;
    for (int k = 1; k <= n; ++k) {
        // A move is first seen by this frame, so it lands in the last part, as it would have in
        // the frame at 30 that first saw it.
        chain.step(k == n ? to : from, dt / n, end - dt * (1 - double(k) / n), p.swing(), p.breeze());
    }
}

void Engine::lightChain(Lumvine& chain, double now, double dt) {
    const int n = parts(dt);
    const double end = now - chainLag_;
    for (int k = 1; k <= n; ++k) light(chain, end - dt * (1 - double(k) / n), dt / n);
}

void Engine::light(Lumvine& chain, double now, double dt) {
    const double up = std::min(24 * dt, 1.0);
    const double down = std::min(7 * dt, 1.0);
    const int colors = chain.colorCount;
    // The show's time once for the chain, not a clock read for each bulb.
    const double when = show.time();
    for (Bulb& b : chain.bulbs) {
        const double level = show.levelAt(when, b.seq, b.color, colors, b.phase, b.speed);
        double target = 0;
        if (!chain.dying) {
            // The birth wave: bulb k starts 0.022 k s after the chain was made (never later than
            // 0.9 s) and comes up along a smooth step in 0.14 s.
            const double x = std::clamp((now - chain.born - std::min(0.022 * b.seq, 0.9)) / 0.14, 0.0, 1.0);
            target = level * x * x * (3 - 2 * x);
        }
        // Bulbs brighten about three times faster than they dim.
        b.bright += (target > b.bright ? up : down) * (target - b.bright);
    }
}

} // namespace tw
