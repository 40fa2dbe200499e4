#pragma once

#include "app/ScreenInfo.h"
#include "platform/WindowList.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tw {

// One window of another application.
struct TrackedWindow {
    std::uint32_t id = 0;
    QRectF frame;          // top-left coordinates
    int z = 0;             // its index in the snapshot's `occluders`; 0 is the front-most window
    std::uint32_t screen = 0;

    bool operator==(const TrackedWindow&) const = default;
};

// What one read of the window list found.
struct WindowSnapshot {
    std::vector<TrackedWindow> decorated;  // the windows to decorate, front first, at most the limit
    std::vector<QRectF> occluders;         // every listed window's frame, front first
    std::vector<TrackedWindow> standing;   // every qualifying window, front first
    std::set<std::uint32_t> fullscreen;    // displays showing a full-screen window
    bool moving = false;                   // a listed window's top-left corner moved since the last read
    bool fresh = true;                     // read on this frame
    double interval = 1.0 / 60.0;          // seconds since the previous read
};

// Turns the window list into the windows that get lights and snow. Each owner keeps its own:
// what it remembers from one read to the next (the last frames, the windows known to be main
// windows) belongs to that owner's sequence of reads.
class WindowTracker {
public:
    WindowTracker();

    // Reads the window list, appends `pretend` after it, and sorts out the windows on `screens`.
    WindowSnapshot snapshot(const std::vector<ScreenInfo>& screens, int limit,
                            const std::vector<WindowRecord>& pretend = {});

    std::int32_t me;                                // this process: its windows cover others, never decorated
    std::unordered_map<std::uint32_t, QRectF> last; // each listed window's frame at the previous read
    std::unordered_set<std::uint32_t> mains;        // windows that passed the same-application test
    std::unordered_set<std::uint32_t> ignoring;     // windows left out of the list altogether
    std::set<QString> ignoredOwners;                // applications never decorated

private:
    std::vector<WindowRecord> records_;    // storage reused from read to read
    std::vector<WindowRecord> candidates_;
    std::unordered_set<std::uint32_t> seen_;
};

} // namespace tw
