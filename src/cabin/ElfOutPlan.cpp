// The outing's planner: what the standing elf does next. Exploring, he picks a place by weighted
// chance among the walkable stretches and finds the cheapest way there by walking, hopping and
// climbing, then naps, sits or looks about; lingering, he sits or looks a moment and turns home;
// going home, he finds a way to the cabin's door, or drops off an end toward it, or, boxed in
// for long, goes in where he stands.
//
// Every chance is a draw of `rng` taken in a fixed order, and everything the planner walks is a
// list in a fixed order: the same seed and the same world give the same plans.
#include "cabin/ElfOut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tw {
namespace {

// The cost of a stretch no move has reached yet; it fails the search's limit of 40, so such a
// stretch is never settled.
constexpr double planInf = std::numeric_limits<double>::infinity();

// With lo above hi this gives hi, where std::clamp would be undefined.
double planClamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Whether a stretch of another key, about as high, continues `h` past its right (or left) end.
bool planContinued(const std::vector<ElfOut::Seg>& segs, const ElfOut::Seg& h, bool right) {
    for (const ElfOut::Seg& g : segs) {
        // These are the heights and gaps that moves() crosses by plain walking: with h.hi at 500,
        // a neighbour starting from 498 to 514 continues it. homeAnyway does not take such an end
        // for an edge to drop from.
        if (g.key == h.key || std::abs(g.y - h.y) > 12) continue;
        if (right ? (h.hi - 2 <= g.lo && g.lo <= h.hi + 14) : (h.lo - 14 <= g.hi && g.hi <= h.lo + 2)) return true;
    }
    return false;
}

} // namespace

// One key can own several stretches, so the key alone does not say where he is: pos.x must lie in
// the stretch too, with a point of slack. Empty when he has no ledge, or when no stretch of it
// holds him.
std::optional<std::int64_t> ElfOut::standing(const std::vector<Seg>& segs) const {
    if (!ledge) return std::nullopt;
    for (std::size_t i = 0; i < segs.size(); ++i)
        if (segs[i].key == *ledge && segs[i].lo - 1 <= pos.x && pos.x <= segs[i].hi + 1) return std::int64_t(i);
    return std::nullopt;
}

// Plays the next step of the plan, or, with none left, makes a new plan by the intent and starts
// its first step. Each step leaves the plan before begin() gets it, as begin() may replan and
// clear the plan.
void ElfOut::think(double now) {
    if (!plan.empty()) {
        // The rest of an aimed hop's plan holds only where the hop was meant to land.
        if (hopTo_ && ledge != hopTo_) plan.clear();
        hopTo_.reset();
        if (!plan.empty()) {
            const Step next = plan.front();
            plan.erase(plan.begin());
            begin(next, now);
            return;
        }
    }
    hopTo_.reset();
    const std::vector<Seg>& list = segs();
    const std::optional<std::int64_t> here = standing(list);
    // An outing lasts at most four minutes.
    if (intent != Intent::home && outingStarted > 0 && now - outingStarted > 240) intent = Intent::home;
    // The four minutes are checked only with no plan left, so reaching them does not cut a plan
    // short here.
    switch (intent) {
    case Intent::home:
        if (ledge && ledge->is(Key::Case::cabin) && world.cabin) {
            const World::Cabin& c = *world.cabin;
            // Stops 6 points inside the cabin's ends: with lo 100, hi 200 and the door at 98 he
            // walks to 106.
            plan = {Step::walk(std::min(std::max(c.lo + 6, c.door), c.hi - 6)), Step::enter()};
        } else if (!here || fails >= 3) {
            // With no stretch to start from, or after three failed plans, no path is searched for.
            plan = homeAnyway(list, here);
        } else {
            const std::optional<World::Cabin> cabin = world.cabin;
            // The path ends with a walk toward the door but no enter step. Once it is used up he
            // stands on the cabin, and the next call takes the first branch, which enters.
            auto way = path(
                *here, list, [&list](std::int64_t i) { return list[std::size_t(i)].key.is(Key::Case::cabin); },
                [&cabin](const Seg& s) { return planClamp(cabin ? cabin->door : s.lo, s.lo, s.hi); });
            plan = way ? std::move(*way) : homeAnyway(list, here);
        }
        break;
    case Intent::linger:
        // Set before the pause is chosen, so he lingers once and the next plan leads home.
        intent = Intent::home;
        // The chance is drawn only on a window or a card; elsewhere the test stops before it and
        // the look takes the first draw. Reordering the conditions would shift every later draw.
        if (ledge && (ledge->is(Key::Case::window) || ledge->is(Key::Case::card)) && rng.unit() < 0.5)
            plan = {Step::sit(3 + 3 * rng.unit())};
        else
            plan = {Step::look(1.2 + 1.2 * rng.unit())};
        break;
    case Intent::explore: {
        if (now > outingEnds || visits >= wantVisits) {
            // The intent is home before the call, so it cannot come back to this case.
            intent = Intent::home;
            think(now);
            return;
        }
        // Counted before outing(), which allows a nap only while visits is 1. A visit that ends in
        // wandering counts too, so exploring ends even when no place can be reached.
        ++visits;
        std::optional<std::vector<Step>> there;
        if (here) there = outing(*here, list);
        if (there) {
            plan = std::move(*there);
        } else {
            const double x = wander(list, here);
            plan = {Step::walk(x), Step::look(1 + rng.unit())};
        }
        break;
    }
    }
    if (plan.empty()) plan.push_back(Step::look(1));
    note([&] {
        return QStringLiteral("think ") + QLatin1String(name(intent)) + QStringLiteral(" on ") +
               text(ledge) + QStringLiteral(" at ") + whole(pos.x) + QStringLiteral(": ") + text(plan);
    });
    const Step first = plan.front();
    plan.erase(plan.begin());
    begin(first, now);
}

// Turns a step into an act and the time it ends; a walk has a target instead of a time. Hops,
// drops and climbs down first become a pending record and a short look toward the target, while a
// climb up starts at once. step.x depends on the kind: a position for walk and hop, a direction
// for drop, seconds for sit, nap and look.
void ElfOut::begin(const Step& step, double now) {
    since = now;
    lookAt.reset();
    switch (step.kind) {
    case Step::Case::walk:
        act = Act::walk;
        walkTo = step.x;
        break;
    case Step::Case::hop: {
        // The surface may have gone since the plan was made.
        const auto s = surface(step.key);
        if (!s) {
            replan(now);
            return;
        }
        pendingHop = PendingHop{step.key, step.x};
        lookAt = Vec{step.x, s->y + 10};
        face = step.x >= pos.x ? 1 : -1;
        act = Act::look;
        until = now + 0.4;
        break;
    }
    case Step::Case::climb:
        if (step.up) {
            startClimb(step.key, step.side, true, now);
            break;
        }
        if (const Block* b = world.block(step.key)) {
            pendingClimb = PendingClimb{step.key, step.side};
            // Heights grow upward, so minY is the block's bottom: he looks down past the side he
            // will climb.
            lookAt = step.side < 0 ? Vec{b->box.minX - 40, b->box.minY} : Vec{b->box.maxX + 40, b->box.minY};
            face = step.side < 0 ? -1 : 1;
            act = Act::look;
            until = now + 0.5;
        } else {
            replan(now);
        }
        break;
    case Step::Case::drop:
        pendingDrop = step.x;
        lookAt = pos + Vec{70 * step.x, -260};
        face = step.x;
        act = Act::look;
        until = now + 0.55;
        break;
    case Step::Case::sit:
        act = Act::sit;
        until = now + step.x;
        break;
    case Step::Case::nap:
        act = Act::nap;
        until = now + step.x;
        break;
    case Step::Case::look:
        act = Act::look;
        until = now + step.x;
        break;
    case Step::Case::enter: {
        // Turns his x into the cabin's own measure, 1.2 points to the unit: with the frame's left
        // at 100 and pos.x at 212.8, at is 60 / 1.2 + 44 = 94. It stays empty when the hook gives
        // no cabin.
        std::optional<double> at;
        if (const auto c = hooks.cabin()) at = (pos.x - (c->frame.left() + 52.8)) / 1.2 + 44;
        goHome(0, at, true);
        break;
    }
    }
}

// Draws a place by weight, then a spot on it, and keeps the first that path() can reach, adding
// what he does there. Empty after four tries or when the candidates run out; think() then lets him
// wander.
std::optional<std::vector<ElfOut::Step>> ElfOut::outing(std::int64_t here, const std::vector<Seg>& segs) {
    struct Candidate {
        std::size_t seg;
        double weight;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const Seg& s = segs[i];
        if (std::int64_t(i) == here || s.low) continue;
        switch (s.key.kind) {
        // Wider windows draw him more: 300 points wide weighs 2.1, and from 900 points on the
        // weight stays at 3.1.
        case Key::Case::window: candidates.push_back({i, 1.6 + std::min((s.hi - s.lo) / 600, 1.5)}); break;
        case Key::Case::card: candidates.push_back({i, 1.4}); break;
        case Key::Case::dock: candidates.push_back({i, 3.0}); break;
        case Key::Case::floor:
        case Key::Case::cabin: break;
        }
    }
    for (int attempt = 0; attempt < 4 && !candidates.empty(); ++attempt) {
        double sum = 0;
        for (const Candidate& c : candidates) sum += c.weight;
        double r = rng.unit() * sum;
        // Weights are taken off the draw until it reaches zero: for 2.1, 1.4 and 3.0 a draw of 0.5
        // gives 3.25, then 1.15, then -0.25, so the second is picked. If rounding leaves a rest
        // after the last, the first stands.
        std::size_t pick = 0;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            r -= candidates[k].weight;
            if (r <= 0) {
                pick = k;
                break;
            }
        }
        const std::size_t goal = candidates[pick].seg;
        // Removed before the search, so an unreachable place is not drawn again and the next sum
        // leaves it out.
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
        const Seg& g = segs[goal];
        // Keeps the spot 30 points from the ends; a stretch narrower than 60 gives its middle.
        const double margin = std::min((g.hi - g.lo) / 2, 30.0);
        const double x = (g.lo + margin) + rng.unit() * ((g.hi - margin) - (g.lo + margin));
        auto steps = path(
            here, segs, [goal](std::int64_t i) { return std::size_t(i) == goal; }, [x](const Seg&) { return x; });
        if (!steps) continue;
        const double u1 = rng.unit();
        // On the first visit he naps with chance 0.22, sits with 0.33 and otherwise looks, strolls
        // and looks again. On later visits the nap's share goes to sitting.
        if (u1 < 0.22 && visits == 1) {
            steps->push_back(Step::nap(14 + 12 * rng.unit()));
        } else if (u1 < 0.55) {
            steps->push_back(Step::sit(4 + 5 * rng.unit()));
        } else {
            steps->push_back(Step::look(1.5 + 1.5 * rng.unit()));
            steps->push_back(Step::walk(g.lo + (g.hi - g.lo) * rng.unit()));
            steps->push_back(Step::look(1 + rng.unit()));
        }
        return steps;
    }
    return std::nullopt;
}

// A stroll of 60 to 200 points either way, held to the stretch: from 150 with draws 0.3 and 0.5 he
// aims for 20, and stops at lo if that is 100. Without a stretch he stays, and nothing is drawn.
double ElfOut::wander(const std::vector<Seg>& segs, std::optional<std::int64_t> here) {
    if (!here) return pos.x;
    const double u1 = rng.unit(), u2 = rng.unit();
    const double d = 60 + 140 * u2;
    const Seg& s = segs[std::size_t(*here)];
    return planClamp(u1 < 0.5 ? pos.x - d : pos.x + d, s.lo, s.hi);
}

// Dijkstra's search over the stretches, with moves() as the edges. Each stretch keeps one arrival
// point, that of its cheapest way so far, and its onward moves are costed from there. Empty when
// `here` is out of range or no goal costs less than 40.
std::optional<std::vector<ElfOut::Step>> ElfOut::path(std::int64_t here, const std::vector<Seg>& segs,
                                                       const std::function<bool(std::int64_t)>& goal,
                                                       const std::function<double(const Seg&)>& arrive) {
    const std::size_t n = segs.size();
    if (here < 0 || std::size_t(here) >= n) return std::nullopt;
    struct Node {
        double cost = planInf;
        double x = 0;
        bool done = false;
        std::int64_t from = -1;
        std::vector<Step> steps;
    };
    std::vector<Node> nodes(n);
    nodes[std::size_t(here)].cost = 0;
    nodes[std::size_t(here)].x = pos.x;
    std::vector<Move> out;
    for (;;) {
        std::int64_t i = -1;
        // The strict comparison lets the lower index win a tie, which keeps plans repeatable.
        for (std::size_t k = 0; k < n; ++k)
            if (!nodes[k].done && (i < 0 || nodes[k].cost < nodes[std::size_t(i)].cost)) i = std::int64_t(k);
        if (i < 0 || !(nodes[std::size_t(i)].cost < 40)) return std::nullopt;
        Node& at = nodes[std::size_t(i)];
        at.done = true;
        // Tested when a stretch is settled, not when first reached, so a cheaper way can still
        // replace a dearer one. If the start is the goal, the chain is empty and only the final
        // walk is left.
        if (goal(i)) {
            std::vector<std::int64_t> chain;
            for (std::int64_t k = i; k != here; k = nodes[std::size_t(k)].from) chain.push_back(k);
            std::vector<Step> steps;
            for (auto k = chain.rbegin(); k != chain.rend(); ++k) {
                const std::vector<Step>& s = nodes[std::size_t(*k)].steps;
                steps.insert(steps.end(), s.begin(), s.end());
            }
            const Seg& g = segs[std::size_t(i)];
            steps.push_back(Step::walk(planClamp(arrive(g), g.lo, g.hi)));
            return steps;
        }
        // moves() clears `out` each time, so its storage is reused and the steps moved out of it
        // below are not needed again. `at` stays valid because nodes never grows.
        moves(i, at.x, segs, out);
        for (Move& m : out) {
            Node& to = nodes[std::size_t(m.to)];
            if (to.done || !(at.cost + m.cost < to.cost)) continue;
            to.cost = at.cost + m.cost;
            to.x = m.arrive;
            to.from = i;
            to.steps = std::move(m.steps);
        }
    }
}

std::vector<ElfOut::Move> ElfOut::moves(std::int64_t from, double x, const std::vector<Seg>& segs) const {
    std::vector<Move> out;
    moves(from, x, segs, out);
    return out;
}

// Lists the ways off one stretch, starting at x: walking onto a neighbour, hopping, and climbing a
// solid block's side up or down. Each comes with its steps, its cost and the x where he arrives.
void ElfOut::moves(std::int64_t from, double x, const std::vector<Seg>& segs, std::vector<Move>& out) const {
    out.clear();
    const Seg& h = segs[std::size_t(from)];
    for (std::size_t j = 0; j < segs.size(); ++j) {
        if (std::int64_t(j) == from || segs[j].low) continue;
        const Seg& g = segs[j];
        if (std::abs(g.y - h.y) <= 12 && !(g.key == h.key)) {
            if (h.hi - 2 <= g.lo && g.lo <= h.hi + 14) {
                // Ends 3 points inside the neighbour. From x 340 to a neighbour starting at 510
                // the cost is 170 / 160 + 0.05, about 1.11.
                out.push_back({{Step::walk(g.lo + 3)}, std::abs(g.lo - x) / 160 + 0.05, std::int64_t(j), g.lo + 3});
                continue;
            }
            if (h.lo - 14 <= g.hi && g.hi <= h.lo + 2) {
                out.push_back({{Step::walk(g.hi - 3)}, std::abs(g.hi - x) / 160 + 0.05, std::int64_t(j), g.hi - 3});
                continue;
            }
        }
        if (const auto hp = hop(h, x, g)) {
            // From x 100, taking off at 260 and landing at 450 costs 1 + 1.2 + 0.5 = 2.7; a
            // landing more than 160 points lower adds 0.6.
            const double cost = std::abs(hp->from - x) / 160 + 1.2 + std::abs(hp->to - hp->from) / 380 + (g.y < h.y - 160 ? 0.6 : 0);
            out.push_back({{Step::walk(hp->from), Step::hop(g.key, hp->to)}, cost, std::int64_t(j), hp->to});
        }
    }
    // Whether the side at grip x is in sight from height y0 up to the top.
    const auto sideFree = [this](const Block& b, double gx, double y0) {
        // Probes every 48 points, from 10 above the start to 4 below the top: for a block from 100
        // to 250 seen from height 0, at 110, 158 and 206. A side too short for a probe counts as
        // free.
        for (double c = std::max(y0, b.box.minY) + 10; c < b.box.maxY - 4; c += 48)
            if (world.hidden({gx, c}, b.z)) return false;
        return true;
    };
    for (const Block& b : world.blocks) {
        if (!b.solid) continue;
        const Key& k = b.key;
        for (const std::int64_t side : {std::int64_t(-1), std::int64_t(1)}) {
            // fx is where he stands beside the block, 15 points out; gx is the grip, a point
            // inside its edge.
            const double fx = side < 0 ? b.box.minX - 15 : b.box.maxX + 15;
            const double gx = side < 0 ? b.box.minX + 1 : b.box.maxX - 1;
            if (!(h.key == k)) {
                // To climb up, the block's bottom may be at most 40 points above this stretch, its
                // top must be at least 70 above, and the foot of the side must lie on the stretch.
                if (!(h.y + 40 >= b.box.minY) || !(b.box.maxY - h.y >= 70) || !(h.lo <= fx && fx <= h.hi)) continue;
                if (!sideFree(b, gx, h.y)) continue;
                // He arrives 24 points in from the edge, so a stretch of the block's top must
                // cover that point.
                const double xt = side < 0 ? b.box.minX + 24 : b.box.maxX - 24;
                std::int64_t top = -1;
                for (std::size_t j = 0; j < segs.size(); ++j)
                    if (segs[j].key == k && segs[j].lo <= xt && xt <= segs[j].hi) {
                        top = std::int64_t(j);
                        break;
                    }
                if (top < 0 || segs[std::size_t(top)].low) continue;
                out.push_back({{Step::walk(fx), Step::climb(k, side, true)},
                               std::abs(fx - x) / 160 + 2 + (b.box.maxY - h.y) / 110,
                               top,
                               xt});
            } else {
                // To climb down, this stretch of the top must reach to 16 points from the edge.
                const double ex = side < 0 ? b.box.minX + 16 : b.box.maxX - 16;
                if (!(h.lo - 0.5 <= ex && ex <= h.hi + 0.5)) continue;
                std::int64_t land = -1;
                for (std::size_t j = 0; j < segs.size(); ++j) {
                    const Seg& g = segs[j];
                    if (g.key == k || !(g.lo <= fx && fx <= g.hi) || !(g.y < b.box.maxY - 70)) continue;
                    // Of the stretches under the side, the highest is the one he would come down
                    // on.
                    if (land < 0 || g.y > segs[std::size_t(land)].y) land = std::int64_t(j);
                }
                if (land < 0) continue;
                const Seg& L = segs[std::size_t(land)];
                // The block's bottom may be at most 214 points above the landing (64 + 150). A low
                // landing rules the climb out; no stretch beneath it is tried instead.
                if (!((b.box.minY - 64) - L.y <= 150) || !sideFree(b, gx, L.y) || L.low) continue;
                out.push_back({{Step::walk(ex), Step::climb(k, side, false)},
                               std::abs(ex - x) / 160 + 1.4 + (b.box.maxY - L.y) / 200,
                               land,
                               fx});
            }
        }
    }
}

// Finds a take-off on `a` and a landing on `b`, at most 160 points up or 320 down. Up to three
// candidates are tried, the shortest walk and leap first, and the first whose simulated flight
// lands on `b` is taken. Stretches that overlap sideways within 24 points of height give no
// candidate.
std::optional<ElfOut::Hop> ElfOut::hop(const Seg& a, double x, const Seg& b) const {
    const double dy = b.y - a.y;
    if (!(-320 <= dy && dy <= 160)) return std::nullopt;
    Hop candidates[3];
    int n = 0;
    if (b.lo >= a.hi) {
        candidates[n++] = {a.hi, std::min(b.lo + 26, b.hi)};
        candidates[n++] = {a.hi, std::min(b.lo + 70, b.hi)};
    } else if (a.lo >= b.hi) {
        candidates[n++] = {a.lo, std::max(b.hi - 26, b.lo)};
        candidates[n++] = {a.lo, std::max(b.hi - 70, b.lo)};
    } else if (dy > 24) {
        // Under a higher stretch: up from the middle of the overlap, or from 46 points outside an
        // end to 28 inside it. With b.lo at 300 that is from 254 to 328, if `a` reaches that far.
        const double m = (std::max(a.lo, b.lo) + std::min(a.hi, b.hi)) / 2;
        candidates[n++] = {std::min(std::max(a.lo, m), a.hi), std::min(std::max(b.lo + 20, m), b.hi - 20)};
        if (b.lo - 46 >= a.lo) candidates[n++] = {b.lo - 46, b.lo + 28};
        if (a.hi >= b.hi + 46) candidates[n++] = {b.hi + 46, b.hi - 28};
    } else if (dy < -24) {
        // Down past an end of `a`, where `b` reaches at least 40 points further: with a.hi 500 and
        // b.hi 540 he lands at 532, 8 points inside.
        if (b.hi >= a.hi + 40) candidates[n++] = {a.hi, std::min(a.hi + 46, b.hi - 8)};
        if (a.lo - 40 >= b.lo) candidates[n++] = {a.lo, std::max(a.lo - 46, b.lo + 8)};
    }
    // Stable, so candidates of equal length keep their order and the choice is repeatable.
    std::stable_sort(candidates, candidates + n, [x](const Hop& p, const Hop& q) {
        return std::abs(p.from - x) + std::abs(p.to - p.from) < std::abs(q.from - x) + std::abs(q.to - q.from);
    });
    for (int k = 0; k < n; ++k) {
        const Hop& c = candidates[k];
        // On a very narrow `b` the insets above can put the landing outside it; such candidates
        // are dropped here.
        if (!(std::abs(c.to - c.from) <= 420) || !(b.lo - 0.5 <= c.to && c.to <= b.hi + 0.5)) continue;
        const auto v = aim({c.from, a.y}, {c.to, b.y});
        if (!v) continue;
        const auto landing = simulate({c.from, a.y}, *v, world, flight_);
        if (landing && landing->key == b.key && std::abs(landing->x - c.to) <= 40) return c;
    }
    return std::nullopt;
}

// The way home without a path. From floor or dock he walks to the door's x and enters; otherwise
// he drops off an open end, the one toward the door first. With neither end open he sits and
// waits.
std::vector<ElfOut::Step> ElfOut::homeAnyway(const std::vector<Seg>& segs, std::optional<std::int64_t> here) {
    const double door = world.cabin ? world.cabin->door : pos.x;
    if (ledge && (ledge->is(Key::Case::floor) || ledge->is(Key::Case::dock))) return {Step::walk(door), Step::enter()};
    if (!here) return {Step::drop(door >= pos.x ? 1 : -1)};
    const Seg& h = segs[std::size_t(*here)];
    bool rightOpen = false, leftOpen = false;
    if (const auto s = surface(h.key)) {
        const double i = inset(h.key);
        // An end is open when it is the surface's own end, less the inset and a point of slack,
        // and no neighbour continues it. If the surface is gone, both ends count as closed.
        rightOpen = !planContinued(segs, h, true) && h.hi >= s->hi - i - 1;
        leftOpen = !planContinued(segs, h, false) && h.lo <= s->lo + i + 1;
    }
    const bool doorRight = door >= pos.x;
    const auto dropAt = [&](bool right) {
        boxed = 0;
        return right ? std::vector<Step>{Step::walk(h.hi), Step::drop(1)} : std::vector<Step>{Step::walk(h.lo), Step::drop(-1)};
    };
    if (doorRight ? rightOpen : leftOpen) return dropAt(doorRight);
    if (doorRight ? leftOpen : rightOpen) return dropAt(!doorRight);
    // The count returns to zero with a drop; from zero, four calls give a sit of 6 to 10 seconds
    // and the fifth enters where he stands.
    ++boxed;
    if (boxed >= 5) return {Step::enter()};
    return {Step::sit(6 + 4 * rng.unit())};
}

// Aims and simulates the hop afresh from where he now stands, as the world may have changed since
// it was planned; on any failure it replans and he stays on the ground.
void ElfOut::launch(const Key& key, double x, double now) {
    const auto s = surface(key);
    if (!s) {
        replan(now);
        return;
    }
    // Stretches and surfaces are given at foot height, so the flight starts `sole` below pos.
    const Vec p{pos.x, pos.y - sole};
    const auto v = aim(p, {x, s->y});
    if (!v) {
        replan(now);
        return;
    }
    const auto landing = simulate(p, *v, world);
    // Five points looser than the 40 that hop() allows.
    if (!landing || !(landing->key == key) || !(std::abs(landing->x - x) <= 45)) {
        replan(now);
        return;
    }
    // The take-off clears what he was doing; what the plan holds after the hop is kept for the
    // landing on its target.
    std::vector<Step> rest;
    rest.swap(plan);
    // He takes his ledge's motion along, but only its upward part: a ledge sinking at 50 counts as
    // 0 and does not weaken the leap.
    takeOff({ledgeV.x + v->x, std::max(ledgeV.y, 0.0) + v->y}, now, QString());
    plan.swap(rest);
    // think() compares this with the ledge he stands on next and drops the kept steps if they
    // differ.
    hopTo_ = key;
    aimed = true;
    spin = 0;
    squashV += 2.6;
    face = v->x >= 0 ? 1 : -1;
    lookAt = Vec{x, s->y + 10};
}

// Gives up the plan and stands idle for 0.35 seconds. The third failure turns him home, and from
// the same count think() uses homeAnyway() instead of a path, so failing hops cannot repeat
// without end.
void ElfOut::replan(double now) {
    ++fails;
    note([&] { return QStringLiteral("replan (%1)").arg(fails); });
    plan.clear();
    pendingHop.reset();
    if (fails >= 3) intent = Intent::home;
    mode = Mode::stand;
    act = Act::idle;
    until = now + 0.35;
}

} // namespace tw
