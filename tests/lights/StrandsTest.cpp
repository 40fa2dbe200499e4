/*
 * Drives the strand store through its whole life on an in-memory platform: reading settings and
 * file, laying out windows, saving, and pacing frames. ListRig supplies a clock, queue, screens
 * and settings that move only when a test moves them, plus a real file in a temporary folder. A
 * test first writes settings and file, then makes the store, changes it, and runs the queue before
 * looking at windows. Saving also waits for the clock unless flush() is called. The log and the
 * display links belong to a platform shared by all tests, so tests clear the log or ask for the
 * latest link before relying on them.
 */
#include "app/Prefs.h"
#include "lights/StrandWindow.h"
#include "lights/Strands.h"
#include "platform/memory/Memory.h"
#include "lights/StrandsPlatform.h"
#include "support/TestPlatform.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace tw;

namespace {

// A file that cannot be opened reads as empty bytes, the same as an empty file; tests that care
// about the difference ask QFile::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper only, and needs it to return void. The calling test carries
// on after the failure is recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every call makes a new random id, so two strands with the same arguments are not equal. A test
// that compares lists has to keep the strands it made.
Strand strand(const QString& display, std::vector<QPointF> points = {{0.1, 0.2}, {0.5, 0.3}, {0.9, 0.2}},
              const QString& bulbs = "classic") {
    return Strand{QUuid::createUuid(), display, std::move(points), 0.4, bulbs, "classic"};
}

DisplayRecord display(std::uint32_t number, const QString& key, QRectF frame) {
    DisplayRecord d;
    d.number = number;
    d.key = key;
    d.frame = frame;
    d.visible = frame;
    return d;
}

// A store on the in-memory platform with its file in a folder of its own; two displays side by
// side unless a test changes them.
struct ListRig : test::StrandsPlatform {
    QString path = folder.filePath("strands.json");
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Strands> store;

    // The settings go in before Prefs is made, so Prefs starts out with them already stored.
    explicit ListRig(const QJsonObject& settings = {}) {
        defaults.set("prefsVersion", 2);
        for (auto it = settings.begin(); it != settings.end(); ++it) defaults.set(it.key(), it.value());
        screens.records = {display(11, "AAAA-LEFT", QRectF(0, 0, 1920, 1080)),
                           display(12, "BBBB-RIGHT", QRectF(1920, 0, 1280, 1024))};
        prefs = std::make_unique<Prefs>(defaults, login);
    }
    // The flag is static and outlives the rig; left on, it would stop the stores of later tests
    // from saving.
    ~ListRig() { Strands::scratch = false; }

    // The write count restarts here, so it leaves out what the rig itself stored while setting up.
    // Prefs is passed by reference and is declared before the store, so it is destroyed after it.
    Strands& make() {
        defaults.writes = 0;
        store = std::make_unique<Strands>(Strands::Parts{*prefs, defaults, path, queue, screens, windowList, clock});
        return *store;
    }
    // The list must hold finite numbers only: encode gives nothing otherwise, and its result is
    // used here unchecked.
    void save(const std::vector<Strand>& list) { writeFile(path, *StrandCoding::encode(list)); }
    // Shown and turned on, with the queue run.
    Strands& shown() {
        // Makes the store only if the test has not done so, which lets a test look at it before it
        // is shown. Showing only queues a layout, so the queue has to run before any window
        // exists.
        Strands& s = store ? *store : make();
        s.setVisible(true);
        queue.runPending();
        return s;
    }
    // The clock moves first so that delayed work has fallen due by the time the queue runs.
    void pass(double seconds) {
        clock.advance(seconds);
        queue.runPending();
    }
};

// The numbers of the displays that have a window now, for comparing with a whole list at once.
std::vector<std::uint32_t> open(const Strands& s) {
    std::vector<std::uint32_t> out;
    for (const auto& [n, w] : s.windows) out.push_back(n);
    return out;
}

} // namespace

// A missing or mistyped next style or palette falls back to the general "style" and "palette"
// settings, while `on` falls back to true and sag to 0.4. The string "false" is not a boolean, so
// it leaves strands on. Reading must not store the fallbacks or create the file.
TEST(Strands, ReadsItsSettingsWithTheirFallbacksAndWritesNoneOfThem) {
    const struct {
        const char* name;
        QJsonObject stored;
        bool on;
        BulbStyle bulbs;
        Palette colors;
        double sag;
    } cases[] = {
        {"nothing stored", {{"style", "globe"}, {"palette", "gold"}}, true, BulbStyle::globe, Palette::gold, 0.4},
        {"all stored",
         {{"strandsOn", false}, {"strandNextBulbs", "fairy"}, {"strandNextColors", "frost"}, {"strandNextSag", 0.9}},
         false, BulbStyle::fairy, Palette::frost, 0.9},
        {"wrong types",
         {{"strandsOn", "false"}, {"strandNextBulbs", 1}, {"strandNextColors", true}, {"strandNextSag", "0.9"},
          {"style", "fairy"}, {"palette", "candy"}},
         true, BulbStyle::fairy, Palette::candy, 0.4},
        {"names that name nothing", {{"strandNextBulbs", "Fairy"}, {"strandNextColors", "silver"}, {"strandNextSag", 1e308}},
         true, BulbStyle::classic, Palette::classic, 1e308},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ListRig rig(c.stored);
        Strands& s = rig.make();
        EXPECT_EQ(s.on(), c.on);
        EXPECT_EQ(s.nextBulbs(), c.bulbs);
        EXPECT_EQ(s.nextColors(), c.colors);
        EXPECT_EQ(s.nextSag(), c.sag);
        EXPECT_EQ(rig.defaults.writes, 0);
        EXPECT_FALSE(QFile::exists(rig.path));
    }
}

TEST(Strands, ManyChangesInOneTurnMakeOneLayoutAndAnEqualListNone) {
    ListRig rig;
    rig.save({strand("AAAA-LEFT")});
    Strands& s = rig.shown();
    // Counted after the first layout, so only the changes below can add to it.
    const int layouts = s.layouts();
    const std::vector<Strand> list = s.all();

    s.all = list;
    EXPECT_FALSE(s.syncing) << "an equal list queues nothing";
    EXPECT_EQ(rig.queue.waiting(), 0u);

    // Ten changes of four kinds in one turn. The strand made in case 1 has a new id each time, so
    // that list always differs from the last and cannot be dropped as equal.
    for (int i = 0; i < 10; ++i) {
        switch (i % 4) {
        case 0: s.on = !s.on(); break;
        case 1: s.all = std::vector<Strand>{list.front(), strand("BBBB-RIGHT")}; break;
        case 2: s.editing = !s.editing(); break;
        case 3: s.setVisible(true); break;
        }
    }
    // Preferences and screens also ask for a layout; they must join the one already queued.
    rig.prefs->brightness = 0.5;
    rig.screens.changed();
    rig.queue.runPending();
    EXPECT_EQ(s.layouts(), layouts + 1);
}

TEST(Strands, OpensOneWindowPerDisplayWithStrandsWhileWantedOnAndNotEditing) {
    ListRig rig;
    rig.save({strand("AAAA-LEFT"), strand("AAAA-LEFT")});
    Strands& s = rig.make();
    rig.queue.runPending();
    EXPECT_TRUE(s.windows.empty()) << "not wanted yet";

    rig.shown();
    EXPECT_EQ(open(s), std::vector<std::uint32_t>{11});
    // Two strands on the same display share one window, with a layer each.
    EXPECT_EQ(s.windows.at(11)->layers.size(), 2u);

    s.all = std::vector<Strand>{s.all()[0], strand("BBBB-RIGHT")};
    rig.queue.runPending();
    EXPECT_EQ(open(s), (std::vector<std::uint32_t>{11, 12}));

    // Editing closes the windows but keeps the list, so the same two come back when it ends.
    s.editing = true;
    rig.queue.runPending();
    EXPECT_TRUE(s.windows.empty());
    s.editing = false;
    rig.queue.runPending();
    EXPECT_EQ(open(s), (std::vector<std::uint32_t>{11, 12}));

    s.on = false;
    rig.queue.runPending();
    EXPECT_TRUE(s.windows.empty());
    s.on = true;
    rig.queue.runPending();
    EXPECT_EQ(s.windows.size(), 2u);

    s.all = std::vector<Strand>{};
    rig.queue.runPending();
    EXPECT_TRUE(s.windows.empty()) << "deleting the last strand";

    // There is a strand to show again, so the empty result below can only come from having no
    // display.
    s.all = std::vector<Strand>{strand("AAAA-LEFT")};
    rig.screens.records.clear();
    rig.screens.changed();
    rig.queue.runPending();
    EXPECT_TRUE(s.windows.empty()) << "no display at all";
}

TEST(Strands, StrandsOfADisplayThatIsNotConnectedShowOnTheFirstWithoutRewritingTheFile) {
    ListRig rig;
    const std::vector<Strand> list{strand("GONE"), strand("BBBB-RIGHT"), strand("GONE", {{0.5, 0.5}})};
    rig.save(list);
    const QByteArray bytes = readAll(rig.path);
    Strands& s = rig.shown();

    const std::vector<ScreenInfo> screens = ScreenInfo::from(rig.screens.records);
    // Both strands of the missing display go to the first one in list order; the strand whose
    // display is connected stays where it is.
    EXPECT_EQ(s.strands(screens[0]), (std::vector<Strand>{list[0], list[2]}));
    EXPECT_EQ(s.strands(screens[1]), (std::vector<Strand>{list[1]}));

    // The right display goes: its strand moves to the first display, and comes back with it.
    const DisplayRecord right = rig.screens.records[1];
    // Only where strands are shown changes here. Their stored display key stays, which is how the
    // strand finds its way back when the display returns.
    rig.screens.records.pop_back();
    rig.screens.changed();
    rig.queue.runPending();
    EXPECT_EQ(open(s), std::vector<std::uint32_t>{11});
    EXPECT_EQ(s.windows.at(11)->layers.size(), 3u);
    rig.screens.records.push_back(right);
    rig.screens.changed();
    rig.queue.runPending();
    EXPECT_EQ(open(s), (std::vector<std::uint32_t>{11, 12}));

    // A second is longer than the save delay, and flush() would write anything still pending, so
    // unchanged bytes mean that moving strands between displays never counted as an edit.
    rig.pass(1);
    s.flush();
    EXPECT_EQ(readAll(rig.path), bytes);
}

TEST(Strands, KeysADisplayByItsNumberWhenItHasNoKey) {
    const std::vector<ScreenInfo> screens = ScreenInfo::from({display(2, "", QRectF(0, 0, 800, 600)),
                                                              display(5, "CAFE-0005", QRectF(800, 0, 800, 600))});
    // The key is the screen's own if it has one, and its number as text otherwise. A number that
    // matches no screen is also turned into text.
    EXPECT_EQ(Strands::key(2, screens), "2");
    EXPECT_EQ(Strands::key(5, screens), "CAFE-0005");
    EXPECT_EQ(Strands::key(9, screens), "9") << "not connected";

    ListRig rig;
    rig.screens.records = {display(2, "", QRectF(0, 0, 800, 600))};
    rig.save({strand("2")});
    Strands& s = rig.shown();
    EXPECT_EQ(s.strands(ScreenInfo::from(rig.screens.records)[0]).size(), 1u);
}

TEST(Strands, ScratchWritesNothingAndMovesNothing) {
    // Run with a good file and with one that cannot be read, since the second would normally be
    // moved aside and scratch must prevent that too.
    for (bool readable : {true, false}) {
        SCOPED_TRACE(readable);
        ListRig rig({{"strandsOn", true}});
        if (readable)
            rig.save({strand("AAAA-LEFT")});
        else
            writeFile(rig.path, "not a strand list");
        const QByteArray bytes = readAll(rig.path);
        // Taken before the store exists. strandsOn is stored as true, so turning strands off below
        // would show up as a difference if it were written.
        const QJsonObject settings = rig.defaults.all();
        Strands::scratch = true;
        Strands& s = rig.shown();
        s.on = false;
        s.all = std::vector<Strand>{strand("AAAA-LEFT"), strand("BBBB-RIGHT")};
        s.nextSag = 0.8;
        s.rememberNext();
        rig.pass(1);
        s.flush();
        EXPECT_EQ(readAll(rig.path), bytes);
        EXPECT_EQ(rig.defaults.all(), settings);
        // A single file means that nothing was moved aside and no new file was written beside it.
        EXPECT_EQ(QDir(rig.folder.path()).entryList(QDir::Files).size(), 1);
        rig.queue.runPending();
        EXPECT_TRUE(s.windows.empty());
    }
}

TEST(Strands, RemembersTheNextStrandsSettings) {
    ListRig rig;
    Strands& s = rig.make();
    s.nextBulbs = BulbStyle::globe;
    s.nextColors = Palette::gold;
    s.nextSag = 0.75;
    // Changing the next strand's settings touches only the store. They reach the defaults through
    // rememberNext(), while `on` is stored as soon as it is set.
    EXPECT_EQ(rig.defaults.writes, 0) << "only remembered when asked";
    s.rememberNext();
    EXPECT_EQ(rig.defaults.stored("strandNextBulbs"), QJsonValue("globe"));
    EXPECT_EQ(rig.defaults.stored("strandNextColors"), QJsonValue("gold"));
    EXPECT_EQ(rig.defaults.stored("strandNextSag"), QJsonValue(0.75));
    s.on = false;
    EXPECT_EQ(rig.defaults.stored("strandsOn"), QJsonValue(false));
}

TEST(Strands, WritesAChangeOnceAQuarterSecondLaterOrAtOnceWhenFlushed) {
    ListRig rig;
    Strands& s = rig.make();
    std::vector<Strand> list;
    // Ten changes 0.02 s apart take 0.2 s, which is still inside the quarter second that started
    // with the first.
    for (int i = 0; i < 10; ++i) {
        list.push_back(strand("AAAA-LEFT"));
        s.all = list;
        rig.pass(0.02);
    }
    EXPECT_FALSE(QFile::exists(rig.path)) << "still waiting for more changes";
    // Now 0.3 s after the first change but only 0.12 s after the last. The file must exist, so the
    // delay runs from the first change and is not restarted by later ones; steady dragging cannot
    // put off a save for ever.
    rig.pass(0.1);
    const StrandCoding::Decoded written = StrandCoding::decode(readAll(rig.path));
    ASSERT_TRUE(written.strands);
    EXPECT_EQ(*written.strands, list) << "one write, of the last list";

    list.pop_back();
    s.all = list;
    // No time passes here: flush() writes the waiting change itself.
    s.flush();
    EXPECT_EQ(*StrandCoding::decode(readAll(rig.path)).strands, list);
}

TEST(Strands, AListWithANumberThatIsNotFiniteLeavesThePreviousFile) {
    ListRig rig;
    const std::vector<Strand> good{strand("AAAA-LEFT")};
    rig.save(good);
    const QByteArray bytes = readAll(rig.path);
    Strands& s = rig.make();
    auto& log = test::sharedPlatform().log;
    // The log is shared by all tests, so old lines have to go before the new ones are counted.
    log.lines.clear();
    Strand bad = strand("AAAA-LEFT");
    bad.sag = std::numeric_limits<double>::quiet_NaN();
    s.all = std::vector<Strand>{bad};
    s.flush();
    // Lets the delayed save fall due as well. There must still be one log line, so the failed
    // write is not tried and reported a second time.
    rig.pass(1);
    EXPECT_EQ(readAll(rig.path), bytes);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: couldn't save the strands")) << log.lines[0].toStdString();
}

TEST(Strands, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    QByteArray many = "[";
    // One strand more than the limit, each of them valid, so only the count can make the read
    // fail.
    for (int i = 0; i < 201; ++i)
        many += (i ? "," : "") + QByteArray(R"({"id":"01234567-89AB-CDEF-0011-223344556677","display":"1","points":[[0,0]],"sag":0,"bulbs":"","colors":""})");
    many += "]";
    // Each file fails for a different reason: not JSON, not an array, a wrong type, too many
    // strands, and one byte over the size limit.
    const std::pair<const char*, QByteArray> files[] = {
        {"garbage", "\x01\x02garbage"},
        {"an object", "{}"},
        {"a sag as a string",
         R"([{"id":"01234567-89AB-CDEF-0011-223344556677","display":"1","points":[],"sag":"0.4","bulbs":"","colors":""}])"},
        {"201 strands", many},
        {"past 4 MB", QByteArray(4 * 1024 * 1024 + 1, ' ')},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ListRig rig;
        writeFile(rig.path, bytes);
        auto& log = test::sharedPlatform().log;
        log.lines.clear();
        Strands& s = rig.shown();
        EXPECT_TRUE(s.all().empty());
        EXPECT_TRUE(s.windows.empty());
        EXPECT_FALSE(QFile::exists(rig.path));
        // The moved file keeps its name with an ending added. Its bytes must be the original ones,
        // so the user's strands can still be recovered by hand.
        const QStringList aside = QDir(rig.folder.path()).entryList({"strands.json.unreadable-*"});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(rig.folder.filePath(aside[0])), bytes);
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Tindlewick: strands file unreadable (")) << log.lines[0].toStdString();

        // The next strand hung starts a new file beside the one kept.
        s.all = std::vector<Strand>{strand("AAAA-LEFT")};
        s.flush();
        EXPECT_TRUE(StrandCoding::decode(readAll(rig.path)).strands);
        EXPECT_EQ(readAll(rig.folder.filePath(aside[0])), bytes);
    }
}

TEST(Strands, PointsOffTheDisplayAreHeldToItAndSavedBack) {
    ListRig rig;
    writeFile(rig.path, R"([{"id":"01234567-89AB-CDEF-0011-223344556677","display":"AAAA-LEFT","points":[[1e308,-1e308],[0.5,0.5]],"sag":1e308,"bulbs":"neon","colors":"plaid"}])");
    Strands& s = rig.shown();
    ASSERT_EQ(s.all().size(), 1u);
    EXPECT_EQ(s.all()[0].points, (std::vector<QPointF>{{1, 0}, {0.5, 0.5}}));
    EXPECT_EQ(open(s), std::vector<std::uint32_t>{11});
    // Nothing was edited, yet the file is rewritten after the usual delay, because holding the
    // first point to (1, 0) changed the list. The odd sag and the unknown names are left as they
    // were.
    rig.pass(0.3);
    const StrandCoding::Decoded saved = StrandCoding::decode(readAll(rig.path));
    ASSERT_TRUE(saved.strands);
    EXPECT_EQ(*saved.strands, s.all());
    EXPECT_EQ(saved.strands->front().sag, 1e308);
    EXPECT_EQ(saved.strands->front().bulbs, "neon") << "kept as written";
}

// --- The windows ---

TEST(StrandWindows, ALayoutThatChangesNothingRepaintsNothing) {
    ListRig rig({{"rhythm", "steady"}});
    rig.save({strand("AAAA-LEFT"), strand("AAAA-LEFT", {{0.2, 0.6}, {0.7, 0.8}}, "globe")});
    Strands& s = rig.shown();
    ASSERT_EQ(s.windows.size(), 1u);
    StrandWindow& w = *s.windows.at(11);
    // The first layout has painted already; everything up to the moved strand must leave this
    // number alone.
    const int repaints = w.host().repaints();
    EXPECT_GT(repaints, 0);

    // Three causes that change nothing visible: a direct request, a preference that strands do not
    // show, and a list equal to the present one. The layout may run, but it must see that its
    // result is the same.
    s.sync();
    rig.queue.runPending();
    rig.prefs->snow = !rig.prefs->snow();
    rig.queue.runPending();
    s.all = std::vector<Strand>(s.all());
    rig.queue.runPending();
    EXPECT_GE(s.layouts(), 3);
    EXPECT_EQ(w.host().repaints(), repaints);
    EXPECT_FALSE(s.pacing()) << "steady strands ask for no frames";

    // A moved strand is repainted.
    std::vector<Strand> moved = s.all();
    moved[0].points[0] = QPointF(0.3, 0.3);
    // One point of one strand differs, which is enough to make the lists unequal and the window
    // repaint.
    s.all = moved;
    rig.queue.runPending();
    EXPECT_GT(w.host().repaints(), repaints);
}

TEST(StrandWindows, TwinklingStrandsAskForThirtyFramesASecondUntilCovered) {
    ListRig rig({{"rhythm", "steady"}});
    rig.save({strand("AAAA-LEFT")});
    Strands& s = rig.shown();
    EXPECT_FALSE(s.pacing());

    auto& links = test::sharedPlatform().links;
    rig.prefs->rhythm = Rhythm::twinkle;
    rig.queue.runPending();
    ASSERT_TRUE(s.pacing());
    ManualDisplayLink* link = links.latest();
    ASSERT_NE(link, nullptr);
    // Lowest, highest and preferred rate are all the same, so the display link is asked for
    // exactly this rate and not for a range.
    EXPECT_EQ(link->preferredFrameRateRange(), (FrameRateRange{Strands::frameRate, Strands::frameRate, Strands::frameRate}));
    StrandWindow& w = *s.windows.at(11);
    const int before = w.host().repaints();
    // Firing the link by hand stands for one display frame. The clock moves by one frame's time
    // first, as it would on a real display.
    for (int i = 0; i < 3; ++i) {
        rig.clock.advance(1.0 / Strands::frameRate);
        link->fire();
    }
    EXPECT_EQ(s.frames(), 3);
    EXPECT_EQ(w.host().repaints(), before + 3) << "the twinkle is drawn on every frame";

    // A window over the whole of the strands: no more frames, and a look once a second after.
    const QRectF extent = w.extents().at(0);
    // Five points larger than the strands on every side, so the whole extent lies inside the
    // window.
    rig.windowList.records = {WindowRecord{1, WindowLevel::normal, extent.adjusted(-5, -5, 5, 5)}};
    // Just over a second, so the next frame is due to look at the window list again.
    rig.clock.advance(1.1);
    link->fire();
    EXPECT_TRUE(w.covered);
    EXPECT_FALSE(s.pacing());
    const int covered = w.host().repaints();

    // Half of it bare again: frames come back within a second.
    rig.windowList.records[0].bounds = extent.adjusted(-5, -5, -extent.width() / 2, 5);
    // No frames are running now, so the look has to come from the queue and not from the display
    // link.
    rig.pass(1.0);
    EXPECT_FALSE(w.covered);
    EXPECT_TRUE(s.pacing());
    // Being uncovered starts the frames again but does not repaint by itself; the next frame will.
    EXPECT_EQ(w.host().repaints(), covered);

    // A full-screen window on its display covers it too.
    rig.windowList.records = {WindowRecord{2, WindowLevel::normal, QRectF(0, 0, 1920, 1080), {}, 0, {}, true}};
    rig.clock.advance(1.1);
    // The latest link is asked for again, since the frames have stopped and started since `link`
    // was taken.
    links.latest()->fire();
    EXPECT_FALSE(s.pacing());

    // The rhythm turns steady while the window is still covered. The next look must not start
    // frames for a strand that no longer twinkles.
    rig.prefs->rhythm = Rhythm::steady;
    rig.pass(1.0);
    EXPECT_FALSE(s.pacing());
    EXPECT_FALSE(w.twinkling());
}

TEST(StrandWindows, TheFrameSourceServesOtherViewsWhileTheyTwinkle) {
    ListRig rig({{"rhythm", "steady"}});
    Strands& s = rig.shown();
    EXPECT_FALSE(s.pacing()) << "no strands, nothing twinkles";
    bool twinkling = true;
    int frames = 0;
    const int key = 0;
    // A viewer gives two callbacks: one that tells whether it still needs frames and one that
    // draws a frame. The address of `key` is its identity, so the same address must be given to
    // remove it.
    s.addViewer(&key, {[&] { return twinkling; }, [&] { ++frames; }});
    ASSERT_TRUE(s.pacing());
    for (int i = 0; i < 3; ++i) {
        rig.clock.advance(1.0 / 30);
        test::sharedPlatform().links.latest()->fire();
    }
    EXPECT_EQ(frames, 3);
    // Steady again: no more frames once the source looks.
    twinkling = false;
    // The viewer is asked before it is drawn, so this frame stops the pacing and the count stays
    // at 3.
    test::sharedPlatform().links.latest()->fire();
    EXPECT_FALSE(s.pacing());
    EXPECT_EQ(frames, 3);
    twinkling = true;
    // The callbacks refer to locals that are destroyed before the rig and its store, so the viewer
    // has to be taken out before the test ends. The flag is true again by then, so a viewer still
    // registered would be asking for frames.
    s.removeViewer(&key);
    EXPECT_FALSE(s.pacing()) << "a view that went asks for nothing";
}
