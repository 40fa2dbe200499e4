#pragma once

#include <QLineEdit>

namespace tw::ui {

// A one-line text field of the kit: no frame and no plate of its own, the window's text colour
// on the window's background, the placeholder in the secondary colour, and a faint line under
// the text while it is being edited. Everything else (input methods, the clipboard, undo) is
// the line edit's.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void adoptColors();
};

} // namespace tw::ui
