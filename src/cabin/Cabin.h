#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace tw {

// The elf's life at home. For now he stays indoors: he is home, never away, and says nothing;
// his activities and speech come with the cabin itself.
struct ElfLife {
    enum class Doing { idle, walk, wave, sweep, cocoa, dance, cheer, taste, home, peek, dazed, nap, snooze, venture };
    Doing doing = Doing::home;
    bool away = false;
    std::optional<double> last;   // media time of the cabin's last frame
    void start(Doing activity, double now, double lasting) { doing = activity; }
    void say(const QString& line) {}
    // A show cue's activity for `lasting` seconds, with a line to say: the elf who stays indoors
    // ignores it, as he would while away or dazed.
    void perform(Doing activity, double lasting, const std::optional<QString>& saying) {}
    // A line for him to say; he has none yet.
    QString line(const QString& name) const { return {}; }
    // Out through the door on an outing; he never goes yet.
    void goOut() {}
};

// The elf's cabin on the desktop. For now it only keeps whether it is wanted; the panel and the
// elf's life inside come with the cabin itself.
class Cabin {
public:
    static Cabin& shared();

    // Shows or hides the cabin; repeating the current state changes nothing.
    void setVisible(bool visible) { visible_ = visible; }
    bool visible() const { return visible_; }

    ElfLife life;
    // The home elf's box as a snowball target: none without a panel.
    std::optional<QRectF> elfTarget(double primaryHeight) const { return std::nullopt; }

private:
    bool visible_ = false;
};

} // namespace tw
