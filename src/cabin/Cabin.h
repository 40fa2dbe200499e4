#pragma once

#include "app/Published.h"
#include "cabin/ElfLife.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

namespace tw {

class DeskWidget;
class PlacedCabin;

// The elf's cabin on the desktop: a desk panel 408 × 315 points just above the desktop, under
// every window and on every workspace, showing the cabin scene at 1.2 points a scene unit. It owns
// the elf's home life, places the panel where the user left it on each display, tracks whether
// it can be seen and offers the elf at home as a snowball target.
class Cabin {
public:
    static Cabin& shared();
    Cabin();
    ~Cabin();
    Cabin(const Cabin&) = delete;
    Cabin& operator=(const Cabin&) = delete;

    static constexpr double width = 408, height = 315, sceneScale = 1.2;

    ElfLife life;
    // The user is typing the elf's name on the sign.
    Published<bool> naming{false};

    // Shows the cabin (making its panel on first show) or hides it; hiding a hidden cabin does
    // nothing.
    void setVisible(bool on);
    // Shown and not wholly covered.
    bool visible() const;
    // The home elf's snowball target in top-left screen points: none while the cabin is not seen
    // or the elf is indoors or away.
    std::optional<QRectF> elfTarget(double primaryHeight) const;
    // The panel's frame in top-left screen points while it is shown and seen.
    std::optional<QRectF> shownFrame() const;
    // Ends the naming (which commits the name).
    void endNaming();

    DeskWidget* desk() const { return desk_.get(); }
    PlacedCabin* view() const { return view_; }

    // Writes the desk trace's cabin line when the activity, pace, words or wakefulness changed.
    void trace();

private:
    void makePanel();

    std::unique_ptr<DeskWidget> desk_;
    PlacedCabin* view_ = nullptr;
    // What the last trace line said.
    struct Traced {
        int doing = 0;
        bool away = false, brisk = false;
        std::optional<QString> words;
        bool awake = false;
        bool operator==(const Traced&) const = default;
    };
    std::optional<Traced> traced_;
    Bag bag_;
};

} // namespace tw
