#pragma once

#include "app/Published.h"
#include "app/ScreenInfo.h"
#include "lights/Strand.h"

#include <QPointF>
#include <QSizeF>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class Pointer;
class Screens;
class Strands;

// The strand editor's controller: whether the editor is open, which strand is chosen, the hit
// test of a pointer position against the strands, and every edit, each a change of the store's
// list.
//
// Positions are display points, top-left origin, with the display's size; the strands keep their
// tie points as fractions of it. The fraction rule: each coordinate divided by the size on its
// axis (left as it is on an axis shorter than 1 pt), then held to 0 ... 1, so a position off the
// display lands on its edge. An edit given a position, offset or size that is not a finite number
// changes nothing: stored, it would make the whole list unreadable at the next launch.
class StrandEditor {
public:
    // Something an open editor shows: an edit panel over one display, or the bar.
    class Surface {
    public:
        virtual ~Surface() = default;
        // Brings it in front of the other windows (the first edit panel also takes the keys).
        virtual void forward() = 0;
    };
    // Makes an edit panel for a display (`key`: it takes the keys first) or the bar on a display.
    using MakeSurface = std::function<std::unique_ptr<Surface>(const ScreenInfo& screen, bool key)>;

    struct Parts {
        Strands& strands;
        Screens& screens;
        Pointer& pointer;
    };

    explicit StrandEditor(Parts parts);
    ~StrandEditor();
    StrandEditor(const StrandEditor&) = delete;
    StrandEditor& operator=(const StrandEditor&) = delete;

    static StrandEditor& shared();

    // Where a position lies: on a tie point (`index`), on the cord of a span (`index`: the tie
    // point the span starts at), or on nothing.
    struct Spot {
        enum class Kind { nothing, point, cord };
        Kind kind = Kind::nothing;
        QUuid id;
        int index = 0;

        static Spot point(const QUuid& id, int index) { return {Kind::point, id, index}; }
        static Spot cord(const QUuid& id, int span) { return {Kind::cord, id, span}; }
        friend bool operator==(const Spot&, const Spot&) = default;
    };

    // How near a press must come to take a tie point (at most) or a cord (less than).
    static constexpr double pointReach = 12;
    static constexpr double cordReach = 10;

    // The chosen strand; none when nothing is chosen.
    Published<std::optional<QUuid>> selected;
    // The editor is open.
    Published<bool> active{false};

    // What the open editor shows: one panel per display, in the screen list's order, and the bar
    // on the pointer's display. The makers make nothing until the windows are given.
    MakeSurface makePanel, makeBar;
    std::vector<std::unique_ptr<Surface>> panels;
    std::unique_ptr<Surface> bar;

    // Opens the editor over every display, or brings an open one forward.
    void begin();
    // Closes it; nothing when it is closed.
    void end();

    // The chosen strand as the store holds it; none when nothing is chosen or it is gone.
    std::optional<Strand> selectedStrand() const;

    // Hangs a two-point strand with the next-strand settings and chooses it. A null id when
    // nothing was hung: a position or size that is not finite, or the list full.
    QUuid add(QPointF from, QPointF to, QSizeF size, const QString& display);
    // The hit test of p against these strands; the chosen one is tried first.
    static Spot spot(QPointF p, const std::vector<Strand>& strands, QSizeF size, const std::optional<QUuid>& selected);
    // Takes the chosen strand down.
    void removeSelected();
    // Changes the strand `id` by `edit`, written back in its place; nothing for an unknown id.
    void change(const std::optional<QUuid>& id, const std::function<void(Strand&)>& edit);
    // Ties the strand to one more point on span `span` and answers its index; none when nothing
    // was tied (an unknown id, a position that is not finite, the strand full).
    std::optional<int> insertPoint(const QUuid& id, int span, QPointF at, QSizeF size, const QString& display);
    // Unties a point, so long as two are left.
    void removePoint(const QUuid& id, int index);
    // Moves one tie point.
    void move(const QUuid& id, int point, QPointF to, QSizeF size, const QString& display);
    // Moves the whole strand by an offset in points, each point held to the display on its own.
    void shift(const QUuid& id, QPointF by, QSizeF size, const QString& display);

    // A position as a fraction of a display of this size; none when either is not finite.
    static std::optional<QPointF> fraction(QPointF p, QSizeF size);

private:
    Strands& strands_;
    Screens& screens_;
    Pointer& pointer_;
    bool watching_ = false;
    std::shared_ptr<StrandEditor*> self_ = std::make_shared<StrandEditor*>(this);
};

} // namespace tw
