// The stage's scenes as pictures, at a moment fixed by the manual clock, compared with the kept
// golden copies.
#include "cli/Golden.h"
#include "support/TestPlatform.h"
#include "tour/Stage.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Half past seven on Christmas Eve, UTC: the desk scene's clock card reads 19:30.
constexpr double evening = 1'798'140'600;

struct Pictured {
    QImage first, again;
};

// The stage `height` points high showing `scene` 5 s after it was set (and, on the snow step,
// after the snow began), drawn twice by two stages of their own: the second from whatever the
// first left in the drawings' caches.
Pictured picture(const StageScene& scene, double height, double scale) {
    ManualClock& clock = test::sharedPlatform().clock;
    const double kept = clock.wall();
    Pictured out;
    for (QImage* image : {&out.first, &out.again}) {
        clock.setWall(evening);
        WelcomeStage stage;
        stage.resize(640, int(height));
        stage.setScene(scene);
        *image = stage.picture(stage.state().snowFrom + 5, scale);
    }
    clock.setWall(kept);
    return out;
}

} // namespace

TEST(StagePictures, ScenesAsTheyLook) {
    // The clock card's hour is the local one.
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    StageScene night, lights, snow, deskOn, deskOff;
    lights.kind = StageScene::Kind::mac;
    snow = lights;
    snow.snow = true;
    deskOn.kind = StageScene::Kind::desk;
    deskOff.kind = StageScene::Kind::desk;
    deskOff.things.record = deskOff.things.snowman = deskOff.things.cabin = false;
    deskOff.things.notes = deskOff.things.clock = deskOff.things.advent = false;
    struct Case {
        const char* name;
        const StageScene& scene;
        double height; // the stage's height on its step
    };
    const Case cases[] = {
        {"night", night, 262},    {"lights", lights, 336},    {"snow", snow, 336},
        {"desk-on", deskOn, 336}, {"desk-off", deskOff, 336},
    };
    for (const Case& c : cases)
        for (double scale : {1.0, 2.0}) {
            const QString name = QStringLiteral("stage-%1-%2x.png").arg(QString::fromUtf8(c.name)).arg(scale);
            SCOPED_TRACE(name.toStdString());
            const Pictured p = picture(c.scene, c.height, scale);
            ASSERT_EQ(p.first.size(), QSize(int(640 * scale), int(c.height * scale)));
            // The same bytes each time: nothing in the picture reads the real time or a chance.
            EXPECT_TRUE(p.first == p.again);
            test::expectGolden(p.first, QSize(320, int(c.height / 2)), name);
        }
    if (tz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", tz);
}
