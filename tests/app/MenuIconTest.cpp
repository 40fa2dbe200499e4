// The cane the tray shows: whole, in its own colours, and with an outline that stands out from
// the tray's colour, dark or light.
#include "app/MenuIcon.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace tw;

namespace {

// The icon as the tray shows it: over its own colour.
QImage over(const QImage& icon, const QColor& tray) {
    QImage shown(icon.size(), QImage::Format_RGB32);
    shown.fill(tray);
    QPainter p(&shown);
    p.drawImage(0, 0, icon);
    return shown;
}

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The share of the icon's square that stands clearly apart from the tray's colour.
double standingOut(const QImage& icon, const QColor& tray) {
    const QImage shown = over(icon, tray);
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) n += distance(shown.pixel(x, y), tray.rgb()) > 64;
    return double(n) / (shown.width() * shown.height());
}

const int trayPixels[] = {16, 22, 24, 32, 44, 48, 64};

} // namespace

TEST(TrayIcon, StandsOutOnDarkAndLightTraysAtEverySize) {
    // tint2's black panel, a dark grey one, trayer's light grey, white; and a tray whose colour
    // could not be read, shown dark or light.
    struct Case {
        const char* what;
        QColor tray;
        QColor told;
    } cases[] = {
        {"black", Qt::black, Qt::black},
        {"dark grey", QColor(0x33, 0x33, 0x33), QColor(0x33, 0x33, 0x33)},
        {"light grey", QColor(0xdc, 0xda, 0xd5), QColor(0xdc, 0xda, 0xd5)},
        {"white", Qt::white, Qt::white},
        {"unknown, light", QColor(0xdc, 0xda, 0xd5), QColor()},
        {"unknown, mid grey", QColor(0x80, 0x80, 0x80), QColor()},
    };
    for (const Case& c : cases) {
        for (int pixels : trayPixels) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(pixels));
            const QImage icon = MenuIcon::tray(pixels, c.told);
            ASSERT_EQ(icon.size(), QSize(pixels, pixels));
            EXPECT_GT(standingOut(icon, c.tray), 0.25);
        }
    }
}

TEST(TrayIcon, TheOutlineIsLightOnADarkTrayAndDarkOtherwise) {
    struct Case {
        QColor tray;
        bool lightOutline;
    } cases[] = {{Qt::black, true}, {QColor(0x5a, 0x5a, 0x5a), true}, {QColor(0xa0, 0xa0, 0xa0), false},
                 {Qt::white, false}, {QColor(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tray.isValid() ? c.tray.name().toStdString() : "unknown");
        EXPECT_EQ(MenuIcon::darkBehind(c.tray), c.lightOutline);
        const QImage icon = MenuIcon::tray(48, c.tray);
        // The outline is what first meets a line walked in from the left at the shank's
        // middle height: its colour, once fully opaque.
        const int y = 48 * 12 / 18;
        int x = 0;
        while (x < 48 && qAlpha(icon.pixel(x, y)) < 255) ++x;
        ASSERT_LT(x, 48);
        const QColor edge = QColor::fromRgba(icon.pixel(x, y));
        if (c.lightOutline) {
            EXPECT_GT(edge.lightnessF(), 0.6f) << edge.name().toStdString();
        } else {
            EXPECT_LT(edge.lightnessF(), 0.3f) << edge.name().toStdString();
        }
    }
}

TEST(TrayIcon, IsWholeWithItsSidesLeftClearAndItsShankOnWholePixels) {
    for (int pixels : trayPixels) {
        SCOPED_TRACE(pixels);
        const QImage icon = MenuIcon::tray(pixels, QColor());
        // Clear columns at both sides, where the tray's colour is read; nothing opaque on any
        // edge, so no part of the cane is cut off.
        for (int y = 0; y < pixels; ++y)
            for (int x : {0, 1, pixels - 2, pixels - 1}) EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0) << x << "," << y;
        for (int i = 0; i < pixels; ++i)
            for (QPoint p : {QPoint(i, 0), QPoint(i, pixels - 1)}) EXPECT_LT(qAlpha(icon.pixel(p)), 200) << p.x() << "," << p.y();
        // The cane fills most of the height.
        int top = pixels, bottom = -1;
        for (int y = 0; y < pixels; ++y)
            for (int x = 0; x < pixels; ++x)
                if (qAlpha(icon.pixel(x, y)) > 128) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_GE(bottom - top + 1, 0.85 * pixels);
        // The shank's outer edge is sharp: along its straight middle, the first pixel in from the
        // left that is touched at all is fully opaque.
        for (int y = pixels * 9 / 18; y <= pixels * 13 / 18; ++y) {
            int x = 0;
            while (x < pixels && qAlpha(icon.pixel(x, y)) == 0) ++x;
            ASSERT_LT(x, pixels);
            EXPECT_GE(qAlpha(icon.pixel(x, y)), 250) << y;
        }
    }
}
