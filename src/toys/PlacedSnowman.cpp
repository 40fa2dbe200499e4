/*
 * Turns mouse input on the desktop snowman into calls on its model, and keeps his accessible name
 * and outline in step with the stage and the language. Press, move and release go through press_;
 * a release that yields a point is a click, which tap() turns into a new hat, a new scarf or a
 * poke. The subscriptions live in bag_ and put relabel() off to the event loop.
 */
#include "toys/PlacedSnowman.h"

#include "app/L10n.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>

#include <cmath>

namespace tw {

PlacedSnowman::PlacedSnowman(Snowman& model, DeskWidget::Handle& handle, QWidget* parent)
    : SnowmanView(model, parent), press_(handle) {
    bag_.push_back(model_.stage.subscribe([this](int) {
        // After the assignment: the subscribers hear of it before it is stored.
        QTimer::singleShot(0, this, [this] { relabel(); });
    }));
    // With the view as the timer's context, a pending relabel is dropped if the view is destroyed
    // first.
    bag_.push_back(Lang::shared().willChange.subscribe([this] { QTimer::singleShot(0, this, [this] { relabel(); }); }));
    relabel();
}

void PlacedSnowman::relabel() {
    const int stage = model_.stage();
    const Language l = Lang::shared().current();
    setAccessibleName(stage >= Snowman::complete
                          ? localized(QStringLiteral("Snowman"), l)
                          : fill(localized(QStringLiteral("Snowman, %d of %d pieces"), l), {}, {stage, Snowman::complete}, l));
    // The hint bubble speaks the language in force too, and the outline follows its length.
    update();
    outlineLater();
}

void PlacedSnowman::tap(QPointF at) {
    // Before he is complete, a click in either zone is a plain poke. The zones cannot both match:
    // the hat's ends at y 92 and the scarf's begins at 119.
    if (model_.stage() >= Snowman::complete && hatZone.contains(at))
        model_.nextHat();
    else if (model_.stage() >= Snowman::complete && scarfZone.contains(at))
        model_.nextScarf();
    else
        model_.poke();
}

std::vector<PlacedSnowman::Item> PlacedSnowman::menu() const {
    std::vector<Item> items;
    // The actions capture the model and not the view, so they need only the model to be alive when
    // chosen.
    Snowman& m = model_;
    if (m.stage() >= Snowman::complete) items.push_back({localized(QStringLiteral("Change Hat")), [&m] { m.nextHat(); }});
    if (m.stage() >= 9) items.push_back({localized(QStringLiteral("Change Scarf")), [&m] { m.nextScarf(); }});
    if (m.stage() >= 1) {
        items.push_back({QString(), {}});
        items.push_back({localized(QStringLiteral("Build a New One")), [&m] { m.startOver(); }});
    }
    items.push_back({localized(QStringLiteral("Hide Snowman")), [&m] { m.hide(); }});
    return items;
}

void PlacedSnowman::mousePressEvent(QMouseEvent* event) {
    // QWidget's own handler ignores the event, which passes a press not taken here on to the
    // parent.
    if (!press_.press(*event)) QWidget::mousePressEvent(event);
}

void PlacedSnowman::mouseMoveEvent(QMouseEvent* event) { press_.move(*event); }

void PlacedSnowman::mouseReleaseEvent(QMouseEvent* event) {
    if (const std::optional<QPointF> at = press_.release(*event)) tap(*at);
}

void PlacedSnowman::contextMenuEvent(QContextMenuEvent* event) {
    // A drag that was in progress ends here: the menu takes the pointer.
    press_.cancel();
    ui::showMenu(this, menu(), event->globalPos());
}

} // namespace tw
