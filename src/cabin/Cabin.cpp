#include "cabin/Cabin.h"

#include "cabin/PlacedCabin.h"
#include "desk/DeskWidget.h"
#include "platform/x11/DeskPanel.h"

#include <QRegion>

#include <cstdio>

namespace tw {
namespace {

bool tracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    return on;
}

const char* const doingNames[] = {"idle", "walk",  "wave", "sweep", "cocoa", "dance", "cheer",
                                  "taste", "home", "peek", "dazed", "nap",   "snooze", "venture"};

} // namespace

Cabin& Cabin::shared() {
    // Kept for the life of the program: its panel is a window, which must not outlive the
    // application object at exit.
    static Cabin* const cabin = new Cabin;
    return *cabin;
}

Cabin::Cabin() {
    bag_.push_back(naming.subscribe([](bool on) {
        if (tracing()) std::fprintf(stderr, "Tindlewick desk: cabin naming %d\n", on ? 1 : 0);
    }));
}
Cabin::~Cabin() = default;

void Cabin::makePanel() {
    DeskWidget::Recipe recipe;
    recipe.name = QStringLiteral("cabin");
    recipe.size = QSizeF(width, height);
    recipe.typing = true;
    recipe.margin = 0;
    recipe.x = DeskSpot::Anchor::middle;
    recipe.y = DeskSpot::Anchor::low;
    recipe.legacyTop = false;
    recipe.slides = false;
    recipe.title = QStringLiteral("cabin");
    // Without a compositor the panel is cut to what the scene draws.
    recipe.shape = [this](QSizeF) { return view_ ? view_->outline() : QRegion(); };
    desk_ = std::make_unique<DeskWidget>(
        recipe,
        // Centred over the bottom of the first display's visible frame, 8 points up.
        [](const QRectF& v, QSizeF size) { return QPointF(v.center().x() - size.width() / 2, v.top() + 8); },
        [this](DeskWidget::Handle& handle) -> QWidget* {
            view_ = new PlacedCabin(*this, handle);
            return view_;
        });
    bag_.push_back(desk_->handle().visible.subscribe([this](bool seen) {
        if (view_) view_->setAwake(seen);
        trace();
    }));
}

void Cabin::setVisible(bool on) {
    if (on) {
        if (!desk_) makePanel();
        desk_->setVisible(true);
        if (view_) view_->setAwake(visible());
        return;
    }
    if (!desk_ || !desk_->visible()) return;
    endNaming();
    desk_->setVisible(false);
    if (view_) view_->setAwake(false);
}

bool Cabin::visible() const { return desk_ && desk_->handle().visible(); }

std::optional<QRectF> Cabin::shownFrame() const {
    if (!visible() || !desk_->panel()) return std::nullopt;
    return QRectF(desk_->panel()->geometry());
}

std::optional<QRectF> Cabin::elfTarget(double) const {
    const std::optional<QRectF> f = shownFrame();
    if (!f || ElfLife::indoors(life.doing) || life.away) return std::nullopt;
    // The scene box x − 15 … x + 15, y 162 … 236 of the elf.
    return QRectF(f->left() + (life.x - 15) * sceneScale, f->top() + 162 * sceneScale, 36, 88.8);
}

void Cabin::endNaming() {
    if (!naming()) return;
    naming = false;
}

void Cabin::trace() {
    if (!tracing()) return;
    // Compared field by field: the view asks at every tick, and a line is written only on a
    // change.
    const Traced now{int(life.doing), life.away, life.brisk(), life.words(), view_ && view_->awake()};
    if (traced_ && *traced_ == now) return;
    traced_ = now;
    // The place goes with each line, not into what counts as a change: a walk would write a
    // line every frame.
    std::fprintf(stderr, "Tindlewick desk: cabin doing %s x %d away %d brisk %d words %s awake %d\n", doingNames[now.doing],
                 qRound(life.x), now.away ? 1 : 0, now.brisk ? 1 : 0,
                 now.words ? now.words->toUtf8().constData() : "none", now.awake ? 1 : 0);
}

} // namespace tw
