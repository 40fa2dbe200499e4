#pragma once

#include "app/Published.h"
#include "app/ScreenInfo.h"
#include "gfx/Layer.h"
#include "gfx/ShapeLayer.h"
#include "lights/StrandLayer.h"

#include <QPointF>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

class MainQueue;
class StrandEditor;
class Strands;

// What the strand editor shows over one display, and what it makes of the pointer and the keys
// there: the display dimmed, every strand that hangs on it with a handle on each tie point (the
// chosen strand's larger and ringed), and the strand being drawn.
//
// Its layers go into a root given by the window that hosts them (y up, the display's size).
// Positions given to the handlers are the display's points, top-left origin; a window passes on
// its events as they come, and a test or the self-check calls the handlers straight.
class EditView {
public:
    struct Parts {
        StrandEditor& editor;
        Strands& strands;
        MainQueue& queue;
    };
    // `screen`: the display it covers; `root`: a layer of the display's size.
    EditView(Parts parts, const ScreenInfo& screen, const LayerPtr& root);
    ~EditView();
    EditView(const EditView&) = delete;
    EditView& operator=(const EditView&) = delete;

    // What a drag holds: a tie point, the whole strand (`from`: the previous position), or a new
    // strand being drawn from `from` to `to`.
    struct Grab {
        enum class Kind { point, whole, drawing };
        Kind kind = Kind::drawing;
        QUuid id;
        int index = 0;
        QPointF from, to;
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    enum class Cursor { pointingHand, openHand, cross };
    // Keys the view acts on; any other is passed on.
    enum class Key { enter, escape, erase, other };

    // How far a drag across empty space must reach to hang a strand, and to show it meanwhile.
    static constexpr double hangReach = 30;
    static constexpr double draftReach = 4;
    // The handles: radius of the chosen strand's and of the others', and the chosen one's ring.
    static constexpr double chosenRadius = 8, handleRadius = 5, ringWidth = 3;

    // `clicks`: 2 for the press of a double click, 1 for any other.
    void mouseDown(QPointF p, int clicks);
    void mouseDragged(QPointF p);
    void mouseUp(QPointF p);
    // Whether the view took the key.
    bool keyDown(Key key);
    // The pointer's shape over a position.
    Cursor cursor(QPointF p) const;

    // Redraws the view from the store and the editor.
    void refresh();
    // Redraws so far.
    int refreshes() const { return refreshes_; }

    // Called when a press lands: its window takes the keys.
    std::function<void()> pressed;
    // How the strands are drawn; the settings' look when none (a render gives its own).
    std::optional<StrandLook> look;

    const ScreenInfo& screen() const { return screen_; }
    const QString& display() const { return display_; }
    QSizeF size() const { return screen_.quartz.size(); }
    const std::optional<Grab>& grab() const { return grab_; }

    // The layers, back to front: the dimming, the strands and the drawn one, the handles.
    const LayerPtr dim;
    std::map<QUuid, std::unique_ptr<StrandLayer>> layers;
    std::vector<std::shared_ptr<ShapeLayer>> dots;
    std::unique_ptr<StrandLayer> draft;

private:
    // The strands that hang on this display.
    std::vector<Strand> shown() const;
    // One refresh on the main queue, however many changes come in this turn.
    void later();

    StrandEditor& editor_;
    Strands& strands_;
    MainQueue& queue_;
    ScreenInfo screen_;
    QString display_;
    LayerPtr root_;
    std::optional<Grab> grab_;
    bool queued_ = false;
    int refreshes_ = 0;
    Bag bag_;
    std::shared_ptr<EditView*> self_ = std::make_shared<EditView*>(this);
};

} // namespace tw
