// The welcome stage: its layouts and art as numbers, its state across steps, and what it costs
// while it ticks or cannot be seen.
#include "app/Prefs.h"
#include "cabin/ElfLife.h"
#include "elf/ElfStore.h"
#include "support/TestPlatform.h"
#include "tour/Art.h"
#include "tour/Stage.h"
#include "toys/Snowman.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <limits>
#include <gtest/gtest.h>

using namespace tw;

namespace {

void settle(double seconds = 0) {
    test::sharedPlatform().clock.advance(seconds);
    test::sharedPlatform().queue.runPending();
    QApplication::processEvents();
}

// Whether anything was drawn in an image.
bool blank(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

QImage canvas(int w = 200, int h = 100) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

TEST(Stage, ScalesForTheStageHeight) {
    struct Case {
        double height, mac, night;
    };
    for (const Case& c : {Case{336, 308.0 / 272, 308.0 / 234}, Case{178, 0.5515, 0.6410}, Case{100, 0.5, 0.6},
                          Case{163, 0.5, 0.6}, Case{168.4, 0.5162, 0.6}}) {
        SCOPED_TRACE(c.height);
        EXPECT_NEAR(MacLayout(QSizeF(640, c.height), 9).k, c.mac, 0.0001);
        EXPECT_NEAR(StageLayers::nightScale(c.height), c.night, 0.0001);
    }
}

TEST(Stage, ThePanelIsSizedByItsIcons) {
    for (double h : {336.0, 178.0}) {
        const MacLayout nine(QSizeF(640, h), 9), one(QSizeF(640, h), 1);
        EXPECT_NEAR(nine.dock.width(), 332 * nine.k, 1e-9);
        EXPECT_NEAR(one.dock.width(), 44 * one.k, 1e-9);
        EXPECT_NEAR(nine.dock.center().x(), 320, 1e-9);
        EXPECT_NEAR(nine.dock.bottom(), h - 14 * nine.k, 1e-9);
    }
}

TEST(Stage, ThePanelsIconsAreTheThemesThenTheProgramsOwnLast) {
    // By hand: a theme with the browser and the calendar only; then none at all.
    const auto some = Art::dockIcons([](const char* name) {
        const QString n = QString::fromUtf8(name);
        if (n != "Safari" && n != "Calendar") return QImage();
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(n == "Safari" ? Qt::blue : Qt::green);
        return picture;
    });
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0].pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(some[1].pixelColor(8, 8), QColor(Qt::green));
    EXPECT_EQ(Art::dockIcons([](const char*) { return QImage(); }).size(), 1u);
    EXPECT_EQ(Art::dockApps().size(), 8u);
}

TEST(Stage, StarsIconCacheAndTreeLights) {
    EXPECT_EQ(Art::starList(QSizeF(640, 262)).size(), 42u);
    EXPECT_EQ(Art::starList(QSizeF(14, 262)).size(), 0u);
    // The same stars on every drawing.
    EXPECT_EQ(Art::starList(QSizeF(640, 262))[5].at, Art::starList(QSizeF(640, 262))[5].at);

    // A side no scene draws the icon at: the binary's other tests may have cached those.
    const std::size_t before = Art::iconsCached();
    const Art::Icon a = Art::icon(77.4), b = Art::icon(76.6);
    EXPECT_EQ(Art::iconsCached(), before + 1);
    EXPECT_EQ(a.image.cacheKey(), b.image.cacheKey());
    const Art::Icon c = Art::icon(113.2);
    EXPECT_EQ(c.pad, 25);
    EXPECT_EQ(c.image.width(), 326);
    EXPECT_EQ(c.image.height(), 326);

    EXPECT_EQ(Art::treeBulbColors(0, 2), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Art::treeBulbColors(3, 5), (std::vector<int>{3, 4, 0, 1, 2, 3, 4, 0}));
}

TEST(Stage, StageBulbsTwinkleBetweenTheirBoundsUnlessTheMusicLeads) {
    Prefs& prefs = Prefs::shared();
    for (Rhythm rhythm : {Rhythm::steady, Rhythm::twinkle}) {
        prefs.rhythm = rhythm;
        double low = 2, high = -1;
        for (double t = 0; t < 20; t += 0.05) {
            const double f = Art::bulbLevel(41, 1, 5, 1.9 * 41, 0.8 + 0.3 * 1, t);
            low = std::min(low, f);
            high = std::max(high, f);
        }
        EXPECT_GE(low, 0.62);
        EXPECT_LE(high, 1.0);
        EXPECT_LT(low, 0.65);
        EXPECT_GT(high, 0.97);
    }
    prefs.rhythm = Rhythm::twinkle;
}

TEST(Stage, StrandsChainsAndSanta) {
    // The cord's width by bulb style.
    struct Width {
        BulbStyle style;
        double scale, width;
    };
    for (const Width& w : {Width{BulbStyle::classic, 1, 1.5}, Width{BulbStyle::fairy, 1, 0.9},
                           Width{BulbStyle::globe, 0.5, 1.05}, Width{BulbStyle::fairy, 0.2, 0.63}})
        EXPECT_NEAR(Art::strandCordWidth(w.style, w.scale), w.width, 1e-9);

    // A strand of no bulbs draws its cord alone: nothing below the cord's lowest point.
    Prefs::shared().style = BulbStyle::globe;
    QImage image = canvas();
    {
        QPainter p(&image);
        Art::strand(p, {10, 20}, {190, 20}, 1, 30, 0, 0, 1);
    }
    bool below = false;
    for (int y = 55; y < 100; ++y)
        for (int x = 0; x < 200; ++x) below |= qAlpha(image.pixel(x, y)) != 0;
    EXPECT_FALSE(below);
    EXPECT_NE(qAlpha(image.pixel(100, 50)), 0); // the dip, 30 deep in the middle
    Prefs::shared().style = BulbStyle::classic;

    // Chains: at least four bulbs, one every 19k.
    for (double k : {0.5, 1.0, 1.3}) {
        EXPECT_EQ(Art::lumvineBulbs(QRectF(0, 0, 94 * k + 28 * k, 44 * k), k), 4);
        EXPECT_EQ(Art::lumvineBulbs(QRectF(0, 0, 190 * k + 28 * k + 0.001, 44 * k), k), 10);
    }

    struct Ride {
        double t;
        bool shown;
    };
    for (const Ride& r : {Ride{0, false}, Ride{1.6, false}, Ride{1.7, true}, Ride{9.0, true}, Ride{9.1, false},
                          Ride{15.5, false}, Ride{15.6, true}, Ride{20, true}}) {
        SCOPED_TRACE(r.t);
        EXPECT_EQ(Art::santaShown(r.t), r.shown);
    }
}

TEST(Stage, SnowCapsAndFlakes) {
    struct Cap {
        double depth, width;
        bool drawn;
    };
    for (const Cap& c : {Cap{0.4, 100, false}, Cap{0.41, 100, true}, Cap{5, 12, false}, Cap{5, 12.5, true}}) {
        SCOPED_TRACE(c.depth);
        QImage image = canvas();
        {
            QPainter p(&image);
            StageLayers::snowCap(p, 20, 20 + c.width, 50, c.depth, 9, 1);
        }
        EXPECT_EQ(!blank(image), c.drawn);
    }

    // The pointer pushes a flake at most 26 points, and one right on it not at all.
    const QPointF pointer(100, 50);
    double most = 0;
    for (double dx = -60; dx <= 60; dx += 0.5) {
        for (double dy : {-30.0, -3.0, 0.0, 0.0004, 7.0}) {
            // x0 and the phase put the unpushed flake at pointer + (dx, dy) at t = 0 for i = 0.
            const QPointF plain = StageLayers::flakeCentre(pointer.x() + dx, pointer.y() + dy + 6, 0, 0, 0, 500, std::nullopt);
            const QPointF pushed = StageLayers::flakeCentre(pointer.x() + dx, pointer.y() + dy + 6, 0, 0, 0, 500, pointer);
            most = std::max(most, std::hypot(pushed.x() - plain.x(), pushed.y() - plain.y()));
            if (dx == 0 && dy == 0) { EXPECT_EQ(pushed, plain); }
        }
    }
    EXPECT_LE(most, 26.0);
    EXPECT_GT(most, 25.0);
}

TEST(Stage, WhatATickCopiesLooksAsDrawnAfresh) {
    // A tick copies what it drew before: the flakes' discs, the strand's cord and bulbs, the
    // settled snow caps, the desk things' plates. Through a painter turned by a hair, which
    // copies nothing, the same moment is drawn afresh; the two pictures, averaged over 4 × 4
    // pixels, differ by a few levels (the bulbs' brightness is kept in 1/32 steps) and by up to
    // about 20 where a flake's edge crosses a block (its place is kept to the nearest quarter
    // pixel, 1/8 pixel off at most); a copy put half a pixel off moves such a block by 60 or
    // more, and the wrong copy by far more. Santa is between rides at that moment (his pictures
    // are copied either way).
    struct Case {
        StageScene::Kind kind;
        double scale;
    };
    for (const Case& c : {Case{StageScene::Kind::mac, 1}, Case{StageScene::Kind::mac, 2}, Case{StageScene::Kind::night, 2},
                          Case{StageScene::Kind::desk, 1}}) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " at " << c.scale);
        StageScene scene;
        scene.kind = c.kind;
        scene.snow = true;
        StageState state;
        state.snowFrom = 1000;
        state.hover.point = QPointF(330, 90);
        const QSizeF size(640, 336);
        const auto draw = [&](bool turned) {
            QImage image((size * c.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.scale);
            image.fill(Qt::black);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            if (turned) p.rotate(1e-5);
            // Twice: the second time from what the first kept.
            for (int i = 0; i < 2; ++i) StageLayers::live(p, size, scene, state, 1010);
            return image;
        };
        const QImage kept = draw(false), afresh = draw(true);
        constexpr int block = 4;
        int worst = 0;
        for (int y = 0; y + block <= kept.height(); y += block)
            for (int x = 0; x + block <= kept.width(); x += block) {
                int a[3] = {}, b[3] = {};
                for (int j = 0; j < block; ++j)
                    for (int i = 0; i < block; ++i) {
                        const QRgb u = kept.pixel(x + i, y + j), v = afresh.pixel(x + i, y + j);
                        a[0] += qRed(u), a[1] += qGreen(u), a[2] += qBlue(u);
                        b[0] += qRed(v), b[1] += qGreen(v), b[2] += qBlue(v);
                    }
                for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(a[ch] - b[ch]) / (block * block));
            }
        EXPECT_LE(worst, 24);
    }
}

TEST(Stage, MiniCardsAndTheClock) {
    DeskThings things;
    struct Case {
        bool notes, clock, advent;
        double width; // in k
    };
    for (const Case& c : {Case{false, false, false, 0}, Case{false, true, false, 50}, Case{true, false, true, 108},
                          Case{true, true, true, 166}}) {
        things.notes = c.notes;
        things.clock = c.clock;
        things.advent = c.advent;
        for (double k : {0.5, 1.2}) EXPECT_NEAR(MiniCards::width(things, k), c.width * k, 1e-9);
    }
    // Half past seven in the evening, UTC, in a locale of a 12-hour clock: no AM or PM.
    qputenv("TZ", "UTC");
    const QString text = MiniCards::clockText(1798140600, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(text.contains(QStringLiteral("AM"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("PM"), Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains(QStringLiteral("30")));
    EXPECT_EQ(MiniCards::clockText(1798140600, QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("19:30"));
}

TEST(Stage, SettingUpTheStagesSnowmanSavesNothing) {
    MemoryDefaults& defaults = test::sharedPlatform().defaults;
    const int writes = defaults.writes;
    Snowman& snowman = StageCast::snowman();
    EXPECT_EQ(snowman.stage(), 10);
    EXPECT_EQ(defaults.writes, writes);
}

TEST(Stage, TheDeskScenesCabinIsTheStagesOwnElfAtHomeInTheElfsLook) {
    ElfLife& life = StageCast::life();
    EXPECT_EQ(life.doing, ElfLife::Doing::home);
    EXPECT_EQ(life.x, 170);
    EXPECT_EQ(life.until, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(life.words().has_value());

    // The cabin wears the elf's name on its sign: a new look draws the desk scene's still layers
    // again, and the cabin in them changes; the mac scene has no cabin and keeps its layers.
    ElfStore& elf = ElfStore::shared();
    const ElfLook kept = elf.look();
    WelcomeStage stage;
    stage.resize(640, 336);
    StageScene desk;
    desk.kind = StageScene::Kind::desk;
    stage.setScene(desk);
    const QImage before = stage.picture(0, 1);
    const int draws = stage.stillDraws();
    ElfLook look = kept;
    look.name = QStringLiteral("Holly");
    look.outfitColor = kept.outfitColor + 2;
    elf.look = look;
    const QImage after = stage.picture(0, 1);
    EXPECT_EQ(stage.stillDraws(), draws + 1);
    // Only the row along the bottom differs (the cabin and the elf): the sky above it is the same.
    EXPECT_NE(before.copy(0, 150, 640, 186), after.copy(0, 150, 640, 186));
    EXPECT_EQ(before.copy(0, 0, 640, 100), after.copy(0, 0, 640, 100));

    StageScene mac;
    mac.kind = StageScene::Kind::mac;
    stage.setScene(mac);
    stage.picture(0, 1);
    const int macDraws = stage.stillDraws();
    elf.look = kept;
    stage.picture(0, 1);
    EXPECT_EQ(stage.stillDraws(), macDraws);
}

TEST(Stage, ItsStateFollowsTheScene) {
    WelcomeStage stage;
    stage.resize(640, 336);
    StageScene lights;
    lights.kind = StageScene::Kind::mac;
    stage.setScene(lights);
    const double made = stage.state().snowFrom;
    settle(3);
    StageScene snow = lights;
    snow.snow = true;
    stage.setScene(snow);
    EXPECT_NEAR(stage.state().snowFrom, made + 3, 1e-6);
    settle(2);
    StageScene sound = lights;
    sound.music = true;
    stage.setScene(sound);
    EXPECT_NEAR(stage.state().snowFrom, made + 3, 1e-6);
    // A new kind starts afresh.
    StageScene desk;
    desk.kind = StageScene::Kind::desk;
    stage.setScene(desk);
    settle(1);
    stage.setScene(sound);
    EXPECT_NEAR(stage.state().snowFrom, made + 6, 1e-6);
    EXPECT_FALSE(stage.state().hover.point.has_value());
}

TEST(Stage, TicksOnlyWhileSeenAndDrawsItsStillLayersOnce) {
    test::SharedPlatform& platform = test::sharedPlatform();
    QWidget window;
    window.resize(640, 336);
    auto* stage = new WelcomeStage(&window);
    stage->resize(640, 336);
    StageScene snow;
    snow.kind = StageScene::Kind::mac;
    snow.snow = true;
    stage->setScene(snow);
    EXPECT_FALSE(stage->ticking());
    window.show();
    settle(0.5);
    ASSERT_TRUE(stage->ticking());
    ManualDisplayLink* link = platform.links.latest();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->preferredFrameRateRange().preferred, 24);
    for (int i = 0; i < 10; ++i) {
        link->fire();
        stage->repaint();
        settle(1.0 / 24);
    }
    EXPECT_EQ(stage->stillDraws(), 1);
    // The pointer moving rebuilds nothing.
    stage->setAttribute(Qt::WA_UnderMouse);
    for (int i = 0; i < 5; ++i) {
        QMouseEvent move(QEvent::MouseMove, QPointF(100 + i, 50), QPointF(100 + i, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(stage, &move);
    }
    stage->repaint();
    EXPECT_EQ(stage->stillDraws(), 1);
    EXPECT_EQ(stage->state().hover.point, std::optional<QPointF>(QPointF(104, 50)));

    // Hidden or minimised it costs nothing: no tick, no paint.
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised);
        if (minimised) {
            window.show();
            settle(0.5);
            window.setWindowState(Qt::WindowMinimized);
        } else {
            window.hide();
        }
        settle(0.5);
        EXPECT_FALSE(stage->ticking());
        const int paints = stage->paints();
        for (int i = 0; i < 48; ++i) {
            if (ManualDisplayLink* l = platform.links.latest()) l->fire();
            settle(1.0 / 24);
        }
        EXPECT_EQ(stage->paints(), paints);
        window.setWindowState(Qt::WindowNoState);
    }
}
