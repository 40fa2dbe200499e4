/*
 * Runs the strand checks in one pass, from pure geometry to simulated pointer and key input. The
 * geometry needs no display; what follows works on the shared store and the shared editor, so each
 * step starts from the strands the steps before it left, and their order matters. Positions go in
 * as points on a fixed 1440 by 900 canvas, are stored as fractions of it, and are turned back into
 * a shape whenever a check needs the cord. A failed check doesn't end the run.
 */
#include "cli/StrandCheck.h"

#include "app/Look.h"
#include "app/ScreenInfo.h"
#include "cli/SelfCheck.h"
#include "cli/StrandLive.h"
#include "gfx/Layer.h"
#include "lights/EditView.h"
#include "lights/StrandEditor.h"
#include "lights/StrandLayer.h"
#include "lights/StrandShape.h"
#include "lights/StrandWindow.h"
#include "lights/Strands.h"
#include "platform/MainQueue.h"
#include "platform/WindowList.h"
#include "platform/x11/Overlay.h"
#include "platform/x11/X11.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace tw::Snapshot {
namespace {

constexpr QSizeF canvas{1440, 900};
// Comparisons with this value are false, which is how a point that isn't there fails a check
// instead of passing by luck.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Drops the fraction toward zero, so 59.97 prints as 59. A value that isn't finite gives 0,
// because casting it to an integer is undefined.
long long cut(double v) { return std::isfinite(v) ? static_cast<long long>(std::trunc(v)) : 0; }
QString cutText(double v) { return QString::number(cut(v)); }

// Point i of a list; a point that is not there reads as not a number, so every check on it fails.
QPointF at(const std::vector<QPointF>& points, std::size_t i) { return i < points.size() ? points[i] : QPointF(nan, nan); }

// The tolerance holds for each axis by itself, so a corner of the square around q passes although
// it lies farther off than the tolerance.
bool within(QPointF p, QPointF q, double tolerance) {
    return std::abs(p.x() - q.x()) <= tolerance && std::abs(p.y() - q.y()) <= tolerance;
}

double length(QPointF d) { return std::hypot(d.x(), d.y()); }

// The least distance from p to the polyline's segments.
double distanceToLine(QPointF p, const std::vector<QPointF>& line) {
    // Starting at infinity makes a line of no points or one point infinitely far away, so an empty
    // cord can't pass a closeness check.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], d = line[i] - a;
        const double span = QPointF::dotProduct(d, d);
        // t is how far along the segment p's foot falls, held to 0…1 so that beyond an end the
        // distance is to that end. Two equal points give a span of 0, and t stays 0 to avoid the
        // division.
        const double t = span > 0 ? std::clamp(QPointF::dotProduct(p - a, d) / span, 0.0, 1.0) : 0.0;
        best = std::min(best, length(p - (a + d * t)));
    }
    return best;
}

// Whether some sublayer of the layer holds a twinkle.
bool twinkles(const Layer& layer) {
    // Looks one level down only; an animation on the layer itself or deeper isn't found.
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [](const LayerPtr& l) { return l->animation(StrandLayer::twinkleKey) != nullptr; });
}

// What places a desktop strand window: just above the desktop in the keep-below band, every
// click passing through, never focused, and on the X server (when there is one) the window
// manager asked to keep it below and on every workspace.
bool placedOnTheDesktop(const ScreenInfo& screen) {
    if (StrandWindow::level != WindowLevel::desktopIcon + 1) return false;
    StrandWindow window(screen.quartz, screen.scale);
    Overlay& overlay = window.host().overlay();
    const Qt::WindowFlags flags = overlay.windowFlags();
    bool placed = overlay.stacking() == Overlay::Stacking::desk && flags.testFlag(Qt::WindowStaysOnBottomHint) &&
                  !flags.testFlag(Qt::WindowStaysOnTopHint) && flags.testFlag(Qt::WindowTransparentForInput) &&
                  flags.testFlag(Qt::WindowDoesNotAcceptFocus);
    // Without an X connection the window flags alone decide.
    if (x11::connection()) {
        // The window is shown before its properties are read, since they are read back from the X
        // window itself and not from the Qt object.
        window.show({}, screen.quartz, screen.scale, StrandLook{false, 1});
        const auto id = static_cast<std::uint32_t>(overlay.winId());
        const std::vector<std::uint32_t> states = windowWords(id, "_NET_WM_STATE");
        const std::vector<std::uint32_t> desktop = windowWords(id, "_NET_WM_DESKTOP");
        // 0xFFFFFFFF is the window manager convention for all workspaces. The list must be exactly
        // that one word, so an absent property, which reads as an empty list, fails.
        placed = placed && std::find(states.begin(), states.end(), x11::atom("_NET_WM_STATE_BELOW")) != states.end() &&
                 desktop == std::vector<std::uint32_t>{0xFFFFFFFFu};
        window.close();
    }
    return placed;
}

} // namespace

int strandTest(QTextStream& out) {
    bool failed = false;
    auto check = [&](bool passed, const QString& line) { report(passed, line, failed, out); };

    // Scratch is switched on before the store is fetched and emptied, so the changes below are all
    // made under it.
    Strands::scratch = true;
    Strands& store = Strands::shared();
    StrandEditor& editor = StrandEditor::shared();
    store.all = std::vector<Strand>{};
    // The bulb style, colors and sag for new strands are pinned too, so the results don't hang on
    // what the store held before.
    store.nextBulbs = BulbStyle::classic;
    store.nextColors = Palette::classic;
    store.nextSag = 0.4;

    // The cord and its bulbs.
    const std::vector<QPointF> level{{100, 100}, {500, 100}};
    const std::vector<QPointF> three{{100, 100}, {400, 200}, {700, 100}};
    const auto lineOf = [](const std::vector<QPointF>& points, double sag) {
        return StrandShape(points, BulbStyle::classic, sag).line(StrandShape::samples);
    };
    const std::vector<QPointF> cord = lineOf(level, 0.4);
    // Point 16 is read as the middle of the first span: x must be 300, halfway from 100 to 500,
    // and y 160, which is the tie height 100 plus the dip of 60.
    const QPointF m = at(cord, 16);
    check(within(m, {300, 160}, 0.01),
          QStringLiteral("a level strand 400 points long dips 60 in the middle at sag 0.4 (%1)").arg(cutText(m.y() - 100)));
    // The empty test comes first because front() and back() are undefined on an empty list.
    check(!cord.empty() && cord.front() == level.front() && cord.back() == level.back(),
          QStringLiteral("the cord starts and ends where it's tied"));
    // y grows downward, so a deeper dip is a larger y. The three cords differ in nothing but their
    // sag.
    const double y0 = at(lineOf(level, 0), 16).y(), y4 = m.y(), y1 = at(lineOf(level, 1), 16).y();
    check(y0 < y4 && y4 < y1,
          QStringLiteral("more sag, a deeper dip (%1 < %2 < %3)").arg(cutText(y0 - 100), cutText(y4 - 100), cutText(y1 - 100)));

    const StrandShape levelShape(level, BulbStyle::classic, 0.4);
    const std::vector<StrandShape::Bulb> bulbs = levelShape.bulbs();
    // Adds up the straight pieces between the samples, which comes very close to the curve's own
    // length.
    double cordLength = 0;
    for (std::size_t i = 1; i < cord.size(); ++i) cordLength += length(cord[i] - cord[i - 1]);
    const double every = spacing(BulbStyle::classic);
    // Both numbers are whole, so a difference under 2 lets the count be off by one. For 420 points
    // of cord at 35 a bulb the quotient is 12, and 11 to 13 bulbs pass.
    check(std::abs(double(bulbs.size()) - std::round(cordLength / every)) < 2,
          QStringLiteral("a bulb every %1 points: %2 on %3 points of cord").arg(cutText(every)).arg(bulbs.size()).arg(cutText(cordLength)));
    check(std::all_of(bulbs.begin(), bulbs.end(), [&](const StrandShape::Bulb& b) { return distanceToLine(b.at, cord) < 0.5; }),
          QStringLiteral("every bulb hangs on the cord"));
    double smallest = 0, largest = 0;
    bool even = true;
    for (std::size_t i = 1; i < bulbs.size(); ++i) {
        const double gap = length(bulbs[i].at - bulbs[i - 1].at);
        // The first gap seeds both extremes; otherwise the starting 0 would stay the smallest.
        smallest = i == 1 ? gap : std::min(smallest, gap);
        largest = i == 1 ? gap : std::max(largest, gap);
        // The gap is measured straight across, which is never longer than the way along the cord.
        // That is why there is only a hair of room above 35 and more below it.
        even = even && gap > 31.5 && gap <= 35.01;
    }
    check(even, QStringLiteral("and evenly (%1…%2 points apart)").arg(cutText(smallest), cutText(largest)));
    const StrandShape threeShape(three, BulbStyle::classic, 0.4);
    // Point 48 lies 32 samples past point 16, in the second span of the three-point strand. Spans
    // count from 0, so the expected answer is 1.
    const StrandShape::Nearest found = threeShape.nearest(at(threeShape.line(StrandShape::samples), 48));
    check(found.span == 1 && found.distance < 0.5,
          QStringLiteral("a point on the second span is found on the second span (%1)").arg(found.span));

    const std::vector<ScreenInfo> screens = ScreenInfo::all();
    // Everything below takes the front screen, so an empty list has to stop here.
    if (screens.empty()) {
        out << "FAIL no display to try it on\n";
        out.flush();
        return 1;
    }

    // The editor's model, on the first display.
    const QString key = Strands::key(Strands::id(screens.front()));
    // The key is worked out twice and compared, as strands are tied to their display by it; only
    // its first 8 characters are printed.
    check(!key.isEmpty() && key == Strands::key(Strands::id(screens.front())),
          QStringLiteral("a display keeps its name (%1…)").arg(key.left(8)));
    // Gives a copy of the first strand as it is at the call, so the helpers built on it see each
    // edit but can't change the store.
    const auto first = [&]() -> std::optional<Strand> {
        if (store.all().empty()) return std::nullopt;
        return store.all().front();
    };
    const auto pointsOf = [&]() { return first() ? first()->points : std::vector<QPointF>{}; };
    // Compares stored fractions, not canvas points; the counts must agree before any point is
    // indexed.
    const auto fractionsAre = [&](const std::vector<QPointF>& expected) {
        const std::vector<QPointF> points = pointsOf();
        if (points.size() != expected.size()) return false;
        for (std::size_t i = 0; i < points.size(); ++i)
            if (!within(points[i], expected[i], 0.000001)) return false;
        return true;
    };
    const auto shapeOf = [&]() { return first() ? StrandShape(*first(), canvas) : StrandShape(); };

    // The fractions follow from the canvas: 144 / 1440 = 0.1, 720 / 1440 = 0.5 and 90 / 900 = 0.1.
    const QUuid id = editor.add({144, 90}, {720, 90}, canvas, key);
    check(store.all().size() == 1 && fractionsAre({{0.1, 0.1}, {0.5, 0.1}}),
          QStringLiteral("a strand hangs from where a drag starts to where it ends"));
    check(!id.isNull() && editor.selected() == id, QStringLiteral("and is the chosen one"));
    using Spot = StrandEditor::Spot;
    // The press is 2 points right of and 3 below the end at (144, 90), so the hit test has to
    // allow for a near miss.
    check(StrandEditor::spot({146, 93}, store.all(), canvas, std::nullopt) == Spot::point(id, 0),
          QStringLiteral("a press by an end takes hold of that point"));
    // The middle of the cord is far from both ends, so a press 4 points below it must yield the
    // cord and not a point.
    const QPointF mid = at(shapeOf().line(StrandShape::samples), 16);
    check(StrandEditor::spot(mid + QPointF(0, 4), store.all(), canvas, std::nullopt) == Spot::cord(id, 0),
          QStringLiteral("a press by the cord takes hold of the cord"));
    check(StrandEditor::spot({432, 600}, store.all(), canvas, std::nullopt) == Spot{},
          QStringLiteral("a press far from it takes hold of nothing"));
    // A point put into span 0 lands between points 0 and 1, so its index is 1.
    const std::optional<int> tied = editor.insertPoint(id, 0, mid, canvas, key);
    check(tied == 1 && pointsOf().size() == 3, QStringLiteral("a point added on the cord goes between the two ends"));
    editor.removePoint(id, 1);
    check(pointsOf().size() == 2, QStringLiteral("and can be taken out again"));
    // With two points left the removal must change nothing.
    editor.removePoint(id, 0);
    check(pointsOf().size() == 2, QStringLiteral("but a strand always keeps both its ends"));
    // Both axes are out of range: -50 must be held to the fraction 0 and 99999 to 1.
    editor.move(id, 0, {-50, 99999}, canvas, key);
    check(!pointsOf().empty() && within(pointsOf().front(), {0, 1}, 0.000001),
          QStringLiteral("a point dragged off the screen stays at its edge"));
    // Puts the end back at (0.1, 0.1) first, so the shift by 144 and 90, a tenth of the canvas
    // each way, ends at 0.2 and 0.6 across and 0.2 down.
    editor.move(id, 0, {144, 90}, canvas, key);
    editor.shift(id, {144, 90}, canvas, key);
    check(fractionsAre({{0.2, 0.2}, {0.6, 0.2}}), QStringLiteral("moving the cord moves the whole strand"));
    // The new strand starts at (288, 180), which is where the shift left the first strand's end:
    // 0.2 of both sides. The same press is then tried with each strand as the chosen one.
    const QUuid id2 = editor.add({288, 180}, {288, 600}, canvas, key);
    check(StrandEditor::spot({288, 180}, store.all(), canvas, id2) == Spot::point(id2, 0) &&
              StrandEditor::spot({288, 180}, store.all(), canvas, id) == Spot::point(id, 0),
          QStringLiteral("where two strands share a point, the chosen one's comes first"));
    // A failed encoding becomes an empty result, which fails the check below instead of reading a
    // value that isn't there.
    const std::optional<QByteArray> saved = StrandCoding::encode(store.all());
    const StrandCoding::Decoded back = saved ? StrandCoding::decode(*saved) : StrandCoding::Decoded{};
    check(back.strands && *back.strands == store.all(), QStringLiteral("strands come back the same from the defaults"));

    // The ghost copies a real strand but gets its own id; with the same id, the searches below
    // would find the original.
    Strand ghost = first().value_or(Strand{});
    ghost.id = QUuid::createUuid();
    ghost.display = QStringLiteral("a display that isn't plugged in");
    // The list is copied, extended and assigned back as a whole, the way the store's list is set
    // throughout.
    std::vector<Strand> withGhost = store.all();
    withGhost.push_back(ghost);
    store.all = std::move(withGhost);
    const auto hangsOn = [&](const ScreenInfo& screen) {
        const std::vector<Strand> on = store.strands(screen);
        return std::any_of(on.begin(), on.end(), [&](const Strand& s) { return s.id == ghost.id; });
    };
    check(hangsOn(screens.front()), QStringLiteral("a strand whose display is gone hangs on the main one"));
    if (screens.size() > 1) check(!hangsOn(screens[1]), QStringLiteral("and not on the others"));
    editor.selected = ghost.id;
    editor.removeSelected();
    check(std::none_of(store.all().begin(), store.all().end(), [&](const Strand& s) { return s.id == ghost.id; }) &&
              !editor.selected(),
          QStringLiteral("Remove takes the chosen strand down"));

    // The layers of a strand.
    {
        const LayerPtr parent = Layer::make();
        parent->setFrame(QRectF(QPointF(0, 0), canvas));
        StrandLayer layer(*parent);
        const StrandShape shape = shapeOf();
        const std::size_t bulbCount = shape.bulbs().size(), pointCount = shape.points.size();
        // The expected total is one layer for the cord plus one for each bulb and each point: 12
        // bulbs and 2 points would make 15.
        layer.show(shape, Palette::classic, canvas.height(), 2, StrandLook{true, 1}, 1);
        const std::size_t count = layer.container->sublayers().size();
        check(count == bulbCount + pointCount + 1,
              QStringLiteral("a cord, %1 bulbs and %2 tacks (%3 layers)").arg(bulbCount).arg(pointCount).arg(count));
        const auto twinkling = [&] {
            const auto& all = layer.container->sublayers();
            return std::count_if(all.begin(), all.end(), [](const LayerPtr& l) { return twinkles(*l); });
        };
        const auto lit = twinkling();
        check(std::size_t(lit) == bulbCount, QStringLiteral("every bulb twinkles by itself (%1)").arg(lit));
        // The same layer is shown again with twinkling off, so this also proves that the
        // animations from the first showing are gone.
        layer.show(shape, Palette::classic, canvas.height(), 2, StrandLook{false, 1}, 1);
        check(twinkling() == 0, QStringLiteral("and none does when the lights glow steady"));
    }
    check(placedOnTheDesktop(screens.front()),
          QStringLiteral("the strands lie on the desktop, under every window (level %1)").arg(StrandWindow::level));

    // Editing by pointer and keys, handed straight to an edit view of the first display at the
    // canvas's size.
    store.all = std::vector<Strand>{};
    // The old selection named a strand that has just been dropped from the store.
    editor.selected = std::nullopt;
    ScreenInfo screen = screens.front();
    // The copied screen takes the canvas's size, so pointer positions and the shapes worked out
    // from the canvas share one scale.
    screen.quartz = QRectF(QPointF(0, 0), canvas);
    const LayerPtr root = Layer::make();
    root->setFrame(screen.quartz);
    EditView view(EditView::Parts{editor, store, MainQueue::shared()}, screen, root);
    const auto click = [&](QPointF p, int clicks) {
        view.mouseDown(p, clicks);
        view.mouseUp(p);
    };
    // Eight even moves between press and release; the last, at 8 / 8, falls on the target itself.
    const auto drag = [&](QPointF from, QPointF to) {
        view.mouseDown(from, 1);
        for (int step = 1; step <= 8; ++step) view.mouseDragged(from + (to - from) * (step / 8.0));
        view.mouseUp(to);
    };
    drag({200, 150}, {900, 180});
    check(store.all().size() == 1, QStringLiteral("dragging across empty space hangs a strand"));
    // The travel is 10 across and 5 down, about 11 points, too short to count as hanging a strand.
    drag({300, 600}, {310, 605});
    check(store.all().size() == 1, QStringLiteral("a tiny drag doesn't"));
    const QPointF middle = at(shapeOf().line(StrandShape::samples), 16);
    // A double click arrives as two presses, the first counted 1 and the second 2.
    click(middle, 1);
    click(middle, 2);
    check(pointsOf().size() == 3, QStringLiteral("double-clicking the cord ties it to one more point"));
    // The new point was tied where the cord was clicked, so a drag from there takes hold of the
    // point and not the cord.
    drag(middle, {560, 420});
    check(within(at(shapeOf().points, 1), {560, 420}, 0.01), QStringLiteral("dragging that point moves it"));
    click({560, 420}, 1);
    click({560, 420}, 2);
    check(pointsOf().size() == 2, QStringLiteral("double-clicking it unties it"));
    const std::vector<QPointF> before = shapeOf().points;
    // Sample 10 lies between the end and the middle, away from the tied points, so the press takes
    // hold of the cord.
    const QPointF p = at(shapeOf().line(StrandShape::samples), 10);
    drag(p, p + QPointF(40, 30));
    const std::vector<QPointF> after = shapeOf().points;
    // The sizes are compared before the loop because it indexes both lists by the same i.
    bool carried = !before.empty() && after.size() == before.size();
    for (std::size_t i = 0; carried && i < before.size(); ++i)
        carried = within(after[i], before[i] + QPointF(40, 30), 0.01);
    check(carried, QStringLiteral("dragging the cord carries the whole strand"));
    // Depends on the strand just dragged still being the chosen one; it is also the only one, so
    // the store must end up empty.
    view.keyDown(EditView::Key::erase);
    check(store.all().empty(), QStringLiteral("the Delete key takes the chosen strand down"));

    out << (failed ? "some strand checks failed" : "every strand check passed") << '\n';
    out.flush();
    return failed ? 1 : 0;
}

} // namespace tw::Snapshot
