/*
 * Turns presses, drags and keys into calls on the strand editor, and redraws strands, draft and
 * handles from what the store and the editor then hold. A press hit-tests the strands and records
 * in `grab_` what is held; drags act on that grab, and the release ends it and flushes the store.
 * Changes to the strands or the selection come back through subscriptions, which queue one refresh
 * however many arrive. The strand being drawn exists only in `grab_` until its release, so the
 * handlers refresh for it themselves.
 */
#include "lights/EditView.h"

#include "app/Look.h"
#include "lights/StrandEditor.h"
#include "lights/Strands.h"
#include "platform/MainQueue.h"

#include <QPainterPath>

#include <cmath>

namespace tw {

namespace {
// The drawn strand's twinkle seed: fixed, so it twinkles the same way every time.
constexpr std::uint64_t draftSeed = 7;
} // namespace

EditView::EditView(Parts parts, const ScreenInfo& screen, const LayerPtr& root)
    : dim(Layer::make()), editor_(parts.editor), strands_(parts.strands), queue_(parts.queue), screen_(screen),
      display_(Strands::key(Strands::id(screen))), root_(root) {
    {
        Transaction t;
        dim->setFrame(QRectF(QPointF(0, 0), size()));
        dim->setBackgroundColor(QColor(0, 0, 0));
        dim->setOpacity(0.3);
        dim->setZPosition(-1);
        root_->addSublayer(dim);
    }
    bag_.push_back(strands_.all.subscribe([this](const std::vector<Strand>&) { later(); }));
    bag_.push_back(editor_.selected.subscribe([this](const std::optional<QUuid>&) { later(); }));
    refresh();
}

EditView::~EditView() {
    // The subscriptions go first, so no change can call `later` on a view that is half torn down.
    bag_.clear();
    Transaction t;
    layers.clear();
    draft.reset();
    for (const auto& dot : dots) dot->removeFromSuperlayer();
    dim->removeFromSuperlayer();
}

// `queued_` lets the first change of a burst post the refresh and the others return. It is cleared
// before the refresh runs, so a change made during the refresh queues another one.
void EditView::later() {
    if (queued_) return;
    queued_ = true;
    // The task holds only a weak pointer to `self_`, which dies with the view: a refresh still
    // queued by then finds nothing to lock and does nothing.
    queue_.async([weak = std::weak_ptr<EditView*>(self_)] {
        auto self = weak.lock();
        if (!self) return;
        (*self)->queued_ = false;
        (*self)->refresh();
    });
}

std::vector<Strand> EditView::shown() const { return strands_.strands(screen_); }

void EditView::mouseDown(QPointF p, int clicks) {
    if (pressed) pressed();
    const StrandEditor::Spot spot = StrandEditor::spot(p, shown(), size(), editor_.selected());
    using Kind = StrandEditor::Spot::Kind;
    switch (spot.kind) {
    case Kind::point:
        editor_.selected = spot.id;
        if (clicks == 2) {
            editor_.removePoint(spot.id, spot.index);
            // The tie point held by this press is gone, so the drag and release that may follow
            // must not act on its old index.
            grab_.reset();
        } else {
            grab_ = Grab{Grab::Kind::point, spot.id, spot.index, {}, {}};
        }
        break;
    case Kind::cord: {
        editor_.selected = spot.id;
        // A full strand takes no more points: the double click then acts as a single press.
        const std::optional<int> added =
            clicks == 2 ? editor_.insertPoint(spot.id, spot.index, p, size(), display_) : std::nullopt;
        grab_ = added ? Grab{Grab::Kind::point, spot.id, *added, {}, {}} : Grab{Grab::Kind::whole, spot.id, 0, p, {}};
        break;
    }
    case Kind::nothing:
        editor_.selected = std::nullopt;
        // Both ends start at the press, so a click without a drag has a reach of 0 and neither
        // shows a draft nor hangs a strand.
        grab_ = Grab{Grab::Kind::drawing, {}, 0, p, p};
        break;
    }
    refresh();
}

void EditView::mouseDragged(QPointF p) {
    if (!grab_) return;
    switch (grab_->kind) {
    case Grab::Kind::point: editor_.move(grab_->id, grab_->index, p, size(), display_); break;
    case Grab::Kind::whole:
        editor_.shift(grab_->id, p - grab_->from, size(), display_);
        // Each shift is measured from the previous event, not from the press: x going 100, 110,
        // 125 sends shifts of 10 and then 15. Without this step the earlier movement would be
        // added again.
        grab_->from = p;
        break;
    case Grab::Kind::drawing:
        grab_->to = p;
        // Nothing publishes a change to `grab_`, so the growing draft has to be redrawn from here.
        refresh();
        break;
    }
}

void EditView::mouseUp(QPointF p) {
    if (grab_ && grab_->kind == Grab::Kind::drawing) {
        // The release is where the drawing ends: the last motion event may lag behind it.
        grab_->to = p;
        const QPointF d = grab_->to - grab_->from;
        // A drag of (18, 24) reaches exactly 30 and hangs a strand; one of (10, 10) reaches about
        // 14, so it showed a draft but hangs nothing.
        if (std::hypot(d.x(), d.y()) >= hangReach) editor_.add(grab_->from, grab_->to, size(), display_);
    }
    // The grab is dropped before the refresh, which would otherwise draw the draft again.
    grab_.reset();
    refresh();
    // The end of a gesture: what it changed goes to the file now.
    strands_.flush();
}

bool EditView::keyDown(Key key) {
    switch (key) {
    case Key::enter:
    // Ending the editor can take this view away with its window, so no member is touched after the
    // call.
    case Key::escape: editor_.end(); return true;
    case Key::erase: editor_.removeSelected(); return true;
    case Key::other: return false;
    }
    return false;
}

EditView::Cursor EditView::cursor(QPointF p) const {
    // The same hit test as in `mouseDown`, with the same selection, so the pointer's shape agrees
    // with what a press here would take hold of.
    switch (StrandEditor::spot(p, shown(), size(), editor_.selected()).kind) {
    case StrandEditor::Spot::Kind::point: return Cursor::pointingHand;
    case StrandEditor::Spot::Kind::cord: return Cursor::openHand;
    case StrandEditor::Spot::Kind::nothing: break;
    }
    return Cursor::cross;
}

void EditView::refresh() {
    ++refreshes_;
    const StrandLook look = this->look.value_or(StrandLook::now());
    const std::vector<Strand> list = shown();
    const double height = size().height(), scale = screen_.scale;
    const std::optional<QUuid> chosen = editor_.selected();
    Transaction t;

    // Layers are kept by strand id from one refresh to the next; only those whose strand no longer
    // hangs on this display are dropped. `erase` returns the next iterator, which keeps the walk
    // valid.
    for (auto it = layers.begin(); it != layers.end();) {
        const bool kept = std::any_of(list.begin(), list.end(), [&](const Strand& s) { return s.id == it->first; });
        it = kept ? std::next(it) : layers.erase(it);
    }
    for (const Strand& s : list) {
        std::unique_ptr<StrandLayer>& layer = layers[s.id];
        if (!layer) layer = std::make_unique<StrandLayer>(*root_);
        layer->container->setFrame(root_->bounds());
        layer->show(StrandShape(s, size()), fromRaw<Palette>(s.colors).value_or(Palette::classic), height, scale, look,
                    Strands::seed(s.id));
    }

    if (grab_ && grab_->kind == Grab::Kind::drawing && std::hypot(grab_->to.x() - grab_->from.x(), grab_->to.y() - grab_->from.y()) > draftReach) {
        if (!draft) draft = std::make_unique<StrandLayer>(*root_);
        draft->container->setFrame(root_->bounds());
        draft->show(StrandShape({grab_->from, grab_->to}, strands_.nextBulbs(), strands_.nextSag()), strands_.nextColors(),
                    height, scale, look, draftSeed);
    } else {
        draft.reset();
    }

    // The handles: one per tie point of every strand shown, reused in order.
    std::size_t n = 0;
    for (const Strand& s : list) {
        const bool mine = chosen && s.id == *chosen;
        const double radius = mine ? chosenRadius : handleRadius;
        for (const QPointF& f : s.points) {
            if (n == dots.size()) {
                auto dot = ShapeLayer::make();
                dot->setFillColor(QColor(Qt::white));
                dot->setShadowColor(QColor(Qt::black));
                dot->setShadowOpacity(0.4);
                dot->setShadowRadius(2);
                dot->setShadowOffset(QPointF(0, -1));
                dot->setZPosition(10);
                root_->addSublayer(dot);
                dots.push_back(dot);
            }
            const auto& dot = dots[n++];
            dot->setBounds(QRectF(0, 0, 2 * radius, 2 * radius));
            QPainterPath circle;
            // The ring lies inside the circle, as a border does.
            const double inset = mine ? ringWidth / 2 : 0;
            circle.addEllipse(QRectF(inset, inset, 2 * (radius - inset), 2 * (radius - inset)));
            dot->setPath(circle);
            dot->setStrokeColor(mine ? std::optional<QColor>(Brand::red()) : std::nullopt);
            dot->setLineWidth(mine ? ringWidth : 0);
            // Tie points are fractions of the display from its top left, while the layers' y grows
            // upwards: (0.25, 0.1) on a display of 1440 by 900 lands at (360, 810).
            dot->setPosition(QPointF(f.x() * size().width(), height - f.y() * size().height()));
        }
    }
    // Handles left over from a refresh that had more tie points are taken off the end, so `dots`
    // holds exactly `n`.
    while (dots.size() > n) {
        dots.back()->removeFromSuperlayer();
        dots.pop_back();
    }
}

} // namespace tw
