#include "desk/NotesCard.h"

#include "DeskRig.h"
#include "app/Prefs.h"
#include "desk/Card.h"
#include "desk/DeskWidgets.h"
#include "platform/x11/DeskPanel.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The notes card in its panel on the 1920 × 1080 display, on a scratch store of the three
// starters, driven by Qt's own mouse and key events.
class NotesCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs = std::make_unique<Prefs>(rig.defaults, rig.login);
        store = std::make_unique<NotesStore>(QString(), lang, test::sharedPlatform().queue, NotesStore::Mode::scratch);
        controller = DeskWidgets::makeNotes(
            [this](DeskWidget::Handle& h) -> QWidget* {
                card = NotesCard::makeCard(h, *store, *prefs, lang, [this](QSizeF s) { controller->resize(s, false); });
                return card;
            },
            int(store->items().size()));
        controller->setVisible(true);
        view = static_cast<NotesCard*>(card->content());
        settle();
    }
    void TearDown() override { controller.reset(); }
    void settle() { QCoreApplication::processEvents(); }
    // A click at a point of the panel, delivered to the widget under it.
    void clickPanel(QPointF at) {
        QWidget* panel = controller->panel();
        QWidget* under = panel->childAt(at.toPoint());
        ASSERT_TRUE(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(panel, at.toPoint()));
        settle();
    }
    // Whether one of the card's text fields has the keyboard. (Which window is active is the
    // window manager's: the desktop test watches that on a real one.)
    bool keyboard() const {
        return QApplication::focusWidget() == view->addField() || QApplication::focusWidget() == view->titleField();
    }

    test::DeskRig rig;
    MemoryDefaults settings;
    Lang lang{settings, [] { return QStringList{"en"}; }};
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<NotesStore> store;
    std::unique_ptr<DeskWidget> controller;
    Card* card = nullptr;
    NotesCard* view = nullptr;
};

TEST_F(NotesCardTest, TicksWithoutTheKeyboardAndAddsWithIt) {
    ASSERT_EQ(controller->panel()->size(), QSize(338, 272));
    EXPECT_FALSE(keyboard());
    // The first tick circle, 58.5 from the panel's left and 104 below its top.
    const bool wasDone = store->items()[0].done;
    clickPanel({58.5, 104});
    EXPECT_NE(store->items()[0].done, wasDone);
    EXPECT_FALSE(keyboard());

    const QRect before = controller->panel()->geometry();
    clickPanel({120, 204});
    EXPECT_TRUE(keyboard());
    EXPECT_EQ(QApplication::focusWidget(), view->addField());
    QTest::keyClicks(view->addField(), "Feed the reindeer");
    QTest::keyClick(view->addField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store->items().back().text, "Feed the reindeer");
    EXPECT_TRUE(view->addField()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), view->addField());
    const QRect after = controller->panel()->geometry();
    EXPECT_EQ(after.height(), 304);
    EXPECT_EQ(after.top(), before.top());
    // Blanks only clear the field.
    QTest::keyClicks(view->addField(), "   ");
    QTest::keyClick(view->addField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(store->items().size(), 4u);
    EXPECT_TRUE(view->addField()->text().isEmpty());
}

TEST_F(NotesCardTest, TenNotesAreEnoughAndClearDoneShowsWhenSomethingIsDone) {
    for (int i = 0; i < 7; ++i) store->add(QString("note %1").arg(i));
    settle();
    EXPECT_EQ(controller->panel()->size(), QSize(338, 32 * 10 + 124 + 52));
    EXPECT_FALSE(view->addField()->isEnabled());
    EXPECT_EQ(view->addField()->placeholderText(), "That's plenty for now");
    store->remove(store->items().back().id);
    settle();
    EXPECT_TRUE(view->addField()->isEnabled());
    EXPECT_EQ(view->addField()->placeholderText(), "Add something…");

    ASSERT_TRUE(store->items()[0].done);
    EXPECT_FALSE(view->clearDone().isEmpty());
    const QPointF clear = view->mapTo(controller->panel(), view->clearDone().center().toPoint());
    clickPanel(clear);
    EXPECT_TRUE(std::none_of(store->items().begin(), store->items().end(), [](const auto& n) { return n.done; }));
    EXPECT_TRUE(view->clearDone().isEmpty());
    EXPECT_FALSE(keyboard());
    EXPECT_EQ(card->menuTitles(), QStringList{"Hide Notes"});
    EXPECT_EQ(view->titleField()->placeholderText(), "Title");
}

// A tick or an untick springs: the disc grows from the middle (or shrinks into it) over a few
// frames, and the frames stop once the spring has settled.
TEST_F(NotesCardTest, TicksSpring) {
    // Red pixels inside a row's tick circle, as the card paints it now.
    const auto red = [&](int row) {
        const QImage shot = view->grab().toImage();
        const QRect box = NotesCard::tick(row).toAlignedRect();
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.red() > 150 && c.green() < 90 && c.alpha() > 200;
            }
        return n;
    };
    ASSERT_TRUE(store->items()[0].done);
    ASSERT_FALSE(store->items()[1].done);
    const int full = red(0);
    ASSERT_GT(full, 200);
    EXPECT_EQ(red(1), 0);
    struct Case {
        int row;
        bool ticks; // open to ticked, or back
    };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.row);
        const QUuid id = store->items()[c.row].id;
        const double from = c.ticks ? 0 : 1, to = 1 - from;
        clickPanel(view->mapTo(controller->panel(), NotesCard::tick(c.row).center().toPoint()));
        EXPECT_EQ(store->items()[c.row].done, c.ticks);
        EXPECT_TRUE(view->animating());
        EXPECT_DOUBLE_EQ(view->tickProgress(id), from);
        EXPECT_EQ(red(c.row), c.ticks ? 0 : full);
        // A few frames on: under way, part of the disc drawn.
        rig.clock.advance(0.06);
        test::fire(view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
        const double k = view->tickProgress(id);
        EXPECT_GT(k, 0.05);
        EXPECT_LT(k, 0.95);
        EXPECT_GT(red(c.row), 0);
        EXPECT_LT(red(c.row), full);
        view->grab().save(test::outputPath(QStringLiteral("notes-tick-row%1.png").arg(c.row)));
        // Settled: the new state as it stays, and no more frames.
        rig.clock.advance(3);
        for (QTimer* t : view->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
            if (t->isActive()) test::fire(t);
        EXPECT_FALSE(view->animating());
        EXPECT_DOUBLE_EQ(view->tickProgress(id), to);
        EXPECT_EQ(red(c.row), c.ticks ? full : 0);
    }
}

// A remove or "Clear done" closes the list up with its spring: the notes that go fade out, the
// ones below slide up from their old rows, and the frames stop once all have settled. The panel
// takes its new size at once.
TEST_F(NotesCardTest, RemoveAndClearCloseUp) {
    struct Case {
        const char* what;
        std::function<QPointF()> where; // in the view
        std::vector<int> going, sliding; // rows of the starters
    };
    const Case cases[] = {
        {"remove the second", [] { return NotesCard::remove(1).center(); }, {1}, {2}},
        {"clear done (the first)", [this] { return view->clearDone().center(); }, {0}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        const std::vector<NotesStore::Item> before = store->items();
        ASSERT_TRUE(before[0].done);
        clickPanel(view->mapTo(controller->panel(), c.where().toPoint()));
        ASSERT_EQ(store->items().size(), before.size() - c.going.size());
        EXPECT_EQ(controller->panel()->height(), 52 + int(NotesCard::size(int(store->items().size())).height()));
        EXPECT_TRUE(view->animating());
        const auto going = [&] {
            std::vector<std::pair<QString, double>> out;
            for (const auto& [note, opacity] : view->leaving()) out.emplace_back(note.text, opacity);
            return out;
        };
        ASSERT_EQ(going().size(), c.going.size());
        for (std::size_t i = 0; i < c.going.size(); ++i) {
            EXPECT_EQ(going()[i].first, before[c.going[i]].text);
            EXPECT_DOUBLE_EQ(going()[i].second, 1);
        }
        for (int row : c.sliding) EXPECT_DOUBLE_EQ(view->lift(before[row].id), 32); // one row up
        rig.clock.advance(0.06);
        test::fire(view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
        ASSERT_EQ(going().size(), c.going.size());
        EXPECT_GT(going()[0].second, 0.05);
        EXPECT_LT(going()[0].second, 0.95);
        for (int row : c.sliding) {
            EXPECT_GT(view->lift(before[row].id), 1);
            EXPECT_LT(view->lift(before[row].id), 31);
        }
        view->grab().save(test::outputPath(QStringLiteral("notes-close-up-%1.png").arg(c.going[0])));
        rig.clock.advance(3);
        test::fire(view->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly));
        EXPECT_FALSE(view->animating());
        EXPECT_TRUE(going().empty());
        for (int row : c.sliding) EXPECT_EQ(view->lift(before[row].id), 0);
    }
}

TEST_F(NotesCardTest, TheCardAsItShows) {
    const QImage shot = controller->panel()->grab().toImage();
    shot.save(test::outputPath("notes-card.png"));
    // The first note is done: a red disc where its tick is (left of the white checkmark).
    const QColor c = shot.pixelColor(QPoint(51, 104));
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 80);
}

} // namespace
} // namespace tw
