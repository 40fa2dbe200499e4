#pragma once

// Whole outings of the outdoor elf on a made-up desktop: two displays, a staircase of six
// windows, two desk cards, the record player, the Dock and the cabin, run at 60 frames a second
// from `venture` until he is home, with what happened along the way.
#include "ElfOutRig.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <chrono>

#include <string>
#include <vector>

namespace tw::test {

struct ElfOuting {
    using Vec = ElfOut::Vec;
    using Key = ElfOut::Key;
    using Mode = ElfOut::Mode;

    // A sample of his path every 0.1 s, and what started at a frame.
    struct Mark {
        enum class Kind { hop, climb, drop, fall };
        Kind kind;
        Vec at;
    };
    // One exploring plan: where its path was to end and whether he got there.
    struct Visit {
        double x = 0;           // the x of the path's last walk
        bool reached = false;   // he began what he does there at that x
        std::optional<Key> on{};  // what he stood on then
        bool low = false;       // that stretch is marked low
    };

    std::vector<Vec> path;
    std::vector<Mark> marks;
    std::vector<Visit> visits;
    double started = 0, turnedHome = -1, ended = -1;
    int sideBumps = 0;       // aimed hops that hit a side or an underside
    int replans = 0;
    int thinkLines = 0;
    std::optional<ElfOutRig::Arrival> arrival;
    double worstFrame = 0; // seconds of the slowest model step

    // The whole-outing desktop on `rig`: display 1 (1920 × 1080, a 24-point top panel) and
    // display 2 beside it; six windows standing 20 points above the bottom and climbing to the
    // right, each in front of the next; on display 2 the cabin, the Dock, the record player on
    // the bottom and two cards above.
    static void desktop(ElfOutRig& rig) {
        rig.screens = {ElfOutRig::display(1, QRectF(0, 0, 1920, 1080), 24, 0),
                       ElfOutRig::display(2, QRectF(1920, 0, 1920, 1080), 0, 0)};
        rig.windows.clear();
        rig.covers.clear();
        for (std::uint32_t i = 0; i < 6; ++i) {
            const double top = 260 + 110.0 * i, x = 120 + 330.0 * i;
            rig.addWindow(201 + i, QRectF(x, 1080 - top, 400, top - 20), x < 1920 ? 1 : 2);
        }
        rig.cards = {{0xFFFFFF10, QRectF(2200, 520, 252, 200), 2}, {0xFFFFFF11, QRectF(3150, 740, 252, 180), 2}};
        rig.record = CardFrame{QRectF(3400, 880, 280, 200), 2};
        rig.dock = DockLocator::Placement{QRectF(2750, 1010, 550, 70), DockEdge::bottom, 2};
        rig.dress = {true, true, true, false, DockLook::lumvine};
        rig.cabin = QRectF(2300, 1080 - 8 - 315, 408, 315);
    }

    // Sends him out from scene x 170 and runs frames until he is home or `limit` seconds passed.
    void run(ElfOutRig& rig, double limit = 600) {
        ElfOut& elf = *rig.elf;
        // The model alone: his window's painting is not what these tests look at.
        elf.show();
        elf.view.reset();
        elf.nextOuting = rig.now;
        started = rig.now;
        elf.venture(170);
        std::optional<Visit> open;
        std::size_t openThere = 0; // steps of what he does there
        Vec lastSample = elf.pos;
        double sampledAt = rig.now;
        path.push_back(elf.pos);
        for (double t = 0; t < limit && elf.mode != Mode::home; t += 1.0 / 60) {
            const Mode mode = elf.mode;
            const bool aimed = elf.aimed;
            const auto planned = elf.visits;
            const auto fails = elf.fails;
            const auto intent = elf.intent;
            const auto arrivals = rig.arrivals.size();
            const auto before = std::chrono::steady_clock::now();
            rig.frame();
            worstFrame = std::max(worstFrame, std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
            if (rig.arrivals.size() > arrivals) arrival = rig.arrivals.back();
            if (elf.fails > fails) ++replans;
            if (intent != ElfOut::Intent::home && elf.intent == ElfOut::Intent::home && turnedHome < 0) turnedHome = rig.now;
            if (mode == Mode::air && aimed && elf.mode == Mode::air && !elf.aimed) ++sideBumps;
            if (mode == Mode::stand && elf.mode == Mode::air)
                marks.push_back({elf.aimed ? Mark::Kind::hop : (elf.intent == ElfOut::Intent::home ? Mark::Kind::drop : Mark::Kind::fall),
                                 elf.pos});
            if (mode != Mode::climb && elf.mode == Mode::climb) marks.push_back({Mark::Kind::climb, elf.pos});
            if (elf.visits > planned) {
                // A new exploring plan: the steps after its path's last walk are what he does there.
                if (open) visits.push_back(*open);
                open.reset();
                const auto& p = elf.plan;
                std::size_t there = 0;
                if (!p.empty() && (p.back().kind == ElfOut::Step::Case::nap || p.back().kind == ElfOut::Step::Case::sit))
                    there = 1;
                else if (p.size() >= 3 && p.back().kind == ElfOut::Step::Case::look && p[p.size() - 2].kind == ElfOut::Step::Case::walk &&
                         p[p.size() - 3].kind == ElfOut::Step::Case::look)
                    there = 3;
                // A stroll and a look when no place was found has no path: nothing to reach.
                if (there && p.size() > there) {
                    open = Visit{p[p.size() - there - 1].x};
                    openThere = there;
                }
            }
            if (open && !open->reached && elf.mode == Mode::stand && elf.plan.size() + 1 == openThere &&
                (elf.act == ElfOut::Act::nap || elf.act == ElfOut::Act::sit || elf.act == ElfOut::Act::look)) {
                open->reached = std::abs(elf.pos.x - open->x) < 2;
                open->on = elf.ledge;
                for (const ElfOut::Seg& s : elf.segs())
                    if (elf.ledge && s.key == *elf.ledge && s.lo - 1 <= elf.pos.x && elf.pos.x <= s.hi + 1) open->low = s.low;
            }
            if (rig.now - sampledAt >= 0.1 - 1e-9) {
                sampledAt = rig.now;
                if (elf.mode != Mode::home) lastSample = elf.pos;
                path.push_back(lastSample);
            }
        }
        if (open) visits.push_back(*open);
        if (elf.mode == Mode::home) ended = rig.now;
    }

    // The desktop and his path, a quarter of their size, to `file`: displays grey, windows white
    // with their stacking drawn back to front, cards and the record player tan, the Dock green,
    // the cabin brown with its door; the path blue, hops' take-offs red, climbs green, drops and
    // falls orange.
    static void draw(const ElfOutRig& rig, const ElfOuting& outing, const QString& file) {
        const double k = 0.4, W = 3840, H = 1080;
        QImage image(int(W * k), int(H * k), QImage::Format_RGB32);
        image.fill(QColor(40, 44, 52));
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        for (const ScreenInfo& s : rig.screens) {
            p.fillRect(s.quartz, QColor(70, 80, 96));
            const double top = H - s.visible.bottom();
            if (top > s.quartz.top()) p.fillRect(QRectF(s.quartz.left(), s.quartz.top(), s.quartz.width(), top - s.quartz.top()), QColor(30, 30, 30));
        }
        if (rig.dock) p.fillRect(rig.dock->rect, QColor(60, 140, 80));
        for (const auto& c : rig.cards) p.fillRect(c.frame, QColor(200, 170, 120));
        if (rig.record) p.fillRect(rig.record->frame, QColor(170, 130, 90));
        if (rig.cabin) {
            p.fillRect(*rig.cabin, QColor(120, 80, 50));
            // The door: scene (152, 166, 36, 52) at scale 1.2.
            p.fillRect(QRectF(rig.cabin->left() + 152 * 1.2, rig.cabin->top() + 166 * 1.2, 36 * 1.2, 52 * 1.2), QColor(60, 35, 20));
        }
        for (auto w = rig.windows.rbegin(); w != rig.windows.rend(); ++w) {
            p.fillRect(w->frame, QColor(235, 235, 240));
            p.setPen(QPen(QColor(20, 20, 20), 3));
            p.drawRect(w->frame);
            p.fillRect(QRectF(w->frame.left(), w->frame.top(), w->frame.width(), 22), QColor(190, 190, 200));
        }
        const auto flip = [H](Vec v) { return QPointF(v.x, H - v.y); };
        QPainterPath line;
        for (std::size_t i = 0; i < outing.path.size(); ++i) {
            if (i == 0)
                line.moveTo(flip(outing.path[i]));
            else
                line.lineTo(flip(outing.path[i]));
        }
        p.setPen(QPen(QColor(40, 110, 255), 5));
        p.drawPath(line);
        for (const Vec& v : outing.path) p.fillRect(QRectF(flip(v) - QPointF(3, 3), QSizeF(6, 6)), QColor(40, 110, 255));
        for (const Mark& m : outing.marks) {
            const QColor c = m.kind == Mark::Kind::hop ? QColor(230, 40, 40) : m.kind == Mark::Kind::climb ? QColor(40, 200, 60) : QColor(255, 150, 0);
            p.setPen(QPen(c, 6));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(flip(m.at), 18, 18);
        }
        p.end();
        image.save(file);
    }
};

} // namespace tw::test
