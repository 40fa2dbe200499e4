/*
 * Lays out the paintings and keeps their marks in step with the manager. Clicks only call `apply`
 * or `restore` on it; the page updates its marks in `refresh`, which a change announced by the
 * manager queues for the next turn. Coming on screen asks the manager to look at the display
 * again.
 */
#include "panel/WallpapersPage.h"

#include "app/L10n.h"
#include "app/Look.h"
#include "panel/Titled.h"
#include "platform/MainQueue.h"
#include "ui/Button.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "wallpapers/WallpaperTile.h"
#include "wallpapers/Wallpapers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tw {

WallpapersPage::WallpapersPage(Wallpapers& walls, QWidget* parent) : PageBody(parent), walls_(walls) {
    const Language language = Lang::shared().current();
    // The language is read once and captured, so the texts made here all share it.
    const auto t = [language](const QString& english) { return localized(english, language); };
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    // Three flexible columns of equal width, 8 points apart, 8 between the rows.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    const std::vector<Wallpapers::Item>& items = Wallpapers::all();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Wallpapers::Item& item = items[i];
        auto* cell = new QVBoxLayout;
        cell->setSpacing(3);
        auto* tile = new WallpaperTile(item, corner, this, [&walls](const QString& id) { return walls.thumbnail(id); });
        // A click sets the painting, the shown one included; the ring follows the manager.
        connect(tile, &QAbstractButton::clicked, this, [this, id = item.id] { walls_.apply(id); });
        auto* name = new ui::Label(t(item.name), this);
        name->setFont(ui::font(11, QFont::Normal, this));
        name->setTone(ui::Label::Tone::secondary);
        name->setAlignment(Qt::AlignHCenter);
        name->setFitting(1, 0.8);
        cell->addWidget(tile);
        cell->addWidget(name);
        // Fills row by row: item 4 lands in row 1, column 1, and item 11 in row 3, column 2.
        grid->addLayout(cell, int(i / 3), int(i % 3));
        // Both lists grow together, so an index names a tile and its own label, as `refresh`
        // relies on when it passes the two on.
        tiles_.push_back(tile);
        names_.push_back(name);
    }
    stack->addLayout(grid);

    auto* footer = new QHBoxLayout;
    footer->addWidget(new Caption(t(QStringLiteral("Made to go with the lights, and sharp on any display.")), this), 1);
    footer->addSpacing(8);
    useMyOwn_ = new ui::Button(t(QStringLiteral("Use my own")), ui::Button::Style::borderless, this);
    useMyOwn_->setFont(ui::font(12, QFont::Medium, this));
    useMyOwn_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(useMyOwn_, &QAbstractButton::clicked, this, [this] { walls_.restore(); });
    footer->addWidget(useMyOwn_);
    stack->addLayout(footer);

    // The manager says it will change before it does: the page reads it on the next turn.
    changes_ = walls_.willChange.subscribe([this] {
        // Several changes in one turn lead to a single refresh.
        if (refreshQueued_) return;
        refreshQueued_ = true;
        // The page may be deleted before the queued call runs; the QPointer is then null and the
        // call does nothing.
        QPointer<WallpapersPage> self(this);
        MainQueue::shared().async([self] {
            if (!self) return;
            // Cleared before refreshing, so that a change announced meanwhile queues another turn
            // instead of being dropped.
            self->refreshQueued_ = false;
            self->refresh();
        });
    });
}

void WallpapersPage::showEvent(QShowEvent* event) {
    PageBody::showEvent(event);
    // What the first display shows may have changed outside the program.
    if (!event->spontaneous()) walls_.refresh();
}

void WallpapersPage::refresh() {
    showPaintings(walls_, tiles_, names_);
    useMyOwn_->setVisible(walls_.current().has_value() && walls_.canRestore());
}

} // namespace tw
