/*
 * Remembers where a desktop panel stands as distances to the edges of each display's visible
 * frame, and turns them back into an origin when the panel is shown or the displays change. `save`
 * and `settle` measure a frame and write the record; `origin` reads it, or converts the older
 * record, and lays the place out on the home display or the first one. `measured` and `laidOut`
 * are inverses as long as the card fits the frame, so a change to one needs the same change in the
 * other. The store and the list of displays are replaceable globals, asked anew for every
 * operation.
 */
#include "desk/DeskSpot.h"

#include "app/Geometry.h"
#include "app/ScreenInfo.h"
#include "platform/Screens.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace tw {
namespace {

// Not owned: whoever sets a store must keep it alive until it is replaced or reset.
DeskStore* replacedStore = nullptr;
std::function<std::vector<DeskSpot::Display>()> replacedDisplays;

// Half-open, as a display's frame is: a point on the shared edge of two displays side by side
// belongs to the one on the right (or above) only.
bool holds(const QRectF& r, QPointF p) { return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom(); }

double area(const QRectF& a, const QRectF& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    return w > 0 && h > 0 ? w * h : 0;
}

// An edge wins only when the card is more than twice as near to it as to the opposite edge.
DeskSpot::Anchor chosen(double low, double high) {
    // Distances 10 and 30 choose low, since 30 > 20; 10 and 15 choose middle. Two zeros also give
    // middle, as neither comparison is strict enough to pass.
    if (high > 2 * low) return DeskSpot::Anchor::low;
    if (low > 2 * high) return DeskSpot::Anchor::high;
    return DeskSpot::Anchor::middle;
}

// One axis of a place laid out: the distance from the visible frame's low edge.
double along(double low, double high, DeskSpot::Anchor anchor, double room) {
    double d = 0;
    switch (anchor) {
    case DeskSpot::Anchor::low: d = low; break;
    case DeskSpot::Anchor::high: d = room - high; break;
    // Keeps the share of free room: 100 and 300 in a room of 800 give 200. When the distances add
    // up to 1 or less there is no usable share, and the card is centred.
    case DeskSpot::Anchor::middle: d = low + high > 1 ? low * room / (low + high) : room * 0.5; break;
    }
    if (!(d >= 0)) d = 0; // negative or not a number
    // A distance kept from a larger display can exceed the room here; the limit holds the card
    // inside the frame.
    return std::min(d, room);
}

// Reads the six numbers in the order `write` stores them: left, bottom, right, top, then the two
// anchors. One bad number or unknown anchor rejects the whole place, while a negative distance is
// raised to 0.
std::optional<DeskSpot::Place> placeFrom(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    const QJsonArray a = value.toArray();
    if (a.size() != 6) return std::nullopt;
    double n[6];
    for (int i = 0; i < 6; ++i) {
        if (!a[i].isDouble()) return std::nullopt;
        n[i] = a[i].toDouble();
        // A distance no double arithmetic can lay out is no distance at all.
        if (!std::isfinite(n[i])) return std::nullopt;
    }
    const auto x = DeskSpot::anchor(n[4]), y = DeskSpot::anchor(n[5]);
    if (!x || !y) return std::nullopt;
    return DeskSpot::Place{std::max(n[0], 0.0), std::max(n[1], 0.0), std::max(n[2], 0.0), std::max(n[3], 0.0), *x, *y};
}

} // namespace

// These numbers are in stored records, and `anchor` accepts only them; changing one makes existing
// places unreadable.
double DeskSpot::rawValue(Anchor a) {
    switch (a) {
    case Anchor::low: return 0;
    case Anchor::middle: return 0.5;
    case Anchor::high: return 1;
    }
    return 0;
}

std::optional<DeskSpot::Anchor> DeskSpot::anchor(double raw) {
    if (raw == 0) return Anchor::low; // -0 compares equal to 0
    if (raw == 0.5) return Anchor::middle;
    if (raw == 1) return Anchor::high;
    return std::nullopt;
}

DeskStore& DeskSpot::store() {
    static SettingsDeskStore settings;
    return replacedStore ? *replacedStore : settings;
}

void DeskSpot::setStore(DeskStore* store) { replacedStore = store; }

std::vector<DeskSpot::Display> DeskSpot::displays() {
    if (replacedDisplays) return replacedDisplays();
    std::vector<Display> out;
    // A screen without a key is remembered by its number instead, so its place still has a name to
    // be stored under.
    for (const ScreenInfo& s : ScreenInfo::all())
        out.push_back({s.key.isEmpty() ? QString::number(s.id) : s.key, s.cocoa, s.visible});
    return out;
}

void DeskSpot::setDisplays(std::function<std::vector<Display>()> displays) { replacedDisplays = std::move(displays); }

void DeskSpot::follow(std::function<void()> action) { Screens::shared().watch(std::move(action)); }

std::optional<DeskSpot::Display> DeskSpot::display(const QRectF& rect, const std::vector<Display>& among) {
    const QPointF mid = rect.center();
    for (const Display& d : among)
        if (holds(d.frame, mid)) return d;
    // Reached when the midpoint lies on no display, as with a panel dragged mostly past an edge.
    // The strict comparison below lets the earlier display win a tie.
    const Display* best = nullptr;
    double most = 0;
    for (const Display& d : among) {
        const double a = area(d.frame, rect);
        if (a > most) {
            most = a;
            best = &d;
        }
    }
    if (!best) return std::nullopt;
    return *best;
}

std::optional<DeskSpot::Saved> DeskSpot::read() const {
    const std::optional<QJsonObject> record = store().dictionary(name);
    if (!record) return std::nullopt;
    const QJsonValue home = record->value(QStringLiteral("home"));
    const QJsonValue places = record->value(QStringLiteral("places"));
    if (!home.isString() || !places.isObject()) return std::nullopt;
    Saved saved{home.toString(), {}};
    const QJsonObject all = places.toObject();
    // An unreadable place is dropped alone, so the other displays keep theirs.
    for (auto it = all.begin(); it != all.end(); ++it)
        if (std::optional<Place> p = placeFrom(it.value())) saved.places.emplace(it.key(), *p);
    // `origin` looks up the home's place with `at`, which would throw if this were not ensured
    // here.
    if (!saved.places.contains(saved.home)) return std::nullopt;
    return saved;
}

void DeskSpot::write(const Saved& saved) const {
    QJsonObject places;
    for (const auto& [key, p] : saved.places)
        places.insert(key, QJsonArray{p.left, p.bottom, p.right, p.top, rawValue(p.x), rawValue(p.y)});
    store().set(QJsonObject{{QStringLiteral("home"), saved.home}, {QStringLiteral("places"), places}}, name);
}

// Measures the visible card, not the panel. With an inset of 20, a panel 240 wide at x = 80 in a
// frame from 0 to 1000 has left 100 and right 700. A card past an edge measures 0 there. The
// anchors keep their defaults, and the caller must set them.
DeskSpot::Place DeskSpot::measured(const QRectF& frame, const QRectF& v) const {
    const QRectF r = frame.adjusted(inset, inset, -inset, -inset);
    Place p;
    p.left = std::max(r.left() - v.left(), 0.0);
    p.bottom = std::max(r.top() - v.top(), 0.0);       // y runs up: top() is the lowest y
    p.right = std::max(v.right() - r.right(), 0.0);
    p.top = std::max(v.bottom() - r.bottom(), 0.0);
    return p;
}

QPointF DeskSpot::laidOut(const Place& p, QSizeF size, const QRectF& v) const {
    // The room is what the visible card leaves free, or 0 when it is larger than the frame. In the
    // example of `measured` it is 1000 - 200 = 800; a low anchor gives 100, and taking off the
    // inset returns x = 80.
    const double roomX = std::max(v.width() - (size.width() - 2 * inset), 0.0);
    const double roomY = std::max(v.height() - (size.height() - 2 * inset), 0.0);
    const double x = v.left() + along(p.left, p.right, p.x, roomX) - inset;
    const double y = v.top() + along(p.bottom, p.top, p.y, roomY) - inset;
    return {std::round(x), std::round(y)};
}

std::optional<DeskSpot::Saved> DeskSpot::migrated(QSizeF size, const std::vector<Display>& among) const {
    if (!legacy) return std::nullopt;
    const std::optional<QJsonArray> a = store().array(legacy->key);
    if (!a || a->size() != 2 || !(*a)[0].isDouble() || !(*a)[1].isDouble()) return std::nullopt;
    const double x = (*a)[0].toDouble();
    double y = (*a)[1].toDouble();
    // Places count from the bottom edge, so a record of the top edge is lowered by the panel's
    // height.
    if (legacy->top) y -= size.height();
    const QRectF r = QRectF(QPointF(x, y), size).adjusted(inset, inset, -inset, -inset);
    if (!finite(r)) return std::nullopt;
    // An older position whose card centre is on no connected display's visible frame is not
    // converted. Nothing is written then, so a later call can try again.
    const auto on = std::find_if(among.begin(), among.end(), [&](const Display& d) { return holds(d.visible, r.center()); });
    if (on == among.end()) return std::nullopt;
    Place p = measured(QRectF(QPointF(x, y), size), on->visible);
    p.x = chosen(p.left, p.right);
    p.y = chosen(p.bottom, p.top);
    Saved saved{on->key, {{on->key, p}}};
    // Once written, the new record is what `read` finds, so the conversion is not repeated. This
    // makes `origin` write to the store although it only answers a question.
    write(saved);
    return saved;
}

std::optional<QPointF> DeskSpot::origin(QSizeF size) const {
    const std::vector<Display> among = displays();
    if (among.empty()) return std::nullopt;
    std::optional<Saved> saved = read();
    if (!saved) saved = migrated(size, among);
    if (!saved) return std::nullopt;
    for (const Display& d : among)
        if (d.key == saved->home) return laidOut(saved->places.at(saved->home), size, d.visible);
    // The home display is not connected. The first display's own place is preferred; without one,
    // the home's distances are applied to its frame. The record stays as it is, so the panel can
    // return home later.
    const Display& first = among.front();
    if (auto own = saved->places.find(first.key); own != saved->places.end()) return laidOut(own->second, size, first.visible);
    return laidOut(saved->places.at(saved->home), size, first.visible);
}

void DeskSpot::save(const QRectF& frame, bool moved) const {
    const std::vector<Display> among = displays();
    if (among.empty() || !finite(frame)) return;
    const Display target = display(frame, among).value_or(among.front());
    // A new record names the target as home, and its place is added below, which keeps the rule
    // that a home has a place.
    Saved saved = read().value_or(Saved{target.key, {}});
    if (moved) saved.home = target.key;
    Place p = measured(frame, target.visible);
    const auto old = saved.places.find(target.key);
    // A resize must not change which edge the card holds to, even if it now stands nearer another.
    // Anchors are chosen only after a drop or for a display with no place yet.
    if (!moved && old != saved.places.end()) {
        p.x = old->second.x;
        p.y = old->second.y;
    } else {
        p.x = chosen(p.left, p.right);
        p.y = chosen(p.bottom, p.top);
    }
    saved.places[target.key] = p;
    write(saved);
}

void DeskSpot::settle(const QRectF& frame, Anchor x, Anchor y) const {
    // Keeps a place already remembered from being overwritten by first-run anchors. An unreadable
    // record counts as none and is replaced.
    if (read()) return;
    const std::vector<Display> among = displays();
    if (among.empty() || !finite(frame)) return;
    const Display target = display(frame, among).value_or(among.front());
    Place p = measured(frame, target.visible);
    p.x = x;
    p.y = y;
    write(Saved{target.key, {{target.key, p}}});
}

} // namespace tw
