/*
 * Checks that a seeded number generator replays its sequence, and that observable values reach
 * their subscribers. Delivery happens within the assignment itself, so each test compares its
 * recorded list straight afterwards. A subscription lasts until it is cancelled or the bag holding
 * it is cleared or destroyed.
 */
#include "app/Published.h"
#include "app/SplitMix.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(SplitMix, ReplaysTheSameSequenceFromASeed) {
    SplitMix zero(0);
    EXPECT_EQ(zero.next(), 0x6E789E6AA1B965F4ULL);
    SplitMix a(20251224), b(20251224);
    for (int i = 0; i < 100; ++i) {
        const double u = a.unit();
        EXPECT_EQ(u, b.unit());
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
    // unit() is the top 53 bits of next().
    SplitMix c(7), d(7);
    // The shift leaves 53 bits, which a double holds exactly; dividing by 2^53 keeps the largest
    // below 1.
    EXPECT_EQ(c.unit(), static_cast<double>(d.next() >> 11) / 9007199254740992.0);
}

TEST(Published, SubscribersGetTheCurrentValueThenEveryAssignment) {
    Signal<> willChange;
    Published<int> p(3, &willChange);
    int wakes = 0;
    auto w = willChange.subscribe([&] { ++wakes; });
    std::vector<int> seen;
    auto s = p.subscribe([&](const int& v) { seen.push_back(v); });
    p = 4;
    p = 4;
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
    // One wake per assignment, the equal one included; subscribing wakes nobody.
    EXPECT_EQ(wakes, 2);
    s.cancel();
    p = 5;
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Published, SubscriptionsEndWithTheirHandleAndMayEndThemselves) {
    Published<int> p(0);
    std::vector<int> first, second;
    // Declared before the callbacks so that the first can cancel its own handle by reference.
    Subscription a, b;
    a = p.subscribe([&](const int& v) {
        first.push_back(v);
        if (v == 1) a.cancel(); // cancelling itself mid-delivery
    });
    b = p.subscribe([&](const int& v) { second.push_back(v); });
    p = 1;
    p = 2;
    EXPECT_EQ(first, (std::vector<int>{0, 1}));
    EXPECT_EQ(second, (std::vector<int>{0, 1, 2}));
    {
        Bag bag;
        bag.push_back(p.subscribe([&](const int& v) { second.push_back(-v); }));
    }
    p = 3;
    // Had the bag's subscriber outlived its scope, -3 would follow 3 here.
    EXPECT_EQ(second.back(), 3);
}

TEST(Published, CombineLatestFiresOnceAtStartThenOnEveryInput) {
    Published<bool> enabled(false), own(true), desk(false);
    std::vector<bool> results;
    Bag bag;
    combineLatest(
        bag, [&](bool e, bool o, bool d) { results.push_back((e || d) && o); }, enabled, own, desk);
    // Three inputs, yet one initial result, not one per subscription.
    EXPECT_EQ(results, std::vector<bool>{false});
    enabled = true;
    desk = false; // no change of the result, still delivered
    own = false;
    EXPECT_EQ(results, (std::vector<bool>{false, true, true, false}));
    bag.clear();
    enabled = false;
    EXPECT_EQ(results.size(), 4u);
}
