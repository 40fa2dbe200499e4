// The strand window among other windows on a real X server with openbox, while no window has
// the focus (a tray host runs, so nothing of ours opens a window at launch): it stays in the
// keep-below band, under the desk panels and every ordinary window, whichever was shown first.
#include "lights/StrandWindow.h"
#include "platform/x11/DeskPanel.h"

#include "desktop/DesktopTesting.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace tw;
using desktop::run;
using desktop::waitFor;

namespace {

// The window manager's stacking of its managed windows, bottom first, as "0x..." numbers.
QStringList stacking() {
    const QString line = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    return line.section(u'#', 1).simplified().remove(u',').split(u' ', Qt::SkipEmptyParts);
}

QString hex(WId id) { return QStringLiteral("0x%1").arg(id, 0, 16); }

// Where a window lies in the stacking, bottom first; -1 when it is not there.
int place(WId id) { return int(stacking().indexOf(hex(id))); }

// Half a second of events: time for the window manager to restack after a mapping.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
}

Strand strand(const QString& key) {
    return Strand{QUuid::fromString(QStringLiteral("{11111111-2222-3333-4444-555555555555}")), key,
                  {QPointF(0.1, 0.2), QPointF(0.5, 0.2)}, 0.4, QStringLiteral("classic"), QStringLiteral("classic")};
}

} // namespace

TEST(DeskStacking, StrandWindowStaysUnderDeskPanelsAndWindowsWithNothingFocused) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF display = screen->geometry();
    StrandWindow strands(display, screen->devicePixelRatio());
    strands.show({strand(QStringLiteral("1"))}, display, screen->devicePixelRatio(), StrandLook{false, 1});
    const WId window = strands.host().overlay().winId();
    ASSERT_TRUE(waitFor([&] { return place(window) >= 0; }));

    // A desk panel shown after it, for the first time and again after it was hidden; and an
    // ordinary window that does not take the focus.
    DeskPanel panel;
    panel.setGeometry(display.toRect().adjusted(100, 100, -100, -100));
    QWidget plain(nullptr, Qt::Window);
    plain.setAttribute(Qt::WA_ShowWithoutActivating);
    plain.setGeometry(display.toRect().adjusted(300, 300, -300, -300));
    for (const char* when : {"first shown", "shown again"}) {
        SCOPED_TRACE(when);
        if (panel.isVisible()) {
            panel.hide();
            plain.hide();
            ASSERT_TRUE(waitFor([&] { return place(panel.winId()) < 0 && place(plain.winId()) < 0; }));
        }
        panel.show();
        plain.show();
        ASSERT_TRUE(waitFor([&] { return place(panel.winId()) >= 0 && place(plain.winId()) >= 0; }));
        settle();
        // The case is the one where no client has the focus (the window manager holds it).
        ASSERT_EQ(place(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).toULongLong()), -1);
        EXPECT_LT(place(window), place(panel.winId())) << stacking().join(u' ').toStdString();
        EXPECT_LT(place(window), place(plain.winId())) << stacking().join(u' ').toStdString();
    }
}
