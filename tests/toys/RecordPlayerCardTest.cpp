/*
 * Checks that the painted record player card draws no more than it must and that its painted
 * buttons behave like real ones. The fixture sets the model's published values directly or lets an
 * in-memory player report them; the card follows, and the tests read its counters, texts, frame
 * link and the commands that reach the player. Frames come only from tick() and delayed work only
 * from the queue, so a test decides exactly how much time has passed. Several tests walk one card
 * through a table of steps in which each step starts from the state the last one left.
 */
#include "toys/RecordPlayerCard.h"

#include "app/Prefs.h"
#include "desk/Card.h"
#include "platform/memory/MemoryPlayers.h"
#include "support/TestPlatform.h"

#include <QAccessible>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tw {
namespace {

const QString spotify = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// The values are matched to the track's fields by position, so a change of their order has to be
// repeated here. The title fills two fields, which makes songs with different titles differ in
// both.
NowPlaying::Track song(const QString& title, const QString& artist = QStringLiteral("Ada Winters"), double duration = 200) {
    return {NowPlaying::Source::spotify, title, title, artist, QString(), duration};
}

// A card on a model of its own, over in-memory players, a manual clock, queue and display links.
class RecordPlayerCardTest : public ::testing::Test {
protected:
    // The members already exist when this body runs, and the card is built later by make(), so it
    // finds this clock, queue and links installed.
    RecordPlayerCardTest() {
        Clock::install(&clock);
        MainQueue::install(&queue);
        DisplayLink::install(&links);
    }
    ~RecordPlayerCardTest() override {
        // The card has to go first, while the clock, queue and links it was built on are still
        // installed. The shared ones are then put back, because the fixture's own are destroyed
        // next and the installed pointers would be left dangling.
        card.reset();
        auto& p = test::sharedPlatform();
        Clock::install(&p.clock);
        MainQueue::install(&p.queue);
        DisplayLink::install(&p.links);
    }

    // Kept apart from the constructor so that a test can prepare the model before the card first
    // sees it.
    void make() { card = std::make_unique<RecordPlayerCard>(np, visible, lang); }

    // One frame of the link as the display would run it, 1/30 s after the last.
    void tick() {
        clock.advance(1.0 / 30);
        // A failed ASSERT leaves only this helper, not the calling test. It is here to keep the
        // next line from using a link that does not exist.
        ASSERT_TRUE(links.latest());
        links.latest()->fire();
    }
    void wait(double seconds) {
        // Moving the clock runs nothing by itself; tasks that have become due run in runPending().
        clock.advance(seconds);
        queue.runPending();
    }
    // The card painted into a picture, only where `region` says (all of it when empty).
    QImage paint(const QRegion& region = {}) {
        // The picture is kept between calls and not cleared, so a partial paint lands on top of
        // the earlier frame as it would on screen.
        QPainter p(&picture);
        card->render(&p, QPoint(), region);
        return picture;
    }

    ManualClock clock;
    ManualQueue queue{clock};
    ManualDisplayLinks links;
    MemoryPlayers players;
    MemoryHttp http;
    MemoryDefaults defaults;
    // The system's languages are fixed to English, so the expected texts do not depend on the
    // machine.
    Lang lang{defaults, [] { return QStringList{"en"}; }};
    NowPlaying np{players, http};
    Published<bool> visible{true};
    std::unique_ptr<RecordPlayerCard> card;
    // A new QImage has undefined pixels, so it is filled before use.
    QImage picture = [] {
        QImage image(430, 220, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        return image;
    }();
};

// Frames cost power, so the link may run only while the card is visible and the platter moves.
// After a stop the platter coasts for 4 seconds, and that time runs on while the card is covered.
TEST_F(RecordPlayerCardTest, FramesRunOnlyWhileSeenAndThePlatterMoves) {
    make();
    EXPECT_FALSE(card->running()) << "nothing plays: drawn once, then at rest";
    struct Step {
        const char* name;
        std::function<void()> act;
        bool running;
    };
    // Uncovered one second after a pause, the card still has 3 seconds to coast, and 3.1 more end
    // it. In the last step 4.5 seconds have passed since the first stop but only 2.5 since the
    // second, so a timer left from the first stop must not end the coasting.
    const Step steps[] = {
        {"music starts", [&] { np.playing = true; }, true},
        {"the panel is covered", [&] { visible = false; }, false},
        {"uncovered", [&] { visible = true; }, true},
        {"music stops: the platter coasts", [&] { np.playing = false; }, true},
        {"3.9 s later it still coasts", [&] { wait(3.9); }, true},
        {"after 4 s it rests", [&] { wait(0.2); }, false},
        {"a new song while covered", [&] { visible = false; np.playing = true; }, false},
        {"a pause while covered, shown again before 4 s", [&] { np.playing = false; wait(1); visible = true; }, true},
        {"the rest of the 4 s", [&] { wait(3.1); }, false},
        {"playing and paused within 4 s: only the last stop counts", [&] { np.playing = true; np.playing = false; wait(2); np.playing = true; np.playing = false; wait(2.5); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(card->running(), s.running);
    }
    // At most thirty frames a second.
    ASSERT_TRUE(links.latest());
    EXPECT_LE(links.latest()->preferredFrameRateRange().maximum, 30);
}

// Turning should only move pictures that are already drawn. The counters are read after the first
// paint, which fills the cache, and must not grow over 90 frames, which is 3 seconds of play.
TEST_F(RecordPlayerCardTest, TurningRepaintsTheMovingPartsAndRedrawsNoPicture) {
    np.track = song(QStringLiteral("Snowlit Doorstep"));
    np.playing = true;
    np.position = 10;
    np.stamp = clock.wall();
    make();
    paint();
    const int pictures = card->deck().drawn, layouts = card->layouts;
    // The still parts, the label, the rim's dot, the spindle and the arm.
    EXPECT_EQ(pictures, 5);
    const QRegion damage = card->frameDamage();
    // The frame's damage holds the turntable, the bars and the progress bar, not the texts or
    // the buttons.
    EXPECT_EQ(damage.intersected(RecordPlayerCard::deckFrame().toAlignedRect()), QRegion(RecordPlayerCard::deckFrame().toAlignedRect()));
    EXPECT_EQ(damage.intersected(RecordPlayerCard::progressFrame().toAlignedRect()),
              QRegion(RecordPlayerCard::progressFrame().toAlignedRect()));
    // These points lie on the two buttons and among the texts. If they were in the damage, they
    // would be painted anew with each frame.
    for (QPoint outside : {RecordPlayerCard::playCentre().toPoint(), RecordPlayerCard::nextFrame().center().toPoint(), QPoint(330, 70)})
        EXPECT_FALSE(damage.contains(outside)) << outside.x() << "," << outside.y();
    const double angle = card->motion().angle;
    for (int i = 0; i < 90; ++i) {
        tick();
        paint(damage);
    }
    EXPECT_NE(card->motion().angle, angle);
    EXPECT_EQ(card->deck().drawn, pictures);
    EXPECT_EQ(card->layouts, layouts);
    // A pause draws the still parts anew (the triangle and the dark lamp), nothing else.
    np.playing = false;
    paint();
    EXPECT_EQ(card->deck().drawn, pictures + 1);
}

// Laying out text is slow compared with painting it, so it has to happen when the track changes
// and not per frame.
TEST_F(RecordPlayerCardTest, TextsAreLaidOutOncePerChange) {
    make();
    const int first = card->layouts;
    // A long title of the longest a report gives, in three lines at most.
    const QString words = QString(QStringLiteral("Frost at eight ")).repeated(17);
    np.track = song(words.left(256));
    const int afterTrack = card->layouts;
    EXPECT_GT(afterTrack, first);
    EXPECT_EQ(card->titleBlock().lines().size(), 3);
    // The ellipsis shows that the title was cut to fit its three lines, not merely wrapped.
    EXPECT_TRUE(card->titleBlock().lines().back().endsWith(QChar(0x2026)));
    np.playing = true;
    for (int i = 0; i < 30; ++i) {
        tick();
        paint();
    }
    // Setting an equal track must not cause a new layout, as players often repeat their reports.
    np.track = song(words.left(256)); // the same track again
    EXPECT_EQ(card->layouts, afterTrack);
    np.track = std::nullopt;
    EXPECT_GT(card->layouts, afterTrack);
}

// With no track the card invites the user to press play; with a track that lacks an artist, the
// name of the source fills the second line instead of leaving it blank.
TEST_F(RecordPlayerCardTest, TitleAndSubtitle) {
    struct Case {
        const char* name;
        std::optional<NowPlaying::Track> track;
        QString title, subtitle;
    };
    const Case cases[] = {
        {"no track", std::nullopt, "Ready when you are", "Press play, or start a song in your music player."},
        {"a track", song("Snowlit Doorstep"), "Snowlit Doorstep", "Ada Winters"},
        {"Spotify's track without an artist", song("Snowlit Doorstep", QString()), "Snowlit Doorstep", "Spotify"},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        np.track = c.track;
        EXPECT_EQ(card->titleText(), c.title);
        EXPECT_EQ(card->subtitleText(), c.subtitle);
    }
}

TEST_F(RecordPlayerCardTest, TheButtonsAndTheRecordCommandThePlayer) {
    // The player starts paused with a known track, so the first press has to send "Play".
    players.add(spotify, {{"PlaybackStatus", "Paused"}, {"Metadata", QVariantMap{{"xesam:title", "Snowlit Doorstep"}}}});
    np.start();
    while (players.answer()) queue.runPending();
    players.log.clear();
    make();
    struct Case {
        const char* name;
        QPoint at;
        QString method; // empty: nothing sent
    };
    // The order matters, because each press acts on the state the one before left: "Play" makes
    // the record send "Pause", after which the start button sends "Play" again. The points are in
    // the card's own coordinates and have to move with the drawing.
    const Case cases[] = {
        {"play", {346, 181}, "Play"},
        {"the record, playing now", {141, 130}, "Pause"},
        {"the start button, paused now", {43, 176}, "Play"},
        {"next", {395, 181}, "Next"},
        {"previous", {297, 181}, "Previous"},
        {"the plinth", {250, 30}, ""},
        {"the texts", {330, 60}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        players.log.clear();
        QTest::mouseClick(card.get(), Qt::LeftButton, {}, c.at);
        queue.runPending();
        while (players.answer()) queue.runPending();
        if (c.method.isEmpty())
            EXPECT_TRUE(players.log.filter(QStringLiteral(" Next")).isEmpty() && players.log.filter(QStringLiteral(" Previous")).isEmpty());
        else
            EXPECT_TRUE(players.log.contains(spotify + " " + c.method)) << players.log.join(", ").toStdString() << " / "
                                                                        << players.pending.size();
    }
}

// A screen reader finds the three painted buttons as the card's children, in the card's order,
// named in the language in force ("Pause" while music plays), each where it is drawn, and its
// press does what a click does.
TEST_F(RecordPlayerCardTest, AScreenReaderFindsAndPressesTheButtons) {
    players.add(spotify, {{"PlaybackStatus", "Paused"}, {"Metadata", QVariantMap{{"xesam:title", "Snowlit Doorstep"}}}});
    np.start();
    while (players.answer()) queue.runPending();
    make();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(card.get());
    ASSERT_TRUE(a);
    ASSERT_EQ(a->childCount(), 3);
    // Reads the names afresh on each call, so a name that was stored once and not updated would be
    // noticed.
    const auto names = [&] {
        QStringList n;
        for (int i = 0; i < a->childCount(); ++i) n << a->child(i)->text(QAccessible::Name);
        return n;
    };
    EXPECT_EQ(names(), (QStringList{"Previous song", "Play", "Next song"}));
    const QPointF centres[] = {RecordPlayerCard::previousFrame().center(), RecordPlayerCard::playCentre(),
                               RecordPlayerCard::nextFrame().center()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* button = a->child(i);
        EXPECT_EQ(button->role(), QAccessible::Button);
        EXPECT_EQ(button->parent(), a);
        EXPECT_EQ(a->indexOfChild(button), i);
        // Accessibility rectangles and childAt() use screen coordinates, while the card's frames
        // are relative to the card.
        const QPoint at = card->mapToGlobal(centres[i].toPoint());
        EXPECT_TRUE(button->rect().contains(at));
        EXPECT_EQ(a->childAt(at.x(), at.y()), button);
    }

    // Pressed through the screen reader: the command reaches the player.
    struct Case {
        int button;
        QString method;
        QString playName; // the play button's name afterwards
    };
    // Each row continues from the last. "Next" and "Previous" do not start a paused player, so the
    // play button keeps the name "Play" after them.
    const Case cases[] = {{1, "Play", "Pause"}, {1, "Pause", "Play"}, {2, "Next", "Play"}, {0, "Previous", "Play"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method.toStdString());
        players.log.clear();
        QAccessibleActionInterface* action = a->child(c.button)->actionInterface();
        ASSERT_TRUE(action);
        EXPECT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
        queue.runPending();
        while (players.answer()) queue.runPending();
        EXPECT_TRUE(players.log.contains(spotify + " " + c.method)) << players.log.join(", ").toStdString();
        EXPECT_EQ(a->child(1)->text(QAccessible::Name), c.playName);
    }

    // Another language: every name follows it.
    np.playing = true;
    lang.chosen = Language::spanish;
    const QStringList spanish{localized("Previous song", Language::spanish), localized("Pause", Language::spanish),
                              localized("Next song", Language::spanish)};
    EXPECT_EQ(names(), spanish);
    // Makes sure the translations really differ from English. Without it, the check above would
    // also pass if both sides fell back to the English texts.
    EXPECT_NE(spanish, (QStringList{"Previous song", "Pause", "Next song"}));
}

} // namespace
} // namespace tw
