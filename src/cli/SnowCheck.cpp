// The snow check: a fixed script of things a user does with the snow, played on snow stages in
// frames of 1/60 s, each followed by one line saying whether the snow behaved and what was
// counted; then the cost of a blizzard frame. Every scenario's seed is fixed, so only the measured
// time (and the fights' choices, which are the system's) vary from run to run.
#include "cli/SnowCheck.h"

#include "cli/SnowStage.h"
#include "platform/Clock.h"
#include "snow/BlizzardScene.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace tw::Snapshot {

// Counts the failure before printing, so summary() and status() agree with the lines above them.
// The two tags have the same width, which keeps the titles in one column, and each line is flushed
// at once so that a long run shows its progress.
void SnowReport::check(const QString& title, bool passed, const QString& detail) {
    if (!passed) ++failures_;
    out_ << (passed ? "ok   " : "FAIL ") << title << ": " << detail << '\n';
    out_.flush();
}

void SnowReport::summary() {
    if (failures_ > 0) out_ << failures_ << " snow check(s) failed.\n";
    else out_ << "All snow checks passed.\n";
    out_.flush();
}

namespace {

// The limits in the scenarios are judged on the runs this seed gives. Another seed changes the
// flakes and with them each measured amount, so the limits need looking at again if it changes.
constexpr std::uint64_t stageSeed = 11;

// A surface without an entry in the census counts as bare, so callers can subtract and compare
// without testing for it first.
double pileOf(const Snow::Census& c, std::uint32_t id) {
    const auto it = c.piles.find(id);
    return it == c.piles.end() ? 0 : it->second;
}

QString percent(double share) { return QString::asprintf("%.0f%%", share * 100); }
// Cuts the fraction off instead of rounding (1999.9 prints as 1999). It serves the detail text
// only; the checks compare the full values.
QString whole(double v) { return QString::number(qint64(v)); }

// The least y - r over the lying balls, or `otherwise`.
double highestTop(const Snow::Census& c, double otherwise) {
    // y grows downwards, so the least value is the highest point: a ball at y 200 with radius 20
    // tops out at 180 and beats one at y 230 with radius 18, which reaches 212.
    if (c.lying.empty()) return otherwise;
    double top = c.lying.front().y - c.lying.front().r;
    for (const Snow::Lying& l : c.lying) top = std::min(top, l.y - l.r);
    return top;
}

// The frame matters: the model has to see one update without a pointer, or the next putPointer
// would look like a jump from the old spot.
void takeAway(SnowStage& s) {
    s.pointer.reset();
    s.step(1);
}

// Two frames at the same spot let the pointer stand still before a scenario starts to move it.
void putPointer(SnowStage& s, QPointF at, bool option) {
    s.pointer = Snow::Pointer{at, option};
    s.step(2);
}

void fills(SnowReport& r) {
    struct Row {
        SnowAmount amount;
        const char* name;
        int seconds;
    } rows[] = {{SnowAmount::light, "Flurries", 210}, {SnowAmount::snowy, "Snowfall", 110}, {SnowAmount::blizzard, "Blizzard", 50}};
    for (const Row& row : rows) {
        SnowStage a(row.amount, stageSeed), b(row.amount, stageSeed);
        // Stage a gets its snow from the sky alone, at 60 frames to the second: 210 s of flurries
        // are 12600 frames.
        a.step(row.seconds * 60);
        // Stage b, with the same seed, is heaped to capacity and serves as the measure of a full
        // window.
        b.heap(1);
        const Snow::Census ca = a.snow.census();
        // At least 1, so that an empty pile on b cannot make this a division by zero.
        const double full = std::max(pileOf(b.snow.census(), SnowStage::frontID), 1.0);
        const double ratio = pileOf(ca, SnowStage::frontID) / full;
        // The ratio is not capped, so the upper limit also catches a pile that grows past its
        // capacity, while the lower one asks for 70% in the given time.
        r.check(QStringLiteral("%1 fills a window in %2 s").arg(QLatin1String(row.name)).arg(row.seconds),
                ratio > 0.7 && ratio < 1.01,
                percent(ratio) + QStringLiteral(" full, %1 flakes in the air").arg(ca.flakes));
    }
}

} // namespace

// Scenarios 2 to 11 share stage s and 14 to 16 share stage w, so their order counts: each begins
// with the snow, balls and window positions the one before left. The plough scenarios have stages
// of their own.
int snowTest() {
    QTextStream out(stdout);
    SnowReport r(out);

    // 1. A window fills.
    fills(r);

    // 2. The pointer sweeps a pile.
    SnowStage s(SnowAmount::snowy, stageSeed);
    {
        // The frame that heap() runs goes by with the snowfall off; it is on again for the sweep
        // itself.
        s.falling = false;
        s.heap(1);
        s.falling = true;
        const double before = pileOf(s.snow.census(), SnowStage::backID);
        takeAway(s);
        putPointer(s, {s.back.left() + 120, s.back.top() - 5}, false);
        s.move({s.back.left() + 320, s.back.top() - 5}, 700);
        const Snow::Census c = s.snow.census();
        const double after = pileOf(c, SnowStage::backID);
        r.check(QStringLiteral("Sweeping the pointer through a pile brushes it off"), after < before - 1200 && c.chunks >= 6,
                QStringLiteral("%1 of %2 came off, %3 lumps in the air").arg(whole(before - after), whole(before)).arg(c.chunks));
    }
    // 3. Loose snow comes down.
    {
        takeAway(s);
        s.step(240);
        const int chunks = s.snow.census().chunks;
        r.check(QStringLiteral("Loose snow comes down and lands"), chunks == 0,
                QStringLiteral("%1 lumps still in the air after 4 s").arg(chunks));
    }
    // 4. Option rolls a ball.
    {
        s.heap(1);
        // Measured after the heap, so the ball can be weighed against what the pile loses.
        const double before = pileOf(s.snow.census(), SnowStage::backID);
        takeAway(s);
        putPointer(s, {s.back.left() + 60, s.back.top() - 5}, true);
        s.move({s.back.left() + 330, s.back.top() - 5}, 420);
        const Snow::Census c = s.snow.census();
        const double carried = c.carrying, now = pileOf(c, SnowStage::backID);
        // Snow must neither appear nor vanish: what left the pile has to be in the ball, within 2%
        // of it. With 9000 before, 7010 now and 2000 carried the difference is 10, well under the
        // 40 allowed.
        r.check(QStringLiteral("Holding Option rolls the snow into a ball"),
                carried > 1500 && std::abs(now - before + carried) < 0.02 * carried,
                QStringLiteral("%1 packed, %2 gone from the pile").arg(whole(carried), whole(before - now)));
    }
    // 5. Setting the ball down.
    {
        // Sets down the ball that scenario 4 left in the pointer's grip, aiming 14 pt above the
        // front window's edge to allow for the snow lying there.
        s.setDown(s.front.left() + 430, s.front.top() - 14);
        const Snow::Census c = s.snow.census();
        r.check(QStringLiteral("Let down gently, it stays put"), c.resting == 1 && c.flying == 0,
                QStringLiteral("%1 resting, %2 flying").arg(c.resting).arg(c.flying));
    }
    // 6. Three balls make a snowman.
    int snowmenMade = 0;
    {
        // Taken before the next roll: the top of the ball already lying is the height at which the
        // second one has to be let down.
        const double top1 = highestTop(s.snow.census(), 0);
        takeAway(s);
        putPointer(s, {s.dock.left() + 40, s.dock.top() - 5}, true);
        s.move({s.dock.left() + 230, s.dock.top() - 5}, 420);
        s.setDown(s.front.left() + 430, top1);
        const double top2 = highestTop(s.snow.census(), top1);
        takeAway(s);
        putPointer(s, {s.dock.left() + 300, s.dock.top() - 5}, true);
        s.move({s.dock.left() + 420, s.dock.top() - 5}, 420);
        // Hooked up just before the last ball is set down, so the count covers only the snowman
        // that this ball completes.
        s.snow.onLittleSnowman = [&snowmenMade] { ++snowmenMade; };
        s.setDown(s.front.left() + 430, top2);
        const Snow::Census c = s.snow.census();
        std::vector<Snow::Lying> lying = c.lying;
        // Lowest level first, so the radii read from the bottom ball up; balls on the same level
        // keep the census order.
        std::stable_sort(lying.begin(), lying.end(), [](const Snow::Lying& a, const Snow::Lying& b) { return a.level < b.level; });
        QStringList radii;
        for (const Snow::Lying& l : lying) radii << QString::asprintf("%.0f", l.r);
        r.check(QStringLiteral("Three stacked balls become a snowman"), c.snowmen == 1 && snowmenMade == 1,
                QStringLiteral("%1 balls stacked (radii %2), %3 snowman").arg(c.resting).arg(radii.join(QStringLiteral(", "))).arg(c.snowmen));
    }
    // 7. Shaking a window.
    {
        takeAway(s);
        s.heap(1);
        const double before = pileOf(s.snow.census(), SnowStage::frontID);
        // The window jumps 26 pt right and back on alternate frames. The count is even, so it ends
        // where it began and the later scenarios find it in place.
        for (int i = 0; i < 24; ++i) {
            s.front.translate(i % 2 == 0 ? 26 : -26, 0);
            s.step(1);
        }
        const Snow::Census c = s.snow.census();
        const double after = pileOf(c, SnowStage::frontID);
        // Besides losing three quarters of its snow, the window must shed the three balls of the
        // snowman built in scenario 6.
        r.check(QStringLiteral("Shaking a window shakes its snow off"), after < 0.25 * before && c.resting == 0,
                percent(after / before) + QStringLiteral(" left on it, %1 balls still on it").arg(c.resting));
    }
    // 8. Moving a window gently.
    {
        // Five seconds for the shaken snow to come down before the window is heaped again and
        // measured.
        s.step(300);
        s.heap(1);
        const double before = pileOf(s.snow.census(), SnowStage::frontID);
        // 4 pt a frame for one second. The front window stays 240 pt further right for the rest of
        // this stage's scenarios.
        for (int i = 0; i < 60; ++i) {
            s.front.translate(4, 0);
            s.step(1);
        }
        const double after = pileOf(s.snow.census(), SnowStage::frontID);
        r.check(QStringLiteral("A window moved gently keeps its snow"), after > 0.97 * before,
                percent(after / before) + QStringLiteral(" left after 240 pt at 240 pt/s"));
    }
    // 9. Shaking the pointer.
    double total = 0, stirred = 0;
    {
        s.heap(1);
        total = s.allSnow();
        takeAway(s);
        putPointer(s, {700, 500}, false);
        // Five strokes of 180 pt. Each would take 4.15 frames at this speed and is rounded to 4,
        // so the pointer covers 45 pt a frame and turns round after each stroke.
        for (double x : {880, 700, 880, 700, 880}) s.move({x, 500}, 2600);
        stirred = s.allSnow();
        const int chunks = s.snow.census().chunks;
        r.check(QStringLiteral("Shaking the pointer stirs the snow up"), stirred < 0.2 * total && chunks >= 61,
                percent(stirred / total) + QStringLiteral(" still lying, %1 lumps in the air").arg(chunks));
    }
    // 10. It settles again.
    {
        takeAway(s);
        s.step(360);
        const int chunks = s.snow.census().chunks;
        const double lying = s.allSnow();
        // Asks only that more lies now than right after the shaking, with nothing left in the air;
        // the snow need not all return to the piles.
        r.check(QStringLiteral("\u2026and it settles again"), chunks == 0 && lying > stirred,
                percent(lying / total) + QStringLiteral(" of it back on the windows and the Dock"));
    }
    // 11. A thrown snowball hits.
    {
        int hits = 0;
        // The model calls this function for its targets, and the hit reports back through a
        // reference to the local counter. Only balls thrown by hand count.
        s.snow.targets = [&hits] {
            Snow::Target t;
            t.rect = QRectF(1180, 640, 84, 190);
            t.behindWindows = true;
            t.hit = [&hits](QPointF, bool byHand) {
                if (byHand) ++hits;
            };
            return std::vector<Snow::Target>{t};
        };
        s.heap(1);
        takeAway(s);
        putPointer(s, {s.dock.left() + 60, s.dock.top() - 5}, true);
        s.move({s.dock.left() + 200, s.dock.top() - 5}, 420);
        s.move({900, 700}, 500);
        // The throw: 160 pt in 9 frames, nearly 18 pt a frame towards the target, which begins at
        // x 1180.
        s.move({1060, 690}, 1100);
        // Letting Option go while the pointer is still at speed is what makes this a throw;
        // setDown() waits first. The next frame shows the model the release, and 90 more give the
        // ball 1.5 s to fly.
        if (s.pointer) s.pointer->option = false;
        s.step(1);
        s.step(90);
        r.check(QStringLiteral("A snowball thrown at the snowman hits him"), hits == 1,
                QStringLiteral("%1 hit, %2 still flying").arg(hits).arg(s.snow.census().flying));
        // The stage outlives this block and the counter does not, so the function holding a
        // reference to it is replaced here.
        s.snow.targets = [] { return std::vector<Snow::Target>{}; };
    }
    // 12. The plough when sent.
    {
        SnowStage p(SnowAmount::snowy, stageSeed);
        p.heap(1);
        const std::map<std::uint32_t, double> before = p.snow.census().piles;
        p.snow.plowSent = true;
        // Half a second in, the plough must already be at work; after 20 s more it must be gone.
        p.step(30);
        const bool saw = p.snow.census().ploughing;
        p.step(1200);
        const Snow::Census c = p.snow.census();
        double worst = 1;
        bool any = false;
        for (const auto& [id, v] : before) {
            const double share = pileOf(c, id) / std::max(v, 1.0);
            // Keeps the smallest share left on any surface. The first share replaces the starting
            // 1, and without any piles the 1 stands and the check fails.
            worst = any ? std::min(worst, share) : share;
            any = true;
        }
        r.check(QStringLiteral("The snowplough clears the deepest snow and leaves"), saw && worst < 0.4 && !c.ploughing,
                percent(worst) + QStringLiteral(" left where it went, ") +
                    (c.ploughing ? QStringLiteral("still ploughing") : QStringLiteral("plough gone")));
    }
    // 13. The plough by itself.
    {
        SnowStage q(SnowAmount::snowy, stageSeed);
        // Only the permission is given here, and plowSent is left alone, so a plough seen after 3
        // s came because of the snow on the Dock.
        q.ploughs = true;
        q.heap(1);
        const double before = pileOf(q.snow.census(), dockSurfaceID);
        q.step(180);
        const bool saw = q.snow.census().ploughing;
        q.step(960);
        const double after = pileOf(q.snow.census(), dockSurfaceID);
        r.check(QStringLiteral("It turns up by itself when the Dock is buried"), saw && after < 0.45 * before,
                percent(after / before) + QStringLiteral(" left on the Dock"));
    }
    // 14. A snowman sways with his window.
    SnowStage w(SnowAmount::snowy, stageSeed);
    {
        w.heap(1);
        w.buildLittleSnowman(w.front.left() + 430);
        takeAway(w);
        double greatest = 0;
        for (int i = 0; i < 40; ++i) {
            // The window speeds up over 12 frames from 0 to 3.85 pt a frame, goes on at 4 pt for
            // 12 more and then stops dead for the last 16, so both the start and the stop can make
            // the snowman lean.
            if (i <= 11) w.front.translate(0.35 * i, 0);
            else if (i <= 23) w.front.translate(4, 0);
            w.step(1);
            greatest = std::max(greatest, w.snow.census().leaning);
        }
        w.step(90);
        const Snow::Census c = w.snow.census();
        // The lean must be visible but short of toppling, and nearly gone 1.5 s after the loop.
        r.check(QStringLiteral("A snowman sways with his window and steadies"),
                greatest > 0.03 && greatest < 0.6 && c.snowmen == 1 && c.leaning < 0.02,
                QString::asprintf("leant %.2f rad at most, %.2f a moment later, %d standing", greatest, c.leaning, c.snowmen));
    }
    // 15. A snowball fight.
    {
        w.heap(1);
        w.buildSecondSnowman(w.back.left() + 380);
        takeAway(w);
        // Counted before the fight, so a failure shows whether the building or the fight went
        // wrong.
        const int built = w.snow.census().snowmen;
        // 70 s of snow time, for at least two throws to happen.
        w.step(4200);
        const Snow::Census c = w.snow.census();
        r.check(QStringLiteral("Two snowmen get into a snowball fight"), built == 2 && c.thrown >= 2 && c.snowmen == 2,
                QStringLiteral("%1 built, %2 snowballs thrown between them, %3 still standing").arg(built).arg(c.thrown).arg(c.snowmen));
    }
    // 16. A present.
    {
        int opened = 0;
        w.snow.onGiftOpened = [&opened] { ++opened; };
        w.snow.dropGift({w.dock.center().x() + 60, w.dock.top() - 220}, {30, 0}, 1);
        w.step(96);
        // Read before the pointer comes near, to tell a present that landed from one that was
        // opened too early.
        const int landed = w.snow.census().gifts;
        takeAway(w);
        putPointer(w, {w.dock.center().x() - 40, w.dock.top() - 16}, false);
        // Passes along the Dock from 40 pt left of its middle to 220 pt right, at 5 pt a frame,
        // and so across the place where the present was dropped.
        w.move({w.dock.center().x() + 220, w.dock.top() - 16}, 300);
        r.check(QStringLiteral("A present lands on the snow and opens at a touch"),
                landed == 1 && w.snow.census().gifts == 0 && opened == 1,
                QStringLiteral("%1 landed, %2 opened").arg(landed).arg(opened));
    }
    // 17. The cost of a blizzard frame.
    {
        BlizzardScene scene;
        const double start = Clock::shared().media();
        for (int i = 0; i < 600; ++i) scene.sweepingFrame();
        // The mean over 600 frames, from seconds to milliseconds: 0.6 s in all gives 1 ms a frame.
        const double ms = (Clock::shared().media() - start) / 600 * 1000;
        const Snow::Census c = scene.snow.census();
        r.check(QStringLiteral("A blizzard frame on a 27-inch stays cheap"), ms < 1.5,
                QString::asprintf("%.2f ms a frame for %d flakes and %d lumps (a frame at 60 a second is 16.7 ms)", ms,
                                  c.flakes, c.chunks));
    }

    r.summary();
    return r.status();
}

} // namespace tw::Snapshot
