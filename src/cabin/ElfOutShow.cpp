// What the outdoor elf's frame shows: his window's contents, and the desk trace's line.
#include "cabin/ElfOut.h"
#include "cabin/ElfOutView.h"

#include <cmath>
#include <cstdio>

namespace tw {

namespace {

bool elfTracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    return on;
}

} // namespace

void ElfOut::present(double now) {
    if (view && mode != Mode::home) {
        ElfOutFigure figure{hooks.look ? hooks.look() : ElfLook{}, shown().pose, shown().turn, shown().squash};
        view->show({std::move(figure), shown().zzz, words()}, now);
    }
    if (!elfTracing()) return;
    // A line at each change of his mode, act, rate or plane, and four a second while he is out
    // (his place goes with each line, not into what counts as a change).
    const QString key = QStringLiteral("mode %1 act %2 rate %3 plane %4")
                            .arg(QLatin1String(name(mode)), QLatin1String(name(act)))
                            .arg(double(rate))
                            .arg(plane ? plane->text() : QStringLiteral("none"));
    if (key == traced_ && (mode == Mode::home || now - tracedAt_ < 0.25)) return;
    traced_ = key;
    tracedAt_ = now;
    std::fprintf(stderr, "Tindlewick desk: elf %s at %lld,%lld\n", key.toUtf8().constData(), (long long)std::lround(pos.x),
                 (long long)std::lround(pos.y));
}

} // namespace tw
