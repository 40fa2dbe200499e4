#pragma once

#include "app/Look.h"
#include "app/Published.h"
#include "app/ScreenInfo.h"
#include "lights/Strand.h"
#include "platform/linux/StoreFile.h"

#include <QByteArray>
#include <QUuid>

#include <functional>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace tw {

class Clock;
class Defaults;
class DisplayLink;
class MainQueue;
class Prefs;
class Screens;
class StrandWindow;
class WindowList;

// The light strands hung on the desktop: the list, the user's switch, the settings for the next
// strand, and the desktop windows that show them (one per display that has strands).
//
// The list is kept in its own file ($XDG_CONFIG_HOME/Tindlewick/strands.json, through StoreFile:
// read once when the store is made; a file that cannot be decoded is moved aside, never
// overwritten, and one that cannot be opened or is no regular file is left as it is and not
// written this run). A change of the list is written 0.25 s later, with the changes that follow in
// that time (an editor's drag changes it on every motion); `flush()` writes at once. The switch
// and the next-strand settings are ordinary settings. While `scratch` is on, nothing is written
// and nothing moved.
//
// Every change that can alter what is shown queues one layout on the main queue, however many
// come before it runs.
class Strands {
public:
    // What the store works with; tests give their own.
    struct Parts {
        Prefs& prefs;
        Defaults& defaults;
        QString path;
        MainQueue& queue;
        Screens& screens;
        WindowList& windowList;
        Clock& clock;
    };

    explicit Strands(Parts parts);
    ~Strands();
    Strands(const Strands&) = delete;
    Strands& operator=(const Strands&) = delete;

    static Strands& shared();
    // $XDG_CONFIG_HOME/Tindlewick/strands.json
    static QString standardPath();

    // How long a change of the list waits for others before it is written.
    static constexpr double saveDelay = 0.25;
    // The strands' frame rate while one twinkles, and how often a twinkling window looks whether
    // other windows hide it.
    static constexpr double frameRate = 30;
    static constexpr double coverCheck = 1.0;

    Signal<> willChange;
    // The user's switch ("strandsOn"; true when absent or not a Bool).
    Published<bool> on;
    // Every strand, in stored order.
    Published<std::vector<Strand>> all;
    // The strand editor is open: the desktop windows are closed meanwhile.
    Published<bool> editing;
    // For the next strand hung; stored only by rememberNext().
    Published<BulbStyle> nextBulbs;
    Published<Palette> nextColors;
    Published<double> nextSag;

    // The visibility rule's result for the strands.
    bool wanted = false;
    // The open desktop windows, by display number.
    std::map<std::uint32_t, std::unique_ptr<StrandWindow>> windows;
    // A layout is queued and has not run yet.
    bool syncing = false;

    // While true, nothing is written (no list, no "strandsOn", no next-strand settings) and no
    // unreadable file is moved aside. The command-line renders and checks set it.
    static bool scratch;

    void setVisible(bool visible);
    void rememberNext();
    // Queues one layout unless one is already queued.
    void sync();
    // Writes a waiting change of the list now.
    void flush();

    // The strands that hang on a display, in stored order: its own, and on the first display
    // also those whose display is not connected.
    std::vector<Strand> strands(const ScreenInfo& screen) const;

    // A display's number.
    static std::uint32_t id(const ScreenInfo& screen) { return screen.id; }
    // The stable key of the connected display numbered `id`; the number in decimal for one that
    // is not connected or has no key.
    static QString key(std::uint32_t id);
    static QString key(std::uint32_t id, const std::vector<ScreenInfo>& screens);
    // A strand's twinkle seed: the first eight bytes of its id, big-endian.
    static std::uint64_t seed(const QUuid& id);

    // Another view of strands that twinkle in it (an editor's panel): the frame source serves it
    // too while `twinkling` says so. Added and removed by the view, under a key of its own.
    struct Viewer {
        std::function<bool()> twinkling;
        std::function<void()> frame;
    };
    void addViewer(const void* key, Viewer viewer);
    void removeViewer(const void* key);

    // Layouts run so far, and frames asked of the frame source.
    int layouts() const { return layouts_; }
    int frames() const { return frames_; }
    // Whether the frame source runs.
    bool pacing() const { return link_ != nullptr; }

private:
    void load();
    void save();
    void layout();
    // Starts or stops the frame source for what the windows show now.
    void pace();
    void tick();
    // Reads which windows are hidden by other windows.
    void readCover();
    std::vector<ScreenInfo> screens() const;

    Prefs& prefs_;
    Defaults& d;
    MainQueue& queue_;
    Screens& screens_;
    WindowList& windowList_;
    Clock& clock_;
    // What the file holds as far as this run knows: a save of the same bytes writes nothing.
    QByteArray stored_;
    // What the next write puts in the file.
    QByteArray pending_;
    // After the two above: its last write at destruction still finds them.
    StoreFile file_;
    Bag bag_;
    int layouts_ = 0;
    int frames_ = 0;
    std::unique_ptr<DisplayLink> link_;
    std::map<const void*, Viewer> viewers_;
    double coverReadAt_ = -1e300;
    bool coverPolling_ = false;
    bool trace_ = false;
    std::shared_ptr<std::function<void()>> traceJob_;
    // Queued work holds this weakly, so a store that is gone is never touched.
    std::shared_ptr<Strands*> self_ = std::make_shared<Strands*>(this);
};

} // namespace tw
