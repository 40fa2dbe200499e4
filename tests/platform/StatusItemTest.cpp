// The tray's colour read off a picture of the tray icon as the screen shows it.
#include "platform/linux/StatusItem.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tw;

namespace {
// A picture of the icon's place: the tray's colour with a cane-like bar down the middle.
QImage shown(int w, int h, const QColor& tray, const QColor& icon = QColor(0xc4, 0x2b, 0x33)) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(tray);
    QPainter p(&img);
    p.fillRect(QRect(w / 4, 0, w / 2, h), icon);
    return img;
}
} // namespace

TEST(TrayColour, IsTheColourAtTheIconsSidesWhateverTheIconAndAStrayPixel) {
    EXPECT_EQ(colourAtSides(shown(24, 24, Qt::black)), QColor(Qt::black));
    EXPECT_EQ(colourAtSides(shown(48, 48, QColor(0xdc, 0xda, 0xd5))), QColor(0xdc, 0xda, 0xd5));

    // A neighbour's pixels along one side, and a stray pixel, do not sway it.
    QImage crowded = shown(24, 24, QColor(30, 30, 30));
    for (int y = 0; y < 24; y += 3) crowded.setPixel(0, y, qRgb(250, 250, 250));
    crowded.setPixel(23, 5, qRgb(0, 255, 0));
    EXPECT_EQ(colourAtSides(crowded), QColor(30, 30, 30));

    // Pictures too small to have sides of their own still answer; none gives no colour.
    EXPECT_EQ(colourAtSides(shown(1, 5, Qt::white, Qt::white)), QColor(Qt::white));
    EXPECT_FALSE(colourAtSides(QImage()).isValid());
}
