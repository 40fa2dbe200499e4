/*
 * Keeps the list of strands in step with its file and with the desktop windows that draw it.
 * Setting `on`, `all` or `editing` runs a didSet handler, which stores what needs storing and
 * calls sync(); the queued job then runs layout(), which opens, updates and closes windows and
 * ends in pace(). pace() runs the frame source while a twinkle can be seen, and each tick() draws,
 * refreshes the cover flags about once a second and calls pace() again, so the loop stops itself.
 * Queued jobs reach the store through a weak pointer to `self_`.
 */
#include "lights/Strands.h"

#include "app/Geometry.h"
#include "app/Prefs.h"
#include "lights/StrandWindow.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/DisplayLink.h"
#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/Screens.h"
#include "platform/WindowList.h"

#include <QStandardPaths>

#include <algorithm>
#include <cstdio>

namespace tw {
namespace {

// Names of the stored settings: after a renaming, a value saved under the old name is no longer
// found and the constructor's default applies.
const QString onKey = QStringLiteral("strandsOn");
const QString nextBulbsKey = QStringLiteral("strandNextBulbs");
const QString nextColorsKey = QStringLiteral("strandNextColors");
const QString nextSagKey = QStringLiteral("strandNextSag");

} // namespace

bool Strands::scratch = false;

Strands::Strands(Parts parts)
    : prefs_(parts.prefs), d(parts.defaults), queue_(parts.queue), screens_(parts.screens), windowList_(parts.windowList),
      clock_(parts.clock), file_(parts.path, QStringLiteral("strands"), parts.queue, StoreFile::defaultCap, saveDelay),
      trace_(!qEnvironmentVariableIsEmpty("TINDLEWICK_STRANDS_TRACE")) {
    // The settings are read, never written, here.
    on.setQuietly(d.boolean(onKey).value_or(true));
    // A missing or unknown name gives way to the look's own style or palette, read once here: a
    // later change of the look does not carry over.
    nextBulbs.setQuietly(fromRaw<BulbStyle>(d.string(nextBulbsKey).value_or(QString())).value_or(prefs_.style()));
    nextColors.setQuietly(fromRaw<Palette>(d.string(nextColorsKey).value_or(QString())).value_or(prefs_.palette()));
    nextSag.setQuietly(d.number(nextSagKey).value_or(0.4));

    // The next-strand fields announce their changes like the others but get no didSet below, so
    // changing one queues no layout and stores nothing until rememberNext().
    for (Published<bool>* p : {&on, &editing}) p->setWillChange(&willChange);
    all.setWillChange(&willChange);
    nextBulbs.setWillChange(&willChange);
    nextColors.setWillChange(&willChange);
    nextSag.setWillChange(&willChange);

    on.didSet = [this](const bool&) {
        if (!scratch) d.set(onKey, on());
        sync();
    };
    all.didSet = [this](const std::vector<Strand>& old) {
        if (all() == old) return;
        save();
        sync();
    };
    editing.didSet = [this](const bool&) { sync(); };

    file_.setContents([this] {
        stored_ = pending_;
        return pending_;
    });
    // Comes after the handlers are set, so the list read from the file passes through save() and
    // sync() like any other change.
    load();

    std::weak_ptr<Strands*> weak = self_;
    screens_.watch([weak] {
        if (auto self = weak.lock()) (*self)->sync();
    });
    // The hop lets the setting take its new value before the layout reads the look. A layout
    // already queued runs after the assignment too, so it needs no second one.
    bag_.push_back(prefs_.willChange.subscribe([this, weak] {
        if (syncing) return;
        queue_.async([weak] {
            if (auto self = weak.lock()) (*self)->sync();
        });
    }));
    if (trace_) {
        // A repaint counter for the desktop tests, once a second.
        auto trace = std::make_shared<std::function<void()>>();
        *trace = [weak, trace = std::weak_ptr(trace)] {
            auto self = weak.lock();
            if (!self) return;
            // Summed over the windows open now, so the number can fall when one closes, while
            // `frames_` only grows.
            int repaints = 0;
            for (const auto& [n, w] : (*self)->windows) repaints += w->host().repaints();
            std::fprintf(stderr, "Tindlewick strands: windows %zu repaints %d frames %d\n", (*self)->windows.size(), repaints,
                         (*self)->frames_);
            std::fflush(stderr);
            if (auto again = trace.lock()) (*self)->queue_.after(1.0, *again);
        };
        // The job captures itself weakly, since a strong capture would be a cycle that is never
        // freed; this member is the owner that keeps it alive between runs.
        traceJob_ = trace;
        queue_.after(1.0, *trace);
    }
}

Strands::~Strands() {
    file_.flush();
    windows.clear();
}

Strands& Strands::shared() {
    // Never destroyed: its windows would otherwise be torn down after the application.
    static Strands* strands = new Strands(Parts{Prefs::shared(), Defaults::shared(), standardPath(), MainQueue::shared(),
                                                Screens::shared(), WindowList::shared(), Clock::shared()});
    return *strands;
}

QString Strands::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tindlewick/strands.json");
}

void Strands::load() {
    // Never overwritten: the next strand hung would otherwise destroy every one the user had.
    // A command-line check leaves the user's file where it is.
    const StoreFile::Reading reading = file_.read();
    switch (reading.kind) {
    case StoreFile::Reading::Kind::absent: return;
    case StoreFile::Reading::Kind::unreadable:
        if (!scratch) file_.refuse(reading);
        return;
    case StoreFile::Reading::Kind::bytes: break;
    }
    StrandCoding::Decoded decoded = StrandCoding::decode(reading.bytes);
    if (decoded.strands) {
        stored_ = reading.bytes;
        // Through the setter: a list that had to be held to its bounds is saved back.
        all = std::move(*decoded.strands);
        return;
    }
    if (!scratch) file_.setAside(decoded.error);
}

void Strands::save() {
    if (scratch) return;
    const std::optional<QByteArray> bytes = StrandCoding::encode(all());
    if (!bytes) {
        logLine(QStringLiteral("couldn't save the strands: a number in them is not finite; the file keeps the previous list"));
        return;
    }
    // Equal bytes are skipped only while no write is waiting. If the list goes from A to B and
    // back to A within the delay, `stored_` is A but `pending_` is B, so the second A must still
    // replace it or B would reach the file.
    if (!file_.saving() && *bytes == stored_) return;
    pending_ = *bytes;
    file_.save();
}

void Strands::flush() { file_.flush(); }

void Strands::setVisible(bool visible) {
    wanted = visible;
    sync();
}

void Strands::rememberNext() {
    if (scratch) return;
    d.set(nextBulbsKey, rawValue(nextBulbs()));
    d.set(nextColorsKey, rawValue(nextColors()));
    d.set(nextSagKey, nextSag());
}

void Strands::sync() {
    if (syncing) return;
    syncing = true;
    // The flag falls before layout() runs, so a change made during the layout queues another one
    // instead of being lost.
    queue_.async([weak = std::weak_ptr<Strands*>(self_)] {
        auto self = weak.lock();
        if (!self) return;
        (*self)->syncing = false;
        (*self)->layout();
    });
}

std::vector<ScreenInfo> Strands::screens() const { return ScreenInfo::from(screens_.displays()); }

QString Strands::key(std::uint32_t id) { return key(id, ScreenInfo::all()); }

QString Strands::key(std::uint32_t id, const std::vector<ScreenInfo>& screens) {
    for (const ScreenInfo& s : screens)
        if (s.id == id && !s.key.isEmpty()) return s.key;
    return QString::number(id);
}

std::uint64_t Strands::seed(const QUuid& id) {
    const QByteArray bytes = id.toRfc4122();
    std::uint64_t seed = 0;
    // The cast matters where char is signed: a byte 0xF0 would widen to a negative number and set
    // all the higher bits. With it, the bytes 0x12, 0xF0 give 0x12F0 after two steps.
    for (int i = 0; i < 8; ++i) seed = seed << 8 | std::uint8_t(bytes[i]);
    return seed;
}

std::vector<Strand> Strands::strands(const ScreenInfo& screen) const {
    const std::vector<ScreenInfo> all = screens();
    const QString own = key(id(screen), all);
    QStringList connected;
    for (const ScreenInfo& s : all) connected << key(id(s), all);
    const bool first = !all.empty() && id(all.front()) == id(screen);
    std::vector<Strand> out;
    // With displays A and B connected, A first, and strands on A, C and B, display A gets the
    // strands of A and C, and B gets its own. The local `all` holds the screens, hence
    // `this->all()` for the strands.
    for (const Strand& s : this->all())
        if (s.display == own || (first && !connected.contains(s.display))) out.push_back(s);
    return out;
}

void Strands::layout() {
    ++layouts_;
    const bool show = wanted && on() && !editing() && !all().empty();
    const std::vector<ScreenInfo> screens = this->screens();
    // First closes what must go: every window when nothing is to show, else those of displays no
    // longer connected. The pass below then updates the windows that stay in place and makes the
    // ones that lack.
    for (auto it = windows.begin(); it != windows.end();) {
        const bool connected =
            std::any_of(screens.begin(), screens.end(), [&](const ScreenInfo& s) { return id(s) == it->first; });
        if (!show || !connected) {
            it->second->close();
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    if (show) {
        const StrandLook look = StrandLook::of(prefs_);
        for (const ScreenInfo& s : screens) {
            const std::uint32_t n = id(s);
            const std::vector<Strand> list = strands(s);
            if (list.empty()) {
                if (auto it = windows.find(n); it != windows.end()) {
                    it->second->close();
                    windows.erase(it);
                }
                continue;
            }
            std::unique_ptr<StrandWindow>& window = windows[n];
            if (!window) window = std::make_unique<StrandWindow>(s.quartz, s.scale);
            window->show(list, s.quartz, s.scale, look);
        }
    }
    pace();
}

void Strands::addViewer(const void* key, Viewer viewer) {
    viewers_[key] = std::move(viewer);
    pace();
}

void Strands::removeViewer(const void* key) {
    viewers_.erase(key);
    pace();
}

void Strands::pace() {
    bool twinkles = false, shown = false;
    // The viewers lie above every window: never covered.
    for (const auto& [key, v] : viewers_)
        if (v.twinkling()) twinkles = shown = true;
    for (const auto& [n, w] : windows) {
        // The cover flag is kept up only while a window twinkles. Clearing it lets a window that
        // starts to twinkle again count as shown until the next readCover().
        if (!w->twinkling()) {
            w->covered = false;
            continue;
        }
        twinkles = true;
        shown = shown || !w->covered;
    }
    // One visible twinkle is enough: with two twinkling windows and one of them covered the source
    // runs, and tick() passes over the covered one. With both covered it stops and the slower poll
    // below takes over.
    if (twinkles && shown) {
        if (!link_) {
            std::weak_ptr<Strands*> weak = self_;
            const std::vector<ScreenInfo> all = screens();
            link_ = DisplayLink::make(all.empty() ? 0 : id(all.front()), [weak](DisplayLink&) {
                if (auto self = weak.lock()) (*self)->tick();
            });
            link_->setPreferredFrameRateRange({frameRate, frameRate, frameRate});
        }
        return;
    }
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
    // Every twinkling window is hidden: look again a second later whether it shows.
    if (twinkles && !coverPolling_) {
        // Keeps a single poll waiting however often pace() is called. The job clears the flag
        // before its own pace(), which can then queue the next poll if all is still hidden.
        coverPolling_ = true;
        queue_.after(coverCheck, [weak = std::weak_ptr<Strands*>(self_)] {
            auto self = weak.lock();
            if (!self) return;
            (*self)->coverPolling_ = false;
            (*self)->readCover();
            (*self)->pace();
        });
    }
}

void Strands::tick() {
    const double now = clock_.media();
    // `coverReadAt_` starts far in the past, so the first tick reads at once; after a read at 12.0
    // the next comes at 13.0 or later. The second test reads again if the clock has gone
    // backwards.
    if (now - coverReadAt_ >= coverCheck || now < coverReadAt_) readCover();
    for (const auto& [n, w] : windows) {
        if (!w->twinkling() || w->covered) continue;
        w->frame();
        ++frames_;
    }
    // A viewer's frame() must not remove its own viewer: that would erase the map entry this loop
    // stands on.
    for (const auto& [key, v] : viewers_)
        if (v.twinkling()) v.frame();
    // A twinkle may have ended or a window become covered during this tick; this call then stops
    // the source.
    pace();
}

void Strands::readCover() {
    coverReadAt_ = clock_.media();
    std::vector<WindowRecord> records;
    const bool read = windowList_.read(records);
    const std::vector<ScreenInfo> screens = this->screens();
    std::vector<std::pair<std::uint32_t, QRectF>> displays;
    for (const ScreenInfo& s : screens) displays.emplace_back(id(s), s.quartz);
    const std::set<std::uint32_t> full = read ? fullscreenDisplays(records, displays) : std::set<std::uint32_t>();
    std::vector<QRectF> holes;
    for (const WindowRecord& r : records)
        if (r.layer == WindowLevel::normal) holes.push_back(r.bounds);
    std::vector<QRectF> left;
    for (const auto& [n, w] : windows) {
        // When the window list cannot be read, windows count as visible, so the twinkle goes on
        // rather than freezing.
        if (!read || !w->twinkling()) {
            w->covered = false;
            continue;
        }
        bool covered = full.count(n) > 0;
        if (!covered) {
            // Covered until some piece of a strand's extent is left over once the normal windows
            // are taken away. An extent from x = 0 to 100 behind full-height windows over 0–60 and
            // 50–100 is hidden; with 0–60 and 70–100 the strip 60–70 still shows. A window whose
            // extents are all empty counts as covered.
            covered = true;
            for (const QRectF& extent : w->extents()) {
                subtract(extent, holes, left);
                if (!left.empty()) {
                    covered = false;
                    break;
                }
            }
        }
        w->covered = covered;
    }
}

} // namespace tw
