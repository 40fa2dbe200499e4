#pragma once

#include "app/RawEnum.h"

#include <QJsonValue>
#include <array>

namespace tw {

// The control panel's pages; the raw value is the case name, matched exactly.
enum class PanelPage { home, lights, snow, wallpapers, settings };

template <>
struct RawNames<PanelPage> {
    static constexpr std::array<const char*, 5> names{"home", "lights", "snow", "wallpapers", "settings"};
};

// The page the panel opens on, from the value stored under "panelPage": the page it names when
// it is a text naming one whose body `built` says is there, else Home (any other type, any other
// spelling, a page still without its body).
template <class Built>
PanelPage openingPage(const QJsonValue& stored, Built built) {
    // A page name is short; a huge stored text is not compared at all.
    if (!stored.isString() || stored.toString().size() > 16) return PanelPage::home;
    const std::optional<PanelPage> page = fromRaw<PanelPage>(stored.toString());
    return page && built(*page) ? *page : PanelPage::home;
}

} // namespace tw
