#pragma once

// The in-memory platform: every layer kept in plain memory, for unit tests and the command-line
// modes that must leave the user's real settings alone.

#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DisplayLink.h"
#include "platform/DockSource.h"
#include "platform/Log.h"
#include "platform/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/Pointer.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <QStringList>

#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    double media() const override { return media_; }
    double wall() const override { return wall_; }
    // Moves only when a test spends it.
    double cpu() const override { return cpu_; }
    void spend(double seconds) { cpu_ += seconds; }
    void advance(double seconds) {
        media_ += seconds;
        wall_ += seconds;
    }
    void setMedia(double t) { media_ = t; }
    void setWall(double t) { wall_ = t; }

private:
    double media_ = 1000.0;
    double wall_ = 1'796'000'000.0; // a December evening
    double cpu_ = 0;
};

// A queue pumped by hand: `async` jobs run at the next `runPending`, delayed ones when the given
// clock has reached their time.
class ManualQueue final : public MainQueue {
public:
    explicit ManualQueue(const Clock& clock) : clock_(clock) {}
    void async(Job job) override;
    void after(double seconds, Job job) override;
    // Both parts run on the thread that pumps the queue, as one job at the next `runPending`.
    void background(Job work, Job done) override;
    // Runs every job that is due now, including jobs those jobs queue; returns how many ran.
    int runPending();
    std::size_t waiting() const;

private:
    struct Entry {
        double due;
        unsigned long long order;
        Job job;
    };
    const Clock& clock_;
    // Like the real queue, this one takes jobs from any thread (a background worker hands its
    // answers back through it); they run on the thread that calls runPending.
    mutable std::mutex mutex_;
    std::vector<Entry> jobs_;
    unsigned long long next_ = 0;
};

class MemoryLog final : public Log {
public:
    void write(const QString& text) override { lines << QStringLiteral("Tindlewick: ") + text; }
    QStringList lines;
};

class MemoryLoginItem final : public LoginItem {
public:
    Status status() const override { return status_; }
    std::optional<QString> enable() override;
    std::optional<QString> disable() override;

    Status status_ = Status::notRegistered;
    // When set, that request fails with this description and leaves the status as it is.
    std::optional<QString> failEnable;
    std::optional<QString> failDisable;
    int requests = 0;
};

class MemoryDefaults final : public Defaults {
public:
    QJsonValue stored(const QString& key) const override { return values_.value(key); }
    void set(const QString& key, const QJsonValue& value) override {
        values_.insert(key, value);
        ++writes;
        written << key;
    }
    void remove(const QString& key) override {
        values_.remove(key);
        ++writes;
    }
    QJsonObject all() const override { return values_; }

    int writes = 0;
    QStringList written; // keys in the order they were set
private:
    QJsonObject values_;
};

// Displays as given. Counts the reads, each of which is a round trip to the X server on X11.
class MemoryScreens final : public Screens {
public:
    std::vector<DisplayRecord> displays() const override {
        ++reads;
        return records;
    }
    void watch(std::function<void()> changed) override { watchers.push_back(std::move(changed)); }
    // Tells every watcher that the arrangement changed (after a test changed `records`).
    void changed() const {
        for (const auto& w : watchers) w();
    }
    std::vector<DisplayRecord> records;
    std::vector<std::function<void()>> watchers;
    mutable int reads = 0;
};

// A window list of given records, front to back. Records at the desktop-icon level or below
// count as desktop windows and come only when asked for.
// It follows changes only when a test says so (`watchable`); the test then calls `changed()`
// after changing `records`, as the server would.
class MemoryWindowList final : public WindowList {
public:
    bool read(std::vector<WindowRecord>& out, bool desktop = false) override;
    bool watch(std::function<void()> changed) override {
        if (!watchable) return false;
        watcher = std::move(changed);
        return true;
    }
    void changed() const {
        if (watcher) watcher();
    }
    std::vector<WindowRecord> records;
    bool readable = true;
    bool watchable = false;
    std::function<void()> watcher;
    int reads = 0;
};

// The Dock as a test describes it.
class MemoryDockSource final : public DockSource {
public:
    DockReading read() override {
        ++reads;
        return reading;
    }
    DockReading reading;
    int reads = 0;
};

// The desktop's motion and power settings, as a test sets them.
class MemoryWorkspace final : public Workspace {
public:
    bool reduced = false;
    bool saving = false;
    bool reduceMotion() const override { return reduced; }
    bool lowPower() const override { return saving; }
    // Records the start; fails with `failStart` when that is set.
    std::optional<QString> start(const QString& program, const QStringList& arguments) override {
        started.push_back(QStringList{program} + arguments);
        return failStart;
    }
    std::vector<QStringList> started; // each start: the program, then its arguments
    std::optional<QString> failStart;
    void watchSpaces(std::function<void()> changed) override { spaceWatchers.push_back(std::move(changed)); }
    // Records the address it would hand to the browser.
    void openUrl(const QUrl& url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
    // Another workspace comes on screen.
    void changeSpace() {
        for (const auto& w : spaceWatchers) w();
    }
    std::vector<std::function<void()>> spaceWatchers;
};

// The pointer where a test puts it. Like the real one it hears the pointer's moves, as a test
// makes them with `move`; setting `state` is a move that nobody hears.
// An ask keeps the state of that moment for the next read, as the server's answer would.
class MemoryPointer final : public Pointer {
public:
    PointerState read() const override {
        ++reads;
        if (asked) {
            const PointerState then = *asked;
            asked.reset();
            return then;
        }
        return state;
    }
    void ask() const override {
        ++asks;
        asked = state;
    }
    bool watch(std::function<void()> heard) override {
        watchers.push_back(std::move(heard));
        return true;
    }
    void move(QPointF to) {
        state.position = to;
        for (const auto& w : watchers) w();
    }
    PointerState state;
    mutable int reads = 0;
    mutable int asks = 0;
    mutable std::optional<PointerState> asked;  // an ask no read has taken yet
    std::vector<std::function<void()>> watchers;
};

// A display link that calls only when a test says so.
class ManualDisplayLink final : public DisplayLink {
public:
    ManualDisplayLink(std::uint32_t display, Tick tick) : display(display), tick_(std::move(tick)) {}
    ~ManualDisplayLink() override {
        if (watch && *watch == this) *watch = nullptr;
    }

    FrameRateRange preferredFrameRateRange() const override { return range_; }
    void setPreferredFrameRateRange(const FrameRateRange& range) override {
        range_ = range;
        ++rangeChanges;
    }
    void invalidate() override { valid_ = false; }
    bool valid() const override { return valid_; }
    void rest(double seconds) override {
        resting_ = true;
        restFor = seconds;
    }
    void wake() override {
        if (!resting_) return;
        resting_ = false;
        ++wakes;
    }
    bool resting() const override { return resting_; }

    // One frame, when the link still runs; answers whether it called. The caller plays the
    // display: a call ends a rest, as the rest's end would.
    bool fire() {
        if (!valid_) return false;
        resting_ = false;
        tick_(*this);
        return true;
    }

    const std::uint32_t display;
    int rangeChanges = 0; // every setPreferredFrameRateRange call, unchanged ranges included
    double restFor = 0;   // the length of the latest rest asked for
    int wakes = 0;        // rests ended by wake()
    // Cleared when this link goes, if it still names it (see ManualDisplayLinks).
    std::shared_ptr<ManualDisplayLink*> watch;

private:
    Tick tick_;
    FrameRateRange range_;
    bool valid_ = true;
    bool resting_ = false;
};

// Makes manual links and keeps an eye on the latest one.
class ManualDisplayLinks final : public DisplayLink::Maker {
public:
    std::unique_ptr<DisplayLink> make(std::uint32_t display, DisplayLink::Tick tick) override;
    // The link made last, while it exists; null before the first and once it is destroyed.
    ManualDisplayLink* latest() const { return *latest_; }
    int made = 0;

private:
    std::shared_ptr<ManualDisplayLink*> latest_ = std::make_shared<ManualDisplayLink*>(nullptr);
};

} // namespace tw
