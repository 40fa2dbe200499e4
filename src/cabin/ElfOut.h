#pragma once

#include <QPointF>

#include <cstdint>
#include <optional>

namespace tw {

class ElfOutFigure;

// The elf on his outings. For now he never leaves the cabin: his mode stays `home` and he has no
// panel of his own. The outings come with the elf's life.
class ElfOut {
public:
    enum class Mode { home, held, air, stand, dazed, climb };

    static ElfOut& shared();

    // The distance from the carrying hand to the body centre.
    static constexpr double reach = 30.411764705882355;
    // The turn of a hanging elf at swing 0: the angle of the carrying hand's offset (−33, 44)
    // from the vertical.
    static constexpr double rest = -0.6435011087932844;
    // Pose and turn for the command line's figures: held at `swing`, or dazed without one.
    static ElfOutFigure sample(std::optional<double> swing);

    enum class Plane { window, top, front, desk };

    Mode mode = Mode::home;
    QPointF pos;                  // his body's centre, bottom-left points
    std::optional<Plane> plane;   // the stacking plane of his panel; none without one
    // Throws him off with a push when standing, dazed or climbing: he never is, yet.
    void bonk(QPointF push) {}
    // Back into the cabin at once, dazed for `dazedFor` seconds, landing at `at` (the door when
    // none), indoors or in front of it.
    void goHome(double dazedFor, std::optional<QPointF> at, bool inside) { mode = Mode::home; }
    // The window number of his panel; 0 while he has none.
    std::uint32_t panelWindow() const { return 0; }

    // Whether an outing is due, for the home life's choice: never yet (`outingWanted` stands in,
    // false unless a test sets it).
    bool wantsOuting() const { return outingWanted; }
    bool outingWanted = false;
    // Sets out from the cabin at scene x `fromCabinX`; takes him from the cabin under the pointer;
    // lets him go where he was carried. The outings are not built yet: these only count.
    void venture(double fromCabinX) {
        ++ventures;
        lastVentureX = fromCabinX;
    }
    void pickUp() { ++pickUps; }
    void letGo() { ++letGos; }
    int ventures = 0, pickUps = 0, letGos = 0;
    double lastVentureX = 0;
};

} // namespace tw
