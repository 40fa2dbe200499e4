// The Dock's decoration: its own overlay just above the Dock and one bulb chain along it, either
// on the evergreen bough or as a plain string. The Dock is located only after the windows
// changed, or every second or so when no change is told of, because finding it means asking the
// desktop about its panels.
#include "engine/Engine.h"

#include "app/OverlayHost.h"
#include "app/Prefs.h"
#include "lights/LumvineLayer.h"
#include "platform/x11/Overlay.h"

#include <algorithm>
#include <limits>

namespace tw {
namespace {

// Every launch lays the same Dock chain.
constexpr std::uint64_t dockSeed = 3340;
// How long a placement is trusted before the Dock is located again, and how soon a Dock that
// was not found is looked for again.
constexpr double placedCheck = 2.5;
constexpr double unplacedCheck = 1.2;
// Room around the Dock in its overlay for the bough and the swinging bulbs.
constexpr double dockRoom = 70;
// Where the pointer may touch the chain: the bulbs swing far beyond the Dock's own rectangle.
constexpr double brushSide = 340;
constexpr double brushAbove = 120;
// The Dock chain is gone this long after it began fading: the layer's fade-out takes 0.3 s.
constexpr double dockRetireAfter = 0.32;
// Above anything else the Dock overlay may hold (the shelf's snow).
constexpr double dockZ = 2100;

// The overlay window's frame in the bottom-left coordinates of the displays, given H, the
// first display's height. The window's own frame, not the one asked for: the window takes whole
// points, and the root layer fills the window.
QRectF panelFrame(OverlayHost& host, double H) { return ScreenInfo::flipped(QRectF(host.overlay().geometry()), H); }

} // namespace

std::optional<Engine::DockLayout> Engine::layoutDock(const WindowSnapshot& snap, bool wanted, double now) {
    // Not wanted: the placement and the next check wait for the Dock to be wanted again.
    if (!wanted) return std::nullopt;

    if (now >= nextDockCheck) {
        // Told of every change of the windows (a panel's among them, its struts included), the
        // Dock is looked for again only after one (Engine::windowsChanged). Else the cadence is
        // decided by what was known before looking.
        nextDockCheck = windowsWatched_ ? std::numeric_limits<double>::infinity()
                                        : now + (dockPlacement ? placedCheck : unplacedCheck);
        dockPlacement = DockLocator::locate(screens);
        dockFound = dockPlacement.has_value();
    }
    if (!dockPlacement) return std::nullopt;
    const DockLocator::Placement& placed = *dockPlacement;
    // A full-screen window hides the Dock.
    if (snap.fullscreen.count(placed.screen)) return std::nullopt;
    const auto on = std::find_if(screens.begin(), screens.end(), [&](const ScreenInfo& s) { return s.id == placed.screen; });
    if (on == screens.end()) return std::nullopt;

    const double H = screens.front().quartz.height();
    const QRectF grown = ScreenInfo::flipped(placed.rect, H).adjusted(-dockRoom, -dockRoom, dockRoom, dockRoom);
    const QRect frame = ScreenInfo::flipped(grown, H).toAlignedRect();
    if (!dockOverlay) {
        // The overlay is shown by drawDock, once it carries something.
        dockOverlay = DisplayOverlay{std::make_unique<OverlayHost>(frame), grown, on->scale};
        dockOverlay->host->root()->setContentsScale(on->scale);
    } else {
        if (dockOverlay->wanted != grown) {
            dockOverlay->wanted = grown;
            dockOverlay->host->setFrame(frame);
        }
        if (dockOverlay->host->root()->contentsScale() != on->scale) {
            dockOverlay->scale = on->scale;
            dockOverlay->host->root()->setContentsScale(on->scale);
        }
    }

    const QRectF panel = panelFrame(*dockOverlay->host, H);
    return DockLayout{placed, *on, dockOverlay->host.get(), QPointF(panel.x() - on->cocoa.x(), panel.y() - on->cocoa.y())};
}

void Engine::drawDock(const std::optional<DockLayout>& layout, bool lights, std::optional<QPointF> pointer, double now,
                      double dt) {
    const std::optional<QPointF> previous = dockPointer;
    dockPointer = pointer;

    if (!layout) {
        retireDockLumvine(now, dt);
        if (!dockLumvine && dockOverlay && dockOverlay->host->overlay().isVisible()) dockOverlay->host->overlay().hide();
        return;
    }

    if (!lights) {
        retireDockLumvine(now, dt);
    } else {
        const Prefs& p = prefs_;
        const int colorCount = static_cast<int>(colors(p.palette()).size());
        const DockEdge edge = layout->placement.edge;
        const bool bough = p.dockLook() == DockLook::lumvine;
        const LumvineKind kind = bough ? LumvineKind::bough(edge) : LumvineKind::dock(edge);
        const BulbStyle style = p.style();
        // Either look hangs outside the Dock, clear of what it shows.
        const QRectF rect = Lumvine::dockRect(kind, layout->placement.rect);

        if (dockLumvine && !dockLumvine->dying) {
            Lumvine& c = *dockLumvine;
            // Unlike a window's chain, the Dock's is laid afresh when only its place changed: a
            // Dock moves only by being rearranged, never by a drag to be swung through.
            const bool same = c.size.width() == rect.width() && c.size.height() == rect.height() && c.kind == kind &&
                              c.style == style && c.colorCount == colorCount && c.origin.x() == rect.x() &&
                              c.origin.y() == rect.y();
            if (!same) {
                c.origin = rect.topLeft();
                c.rebuild(rect.size(), kind, style, colorCount);
            }
        } else {
            // A fading chain is replaced, with a new birth wave, not brought back.
            dockLayer.reset();
            dockLumvine = std::make_unique<Lumvine>(dockSeed, kind, style, rect.size(), rect.topLeft(), colorCount, now);
        }
        Lumvine& c = *dockLumvine;
        c.screen = layout->placement.screen;

        // Only the bough's bulbs stand free enough for the pointer to flick them.
        if (c.kind.type() == LumvineKind::Case::bough && previous && pointer) {
            const QRectF region = brushRegion(c);
            if ((region.contains(*pointer) || region.contains(*previous)) &&
                c.brush(*previous, *pointer, dt, p.swing()))
                lastActive = now;
        }

        stepChain(c, rect.topLeft(), dt, now);
        lightChain(c, now, dt);

        Layer& root = *layout->overlay->root();
        if (!dockLayer) {
            dockLayer = std::make_unique<LumvineLayer>(root);
            dockLayer->container->setZPosition(dockZ);
        }
        dockLayer->container->setFrame(root.bounds());
        dockLayer->steadyGlow = p.rhythm() == Rhythm::steady;

        Transaction t;
        dockLayer->render(c, layout->screen, p.palette(), p.brightness(), now, layout->offset);
    }

    Overlay& window = layout->overlay->overlay();
    const bool carries = dockLumvine || snow.hasSnow(dockSurfaceID);
    if (carries && !window.isVisible())
        window.show();
    else if (!carries && window.isVisible())
        window.hide();
}

QRectF Engine::brushRegion(const Lumvine& chain) {
    return QRectF(chain.origin, chain.size).adjusted(-brushSide, -brushAbove, brushSide, brushAbove);
}

void Engine::retireDockLumvine(double now, double dt) {
    if (!dockLumvine) return;
    Lumvine& c = *dockLumvine;
    if (!c.dying) c.dying = now;
    // Dimmed toward dark; a fading chain is neither stepped nor brushed.
    lightChain(c, now, dt);

    if (!screens.empty() && dockLayer && dockOverlay) {
        auto on = std::find_if(screens.begin(), screens.end(), [&](const ScreenInfo& s) { return s.id == c.screen; });
        if (on == screens.end()) on = screens.begin();
        const QRectF panel = panelFrame(*dockOverlay->host, screens.front().quartz.height());
        const Prefs& p = prefs_;
        Transaction t;
        dockLayer->render(c, *on, p.palette(), p.brightness(), now,
                          QPointF(panel.x() - on->cocoa.x(), panel.y() - on->cocoa.y()));
    }

    if (now - *c.dying > dockRetireAfter) {
        dockLumvine.reset();
        dockLayer.reset(); // its container leaves the overlay with it
    }
}

} // namespace tw
