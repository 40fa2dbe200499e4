// The cabin's panel on the desk rig: its first place, an older record, presses that carry the elf
// or move the panel, the sign, the name field, hiding, the snowball target and the menu.
#include "../desk/DeskRig.h"
#include "app/L10n.h"
#include "app/Prefs.h"
#include "engine/Engine.h"
#include "toys/NowPlaying.h"
#include "cabin/Cabin.h"
#include "cabin/ElfOut.h"
#include "cabin/PlacedCabin.h"
#include "desk/DeskWidget.h"
#include "elf/ElfStore.h"
#include "elf/ElfStudio.h"
#include "platform/x11/DeskPanel.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace tw {
namespace {

using Doing = ElfLife::Doing;

class CabinPanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared stores outlive the rig's settings: made on the shared ones first.
        Prefs::shared();
        Lang::shared();
        Engine::shared();
        NowPlaying::shared();
        ElfStudio::shared();
        store().designed = true;
        ElfLook look;
        store().look = look;
        rig = std::make_unique<test::DeskRig>();
        MainQueue::install(&queue);
    }
    void TearDown() override {
        cabin.reset();
        MainQueue::install(&test::sharedPlatform().queue);
        rig.reset();
        ElfStore& s = store();
        s.designed = true;
        s.look = ElfLook{};
    }
    static ElfStore& store() { return ElfStore::shared(); }
    Cabin& shown() {
        cabin = std::make_unique<Cabin>();
        cabin->setVisible(true);
        return *cabin;
    }
    PlacedCabin& view() { return *cabin->view(); }
    QWidget& panel() { return *cabin->desk()->panel(); }

    void press(QPointF at, std::vector<QPointF> moves = {}, unsigned long time = 1) {
        QMouseEvent down(QEvent::MouseButtonPress, at, view().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        down.setTimestamp(time);
        // The pointer's places on the screen, from where the panel stood at the press.
        const QPoint origin = view().mapToGlobal(QPoint(0, 0));
        QApplication::sendEvent(&view(), &down);
        for (const QPointF m : moves) {
            rig->pointer.state.position = origin + m;
            QMouseEvent move(QEvent::MouseMove, m, origin + m, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&view(), &move);
        }
        const QPointF end = moves.empty() ? at : moves.back();
        QMouseEvent up(QEvent::MouseButtonRelease, end, view().mapToGlobal(end), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        up.setTimestamp(time + 1);
        QApplication::sendEvent(&view(), &up);
    }
    void key(QWidget& w, int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&w, &e);
    }

    std::unique_ptr<test::DeskRig> rig;
    ManualQueue queue{test::sharedPlatform().clock};
    std::unique_ptr<Cabin> cabin;
};

TEST_F(CabinPanel, FirstShowCentresItOverTheBottomAndWritesItsPlace) {
    Cabin& c = shown();
    EXPECT_EQ(panel().geometry(), QRect(756, 1080 - 8 - 315, 408, 315));
    ASSERT_TRUE(rig->defaults.has("cabinSpot"));
    const QJsonObject record = rig->defaults.stored("cabinSpot").toObject();
    const QJsonArray place = record["places"].toObject()[record["home"].toString()].toArray();
    ASSERT_EQ(place.size(), 6);
    EXPECT_EQ(place[4].toDouble(), 0.5) << "anchored in the middle";
    EXPECT_EQ(place[5].toDouble(), 0) << "and low";
    EXPECT_TRUE(c.visible());
    // Hiding twice: the second does nothing.
    c.setVisible(false);
    EXPECT_FALSE(c.visible());
    EXPECT_FALSE(panel().isVisible());
    c.setVisible(false);
    EXPECT_FALSE(c.visible());
    c.setVisible(true);
    EXPECT_TRUE(panel().isVisible());
}

TEST_F(CabinPanel, AnOlderOriginRecordHoldsTheBottomEdge) {
    rig->defaults.set("cabinOrigin", QJsonArray{100, 50});
    shown();
    EXPECT_EQ(panel().geometry(), QRect(100, 1080 - 50 - 315, 408, 315));
}

TEST_F(CabinPanel, APressCarriesTheElfOrMovesThePanelOrTaps) {
    Cabin& c = shown();
    ElfOut& out = ElfOut::shared();
    c.life.doing = Doing::idle;
    c.life.x = 170;
    c.life.until = 1e9;
    const QPointF elf(170 * 1.2, 200 * 1.2);
    // The carry hands this cabin's elf to the outdoor elf, who is thrown at the release.
    const ElfOut::Hooks real = out.hooks;
    out.hooks.cabin = [] { return std::optional<ElfOut::CabinPanel>(ElfOut::CabinPanel{QRectF(756, 757, 408, 315)}); };
    out.hooks.away = [&c] { c.life.away = true; };
    out.hooks.arrive = [&c](std::optional<double> at, double dazed, bool inside) { c.life.arrive(at, dazed, inside); };
    // An empty desktop: the real sources would make the shared cards and engine on this test's
    // queue, which goes with the test.
    static const std::vector<TrackedWindow> noWindows;
    static const std::vector<QRectF> noCovers;
    static const std::set<std::uint32_t> noDisplays;
    out.hooks.windows = [] { return Engine::ElfWorld{noWindows, noCovers, noDisplays}; };
    out.hooks.cards = [](const std::vector<ScreenInfo>&, std::vector<DeskWidgets::CardEntry>& cards) { cards.clear(); };
    out.hooks.recordPlayer = [](const std::vector<ScreenInfo>&) { return std::optional<CardFrame>(); };
    out.hooks.dock = [](const std::vector<ScreenInfo>&) { return std::optional<DockLocator::Placement>(); };
    out.hooks.screens = [this](std::vector<ScreenInfo>& screens) { screens = ScreenInfo::from(rig->screens.displays()); };
    rig->pointer.state.buttons = Pointer::left;
    press(elf, {elf + QPointF(5, 0), elf + QPointF(40, -20)});
    rig->pointer.state.buttons = 0;
    EXPECT_EQ(out.mode, ElfOut::Mode::air);
    EXPECT_TRUE(c.life.away);
    EXPECT_EQ(panel().geometry().topLeft(), QPoint(756, 757)) << "the panel stays";
    out.goHome(0, std::nullopt, false);
    EXPECT_FALSE(c.life.away);
    out.hooks = real;

    // From the peeking elf the panel moves.
    c.life.doing = Doing::peek;
    press(elf, {elf + QPointF(5, 0), elf + QPointF(40, -20)});
    EXPECT_EQ(out.mode, ElfOut::Mode::home);
    EXPECT_EQ(panel().geometry().topLeft(), QPoint(796, 737));

    // Under 3 points it is a tap: on the elf he waves.
    c.life.doing = Doing::idle;
    c.life.last = 10;
    press(elf, {elf + QPointF(2, 0)});
    EXPECT_EQ(c.life.doing, Doing::wave);
    EXPECT_TRUE(c.life.words().has_value());
}

TEST_F(CabinPanel, TheSignOpensTheWorkshopOrTheNameField) {
    store().designed = false;
    shown();
    const QPointF sign(52 * 1.2, 197 * 1.2);
    press(sign);
    ASSERT_TRUE(ElfStudio::shared().window());
    EXPECT_TRUE(ElfStudio::shared().window()->isVisible());
    EXPECT_EQ(ElfStudio::shared().window()->windowTitle(), QStringLiteral("Elf Workshop"));
    ElfStudio::shared().window()->hide();
    EXPECT_FALSE(cabin->naming());

    store().designed = true;
    press(sign);
    EXPECT_TRUE(cabin->naming());
    ASSERT_TRUE(view().nameField());
    EXPECT_TRUE(view().nameField()->isVisible());
    EXPECT_EQ(view().nameField()->text(), QStringLiteral("Pip"));
}

TEST_F(CabinPanel, TheNameFieldComesAndGoesWithAFadeAndAScale) {
    store().designed = true;
    shown();
    press(QPointF(52 * 1.2, 197 * 1.2));
    ASSERT_TRUE(cabin->naming());
    QLineEdit& field = *view().nameField();
    // It is there for the keys at once, while its picture comes in.
    EXPECT_TRUE(field.isVisible());
    EXPECT_LT(view().fieldPresence(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().fieldPresence() >= 1; }, 10000)) << view().fieldPresence();
    // Settled, the field draws itself with its shadow.
    EXPECT_FALSE(qobject_cast<QGraphicsOpacityEffect*>(field.graphicsEffect()));
    key(field, Qt::Key_Return);
    EXPECT_FALSE(field.isVisible()) << "it lets go of the keys at once";
    EXPECT_GT(view().fieldPresence(), 0) << "its picture goes out";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view().fieldPresence() <= 0; }, 10000)) << view().fieldPresence();
}

TEST_F(CabinPanel, TheNameIsCommittedTrimmedAndCut) {
    enum End { ret, escape, focusOut };
    struct Case {
        QString typed;
        End end;
        QString stored;
        bool writes;
    } cases[] = {
        {QStringLiteral("  Bartholomew the Brave  "), ret, QStringLiteral("Bartholomew th"), true},
        {QStringLiteral("Jingle"), escape, QStringLiteral("Pip"), false},
        {QStringLiteral("Jingle"), focusOut, QStringLiteral("Jingle"), true},
        {QStringLiteral("   "), ret, QStringLiteral("Pip"), false},
        {QStringLiteral("Pip"), ret, QStringLiteral("Pip"), false},
        {QStringLiteral("abcdefghijklm\U0001F44D\U0001F3FDz"), ret, QStringLiteral("abcdefghijklm\U0001F44D\U0001F3FD"), true},
        {QStringLiteral("Line\nbreak\r\n"), ret, QStringLiteral("Line break"), true},
    };
    shown();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        store().look = ElfLook{};
        int writes = 0;
        Subscription s = store().look.subscribe([&](const ElfLook&) { ++writes; });
        writes = 0;
        press(QPointF(52 * 1.2, 197 * 1.2));
        ASSERT_TRUE(cabin->naming());
        QLineEdit& field = *view().nameField();
        field.setText(c.typed);
        if (c.end == ret)
            key(field, Qt::Key_Return);
        else if (c.end == escape)
            key(field, Qt::Key_Escape);
        else {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(&field, &out);
        }
        EXPECT_FALSE(cabin->naming());
        EXPECT_FALSE(field.isVisible());
        EXPECT_EQ(store().look().name, c.stored);
        EXPECT_EQ(writes > 0, c.writes);
    }
}

TEST_F(CabinPanel, TheSnowballTargetAndTheMenu) {
    Cabin& c = shown();
    c.life.x = 100;
    c.life.doing = Doing::idle;
    struct Case {
        const char* name;
        Doing doing;
        bool away, seen;
        bool target;
    } cases[] = {{"outdoors", Doing::idle, false, true, true},  {"covered", Doing::idle, false, false, false},
                 {"indoors", Doing::home, false, true, false}, {"peeking", Doing::peek, false, true, false},
                 {"away", Doing::idle, true, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.life.doing = k.doing;
        c.life.away = k.away;
        c.desk()->setSeen(k.seen);
        const auto t = c.elfTarget(1080);
        ASSERT_EQ(t.has_value(), k.target);
        if (t) { EXPECT_EQ(*t, QRectF(756 + 85 * 1.2, 757 + 194.4, 36, 88.8)); }
    }
    c.life.away = false;
    c.desk()->setSeen(true);

    ElfLook named;
    named.name = QStringLiteral("Jingle");
    store().look = named;
    queue.runPending();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (const Language l : {Language::english, Language::spanish}) {
        SCOPED_TRACE(int(l));
        rig->lang.trial = l;
        Lang::shared().trial = l;
        const auto items = view().menu();
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].title, fill(localized(QStringLiteral("Design %@…"), l), {QStringLiteral("Jingle")}, {}, l));
        EXPECT_TRUE(items[1].title.isEmpty());
        EXPECT_EQ(items[2].title, localized(QStringLiteral("Hide the Cabin"), l));
        QCoreApplication::processEvents();
        EXPECT_EQ(view().accessibleName(), fill(localized(QStringLiteral("%@'s cabin"), l), {QStringLiteral("Jingle")}, {}, l));
    }
    Lang::shared().trial = std::nullopt;
    EXPECT_NE(localized(QStringLiteral("Hide the Cabin"), Language::spanish), QStringLiteral("Hide the Cabin"));
}

} // namespace
} // namespace tw

namespace tw {
namespace {

// Without a compositor the panel is cut to what it draws: the cabin and its drift, the smoke,
// the elf and the bubble; the empty sky above the sign and beside the roof lets clicks through.
TEST_F(CabinPanel, TheCutFollowsWhatTheSceneDraws) {
    Cabin& c = shown();
    c.life.doing = Doing::idle;
    c.life.x = 100;
    view().tick(ElfLife::clock());
    const QRegion cut = view().outline();
    const auto in = [&](double x, double y) { return cut.contains(QPoint(int(x * 1.2), int(y * 1.2))); };
    EXPECT_TRUE(in(150, 148)) << "the wall";
    EXPECT_TRUE(in(170, 250)) << "the drift";
    EXPECT_FALSE(in(215, 40)) << "the smoke, translucent, which cannot show without a compositor";
    EXPECT_FALSE(in(244, 40)) << "beside the smoke";
    EXPECT_TRUE(in(100, 200)) << "the elf";
    EXPECT_FALSE(in(10, 10)) << "the sky at the top left";
    EXPECT_FALSE(in(320, 60)) << "the sky at the top right";
    EXPECT_FALSE(in(30, 150)) << "the sky above the sign";
    // The invitation's bubble joins the cut while it shows.
    store().designed = false;
    view().tick(ElfLife::clock());
    EXPECT_TRUE(view().outline().contains(QPoint(int(70 * 1.2), int(160 * 1.2))));
}

// Without a compositor every pixel the panel keeps must be drawn more than half opaque (nothing
// shows through: a clear one stands black), and the figures must keep what they draw: the elf
// standing before the sky, the Z's rising beyond the wall, the bubble's capsule.
TEST_F(CabinPanel, TheCutHoldsTheFiguresAsDrawnAndNothingClear) {
    Cabin& c = shown();
    const struct {
        const char* what;
        int hour;
        Doing doing;
        double x;
        bool designed;
    } cases[] = {
        {"idle by the tree at noon", 12, Doing::idle, 300, true},
        {"snoozing by the sign", 12, Doing::snooze, 60, true},
        {"asleep inside at 03:00", 3, Doing::home, 170, true},
        {"the invitation", 12, Doing::idle, 120, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        rig->clock.setWall(double(QDateTime(QDate(2026, 12, 18), QTime(k.hour, 0)).toSecsSinceEpoch()) + 42.3);
        store().designed = k.designed;
        c.life.doing = k.doing;
        c.life.x = k.x;
        c.life.until = ElfLife::clock() + 1000;
        view().tick(ElfLife::clock());
        ASSERT_EQ(view().state().doing, k.doing);
        const QRegion cut = view().outline();
        const QImage drawn = view().picture(QSizeF(Cabin::width, Cabin::height), 1);
        // The figures alone: the elf, the Z's, the bubble.
        QImage figures(drawn.size(), QImage::Format_ARGB32_Premultiplied);
        figures.fill(Qt::transparent);
        {
            QPainter p(&figures);
            p.scale(view().scale(), view().scale());
            view().paintFigures(p, view().scale(), true);
        }
        int clear = 0, lost = 0, shown = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const bool kept = cut.contains(QPoint(x, y));
                clear += kept && qAlpha(drawn.pixel(x, y)) < 128;
                const bool figure = qAlpha(figures.pixel(x, y)) > 200;
                shown += figure;
                lost += figure && !kept;
            }
        EXPECT_GT(shown, 20);
        EXPECT_EQ(clear, 0) << "clear pixels kept, black without a compositor";
        EXPECT_EQ(lost, 0) << "the figures' opaque pixels cut away";
    }
}

// The name field reaches beyond the sign, over the sky and the snow beside it: without a
// compositor the panel is cut to hold it as drawn at every moment it shows (coming in, settled
// with a long name or a short one, going out), and once it has gone the cut is as before.
TEST_F(CabinPanel, TheCutHoldsTheNameFieldWhileItShows) {
    Cabin& c = shown();
    rig->clock.setWall(double(QDateTime(QDate(2026, 12, 18), QTime(12, 0)).toSecsSinceEpoch()) + 42.3);
    // Far from the sign, held there.
    c.life.doing = Doing::idle;
    c.life.x = 300;
    c.life.until = ElfLife::clock() + 1000;
    const auto cut = [&] { return static_cast<DeskPanel&>(panel()).shapes(); };

    // The panel as drawn now, the field with it.
    const auto drawnNow = [&] {
        QImage drawn(view().size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        view().render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        return drawn;
    };
    // The field and its shadow's room (view points).
    QRect area;
    const auto holdsWhatIsDrawn = [&](const char* when) {
        const QImage drawn = drawnNow();
        const QRegion kept = cut();
        int clear = 0, lost = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const bool in = kept.contains(QPoint(x, y));
                const int alpha = qAlpha(drawn.pixel(x, y));
                clear += in && alpha < 128;
                lost += !in && alpha > 200;
            }
        EXPECT_EQ(clear, 0) << when << ": clear pixels kept, black without a compositor";
        EXPECT_EQ(lost, 0) << when << ": the field's opaque pixels cut away";
    };

    // The field holds the elf's name as it opens: a long one and a short one, each kept (Return
    // and Escape), so that the sign is drawn the same before and after.
    const struct {
        const char* name;
        int end;
    } cases[] = {{"Bartholomew Sn", Qt::Key_Return}, {"Jo", Qt::Key_Escape}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ElfLook look;
        look.name = QString::fromUtf8(k.name);
        store().look = look;
        view().tick(ElfLife::clock());
        // The sign drawn with the name before the cut is taken.
        drawnNow();
        c.desk()->reshape();
        const QRegion before = cut();
        ASSERT_FALSE(before.isEmpty());

        press(QPointF(52 * 1.2, 197 * 1.2));
        ASSERT_TRUE(c.naming());
        QLineEdit& field = *view().nameField();
        ASSERT_EQ(field.text(), look.name);
        area = field.geometry().adjusted(-8, -8, 8, 8) & view().rect();
        EXPECT_TRUE(QTest::qWaitFor([&] {
            holdsWhatIsDrawn("coming in");
            return view().fieldPresence() >= 1;
        }, 10000)) << view().fieldPresence();
        QCoreApplication::processEvents();
        holdsWhatIsDrawn("settled");
        // Its border and white at both ends, beyond the sign.
        const QRect f = field.geometry();
        for (const int x : {f.left() + 1, f.left() + 6, f.right() - 6, f.right() - 1})
            EXPECT_TRUE(cut().contains(QPoint(x, f.center().y()))) << "at " << x;

        key(field, k.end);
        // Going, it is drawn from its picture, whole at first.
        const QImage going = drawnNow();
        for (const int x : {f.left() + 1, f.left() + 6, f.right() - 6, f.right() - 1})
            EXPECT_GT(qAlpha(going.pixel(x, f.center().y())), 200) << "going, at " << x;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            holdsWhatIsDrawn("going out");
            return view().fieldPresence() <= 0;
        }, 10000)) << view().fieldPresence();
        QCoreApplication::processEvents();
        EXPECT_EQ(cut() & area, before & area) << "the field's cut left behind";
        EXPECT_EQ(store().look().name, look.name);
    }
}

} // namespace
} // namespace tw
