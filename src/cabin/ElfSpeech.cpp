// What the elf at home says: the line in his bubble and the lines he picks from.
#include "cabin/ElfLife.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "toys/NowPlaying.h"

#include <QDateTime>

#include <array>
#include <cmath>

namespace tw {
namespace {

// Index 0 in line() is the greeting, so entry i here answers to index i + 1. The list can grow or
// shrink freely, since lineCount() and line() both take its size.
constexpr std::array<const char*, 8> always{"Merry Christmas!",  "Cocoa?",
                                            "I swept the step.", "Santa's coming, you know.",
                                            "Nice lights.",      "Mind the icicles.",
                                            "I made you a snowball.", "It smells like cinnamon in there."};

int localHour() {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(Clock::shared().wall() * 1000))).time().hour();
}

} // namespace

void ElfLife::say(const QString& english) {
    // While he is out on the desktop the cabin stands empty: nothing speaks from it.
    if (away) return;
    // The previous line's timer is still pending, so its flag is set before a new one is made.
    // Otherwise a line said 2 seconds after another would be wiped by the first timer after only
    // 0.6 seconds.
    if (hush) *hush = true;
    words = localized(english);
    hush = std::make_shared<bool>(false);
    // The timer can outlast this object, so it holds a weak pointer and does nothing once that can
    // no longer be locked.
    std::weak_ptr<ElfLife*> weak = self_;
    MainQueue::shared().after(2.6, [weak, cancelled = hush] {
        if (*cancelled) return;
        if (const auto self = weak.lock()) (*self)->words = std::nullopt;
    });
}

int ElfLife::lineCount(int hour, bool music, bool snow) {
    // These conditions must match the ones in line(), or an index lands on an empty slot. At hour
    // 3 with music and no snow: 1 + 8 + 1 + 1 + 1 = 12.
    return 1 + int(always.size()) + (hour <= 10) + (hour < 5 || hour >= 22) + music + snow;
}

QString ElfLife::line(const QString& name) {
    const int hour = localHour();
    const Language language = Lang::shared().current();
    const bool music = NowPlaying::shared().playing();
    const Prefs& prefs = Prefs::shared();
    const bool snow = prefs.snow() && prefs.enabled();
    const int count = lineCount(hour, music, snow);
    // The remainder keeps the index below count even if the product reaches it.
    const int index = int(rng.unit() * count) % count;
    if (index == 0) return fill(localized(QStringLiteral("Hi! I'm %@."), language), {name}, {}, language);
    if (index <= int(always.size())) return QString::fromUtf8(always[std::size_t(index - 1)]);
    // The lines that hold now, in their order.
    std::array<const char*, 4> extra{};
    int n = 0;
    if (hour <= 10) extra[std::size_t(n++)] = "Good morning!";
    if (hour < 5 || hour >= 22) extra[std::size_t(n++)] = "Up late, aren't we?";
    if (music) extra[std::size_t(n++)] = "I love this one.";
    if (snow) extra[std::size_t(n++)] = "Look at it come down!";
    // With eight fixed lines, index 9 is the first extra.
    return QString::fromUtf8(extra[std::size_t(index - 1 - int(always.size()))]);
}

} // namespace tw
