#include "desk/DeskWidgets.h"

namespace tw::DeskWidgets {

DeskWidget& notes() {
    static DeskWidget card;
    return card;
}

DeskWidget& clock() {
    static DeskWidget card;
    return card;
}

DeskWidget& advent() {
    static DeskWidget card;
    return card;
}

std::vector<CardEntry> frames(const std::vector<ScreenInfo>&) { return {}; }

} // namespace tw::DeskWidgets
