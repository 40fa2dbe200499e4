// What the standing elf does next. Until his own outings come, an outing ends the least way it
// can: lingering, he sits a moment on a window or a card, or looks about; then, going home, he
// goes in at once from where he stands.
#include "cabin/ElfOut.h"

#include <algorithm>

namespace tw {
namespace {

QString thinkPlanText(const std::vector<ElfOut::Step>& plan) {
    QString s = QStringLiteral("[");
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        s += plan[i].text();
    }
    return s + QLatin1Char(']');
}

} // namespace

void ElfOut::think(double now) {
    if (!plan.empty()) {
        const Step next = plan.front();
        plan.erase(plan.begin());
        begin(next, now);
        return;
    }
    // An outing lasts at most four minutes.
    if (intent != Intent::home && outingStarted > 0 && now - outingStarted > 240) intent = Intent::home;
    switch (intent) {
    case Intent::linger:
        intent = Intent::home;
        if (ledge && (ledge->is(Key::Case::window) || ledge->is(Key::Case::card)) && rng.unit() < 0.5)
            plan.push_back(Step::sit(3 + 3 * rng.unit()));
        else
            plan.push_back(Step::look(1.2 + 1.2 * rng.unit()));
        break;
    case Intent::explore:
    case Intent::home:
        // The path home and the destinations of an outing come with his own outings: until
        // then he goes in from where he stands, as a boxed-in elf does.
        plan.push_back(Step::enter());
        break;
    }
    if (plan.empty()) plan.push_back(Step::look(1));
    note([&] {
        return QStringLiteral("think ") + QLatin1String(name(intent)) + QStringLiteral(" on ") +
               (ledge ? QStringLiteral("Optional(") + ledge->text() + QLatin1Char(')') : QStringLiteral("nil")) +
               QStringLiteral(" at ") + whole(pos.x) + QStringLiteral(": ") + thinkPlanText(plan);
    });
    const Step first = plan.front();
    plan.erase(plan.begin());
    begin(first, now);
}

void ElfOut::begin(const Step& step, double now) {
    since = now;
    lookAt.reset();
    switch (step.kind) {
    case Step::Case::walk:
        act = Act::walk;
        walkTo = step.x;
        break;
    case Step::Case::hop: {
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
        std::optional<double> at;
        if (const auto c = hooks.cabin()) at = (pos.x - (c->frame.left() + 52.8)) / 1.2 + 44;
        goHome(0, at, true);
        break;
    }
    }
}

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

void ElfOut::launch(const Key&, double, double now) {
    // Aimed hops come with his own outings: nothing plans one yet.
    replan(now);
}

} // namespace tw
