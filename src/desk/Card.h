#pragma once

#include "desk/DeskWidget.h"

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace tw {

// The cream card every desk card stands on, filling its desk panel: the card with its shadow in
// the panel's margin, the drag that moves the panel (a press moved 3 points or more; a click
// is no drag), and the context menu (an optional extra item, then the hide item). The card's
// view is its child, laid out inside the margin.
class Card : public QWidget {
public:
    struct Item {
        QString title;
        std::function<void()> action;
    };

    // `hideTitle` is asked each time the menu opens, so it follows the language in force.
    // `margin` is the room around the card inside its panel (its recipe's margin).
    Card(DeskWidget::Handle& handle, std::function<QString()> hideTitle, std::function<void()> hide, QWidget* content,
         double margin = DeskWidget::inset);
    // The extra item, asked for each time the menu opens (its title may change).
    std::function<std::optional<Item>()> more = [] { return std::nullopt; };

    // The card's corner radius.
    static constexpr double corner = 28;

    QWidget* content() const { return content_; }
    // The menu's items as they would show now, for checks: titles, an empty one for a divider.
    QStringList menuTitles() const;

    // Paints the card and its shadow for a card of `size` with its top left at `at`; drawn once
    // per size and scale and kept.
    static void paintCard(QPainter& painter, QPointF at, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<QString()> hideTitle_;
    std::function<void()> hide_;
    QWidget* content_;
    double margin_;
    DeskWidget::Press press_;
};

} // namespace tw
