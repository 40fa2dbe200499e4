/*
 * Makes the three card controllers, picks where their first-run row stands and lists the cards on
 * show. notes(), clock() and advent() each build one controller on the first call and keep it. The
 * place functions handed to the controllers add up the slots to a card's right and subtract
 * slide(), one shift shared by the whole row for the run. The view factories feed a changed size
 * back into the controller's resize, and frames() pairs each controller's cardFrame with a
 * display.
 */
#include "desk/DeskWidgets.h"

#include "app/Prefs.h"
#include "desk/AdventCard.h"
#include "desk/Card.h"
#include "desk/ClockCard.h"
#include "desk/NotesCard.h"
#include "desk/NotesStore.h"
#include "platform/Screens.h"
#include "platform/x11/DeskPanel.h"

#include <QApplication>
#include <algorithm>

namespace tw::DeskWidgets {
namespace {

// The clock's slot is 262 wide on either face, so a clock with hands, only 202 wide, sits at the
// right of its slot and the other cards stay put.
constexpr double edge = 30, gap = 18, slot = 262;

QSizeF notesSize(int notes) { return {286, 32.0 * notes + 124}; }
QSizeF clockSize(bool hands) { return hands ? QSizeF(202, 244) : QSizeF(262, 124); }

// Half-open, as a display's frame is.
bool holds(const QRectF& r, QPointF p) { return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom(); }

} // namespace

std::optional<double> pretend;

// Third from the right: with v.right() at 1920 and no slide, the card starts at 1920 − 286 − 30 −
// 262 − 18 − 262 − 18 = 1044.
std::unique_ptr<DeskWidget> makeNotes(DeskWidget::Build build, int notes) {
    return std::make_unique<DeskWidget>(QStringLiteral("notes"), notesSize(notes), true,
                                        [](const QRectF& v, QSizeF s) {
                                            return QPointF(v.right() - s.width() - edge - slot - gap - slot - gap - slide(v),
                                                           v.bottom() - s.height() - edge);
                                        },
                                        std::move(build));
}

std::unique_ptr<DeskWidget> makeClock(DeskWidget::Build build, bool hands) {
    return std::make_unique<DeskWidget>(
        QStringLiteral("clock"), clockSize(hands), false,
        [](const QRectF& v, QSizeF s) { return QPointF(v.right() - s.width() - edge - slide(v), v.bottom() - s.height() - edge); },
        std::move(build));
}

std::unique_ptr<DeskWidget> makeAdvent(DeskWidget::Build build) {
    return std::make_unique<DeskWidget>(QStringLiteral("advent"), QSizeF(262, 296), false,
                                        [](const QRectF& v, QSizeF s) {
                                            return QPointF(v.right() - s.width() - edge - slot - gap - slide(v), v.bottom() - s.height() - edge);
                                        },
                                        std::move(build));
}

// The three controllers live as long as the program and are never destroyed: their panels are
// windows, which must not outlive the application object at exit.
DeskWidget& notes() {
    // The view factory runs when the panel is made, after this static is set; run during the
    // initialization, its notes() would enter the same static again.
    static DeskWidget* const card = makeNotes(
        [](DeskWidget::Handle& handle) -> QWidget* {
            return NotesCard::makeCard(handle, NotesStore::shared(), Prefs::shared(), Lang::shared(),
                                       [](QSizeF size) { notes().resize(size, false); });
        },
        int(NotesStore::shared().items().size())).release();
    return *card;
}

DeskWidget& clock() {
    // With the right edge held, a clock that goes from 262 to 202 wide moves its left edge 60
    // points in.
    static DeskWidget* const card = makeClock(
        [](DeskWidget::Handle& handle) -> QWidget* {
            return ClockCard::makeCard(handle, Prefs::shared(), Lang::shared(), [](QSizeF size) { clock().resize(size, true); });
        },
        Prefs::shared().clockHands()).release();
    return *card;
}

DeskWidget& advent() {
    static DeskWidget* const card = makeAdvent([](DeskWidget::Handle& handle) -> QWidget* {
        return AdventCard::makeCard(handle, Prefs::shared(), Lang::shared(), [](QSizeF size) { advent().resize(size, false); });
    }).release();
    return *card;
}

// Tries the row at 0, 20, 40 and so on to the left and returns the first shift at which no card
// meets an obstacle. The notes card gets room for two more notes, up to ten: 3 notes count as 5 ×
// 32 + 124 = 284 tall.
double slide(const QRectF& v, const std::vector<QRectF>& obstacles, bool hands, int notes) {
    // The row right to left; y runs up, so a top 30 below v's top is v.bottom() − 30.
    const double heights[3] = {hands ? 244.0 : 124.0, 296.0, std::min(notes + 2, 10) * 32.0 + 124};
    const double widths[3] = {262, 262, 286};
    QRectF row[3];
    double right = v.right() - edge;
    for (int i = 0; i < 3; ++i) {
        row[i] = QRectF(right - widths[i], v.bottom() - edge - heights[i], widths[i], heights[i]);
        right -= widths[i] + gap;
    }
    std::vector<QRectF> shrunk;
    shrunk.reserve(obstacles.size());
    // An obstacle 28 points or less wide or tall has nothing left after this, and the isValid test
    // below drops it.
    for (const QRectF& o : obstacles) shrunk.push_back(o.adjusted(14, 14, -14, -14));
    // The way left until the notes card is 30 from v's left edge: 1044 − 30 = 1014 on a frame from
    // 0 to 1920, so 1000 is the last shift tried.
    const double room = std::max(row[2].left() - v.left() - edge, 0.0);
    double shift = 0;
    for (;;) {
        bool hit = false;
        for (const QRectF& r : row) {
            const QRectF moved = r.translated(-shift, 0);
            for (const QRectF& o : shrunk)
                if (o.isValid() && moved.intersects(o)) hit = true;
            if (hit) break;
        }
        if (!hit) return shift;
        shift += 20;
        if (shift > room) return 0;
    }
}

double slide(const QRectF& v) {
    // Kept after the first call, whatever v later calls bring. A card shown in the meantime is a
    // visible DeskPanel too and would otherwise count as an obstacle to the rest of its own row.
    static std::optional<double> slid;
    if (slid) return *slid;
    std::vector<QRectF> obstacles;
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const double H = displays.empty() ? 0 : displays.front().frame.height();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<DeskPanel*>(w) && w->isVisible()) obstacles.push_back(ScreenInfo::flipped(QRectF(w->geometry()), H));
    slid = slide(v, obstacles, Prefs::shared().clockHands(), int(NotesStore::shared().items().size()));
    return *slid;
}

void frames(const std::vector<ScreenInfo>& screens, std::vector<CardEntry>& out) {
    frames(screens, {&notes(), &clock(), &advent()}, out);
}

void frames(const std::vector<ScreenInfo>& screens, const std::array<DeskWidget*, 3>& cards, std::vector<CardEntry>& out) {
    out.clear();
    if (screens.empty()) return;
    // The number comes from the card's index, so a hidden card leaves a gap and the others keep
    // theirs. A card whose centre lies on none of the screens is left out.
    for (std::uint32_t i = 0; i < 3; ++i) {
        const std::optional<QRectF> r = cards[i]->cardFrame();
        if (!r) continue;
        for (const ScreenInfo& s : screens) {
            if (!holds(s.quartz, r->center())) continue;
            out.push_back({0xFFFFFF10u + i, *r, s.id});
            break;
        }
    }
}

std::vector<CardEntry> frames(const std::vector<ScreenInfo>& screens) {
    std::vector<CardEntry> out;
    frames(screens, out);
    return out;
}

} // namespace tw::DeskWidgets
