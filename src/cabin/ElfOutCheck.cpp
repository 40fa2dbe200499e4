// The developer's channel: with ELF_CHECK naming a log, four commands sent over the session bus
// steer the outdoor elf ("venture", "drop x y vx vy [spin]", "home") or write his whole world to
// the log ("dump"). Without the log nothing listens.
#include "cabin/ElfOut.h"

#include "cabin/ElfOutCommand.h"

namespace tw {

void ElfOut::listen() {
    if (!checkLog()) return;
    std::weak_ptr<ElfOut*> weak = self_;
    checks = Bus::shared().subscribe(QStringLiteral("elf"), [weak](const QString& text) {
        if (const auto self = weak.lock()) (*self)->check(elfcommand::words(text));
    });
}

void ElfOut::check(const QStringList& words) {
    if (words.isEmpty()) return;
    const QString& command = words.front();
    const double now = hooks.now();
    if (command == QLatin1String("venture")) {
        if (mode == Mode::home) venture(hooks.homeX ? hooks.homeX() : 0);
    } else if (command == QLatin1String("drop")) {
        const auto d = elfcommand::drop(words);
        if (!d) return;
        // Out of the cabin at once, as when he is picked up there.
        if (mode == Mode::home) hooks.away();
        show();
        pos = {d->x, d->y};
        takeOff({d->vx, d->vy}, now, QString());
        spin = d->spin;
        turn = 0;
        intent = Intent::linger;
        step();
    } else if (command == QLatin1String("home")) {
        if (mode != Mode::home) goHome(0, std::nullopt, false);
    } else if (command == QLatin1String("dump")) {
        dump(now);
    }
}

void ElfOut::dump(double now) {
    world = survey(now);
    segsMade = false;
    note([&] {
        return QStringLiteral("mode ") + QLatin1String(name(mode)) + QStringLiteral(" act ") + QLatin1String(name(act)) +
               QStringLiteral(" intent ") + QLatin1String(name(intent)) + QStringLiteral(" pos ") + whole(pos.x) +
               QLatin1Char(',') + whole(pos.y) + QStringLiteral(" ledge ") + text(ledge) + QStringLiteral(" climb ") +
               text(climbKey) + QStringLiteral(" plane ") +
               (plane ? QStringLiteral("Optional(") + plane->text() + QLatin1Char(')') : QStringLiteral("nil")) +
               QStringLiteral(" plan ") + text(plan);
    });
    for (const Block& b : world.blocks)
        note([&] {
            return QStringLiteral("  block ") + b.key.text() + QLatin1Char(' ') + whole(b.box.minX) + QLatin1Char(',') +
                   whole(b.box.minY) + QLatin1Char(' ') + whole(b.box.maxX - b.box.minX) + QLatin1Char('x') +
                   whole(b.box.maxY - b.box.minY) + QStringLiteral(" z") + QString::number(b.z);
        });
    for (const Seg& g : segs())
        note([&] {
            return QStringLiteral("  seg ") + g.key.text() + QStringLiteral(" y") + whole(g.y) + QLatin1Char(' ') + whole(g.lo) +
                   QChar(0x2026) + whole(g.hi) + (g.low ? QStringLiteral(" low") : QString());
        });
}

} // namespace tw
