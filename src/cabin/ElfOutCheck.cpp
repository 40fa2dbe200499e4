// The developer's channel: with ELF_CHECK naming a log, four commands sent over the session bus
// steer the outdoor elf ("venture", "drop x y vx vy [spin]", "home") or write his whole world to
// the log ("dump"). Without the log nothing listens. A command acts at his next frame, never at
// the signal: anyone on the bus may send thousands at once, and a frame run for each would keep
// the main thread from everything else; a frame takes only the newest of each kind.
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
    const auto command = elfcommand::command(words);
    if (!command) return;
    heard_.keep(*command);
    awaitObeying();
}

void ElfOut::awaitObeying() {
    // Out, his frames take what was heard; one call takes all that comes before it.
    if (link || obeyQueued_ || heard_.empty()) return;
    obeyQueued_ = true;
    std::weak_ptr<ElfOut*> weak = self_;
    // A frame at his fastest pace: at home he acts on commands no more often than out.
    hooks.after(1.0 / 60, [weak] {
        const auto self = weak.lock();
        if (!self) return;
        ElfOut& elf = **self;
        elf.obeyQueued_ = false;
        // Gone out meanwhile: his frames take them.
        if (!elf.link) elf.step();
    });
}

void ElfOut::obey(double now) {
    using elfcommand::Kind;
    for (const std::optional<elfcommand::Command>& command : heard_.take()) {
        if (!command) continue;
        switch (command->kind) {
        case Kind::venture:
            if (mode == Mode::home) venture(hooks.homeX ? hooks.homeX() : 0);
            break;
        case Kind::drop: {
            const elfcommand::Drop& d = command->drop;
            // Out of the cabin at once, as when he is picked up there.
            if (mode == Mode::home) hooks.away();
            show();
            pos = {d.x, d.y};
            takeOff({d.vx, d.vy}, now, QString());
            spin = d.spin;
            turn = 0;
            intent = Intent::linger;
            // The frame that obeys flies on from here.
            break;
        }
        case Kind::home:
            if (mode != Mode::home) goHome(0, std::nullopt, false);
            break;
        case Kind::dump: dump(now); break;
        }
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
