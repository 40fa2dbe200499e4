/*
 * Runs one long script against DeskSpot and then DockLocator, printing a line per expectation and
 * returning 1 if one failed. Places are first recorded on the laptop; the set of connected
 * displays is then swapped again and again, and each spot is asked where it would stand now. The
 * steps share one scratch store, so their order matters: later expectations rest on what earlier
 * saves left there. DeskSpot rectangles have y pointing up, so QRectF's top() is the lower edge;
 * the Dock rectangles at the end have y pointing down.
 */
#include "cli/DeskCheck.h"

#include "app/DockLocator.h"
#include "cli/ScratchStore.h"
#include "cli/SelfCheck.h"
#include "desk/DeskSpot.h"

#include <QJsonArray>
#include <cmath>

namespace tw::Snapshot {
namespace {

using Anchor = DeskSpot::Anchor;
using Display = DeskSpot::Display;

// The list is captured by value, so the provider handed to DeskSpot still has its displays after
// the caller's braced list is gone. It stays in force until the next call, which is how the script
// plugs and unplugs screens.
void use(const std::vector<Display>& displays) {
    DeskSpot::setDisplays([displays] { return displays; });
}

// Drops the fraction towards zero, for the printed lines only: 49.2 prints as 49 and -0.5 as 0.
// The comparisons use the full values.
long long cut(double v) { return static_cast<long long>(std::trunc(v)); }

QString text(const std::optional<QPointF>& p) {
    if (!p) return QStringLiteral("nothing");
    return QStringLiteral("%1,%2").arg(cut(p->x())).arg(cut(p->y()));
}

// A number with at least one fractional digit: 390.0, 390.5.
QString decimal(double v) {
    if (v == std::trunc(v) && std::abs(v) < 1e15) return QString::number(v, 'f', 1);
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Rectangles compared exactly (QRectF's own == forgives small differences).
bool exactly(const QRectF& a, const QRectF& b) {
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// Allows one point of difference on each axis, and an empty position is never near.
bool near(const std::optional<QPointF>& o, double x, double y) {
    return o && std::abs(o->x() - x) <= 1 && std::abs(o->y() - y) <= 1;
}

// The distances of a panel's card (the panel at `o` of `size`, less `inset`) to the edges of `v`.
struct Gaps {
    double L, B, R, T;
};
// With y up, the card's top() is its lower edge, so B comes from the two top() values and T from
// the two bottom() values. The corner card at 6,602 with inset 26 spans 32 to 294 across and 628
// to 924 up; in the laptop's visible area, which ends at 949, that gives L 32, B 558, R 1218 and T
// 25.
Gaps gaps(QPointF o, QSizeF size, double inset, const QRectF& v) {
    const QRectF c = QRectF(o, size).adjusted(inset, inset, -inset, -inset);
    return {c.left() - v.left(), c.top() - v.top(), v.right() - c.right(), v.bottom() - c.bottom()};
}

// Puts the places back as they were when the check ends, so a caller in the same process (a
// test) keeps its own.
struct Restore {
    ~Restore() {
        DeskSpot::setStore(nullptr);
        DeskSpot::setDisplays({});
    }
};

} // namespace

int deskTest(QTextStream& out) {
    bool failed = false;
    auto check = [&](bool passed, const QString& line) { report(passed, line, failed, out); };
    // For a position that came back empty: there are no gaps to measure, so this prints the
    // failure itself and sets the same flag that check passes to report.
    auto missing = [&](const char* line) {
        out << "FAIL " << line << '\n';
        failed = true;
    };

    // DeskSpot is handed the address of a local store below, so that address has to be withdrawn
    // when the function ends.
    Restore restore;
    ScratchStore scratch;
    DeskSpot::setStore(&scratch);

    // Each display has an id, a full frame and the visible part of it. The laptop's visible area
    // runs from 70 to 949 and the monitor's from 70 to 1410, which are the edges the expected gaps
    // are measured from.
    const Display laptop{QStringLiteral("LAPTOP"), {0, 0, 1512, 982}, {0, 70, 1512, 879}};
    const Display monitor{QStringLiteral("MONITOR"), {0, 0, 2560, 1440}, {0, 70, 2560, 1340}};
    // Has the same id as the monitor above but another frame, so a place remembered for MONITOR
    // has to follow the display to its new position.
    const Display beside{QStringLiteral("MONITOR"), {1512, -200, 2560, 1440}, {1512, -200, 2560, 1410}};
    const Display tiny{QStringLiteral("TINY"), {0, 0, 200, 200}, {0, 0, 200, 200}};

    // The second value is the margin between a panel's edge and the card drawn in it, the same 26
    // that gaps takes off; the cabin and the snowman have none.
    const DeskSpot corner{QStringLiteral("cornerSpot"), 26, std::nullopt};
    const DeskSpot side{QStringLiteral("sideSpot"), 26, std::nullopt};
    const DeskSpot cabin{QStringLiteral("cabinSpot"), 0, std::nullopt};
    const DeskSpot snowman{QStringLiteral("snowmanSpot"), 0, std::nullopt};
    std::vector<DeskSpot> row;
    for (int i = 0; i < 3; ++i) row.push_back({QStringLiteral("row%1Spot").arg(i), 26, std::nullopt});
    const DeskSpot old{QStringLiteral("oldSpot"), 26, DeskSpot::Legacy{QStringLiteral("oldOrigin"), true}};
    const DeskSpot lost{QStringLiteral("lostSpot"), 26, DeskSpot::Legacy{QStringLiteral("lostOrigin"), true}};

    const QSizeF card(314, 348), cabinSize(408, 315), snowmanSize(220, 292);

    use({laptop});
    // Has to run before the first save, while the store is still empty.
    check(!corner.origin(card), QStringLiteral("a thing never put anywhere has no place yet"));
    corner.save({6, 602, 314, 348}, true);
    // The card's lower edge is 357, so it has 287 points below it and 296 above: 287 of 583 free
    // points, or 49%, the share looked for on the monitor.
    side.save({6, 331, 314, 348}, true);
    // Centred by its numbers: 552 plus half of 408 is 756, the middle of the 1512-point laptop,
    // and 78 is 8 above the visible bottom. The snowman's right edge, 1482, is 30 from the
    // screen's right, and its foot is 14 up.
    cabin.settle({552, 78, 408, 315}, Anchor::middle, Anchor::low);
    snowman.settle({1262, 84, 220, 292}, Anchor::high, Anchor::low);
    // The default row of three 262-point cards along the laptop's top right: 30 points in from
    // the right and the top, 18 apart, less the 26-point margin.
    for (int i = 0; i < 3; ++i) row[i].settle({1194.0 - 280 * i, 597, 314, 348}, Anchor::high, Anchor::high);
    check(near(corner.origin(card), 6, 602) && near(side.origin(card), 6, 331) && near(cabin.origin(cabinSize), 552, 78) &&
              near(snowman.origin(snowmanSize), 1262, 84),
          QStringLiteral("on the same screen, everything comes back exactly where it was"));

    use({monitor});
    const QRectF V = monitor.visible;
    const std::optional<QPointF> cornerOn = corner.origin(card);
    if (cornerOn) {
        const Gaps g = gaps(*cornerOn, card, 26, V);
        // Compared exactly, unlike near: 32 in and 25 down on the laptop must be the same on the
        // taller monitor, which puts the panel at 6,1063.
        check(g.L == 32 && g.T == 25, QStringLiteral("the card in the corner keeps its corner, just as far in (%1 in, %2 down)")
                                          .arg(cut(g.L))
                                          .arg(cut(g.T)));
    } else {
        missing("the card in the corner has a place on the monitor");
    }
    const std::optional<QPointF> sideOn = side.origin(card);
    if (sideOn) {
        const Gaps g = gaps(*sideOn, card, 26, V);
        // The share of the free height that lies below the card. The monitor leaves 1340 - 296 =
        // 1044 points free, so about 514 of them belong below it.
        const double r = g.B / (g.T + g.B);
        check(std::abs(r - 287.0 / 583.0) < 0.01 && g.L == 32,
              QStringLiteral("the card down the side stays on the side, as far up it as before (49% \u2192 %1%)").arg(cut(100 * r)));
    } else {
        missing("the card down the side has a place on the monitor");
    }
    const std::optional<QPointF> cabinOn = cabin.origin(cabinSize);
    if (cabinOn) {
        // 204 is half the cabin's width, so this compares its centre with the monitor's, 1280; an
        // origin of 1076,78 passes.
        check(std::abs(cabinOn->x() + 204 - V.center().x()) < 1 && cabinOn->y() - V.top() == 8,
              QStringLiteral("the cabin is still in the middle at the bottom (%1)").arg(text(cabinOn)));
    } else {
        missing("the cabin has a place on the monitor");
    }
    const std::optional<QPointF> snowmanOn = snowman.origin(snowmanSize);
    if (snowmanOn) {
        const Gaps g = gaps(*snowmanOn, snowmanSize, 0, V);
        check(g.R == 30 && g.B == 14,
              QStringLiteral("the snowman is still bottom right, just as far in (%1, %2)").arg(cut(g.R)).arg(cut(g.B)));
    } else {
        missing("the snowman has a place on the monitor");
    }
    {
        QStringList rights;
        std::vector<double> gapsRight;
        bool tops = true;
        for (const DeskSpot& s : row)
            if (const std::optional<QPointF> o = s.origin(card)) {
                const Gaps g = gaps(*o, card, 26, V);
                gapsRight.push_back(g.R);
                rights << QString::number(cut(g.R));
                tops = tops && g.T == 30;
            }
        // Neighbours are 280 apart, 262 of card and 18 of space, hence 30, 310 and 590. A card
        // with no place adds nothing to the list, so the comparison fails without a separate line.
        check(gapsRight == std::vector<double>{30, 310, 590} && tops,
              QStringLiteral("the row of cards along the top right is still a row ([%1] from the right)").arg(rights.join(QStringLiteral(", "))));
    }
    {
        // Looks at the panel's origin alone, not its whole rectangle; the far edges are excluded,
        // and an empty position fails.
        auto onMonitor = [&](const std::optional<QPointF>& o) {
            return o && o->x() >= monitor.frame.left() && o->x() < monitor.frame.right() && o->y() >= monitor.frame.top() &&
                   o->y() < monitor.frame.bottom();
        };
        check(onMonitor(cornerOn) && onMonitor(sideOn) && onMonitor(cabinOn) && onMonitor(snowmanOn),
              QStringLiteral("nothing is off the screen"));
    }
    // A second place for the same spot, made while only the monitor is connected. The next steps
    // show that it is kept beside the laptop's place and doesn't replace it.
    corner.save({1200, 700, 314, 348}, true);
    check(near(corner.origin(card), 1200, 700), QStringLiteral("moved on the monitor, it stays where it was put there"));

    use({laptop});
    const std::optional<QPointF> back = corner.origin(card);
    check(near(back, 6, 602), QStringLiteral("away from the desk, it's back exactly where it was on the laptop (%1)").arg(text(back)));

    use({monitor});
    check(near(corner.origin(card), 1200, 700), QStringLiteral("and at the desk again, where it was put on the monitor"));

    use({laptop, beside});
    if (const std::optional<QPointF> o = corner.origin(card)) {
        // Half the 314 by 348 panel, added to its origin: the middle of the card has to be on the
        // monitor, whose frame now starts at 1512,-200.
        const QPointF centre(o->x() + 157, o->y() + 174);
        check(centre.x() >= beside.frame.left() && centre.x() < beside.frame.right() && centre.y() >= beside.frame.top() &&
                  centre.y() < beside.frame.bottom(),
              QStringLiteral("with both connected, the card is on the monitor, where it was moved (%1)").arg(text(o)));
    } else {
        missing("the card has a place with both connected");
    }
    // The cabin was asked for its place on the monitor earlier but never saved there, and asking
    // must not move its home.
    check(near(cabin.origin(cabinSize), 552, 78), QStringLiteral("and the cabin on the laptop, where it always was"));

    // The card grows 40 points taller on the laptop, keeping its top edge.
    use({laptop});
    // The top edge stays at 950: 602 + 348 before, 562 + 388 now. The false, where the other saves
    // pass true, goes with a change of size that must not make the laptop the card's home.
    corner.save({6, 562, 314, 388}, false);
    use({monitor});
    check(near(corner.origin(card), 1200, 700), QStringLiteral("a card that grew on the laptop still goes home to the monitor"));

    use({tiny});
    // At 220 by 292 he cannot fit in 200 by 200 wherever he stands, so the expected answer is the
    // display's own origin.
    const std::optional<QPointF> small = snowman.origin(snowmanSize);
    check(small && small->x() == 0 && small->y() == 0,
          QStringLiteral("on a screen smaller than the snowman, he stands in its corner (%1)").arg(text(small)));

    use({monitor});
    // The old value holds the panel's top edge, not its bottom: 770 less the panel's height of 348
    // gives the expected 422.
    scratch.values.insert(QStringLiteral("oldOrigin"), QJsonArray{1143.0, 770.0});
    const std::optional<QPointF> kept = old.origin(card);
    check(near(kept, 1143, 422), QStringLiteral("a corner kept by an older build is where the card goes (%1)").arg(text(kept)));
    // Read after old.origin has run, because that call is what turns the old corner into an entry
    // under the new key.
    const std::optional<QJsonObject> migrated = scratch.dictionary(QStringLiteral("oldSpot"));
    check(migrated && migrated->value(QStringLiteral("home")) == QJsonValue(QStringLiteral("MONITOR")),
          QStringLiteral("and it becomes a place on the display it's on"));
    scratch.values.insert(QStringLiteral("lostOrigin"), QJsonArray{-4000.0, 770.0});
    check(!lost.origin(card), QStringLiteral("a corner on no display at all is no place (the card starts out fresh)"));

    // The Dock locator, in top-left coordinates, for a Dock 70 points thick.
    const QRectF laptopDock(33, 912, 1445, 70), monitorDock(360, 1370, 1840, 70);
    const QRectF laptopScreen(0, 0, 1512, 982), monitorScreen(0, 0, 2560, 1440);
    // The rectangle ends at 912 + 70 = 982, the laptop's bottom edge but 458 points short of the
    // monitor's at 1440.
    check(!DockLocator::plausible(laptopDock, monitorScreen, DockEdge::bottom, 70),
          QStringLiteral("the Dock's place on the laptop's screen isn't taken for its place on the monitor"));
    check(DockLocator::plausible(laptopDock, laptopScreen, DockEdge::bottom, 70), QStringLiteral("on the laptop's own screen it's right"));
    check(DockLocator::plausible(monitorDock, monitorScreen, DockEdge::bottom, 70),
          QStringLiteral("and so is the Dock along the monitor's bottom"));
    check(!DockLocator::plausible(monitorDock, monitorScreen, DockEdge::left, 70),
          QStringLiteral("a Dock set on the left isn't found along the bottom"));
    // The tiles run from 391 for 1778 points; one point more at each end gives 390 and 1780. Only
    // the length comes from the tiles: the expected y and thickness are the Dock's own, though the
    // list given here lies below the screen.
    const QRectF f = DockLocator::fitted(monitorDock, QRectF(391, 1440, 1778, 77), DockEdge::bottom);
    check(exactly(f, QRectF(390, 1370, 1780, 70)),
          QStringLiteral("a Dock a tile shorter than it says is as long as its tiles ((%1, %2, %3, %4))")
              .arg(decimal(f.x()), decimal(f.y()), decimal(f.width()), decimal(f.height())));
    // One point added at each end of 361 and 1838 gives 360 and 1840, just the Dock's own extent.
    const QRectF same = DockLocator::fitted(monitorDock, QRectF(361, 1373, 1838, 64), DockEdge::bottom);
    check(exactly(same, monitorDock), QStringLiteral("when the two agree, the Dock's word stands"));
    // This list ends at 300, before the Dock begins at 360, so it must have no effect.
    const QRectF elsewhere = DockLocator::fitted(monitorDock, QRectF(0, 1370, 300, 70), DockEdge::bottom);
    check(exactly(elsewhere, monitorDock), QStringLiteral("a list somewhere else isn't taken for the Dock's"));
    // The same fitting turned upright: 261 and 878 become 260 and 880 along y, while x and the
    // width of 70 stay.
    const QRectF left = DockLocator::fitted(QRectF(0, 200, 70, 1000), QRectF(4, 261, 64, 878), DockEdge::left);
    check(exactly(left, QRectF(0, 260, 70, 880)),
          QStringLiteral("and along a Dock on the left, the same"));

    out << (failed ? "SOME CHECKS FAILED" : "all good") << '\n';
    out.flush();
    return failed ? 1 : 0;
}

} // namespace tw::Snapshot
