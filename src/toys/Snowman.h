#pragma once

#include "app/Published.h"
#include "app/SplitMix.h"
#include "gfx/Animation.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QTimer;

namespace tw {

class Defaults;
class DeskWidget;
class Engine;

// The desk snowman, built one piece per click: ten pieces from the bottom ball to the hat. The
// model (the stage, the hat and scarf, the speech bubble and its timing, the counters the figure
// plays its wave, puff and knock from, his hit box and throwing hand) and, for the one on the
// desktop, the controller of his panel and the eye timer that follows the pointer.
//
// Other instances (renders, the welcome stage) read the saved values when made, may have their
// published values assigned, and never save anything or get a panel.
class Snowman {
public:
    // The animation a change is made in, read by the view while the change is published: a
    // spring, or a timing curve over a duration.
    struct Motion {
        std::optional<Spring> spring;
        Timing timing = Timing::linear;
        double duration = 0;
        // The way covered `t` seconds after the change (0 to 1; a spring overshoots past 1).
        double progress(double t) const;
        // How long it runs.
        double length() const { return spring ? spring->settlingDuration() : duration; }
    };

    static Snowman& shared();
    explicit Snowman(Defaults& defaults);
    Snowman();
    ~Snowman();
    Snowman(const Snowman&) = delete;
    Snowman& operator=(const Snowman&) = delete;

    // Fires before any published value changes.
    Signal<> willChange;
    Published<int> stage{0, &willChange};                // pieces built, 0 to 10 (complete)
    Published<int> hat{0, &willChange};                  // 0 top hat, 1 bobble hat, 2 Santa hat
    Published<int> scarf{0, &willChange};                // 0 red, 1 green, 2 navy
    Published<QSizeF> look{QSizeF(0, 0), &willChange};   // eye offset: width right, height down
    Published<bool> blink{false, &willChange};           // eyes closed
    Published<int> waves{0, &willChange};                // each increase plays a wave
    Published<int> puffs{0, &willChange};                // each increase plays a puff of snow
    Published<std::optional<QString>> greeting{std::nullopt, &willChange}; // the bubble's text
    Published<double> snow{0, &willChange};              // snow on the hat, 0 to 1
    Published<int> knocks{0, &willChange};               // each increase plays the knock

    // The animation of the change being published now; none outside a change.
    std::optional<Motion> motion;

    static constexpr int complete = 10;
    static const std::array<const char*, 9> greetings;
    static const std::array<const char*, 5> ouches;

    // One click: the next piece, or on a complete snowman a wave and a greeting.
    void poke();
    // A wave and the line, when the panel shows and the head is built; nothing otherwise.
    void cheer(const QString& line);
    void nextHat();
    void nextScarf();
    // Back to stage 0, the bubble cleared at once.
    void startOver();
    // A snowball hit him: a complete snowman counts a knock and complains, one not yet complete
    // builds his next piece.
    void pelted();
    // Shows a line, translated, in the speech bubble for 2.4 s from now.
    void say(const QString& line);
    // The snow model's cover, every frame; small changes are skipped so the figure is not drawn
    // again every frame.
    void setSnow(double amount);

    // His hit box in top-left screen points (`primaryHeight`: the first display's height), none
    // without a shown, uncovered panel or with nothing built.
    std::optional<QRectF> target(double primaryHeight) const;
    // The tip of his right twig, from which he throws back; none without a shown panel or arms.
    std::optional<QPointF> throwingHand(double primaryHeight) const;

    // Shows or hides his panel (made on first show).
    void setVisible(bool on);
    // His panel exists and is shown.
    bool panelShown() const;
    // The panel's controller; none until first shown.
    DeskWidget* desk() const { return desk_.get(); }
    // The eye timer while it runs.
    const QTimer* timer() const { return timer_.get(); }
    // One tick of the eye timer: the eyes follow the pointer and blink.
    void watch();
    // Gives the engine its ways to him: the snowball target, its answers and the cheers.
    void joinEngine(Engine& engine);

    // The panel's size and the figure's place in it.
    static constexpr double width = 220, height = 292, figureTop = 22;
    // The eye timer's period.
    static constexpr double watchEvery = 0.12;

    // Where the greetings, "ouch" lines and blinks are drawn from; seeded from the system for
    // the desk snowman, by hand in tests.
    SplitMix random;
    int lastGreeting = -1;
    // When the next blink is due, on the media clock; 0 until the eyes first watch.
    double nextBlink = 0;
    // What the hide item does; the desk snowman's turns the "snowman" setting off.
    std::function<void()> hide = [] {};

private:
    // Runs `change` with `m` as the motion of the values it publishes.
    void animated(const Motion& m, const std::function<void()>& change);
    int draw(int count);
    void startWatching();
    void stopWatching();
    void makePanel();

    Defaults& d_;
    std::unique_ptr<DeskWidget> desk_;
    std::unique_ptr<QTimer> timer_;
    // The pending clearing of the bubble: cancelled by setting it true.
    std::shared_ptr<bool> hush_;
    Bag bag_;
    std::shared_ptr<Snowman*> self_;
};

} // namespace tw
