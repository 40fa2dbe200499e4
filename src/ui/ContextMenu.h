#pragma once

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace tw::ui {

// One item of a desk thing's context menu; an empty title is a divider.
struct MenuItem {
    QString title;
    std::function<void()> action;
};

// Shows `items` as a context menu of `parent` at the global point `at` and runs the one chosen.
void showMenu(QWidget* parent, const std::vector<MenuItem>& items, QPoint at);

} // namespace tw::ui
