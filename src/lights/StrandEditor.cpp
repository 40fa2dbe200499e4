/*
 * Opens and closes the strand editor's windows and turns pointer positions into edits of the
 * store's list. Each edit copies the whole list, changes the copy and assigns it back; positions
 * first pass through the fraction rule, so the stored points stay within 0 ... 1. The hit test
 * only reads the strands it is given, and the strand and index it answers are what the point edits
 * take. Opening goes through two replaceable makers, so an editor without them becomes active with
 * no windows.
 */
#include "lights/StrandEditor.h"

#include "lights/EditPanel.h"
#include "lights/StrandBar.h"
#include "lights/StrandShape.h"
#include "platform/MainQueue.h"
#include "lights/Strands.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {

StrandEditor::StrandEditor(Parts parts) : strands_(parts.strands), screens_(parts.screens), pointer_(parts.pointer) {}

// self_ goes with the editor and is the only lasting strong reference, so the watch's callback
// then finds nothing to lock and does nothing.
StrandEditor::~StrandEditor() = default;

StrandEditor& StrandEditor::shared() {
    // Never destroyed, like the store it edits: its windows would otherwise outlive the application.
    static StrandEditor* editor = [] {
        auto* e = new StrandEditor(Parts{Strands::shared(), Screens::shared(), Pointer::shared()});
        // The makers keep the bare pointer e, which stays valid because this editor is never
        // destroyed.
        e->makePanel = [e](const ScreenInfo& screen, bool key) -> std::unique_ptr<Surface> {
            return std::make_unique<EditPanel>(EditView::Parts{*e, Strands::shared(), MainQueue::shared()}, screen, key);
        };
        e->makeBar = [e](const ScreenInfo& screen, bool) -> std::unique_ptr<Surface> {
            auto bar = std::make_unique<StrandBar>(StrandBar::Parts{*e, Strands::shared(), MainQueue::shared()});
            // Mapped after the edit panels, so it stands above them.
            bar->place(screen);
            return bar;
        };
        return e;
    }();
    return *editor;
}

void StrandEditor::begin() {
    if (active()) {
        if (!panels.empty()) panels.front()->forward();
        // After the panel, so the bar stays above it.
        if (bar) bar->forward();
        return;
    }
    active = true;
    strands_.on = true;
    strands_.editing = true;
    selected = std::nullopt;

    const std::vector<ScreenInfo> screens = ScreenInfo::from(screens_.displays());
    // The pointer's display: the first that holds the pointer, else the first of all.
    const QPointF at = pointer_.read().position;
    // Points into the local list, which therefore has to outlive the making of the bar. Null
    // without displays: the editor is then active but shows nothing.
    const ScreenInfo* here = screens.empty() ? nullptr : &screens.front();
    for (const ScreenInfo& s : screens)
        if (s.quartz.contains(at)) {
            here = &s;
            break;
        }
    // The pointer's display takes the keys (the first panel when none matches).
    std::size_t key = 0;
    for (std::size_t i = 0; here && i < screens.size(); ++i)
        if (Strands::id(screens[i]) == Strands::id(*here)) {
            key = i;
            break;
        }
    // A maker may answer null; that display is passed over, so an index into panels need not match
    // one into screens.
    for (std::size_t i = 0; i < screens.size() && makePanel; ++i)
        if (auto panel = makePanel(screens[i], i == key)) panels.push_back(std::move(panel));
    if (here && makeBar) bar = makeBar(*here, false);

    // The arrangement's watch cannot be undone: it is made once and acts only while open.
    if (!watching_) {
        watching_ = true;
        // A change of the arrangement closes the editor instead of moving its windows; the next
        // begin() builds them for the new displays.
        screens_.watch([weak = std::weak_ptr<StrandEditor*>(self_)] {
            if (auto self = weak.lock()) (*self)->end();
        });
    }
}

// Destroys the panels and the bar at once, so a handler running inside one of them has to put this
// call off until its event is over.
void StrandEditor::end() {
    if (!active()) return;
    active = false;
    panels.clear();
    bar.reset();
    selected = std::nullopt;
    strands_.rememberNext();
    strands_.editing = false;
    strands_.flush();
}

std::optional<Strand> StrandEditor::selectedStrand() const {
    if (!selected()) return std::nullopt;
    for (const Strand& s : strands_.all())
        if (s.id == *selected()) return s;
    return std::nullopt;
}

std::optional<QPointF> StrandEditor::fraction(QPointF p, QSizeF size) {
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return std::nullopt;
    // On a width of 1200, x = 300 gives 0.25 and x = -40 gives 0. The short-axis case also keeps a
    // zero length from being divided by. The finite check has to come first, since clamping does
    // not remove a NaN.
    auto axis = [](double v, double length) { return std::clamp(length < 1 ? v : v / length, 0.0, 1.0); };
    return QPointF(axis(p.x(), size.width()), axis(p.y(), size.height()));
}

QUuid StrandEditor::add(QPointF from, QPointF to, QSizeF size, const QString& display) {
    const std::optional<QPointF> a = fraction(from, size), b = fraction(to, size);
    std::vector<Strand> list = strands_.all();
    if (!a || !b || list.size() >= std::size_t(StrandCoding::maxStrands)) return {};
    Strand s{QUuid::createUuid(), display, {*a, *b}, strands_.nextSag(), rawValue(strands_.nextBulbs()),
             rawValue(strands_.nextColors())};
    list.push_back(s);
    // Stored before it is chosen, so whoever reacts to the choice already finds the strand in the
    // list.
    strands_.all = std::move(list);
    selected = s.id;
    return s.id;
}

StrandEditor::Spot StrandEditor::spot(QPointF p, const std::vector<Strand>& strands, QSizeF size,
                                      const std::optional<QUuid>& selected) {
    // The chosen strand first, the others in their order.
    std::vector<const Strand*> order;
    order.reserve(strands.size());
    for (const Strand& s : strands) order.push_back(&s);
    std::stable_partition(order.begin(), order.end(), [&](const Strand* s) { return selected && s->id == *selected; });

    // Tie points go before cords: one 12 pt away wins over a cord 3 pt away. The first strand in
    // order with a point in reach wins, even if a later strand has a nearer one; this keeps the
    // chosen strand's points takeable where strands overlap.
    for (const Strand* s : order) {
        int best = -1;
        double nearest = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < s->points.size(); ++i) {
            const QPointF q(s->points[i].x() * size.width(), s->points[i].y() * size.height());
            const double d = std::hypot(q.x() - p.x(), q.y() - p.y());
            if (d < nearest) {
                nearest = d;
                best = int(i);
            }
        }
        if (best >= 0 && nearest <= pointReach) return Spot::point(s->id, best);
    }
    Spot found;
    // The reach shrinks to the best distance so far. After a cord at 6 pt, the next must be nearer
    // than 6, so equal distances go to the earlier strand. With nothing in reach, nearest()
    // answers infinity and the test fails.
    double reach = cordReach;
    for (const Strand* s : order) {
        const StrandShape::Nearest n = StrandShape(*s, size).nearest(p, reach);
        if (n.distance < reach) {
            reach = n.distance;
            found = Spot::cord(s->id, n.span);
        }
    }
    return found;
}

void StrandEditor::removeSelected() {
    if (!selected()) return;
    std::vector<Strand> list = strands_.all();
    const QUuid id = *selected();
    std::erase_if(list, [&](const Strand& s) { return s.id == id; });
    strands_.all = std::move(list);
    selected = std::nullopt;
}

// The edit runs at most once and before this returns, so callers may capture their locals by
// reference.
void StrandEditor::change(const std::optional<QUuid>& id, const std::function<void(Strand&)>& edit) {
    if (!id) return;
    std::vector<Strand> list = strands_.all();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Strand& s) { return s.id == *id; });
    if (it == list.end()) return;
    edit(*it);
    // Written back even when nothing changed: the store saves only a list that did.
    strands_.all = std::move(list);
}

std::optional<int> StrandEditor::insertPoint(const QUuid& id, int span, QPointF at, QSizeF size, const QString& display) {
    const std::optional<QPointF> f = fraction(at, size);
    if (!f) return std::nullopt;
    std::optional<int> index;
    change(id, [&](Strand& s) {
        if (s.points.size() >= std::size_t(StrandCoding::maxPoints)) return;
        // A point on span 0 goes between points 0 and 1: it becomes index 1 and the old point 1
        // becomes 2. The clamp keeps a span outside the strand from inserting out of bounds.
        const int i = std::clamp(span + 1, 0, int(s.points.size()));
        s.points.insert(s.points.begin() + i, *f);
        s.display = display;
        index = i;
    });
    return index;
}

void StrandEditor::removePoint(const QUuid& id, int index) {
    change(id, [&](Strand& s) {
        if (s.points.size() >= 3 && index >= 0 && index < int(s.points.size())) s.points.erase(s.points.begin() + index);
    });
}

void StrandEditor::move(const QUuid& id, int point, QPointF to, QSizeF size, const QString& display) {
    const std::optional<QPointF> f = fraction(to, size);
    if (!f) return;
    change(id, [&](Strand& s) {
        if (point < 0 || point >= int(s.points.size())) return;
        s.points[std::size_t(point)] = *f;
        // A strand has one display for all its points: the others keep their fractions, which now
        // count on this one.
        s.display = display;
    });
}

void StrandEditor::shift(const QUuid& id, QPointF by, QSizeF size, const QString& display) {
    // The zero position is always finite, so fraction() here tests the size alone.
    if (!std::isfinite(by.x()) || !std::isfinite(by.y()) || !fraction({}, size)) return;
    // Past any display either way, and far from overflowing when added to a position.
    constexpr double far = 1e12;
    by = QPointF(std::clamp(by.x(), -far, far), std::clamp(by.y(), -far, far));
    change(id, [&](Strand& s) {
        // Holding each point on its own can change the strand's form: on a width of 1000, points
        // at 0.5 and 0.9 moved by 200 land on 0.7 and 1, and moving back by 200 gives 0.5 and 0.8.
        for (QPointF& q : s.points)
            q = *fraction(QPointF(q.x() * size.width(), q.y() * size.height()) + by, size);
        s.display = display;
    });
}

} // namespace tw
