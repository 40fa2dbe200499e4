#pragma once

#include "ui/Colors.h"

#include <QAbstractButton>
#include <QPainterPath>

namespace tw::ui {

// The base of the kit's controls: a button that paints itself in the program's look, so that
// Qt's keyboard handling and accessibility come with it. It knows whether the pointer is over it
// and whether it has the focus from the keyboard (the focus ring shows only then, never after a
// click).
//
// A control whose checked state mirrors a model (a tile marking the chosen option) is
// `modelChecked`: a click then only reports itself, and the state changes when the model says so.
class Control : public QAbstractButton {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr);

    // The title, which is also the accessible name.
    void setTitle(const QString& title);
    QString title() const { return text(); }

    void setModelChecked(bool model) { modelChecked_ = model; }
    bool hovered() const { return hovered_; }
    bool keyboardFocus() const { return keyboardFocus_ && hasFocus(); }

protected:
    Colors colors() const { return Colors::of(*this); }
    // The focus ring around `shape`, 2 points wide in the tint, when the focus came from the keys.
    void paintFocusRing(QPainter& painter, const QPainterPath& shape) const;

    void nextCheckState() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool modelChecked_ = false;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

} // namespace tw::ui
