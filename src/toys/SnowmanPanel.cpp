// The desk snowman's controller: his panel (the desk-panel recipe with his own values), the eye
// timer that follows the pointer and blinks, and his ways into the engine.
#include "toys/Snowman.h"

#include "app/ScreenInfo.h"
#include "desk/DeskWidget.h"
#include "engine/Engine.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "platform/x11/DeskPanel.h"
#include "toys/PlacedSnowman.h"

#include <QRegion>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace tw {
namespace {

bool deskTracing() {
    static const bool on = !qEnvironmentVariableIsEmpty("TINDLEWICK_DESK_TRACE");
    return on;
}

// The pieces built when the head, and with it the eyes, is on.
constexpr int eyesFrom = 4;

// Half a point: 2u rounded half away from zero, then halved.
double toHalf(double u) { return std::round(2 * u) / 2; }

} // namespace

bool Snowman::panelShown() const { return desk_ && desk_->visible(); }

void Snowman::makePanel() {
    DeskWidget::Recipe recipe;
    recipe.name = QStringLiteral("snowman");
    recipe.size = QSizeF(width, height);
    recipe.margin = 0;
    // He keeps his distances to the bottom-right corner; his older record held the bottom edge.
    recipe.x = DeskSpot::Anchor::high;
    recipe.y = DeskSpot::Anchor::low;
    recipe.legacyTop = false;
    recipe.slides = false;
    recipe.title = QStringLiteral("snowman");
    // Without a compositor the panel is cut to what he draws: his outline, a drawing of its own
    // that his view works out only then, and again whenever what he shows changes (a new piece,
    // a bubble, a knocked hat in flight).
    auto shown = std::make_shared<PlacedSnowman*>(nullptr);
    recipe.shape = [shown](QSizeF) { return *shown ? (*shown)->outline(Clock::shared().media()) : QRegion(); };
    desk_ = std::make_unique<DeskWidget>(
        recipe, [](const QRectF& v, QSizeF size) { return QPointF(v.right() - size.width() - 30, v.top() + 14); },
        [this, shown](DeskWidget::Handle& handle) -> QWidget* {
            auto* view = new PlacedSnowman(*this, handle);
            *shown = view;
            view->outlined = [this] {
                if (desk_) desk_->reshape();
            };
            return view;
        });
    // Shown and not covered, with eyes to watch with (four pieces or more): the eyes watch;
    // otherwise they cost nothing, not even a timer that finds nothing to do. (Both are told of
    // a change before it is stored, so each reads the other's value and is given its own.)
    bag_.push_back(desk_->handle().visible.subscribe([this](bool seen) {
        if (seen && stage() >= eyesFrom)
            startWatching();
        else
            stopWatching();
    }));
    bag_.push_back(stage.subscribe([this](int built) {
        if (built >= eyesFrom && desk_->handle().visible())
            startWatching();
        else if (built < eyesFrom)
            stopWatching();
    }));
}

void Snowman::setVisible(bool on) {
    if (on) {
        if (!desk_) makePanel();
        desk_->setVisible(true);
        return;
    }
    if (!panelShown()) return;
    desk_->setVisible(false);
    stopWatching();
}

void Snowman::startWatching() {
    if (timer_ || !panelShown()) return;
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(int(std::lround(watchEvery * 1000)));
    std::weak_ptr<Snowman*> weak = self_;
    QObject::connect(timer_.get(), &QTimer::timeout, [weak] {
        if (const auto self = weak.lock()) (*self)->watch();
    });
    timer_->start();
    if (deskTracing()) std::fprintf(stderr, "Tindlewick desk: snowman watching 1\n");
}

void Snowman::stopWatching() {
    if (!timer_) return;
    timer_.reset();
    if (deskTracing()) std::fprintf(stderr, "Tindlewick desk: snowman watching 0\n");
}

void Snowman::watch() {
    if (!desk_ || !desk_->panel() || stage() < eyesFrom) return;
    const QPointF m = Pointer::shared().read().position;
    if (deskTracing()) {
        static long long reads = 0;
        std::fprintf(stderr, "Tindlewick desk: snowman reads %lld\n", ++reads);
    }
    if (!std::isfinite(m.x()) || !std::isfinite(m.y())) return;
    const QRectF f(desk_->panel()->geometry());
    // The eye centre, and the pointer's offset from it: x to the right, y downward.
    const QPointF c(f.left() + 110, f.top() + figureTop + 84);
    const double dx = m.x() - c.x(), dy = m.y() - c.y();
    const double dist = std::hypot(dx, dy);
    const double t = dist >= 1 ? std::min(dist / 220, 1.0) : 1.0 / 220;
    const double n = std::max(dist, 1.0);
    // At most 1.7 points sideways and 1.2 up or down, all of it from 220 points away.
    const QSizeF u(toHalf(t * dx / n * 1.7), toHalf(t * dy / n * 1.2));
    if (u != look()) {
        look = u;
        if (deskTracing()) std::fprintf(stderr, "Tindlewick desk: snowman look %g %g\n", u.width(), u.height());
    }

    const double now = Clock::shared().media();
    if (nextBlink == 0) nextBlink = now + 3;
    if (now < nextBlink) return;
    // 2.6 to 6.5 s apart, both ends included.
    nextBlink = now + 2.6 + 3.9 * double(random.next() >> 11) / double((1ULL << 53) - 1);
    animated({std::nullopt, Timing::easeIn, 0.06}, [&] { blink = true; });
    std::weak_ptr<Snowman*> weak = self_;
    MainQueue::shared().after(0.13, [weak] {
        const auto self = weak.lock();
        if (!self) return;
        Snowman& s = **self;
        s.animated({std::nullopt, Timing::easeOut, 0.09}, [&] { s.blink = false; });
    });
}

void Snowman::joinEngine(Engine& engine) {
    Engine::Neighbours& n = engine.neighbours;
    n.snowCover = [this](double cover) { setSnow(cover); };
    n.snowmanTarget = [this](double h) { return target(h); };
    n.snowmanHand = [this](double h) { return throwingHand(h); };
    n.snowmanStage = [this] { return stage(); };
    n.snowmanShown = [this] { return panelShown(); };
    n.snowmanPelted = [this] { pelted(); };
    n.snowmanCheer = [this](const QString& line) { cheer(line); };
    n.snowmanSay = [this](const QString& line) { say(line); };
    n.snowmanWave = [this] { waves = waves() + 1; };
}

} // namespace tw
