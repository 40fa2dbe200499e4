#pragma once

#include "platform/StackedWindow.h"

#include <QImage>
#include <QStringList>

#include <vector>

namespace tw {

// A stacked window that only remembers what it was told: every move and order as a line of
// `calls` ("move 10,20", "top", "desk", "above 4711", "out"), the regions, and what was damaged.
// Tests paint it into an image and play the pointer on it.
class MemoryStackedWindow final : public StackedWindow {
public:
    explicit MemoryStackedWindow(QSize size) : size_(size) {}

    QSize size() const override { return size_; }
    QPoint origin() const override { return origin_; }
    void moveTo(QPoint origin) override;
    void orderOut() override;
    void orderTop() override;
    void orderDesk() override;
    void orderAbove(std::uint32_t window) override;
    bool shown() const override { return shown_; }
    void keepPlace() override { ++keeps; }
    void setInputRegion(const QRegion& region) override {
        inputRegion = region;
        ++inputSets;
    }
    void setShapes(const QRegion& region) override { shapes = region; }
    void update(const QRect& damage) override {
        damaged += damage;
        ++updates;
    }
    double pixelRatio() const override { return ratio; }
    std::uint32_t number() const override { return windowNumber; }

    // Paints the whole window at `ratio` into a clear image (what a repaint would show) and
    // forgets the damage.
    QImage render();
    // The pointer pressed, moved or released at `position` (window points); the global position
    // follows from the window's origin.
    void send(StackedPointerEvent::Kind kind, QPointF position, unsigned buttons);

    QStringList calls;
    QRegion inputRegion, shapes, damaged;
    int inputSets = 0, updates = 0, keeps = 0;
    double ratio = 1;
    std::uint32_t windowNumber = 0x5a00001;

private:
    QSize size_;
    QPoint origin_;
    bool shown_ = false;
};

// Makes memory windows and keeps a pointer to each (they belong to whoever asked for them).
class MemoryStackedWindows final : public StackedWindow::Maker {
public:
    std::unique_ptr<StackedWindow> make(QSize size) override;
    std::vector<MemoryStackedWindow*> made;
};

} // namespace tw
