#include "DeskRig.h"
#include "desk/AdventCard.h"
#include "desk/Card.h"
#include "desk/ClockCard.h"
#include "desk/DeskWidgets.h"
#include "desk/NotesCard.h"
#include "desk/NotesStore.h"
#include "platform/x11/DeskPanel.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QTimeZone>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace tw {
namespace {

// Remembers every paint a card's view receives: when (whole seconds since the watch began) and
// where.
class PaintLog : public QObject {
public:
    struct Paint {
        int second;
        QRect rect;
    };
    PaintLog(QWidget* view, const ManualClock& clock) : clock_(clock) { view->installEventFilter(this); }
    void restart() {
        paints.clear();
        from_ = clock_.wall();
    }
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paints.push_back({int(std::floor(clock_.wall() - from_)), static_cast<QPaintEvent*>(event)->rect()});
        return false;
    }

private:
    const ManualClock& clock_;
    double from_ = 0;
};

// The three cards shown together on the 1920 × 1080 display, their timers run by the manual clock
// instead of real time: each timer fires when the clock reaches the moment it was set for, and
// what it asked to repaint is painted before the next one fires.
class ThreeCardsTest : public ::testing::Test {
protected:
    void show(bool hands) {
        // 24 December 2025, 10:10:36.4 in the system's time zone.
        clock.setWall(QDateTime(QDate(2025, 12, 24), QTime(10, 10, 36), QTimeZone::systemTimeZone()).toSecsSinceEpoch() + 0.4);
        prefs.clockHands = hands;
        store = std::make_unique<NotesStore>(QString(), lang, test::sharedPlatform().queue, NotesStore::Mode::scratch);
        Card* card = nullptr;
        notes = DeskWidgets::makeNotes(
            [&](DeskWidget::Handle& h) -> QWidget* {
                return card = NotesCard::makeCard(h, *store, prefs, lang, [this](QSizeF s) { notes->resize(s, false); });
            },
            int(store->items().size()));
        notes->setVisible(true);
        cards.push_back(card);
        views.push_back(card->content());
        clockPanel = DeskWidgets::makeClock(
            [&](DeskWidget::Handle& h) -> QWidget* {
                return card = ClockCard::makeCard(h, prefs, lang, [this](QSizeF s) { clockPanel->resize(s, true); });
            },
            hands);
        clockPanel->setVisible(true);
        cards.push_back(card);
        views.push_back(card->content());
        advent = DeskWidgets::makeAdvent([&](DeskWidget::Handle& h) -> QWidget* {
            return card = AdventCard::makeCard(h, prefs, lang, [this](QSizeF s) { advent->resize(s, false); });
        });
        advent->setVisible(true);
        cards.push_back(card);
        views.push_back(card->content());
        QCoreApplication::processEvents();
        for (QWidget* v : views) logs.push_back(std::make_unique<PaintLog>(v, clock));
    }
    void TearDown() override {
        logs.clear();
        notes.reset();
        clockPanel.reset();
        advent.reset();
    }

    std::vector<QTimer*> timers() const {
        std::vector<QTimer*> all;
        for (QWidget* v : views)
            for (QTimer* t : v->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) all.push_back(t);
        return all;
    }
    bool anyTicking() const {
        for (QTimer* t : timers())
            if (t->isActive()) return true;
        return false;
    }

    // Runs `seconds` of the manual clock, firing the cards' timers when they fall due.
    void run(double seconds) {
        for (auto& log : logs) log->restart();
        const double end = clock.media() + seconds;
        struct Due {
            int id;
            double at;
        };
        std::map<QTimer*, Due> due;
        const auto look = [&] {
            for (QTimer* t : timers()) {
                if (!t->isActive()) {
                    due.erase(t);
                } else if (auto it = due.find(t); it == due.end() || it->second.id != t->timerId()) {
                    due[t] = {t->timerId(), clock.media() + t->interval() / 1000.0};
                }
            }
        };
        look();
        for (int fired = 0; fired < 100000; ++fired) {
            auto next = due.end();
            for (auto it = due.begin(); it != due.end(); ++it)
                if (next == due.end() || it->second.at < next->second.at) next = it;
            if (next == due.end() || next->second.at > end) break;
            clock.advance(next->second.at - clock.media());
            QTimer* timer = next->first;
            // A repeating timer comes round again one interval on.
            next->second.at += timer->interval() / 1000.0;
            test::fire(timer);
            look();
        }
        clock.advance(end - clock.media());
        QCoreApplication::sendPostedEvents();
    }

    test::DeskRig rig;
    ManualClock& clock = rig.clock;
    Prefs& prefs = *rig.prefs;
    Lang& lang = rig.lang;
    std::unique_ptr<NotesStore> store;
    std::unique_ptr<DeskWidget> notes, clockPanel, advent;
    std::vector<Card*> cards;    // notes, clock, advent
    std::vector<QWidget*> views; // their views, in the same order
    std::vector<std::unique_ptr<PaintLog>> logs;
};

// A minute with nothing touched: the notes card paints nothing, the advent card at most once
// (at the minute), and the clock every second, only inside the part of its face that changes;
// covered, no card paints and none keeps a timer running.
TEST_F(ThreeCardsTest, AMinuteUntouched) {
    struct Case {
        bool hands;
        QRect changing; // where the clock's face changes from second to second
    };
    // The numbers face changes only in its row of digits (the colon's box reaches a little
    // higher), never the day line under it; the dial face below its top edge (the dial, the
    // digits and the day under it).
    for (const Case& c : {Case{false, QRect(0, 0, 262, 91)}, Case{true, QRect(0, 10, 202, 234)}}) {
        SCOPED_TRACE(c.hands ? "hands" : "numbers");
        show(c.hands);
        run(60);
        EXPECT_TRUE(logs[0]->paints.empty()) << "the notes card painted";
        EXPECT_LE(logs[2]->paints.size(), 1u) << "the advent card painted more than once";
        for (const auto& p : logs[2]->paints) EXPECT_EQ(p.second, 23) << "the advent card painted before the minute";
        std::vector<int> perSecond(60, 0);
        for (const auto& p : logs[1]->paints) {
            ASSERT_GE(p.second, 0);
            ASSERT_LT(p.second, 60);
            ++perSecond[p.second];
            EXPECT_TRUE(c.changing.contains(p.rect)) << ::testing::PrintToString(p.rect) << " painted at second " << p.second;
        }
        for (int s = 0; s < 60; ++s) EXPECT_GE(perSecond[s], 1) << "no paint in second " << s;

        // Covered: nothing paints, nothing waits to fire.
        for (auto* panel : {notes.get(), clockPanel.get(), advent.get()}) panel->handle().visible = false;
        EXPECT_FALSE(anyTicking());
        run(120);
        for (std::size_t i = 0; i < logs.size(); ++i) EXPECT_TRUE(logs[i]->paints.empty()) << "card " << i << " painted while covered";
        TearDown();
        cards.clear();
        views.clear();
    }
}

// Each card's hide item speaks the language in force when its menu opens, without a restart.
TEST_F(ThreeCardsTest, TheHideItemsFollowTheLanguage) {
    show(false);
    const QString english[] = {"Hide Notes", "Hide Clock", "Hide Calendar"};
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i]->menuTitles().last(), english[i]);
    for (Language language : {Language::german, Language::japanese, Language::english}) {
        lang.chosen = language;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            SCOPED_TRACE(english[i].toStdString());
            const QString title = cards[i]->menuTitles().last();
            EXPECT_EQ(title, localized(english[i], language));
            if (language != Language::english) { EXPECT_NE(title, english[i]); }
        }
    }
}

} // namespace
} // namespace tw
