// Each display's visible frame from the space the panels keep free along the desktop's edges.
#include "platform/Screens.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// A partial strut: one edge's width and its stretch along that edge.
Strut along(Strut::Edge edge, double width, double start, double end) {
    Strut s;
    s.reserve[edge] = width;
    s.start[edge] = start;
    s.end[edge] = end;
    return s;
}

// A plain strut: whole edges.
Strut whole(double left, double right, double top, double bottom, QSizeF desktop) {
    Strut s;
    const double reserve[4] = {left, right, top, bottom};
    for (int e = 0; e < 4; ++e) {
        s.reserve[e] = reserve[e];
        s.end[e] = (e < 2 ? desktop.height() : desktop.width()) - 1;
    }
    return s;
}

const QRectF single(0, 0, 1920, 1080);
const QRectF leftOfTwo(0, 0, 1920, 1080), rightOfTwo(1920, 0, 1920, 1080);
const QSizeF sideBySide(3840, 1080);

} // namespace

TEST(VisibleFrames, EachDisplayLosesOnlyWhatThePanelsOnItKeepFree) {
    struct Case {
        const char* what;
        std::vector<QRectF> displays;
        QSizeF desktop;
        std::vector<Strut> struts;
        std::vector<QRectF> visible;
    } cases[] = {
        {"no panel", {single}, {1920, 1080}, {}, {single}},
        {"one display, a panel at the bottom", {single}, {1920, 1080}, {along(Strut::bottom, 40, 0, 1919)},
         {QRectF(0, 0, 1920, 1040)}},
        {"one display, panels left and top", {single}, {1920, 1080},
         {along(Strut::left, 48, 0, 1079), along(Strut::top, 30, 0, 1919)}, {QRectF(48, 30, 1872, 1050)}},
        {"two side by side, a panel at the bottom of the left one", {leftOfTwo, rightOfTwo}, sideBySide,
         {along(Strut::bottom, 40, 0, 1919)}, {QRectF(0, 0, 1920, 1040), rightOfTwo}},
        {"two side by side, a panel at the bottom of the right one", {leftOfTwo, rightOfTwo}, sideBySide,
         {along(Strut::bottom, 40, 1920, 3839)}, {leftOfTwo, QRectF(1920, 0, 1920, 1040)}},
        {"two side by side, a plain strut at the bottom: both", {leftOfTwo, rightOfTwo}, sideBySide,
         {whole(0, 0, 0, 40, sideBySide)}, {QRectF(0, 0, 1920, 1040), QRectF(1920, 0, 1920, 1040)}},
        {"two side by side, a plain strut at the left: only the left one", {leftOfTwo, rightOfTwo}, sideBySide,
         {whole(60, 0, 0, 0, sideBySide)}, {QRectF(60, 0, 1860, 1080), rightOfTwo}},
        // The right display is 1080 high beside a 1440-high one: a panel at its bottom keeps free
        // everything below its top edge, down to the desktop's bottom.
        {"a panel at the bottom of the shorter display", {QRectF(0, 0, 2560, 1440), QRectF(2560, 0, 1920, 1080)},
         {4480, 1440}, {along(Strut::bottom, 390, 2560, 4479)}, {QRectF(0, 0, 2560, 1440), QRectF(2560, 0, 1920, 1050)}},
        // A panel on the inner edge of the left display can only ask for all of the right one.
        {"a band over a whole display takes nothing from it", {leftOfTwo, rightOfTwo}, sideBySide,
         {along(Strut::right, 1960, 0, 1079)}, {QRectF(0, 0, 1880, 1080), rightOfTwo}},
        {"two panels on one edge: the wider counts", {single}, {1920, 1080},
         {along(Strut::bottom, 40, 0, 1919), along(Strut::bottom, 24, 0, 1919)}, {QRectF(0, 0, 1920, 1040)}},
        {"a stretch that misses the display", {single}, {1920, 1080}, {along(Strut::bottom, 40, 1920, 2000)}, {single}},
        {"a stretch that ends before it starts", {single}, {1920, 1080}, {along(Strut::bottom, 40, 500, 100)}, {single}},
        {"stacked: a panel at the top of the lower display", {QRectF(0, 0, 1920, 1080), QRectF(0, 1080, 1920, 1080)},
         {1920, 2160}, {along(Strut::top, 1110, 0, 1919)}, {QRectF(0, 0, 1920, 1080), QRectF(0, 1110, 1920, 1050)}},
        {"no displays", {}, {1920, 1080}, {along(Strut::bottom, 40, 0, 1919)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(visibleFrames(c.displays, c.desktop, c.struts), c.visible);
    }
}
