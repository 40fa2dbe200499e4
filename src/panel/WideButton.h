#pragma once

#include "ui/Button.h"

namespace tw {

// A full-width button of Home: bordered, of the large size, its symbol before a title in
// 12.5-point medium on one line that shrinks to 0.75 of its size before it is cut. Stretched
// across whatever width its row gives it.
class WideButton : public ui::Button {
    Q_OBJECT
public:
    WideButton(const QString& symbol, const QString& title, QWidget* parent = nullptr);
};

} // namespace tw
