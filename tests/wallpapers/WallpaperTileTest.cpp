// The painting tile off screen, and the manager's thumbnails behind it.
#include "app/Look.h"
#include "support/TestPlatform.h"
#include "wallpapers/WallpaperTile.h"
#include "wallpapers/Wallpapers.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace tw;

namespace {

const Wallpapers::Item candy{"candy", "Candy Cane"};
const QColor thumbColour(20, 160, 60);

WallpaperTile::Thumbnails solid() {
    return [](const QString&) -> std::optional<QImage> {
        QImage image(640, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(thumbColour);
        return image;
    };
}
WallpaperTile::Thumbnails none() {
    return [](const QString&) -> std::optional<QImage> { return std::nullopt; };
}

QImage shot(WallpaperTile& tile) {
    tile.resize(166, 106);
    return tile.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(QColor a, QColor b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// The four states of a tile as a table: what shows in the ring's band, at the middle and at the
// picture's corner.
TEST(WallpaperTile, RingAndSpinnerFollowSelectedAndBusy) {
    struct Case {
        bool selected, busy, thumbnail;
    };
    const Case cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, true},
                          {false, false, false}, {true, true, false}};
    std::optional<QImage> plainPicture;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " busy " << c.busy << " thumbnail " << c.thumbnail);
        WallpaperTile tile(candy, 8, nullptr, c.thumbnail ? solid() : none());
        tile.setSelected(c.selected);
        tile.setBusy(c.busy);
        const QImage image = shot(tile);
        ASSERT_EQ(image.size(), QSize(166, 106));
        const QColor ground = tile.palette().color(QPalette::Window);
        // The ring runs through the outer 2 points of the margin, along the edges.
        const QColor ring = image.pixelColor(1, 53);
        EXPECT_EQ(near(ring, Brand::red(), 40), c.selected) << ring.name().toStdString();
        EXPECT_EQ(near(image.pixelColor(83, 1), Brand::red(), 40), c.selected);
        // The point between ring and picture stays clear.
        EXPECT_TRUE(near(image.pixelColor(2, 53), ground, 40)) << image.pixelColor(2, 53).name().toStdString();
        // The middle: the light disc while busy, else the picture.
        const QColor middle = image.pixelColor(83, 53 - 11);
        if (c.busy) {
            EXPECT_GT(middle.lightness(), 200) << middle.name().toStdString();
        } else if (c.thumbnail) {
            EXPECT_TRUE(near(middle, thumbColour)) << middle.name().toStdString();
        }
        // Away from the disc: the picture, or the faint placeholder.
        const QColor side = image.pixelColor(30, 53);
        if (c.thumbnail) {
            EXPECT_TRUE(near(side, thumbColour)) << side.name().toStdString();
        } else {
            EXPECT_FALSE(near(side, ground, 4)) << "a placeholder fills the rounded area";
            EXPECT_TRUE(near(side, ground, 60)) << "a faint one";
        }
        // The picture's corners are rounded away, the hairline darkens its edge.
        if (!c.selected) {
            EXPECT_TRUE(near(image.pixelColor(3, 3), ground, 40));
        }
        if (c.thumbnail) {
            EXPECT_LT(image.pixelColor(83, 3).green(), thumbColour.green());
        }
        // Selecting changes nothing inside the ring.
        // (Compared away from the corners, where the ring's curve runs into the margin's square.)
        if (!c.selected && !c.busy && c.thumbnail) plainPicture = image.copy(13, 3, 140, 100);
        if (c.selected && !c.busy && c.thumbnail) {
            ASSERT_TRUE(plainPicture);
            EXPECT_TRUE(image.copy(13, 3, 140, 100) == *plainPicture) << "the picture does not move";
        }
        EXPECT_EQ(tile.pictureRect(), QRectF(3, 3, 160, 100));
        EXPECT_EQ(tile.sizeHint(), QSize(166, 106));
    }
}

TEST(WallpaperTile, ClicksAnywhereAndReadsAsACheckableButton) {
    for (QPoint at : {QPoint(83, 53), QPoint(1, 53), QPoint(164, 104), QPoint(0, 0), QPoint(165, 0)}) {
        WallpaperTile tile(candy, 8, nullptr, none());
        tile.resize(166, 106);
        QSignalSpy clicked(&tile, &QAbstractButton::clicked);
        QTest::mouseClick(&tile, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicked.count(), 1) << at.x() << "," << at.y();
        EXPECT_FALSE(tile.selected()) << "a click reports itself; the model says what is chosen";
    }
    WallpaperTile tile(candy, 8, nullptr, none());
    tile.resize(166, 106);
    tile.show();
    EXPECT_EQ(tile.toolTip(), "Candy Cane");
    EXPECT_EQ(tile.focusPolicy(), Qt::StrongFocus) << "reachable from the keyboard";
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), "Candy Cane");
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);
    tile.setSelected(true);
    EXPECT_TRUE(a->state().checked);
    QSignalSpy clicked(&tile, &QAbstractButton::clicked);
    tile.setFocus();
    QTest::keyClick(&tile, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(tile.selected());
}

TEST(WallpaperThumbnails, DrawnByTheWorkerAtStartAndCached) {
    auto& queue = test::sharedPlatform().queue;
    queue.runPending();
    {
        Wallpapers manager;
        // Each thumbnail comes back through the main queue on its own.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (queue.waiting() < Wallpapers::all().size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(queue.waiting(), Wallpapers::all().size());
        queue.runPending();
        for (const auto& item : Wallpapers::all()) {
            const auto first = manager.thumbnail(item.id);
            ASSERT_TRUE(first) << item.id.toStdString();
            EXPECT_EQ(first->size(), QSize(640, 400));
            EXPECT_EQ(first->cacheKey(), manager.thumbnail(item.id)->cacheKey()) << "the same image twice";
        }
        for (int i = 0; i < 2; ++i)
            for (const QString bad : {"cabinet", "", "Cabin"}) EXPECT_FALSE(manager.thumbnail(bad)) << bad.toStdString();
    }
    {
        // Asked before the worker got to it: drawn on the spot, and the worker's later answer
        // does not replace it.
        Wallpapers manager;
        const auto early = manager.thumbnail("ornaments");
        ASSERT_TRUE(early);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (queue.waiting() < Wallpapers::all().size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.runPending();
        EXPECT_EQ(manager.thumbnail("ornaments")->cacheKey(), early->cacheKey());
    }
    // A manager gone before its answers arrive takes none of them.
    { Wallpapers gone; }
    queue.runPending();
}
