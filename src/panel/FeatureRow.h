#pragma once

#include "app/Published.h"
#include "panel/Badge.h"
#include "ui/Control.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace tw {

namespace ui {
class Button;
class Switch;
} // namespace ui

// One of Home's rows: a badge and the title with its detail (the main button, which opens the
// row's page when it has one), an optional small extra button, and the switch. The row fills at
// 0.05 of the primary colour, and at 0.09 while the pointer is over a row that opens a page.
class FeatureRow : public QWidget {
    Q_OBJECT
public:
    struct Extra {
        QString title; // translated
        std::function<void()> action;
        // Whether the thing it calls exists yet (a stand-in answers false): drawn disabled if not.
        std::function<bool()> ready = [] { return true; };
    };

    // `title`, `detail` arrive translated; `isOn` is the setting the switch is bound to.
    FeatureRow(const QString& symbol, const QString& title, const QString& detail, Published<bool>& isOn,
               std::optional<Extra> extra, std::function<void()> open, QWidget* parent = nullptr);

    // Shows the setting's value again.
    void refresh();

    bool hover() const { return hover_; }
    // The background's opacity now.
    double fillOpacity() const { return hover_ && open_ ? 0.09 : 0.05; }
    QAbstractButton& mainButton() const;
    ui::Button* extraButton() const { return extraButton_; }
    ui::Switch& toggle() const { return *switch_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Main;
    Published<bool>& isOn_;
    std::optional<Extra> extra_;
    std::function<void()> open_;
    Main* main_;
    ui::Button* extraButton_ = nullptr;
    ui::Switch* switch_;
    bool hover_ = false;
};

} // namespace tw
