#pragma once
// Shared by the chain tests: readable bulbs in failure messages, and a whole-chain comparison.
#include "lights/Lumvine.h"

#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QSizeF& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }

namespace tw {

inline void PrintTo(const Bulb& b, std::ostream* os) {
    *os << "Bulb{p " << b.p << " prev " << b.prev << " next " << b.next << " seq " << b.seq << " color " << b.color
        << " phase " << b.phase << " speed " << b.speed << " jitter " << b.jitter << " fixed "
        << (b.fixed ? *b.fixed : -99.0) << " angle " << b.angle << " omega " << b.omega << " bright " << b.bright
        << "}";
}

// Every rope array and every bulb equal, exactly.
inline void expectSameChain(const Lumvine& a, const Lumvine& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.ox, b.ox);
    EXPECT_EQ(a.oy, b.oy);
    EXPECT_EQ(a.pinned, b.pinned);
    EXPECT_EQ(a.pdx, b.pdx);
    EXPECT_EQ(a.pdy, b.pdy);
    EXPECT_EQ(a.la, b.la);
    EXPECT_EQ(a.lb, b.lb);
    EXPECT_EQ(a.ll, b.ll);
    EXPECT_EQ(a.chains, b.chains);
    EXPECT_EQ(a.closed, b.closed);
    EXPECT_EQ(a.bulbs, b.bulbs);
}

} // namespace tw
