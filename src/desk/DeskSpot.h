#pragma once

#include "desk/DeskStore.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace tw {

// The remembered place of one desktop thing (a desk card, the record player, the snowman, the
// cabin) on every display it has been on. All rectangles and points here have the bottom-left
// origin (`ScreenInfo::cocoa`); a panel flips its top-left frame once before asking.
//
// A place is kept per display as the distances from the visible card (the panel less `inset` on
// every side) to the edges of the display's visible frame, with an anchor per axis saying which
// distance survives a change of the display's size. The display the thing was last dropped on is
// its home: it goes there whenever that display is connected, else to the first display.
class DeskSpot {
public:
    // Which distance an axis keeps: to its low edge (left, bottom), its high edge (right, top),
    // or the share of the free room on the low side. Stored as 0, 0.5 and 1.
    enum class Anchor { low, middle, high };
    static double rawValue(Anchor a);
    // The anchor stored as `raw`: exactly 0 (negative zero too), 0.5 or 1; none otherwise.
    static std::optional<Anchor> anchor(double raw);

    // An older record that held only the panel's origin as [x, y]; `top` says whether y was the
    // panel's top edge (else its bottom edge).
    struct Legacy {
        QString key;
        bool top = false;
    };

    struct Place {
        double left = 0, bottom = 0, right = 0, top = 0;
        Anchor x = Anchor::low, y = Anchor::low;
        bool operator==(const Place&) const = default;
    };

    // A display as places see it: its stable key, its whole frame and its visible frame.
    struct Display {
        QString key;
        QRectF frame;
        QRectF visible;
    };

    QString name;
    double inset = 0;
    std::optional<Legacy> legacy;

    // Where a panel of `size` (inset included) goes now; none without a display or a place.
    std::optional<QPointF> origin(QSizeF size) const;
    // Remembers the panel's frame on the display holding it. `moved` (a drop) also makes that
    // display home and chooses its anchors anew; otherwise (a resize) both stay.
    void save(const QRectF& frame, bool moved) const;
    // Writes the first record, from a fresh panel's frame and the thing's first-run anchors;
    // nothing when a record exists or there is no display.
    void settle(const QRectF& frame, Anchor x, Anchor y) const;

    // The display whose frame holds the midpoint of `rect`, else the one it overlaps most (the
    // earlier on a tie; an overlap without area does not count), else none.
    static std::optional<Display> display(const QRectF& rect, const std::vector<Display>& among);

    // Runs `action` on the main thread after each change of the display arrangement, once per
    // burst of changes; for the life of the program.
    static void follow(std::function<void()> action);

    // The store of every record: the settings unless replaced. `setStore(nullptr)` restores it.
    static DeskStore& store();
    static void setStore(DeskStore* store);
    // The displays in the desktop's order, the first being the one a thing falls back to: from
    // the screens unless replaced. An empty function restores the screens.
    static std::vector<Display> displays();
    static void setDisplays(std::function<std::vector<Display>()> displays);

    // The stored record: its home display's key and its places by display key.
    struct Saved {
        QString home;
        std::map<QString, Place> places;
    };
    // The record as stored, or none when there is no valid one (no place for its home).
    std::optional<Saved> read() const;

private:
    void write(const Saved& saved) const;
    std::optional<Saved> migrated(QSizeF size, const std::vector<Display>& among) const;
    Place measured(const QRectF& frame, const QRectF& visible) const;
    QPointF laidOut(const Place& place, QSizeF size, const QRectF& visible) const;
};

} // namespace tw
