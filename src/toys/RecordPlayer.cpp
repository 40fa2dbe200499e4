#include "toys/RecordPlayer.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "platform/x11/DeskPanel.h"
#include "toys/NowPlaying.h"
#include "toys/RecordPlayerCard.h"

namespace tw {

RecordPlayer& RecordPlayer::shared() {
    // Never destroyed: its panel is a window, which must not outlive the application at exit.
    static RecordPlayer* const player = new RecordPlayer(NowPlaying::shared(), Prefs::shared(), Lang::shared());
    return *player;
}

RecordPlayer::RecordPlayer(NowPlaying& np, Prefs& prefs, Lang& lang) : np_(np) {
    DeskWidget::Recipe recipe;
    recipe.name = QStringLiteral("recordPlayer");
    recipe.size = cardSize;
    recipe.margin = inset;
    recipe.x = DeskSpot::Anchor::low;
    recipe.y = DeskSpot::Anchor::low;
    // The old record's y was the panel's bottom edge.
    recipe.legacyTop = false;
    // It stands at the bottom left, clear of the cards' row: nothing to move aside for.
    recipe.slides = false;
    widget_ = std::make_unique<DeskWidget>(
        std::move(recipe), [](const QRectF& v, QSizeF) { return QPointF(v.left() + corner, v.top() + corner); },
        [&np, &prefs, &lang](DeskWidget::Handle& handle) -> QWidget* {
            return RecordPlayerCard::makeCard(handle, np, prefs, lang, inset);
        });
}

RecordPlayer::~RecordPlayer() = default;

void RecordPlayer::setVisible(bool on) {
    if (on) {
        widget_->setVisible(true);
        np_.start();
        return;
    }
    if (!widget_->visible()) return;
    widget_->setVisible(false);
    np_.stop();
}

bool RecordPlayer::visible() const { return widget_->visible(); }

namespace {

// The card (top-left coordinates) on the first of `screens` whose top-left frame holds its centre.
std::optional<CardFrame> onScreen(const QRectF& card, const std::vector<ScreenInfo>& screens) {
    const QPointF c = card.center();
    for (const ScreenInfo& s : screens) {
        const QRectF& q = s.quartz;
        // Half-open, as a display's frame is.
        if (c.x() >= q.left() && c.x() < q.right() && c.y() >= q.top() && c.y() < q.bottom()) return CardFrame{card, s.id};
    }
    return std::nullopt;
}

} // namespace

std::optional<CardFrame> RecordPlayer::cardFrame(const std::vector<ScreenInfo>& screens) const {
    // Taken from the panel's own top-left geometry: the engine asks in every frame, and flipping
    // the bottom-left frame back would ask the desktop for the first display's height each time.
    const std::optional<QRectF> card = widget_->cardFrame();
    if (!card) return std::nullopt;
    return onScreen(*card, screens);
}

std::optional<CardFrame> RecordPlayer::cardFrame(const QRectF& panel, const std::vector<ScreenInfo>& screens) {
    if (screens.empty()) return std::nullopt;
    const QRectF r = panel.adjusted(inset, inset, -inset, -inset);
    return onScreen(ScreenInfo::flipped(r, screens.front().cocoa.height()), screens);
}

} // namespace tw
