#pragma once

#include "app/ScreenInfo.h"
#include "desk/DeskWidget.h"

#include <QRectF>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tw {

// The three desk cards (notes, clock, advent calendar), each made on first use, and what the
// engine and the outdoor elf learn of them.
namespace DeskWidgets {
DeskWidget& notes();
DeskWidget& clock();
DeskWidget& advent();

// The cards as the registry makes them, with the view each shows: notes 286 wide and 32 a note
// plus 124 tall, the clock 202 × 244 with hands or 262 × 124 with numbers, the advent calendar
// 262 × 296; in a row along the top right of the first display, 30 points in, 18 apart, the
// clock's slot 262 wide whichever face it shows.
std::unique_ptr<DeskWidget> makeNotes(DeskWidget::Build build, int notes);
std::unique_ptr<DeskWidget> makeClock(DeskWidget::Build build, bool hands);
std::unique_ptr<DeskWidget> makeAdvent(DeskWidget::Build build);

// A moment (wall seconds) the clock and advent cards show instead of now.
extern std::optional<double> pretend;

// How far the first-run row moves left, in 20-point steps, to clear the program's other
// visible desk panels (each shrunk by 14) within the visible frame `v`; 0 when no step within
// the free room clears them. Worked out once per run.
double slide(const QRectF& v);
// The same for given obstacles (bottom-left frames), clock face and number of notes.
double slide(const QRectF& v, const std::vector<QRectF>& obstacles, bool hands, int notes);

// A visible card: its number (0xFFFFFF10 plus its index: notes 0, clock 1, advent 2), its
// rectangle in top-left screen coordinates and the display holding its centre.
struct CardEntry {
    std::uint32_t id = 0;
    QRectF frame;
    std::uint32_t screen = 0;
};

// The cards whose panel is shown, in the order notes, clock, advent; none without screens.
std::vector<CardEntry> frames(const std::vector<ScreenInfo>& screens);
// The same into `out` (cleared first), allocating nothing once it has room for three.
void frames(const std::vector<ScreenInfo>& screens, std::vector<CardEntry>& out);
// The same for given cards, numbered by their place in `cards`.
void frames(const std::vector<ScreenInfo>& screens, const std::array<DeskWidget*, 3>& cards, std::vector<CardEntry>& out);
} // namespace DeskWidgets

} // namespace tw
