#pragma once

#include "platform/StackedWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

namespace tw {

namespace x11 {

class ManagedWatch;

// The origin (points) held to X's 16-bit window coordinates for a window of `size` points at
// `ratio` pixels a point: the whole window then lies within −32768 … 32767 pixels.
QPoint clampToProtocol(QPoint origin, QSize size, double ratio);

// Where a stacked window stands: on top, or just above `sibling` (0: at the bottom).
struct StackPlace {
    bool top = false;
    std::uint32_t sibling = 0;
};

// Whether `window` stands where `place` says among the root's children `stack` (bottom to top):
// on top, no window but the program's own (`ours`) above it; else directly above `sibling`, or
// the lowest when there is none.
bool standsAt(std::span<const std::uint32_t> stack, std::uint32_t window, const StackPlace& place,
              const std::function<bool(std::uint32_t)>& ours);

} // namespace x11

// The stacked window on X11: an override-redirect window that restacks itself (X has no window
// levels: a window is ordered with a sibling and "above"). It hears the root's restacks and puts
// itself back, once a frame at most and only when its place is wrong, since the window manager
// raises its own frames at will.
class X11StackedWindow final : public StackedWindow {
public:
    explicit X11StackedWindow(QSize size);
    ~X11StackedWindow() override;

    QSize size() const override { return size_; }
    QPoint origin() const override { return origin_; }
    void moveTo(QPoint origin) override;
    void orderOut() override;
    void orderTop() override;
    void orderDesk() override;
    void orderAbove(std::uint32_t window) override;
    bool shown() const override;
    void keepPlace() override;
    void setInputRegion(const QRegion& region) override;
    void setShapes(const QRegion& region) override;
    void update(const QRect& damage) override;
    double pixelRatio() const override;
    std::uint32_t number() const override;

    int restacks() const override { return restacks_; }
    int placesKept() const override { return kept_; }

    class Maker final : public StackedWindow::Maker {
    public:
        std::unique_ptr<StackedWindow> make(QSize size) override { return std::make_unique<X11StackedWindow>(size); }
    };

    class Widget;

private:
    // Sends the restack for `place_` and maps the window when it is not on screen.
    void restack();
    // The frame that holds client `window` (itself when it has none); 0 when it is gone.
    std::uint32_t frameOf(std::uint32_t window);
    // The window the desk order stands above: the frame of the highest kept-below or desktop
    // window, 0 for the bottom.
    std::uint32_t deskSibling();
    void applyShape();

    QSize size_;
    QPoint origin_;
    std::unique_ptr<Widget> widget_;
    enum class Order { none, top, desk, above } order_ = Order::none;
    x11::StackPlace place_;
    std::unordered_map<std::uint32_t, std::uint32_t> frames_; // client → frame, kept while listed
    std::unique_ptr<x11::ManagedWatch> watch_;
    bool stackChanged_ = false;
    QRegion input_, shapes_;
    bool cut_ = false;
    int kept_ = 0;
    int restacks_ = 0;
};

} // namespace tw
