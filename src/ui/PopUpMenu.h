#pragma once

#include <QComboBox>
#include <QMenu>
#include <QPointer>

class QMenu;

namespace tw::ui {

// A pop-up menu button of the kit: a combo box painted in the program's look (a bordered rounded
// plate with the chosen item and a pair of small chevrons), sized to its content, whose list opens
// as a plain menu with the chosen item checked and the combo box's separators as dividers. The
// menu does not block: choosing an item sets it and reports it through `activated`, as Qt's own
// list would, after the menu has closed.
class PopUpMenu : public QComboBox {
    Q_OBJECT
public:
    explicit PopUpMenu(QWidget* parent = nullptr);

    void showPopup() override;
    void hidePopup() override;
    // The open menu, while it shows.
    QMenu* menu() const { return menu_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QMenu> menu_;
    bool keyboardFocus_ = false;
};

} // namespace tw::ui
