/*
 * Ties each page to its title, its switch's setting and the maker of its body, in one constant
 * table whose functions run only when they are called through it.
 */
#include "panel/PanelPages.h"

#include "app/Prefs.h"
#include "panel/Home.h"
#include "panel/LightsPage.h"
#include "panel/SettingsPage.h"
#include "panel/SnowPage.h"
#include "panel/WallpapersPage.h"
#include "wallpapers/Wallpapers.h"

namespace tw {

namespace {

Published<bool>* lightsOn() { return &Prefs::shared().lights; }
Published<bool>* snowOn() { return &Prefs::shared().snow; }
PageBody* home(ControlPanel& panel) { return new Home(panel); }
PageBody* lights(ControlPanel& panel) { return new LightsPage(panel); }
PageBody* snow(ControlPanel& panel) { return new SnowPage(panel); }
PageBody* settings(ControlPanel& panel) { return new SettingsPage(panel); }
PageBody* wallpapers(ControlPanel&) { return new WallpapersPage(Wallpapers::shared()); }

// In the order of PanelPage.
const PageSpec specs[] = {
    {"", nullptr, home},
    {"Lights", lightsOn, lights},
    {"Snow", snowOn, snow},
    {"Wallpapers", nullptr, wallpapers},
    {"Settings", nullptr, settings},
};

} // namespace

// The enum value is the index, with no range check: `snow` is 2 and so finds the third entry. A
// new page needs its entry at the same position in both lists.
const PageSpec& pageSpec(PanelPage page) { return specs[static_cast<int>(page)]; }

} // namespace tw
