#pragma once

#include "app/Look.h"

#include <QPainter>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <span>

namespace tw {

class DisplayLink;
class OnScreen;

// The animated picture at the top of Home: a short string of bulbs in the chosen style and
// palette hung in two swags across a night sky with sparkles, snow drifts along the bottom and,
// when it snows, falling flakes; the bulbs take their brightness from the light show. Every frame
// is a pure function of its inputs and the time, drawn by `draw`. The widget redraws only itself,
// at 30 frames a second, and not at all while its window is not on the screen.
class LivePreview : public QWidget {
    Q_OBJECT
public:
    // A bulb's brightness from the light show (seq, colour index, colour count, phase, speed).
    using Level = std::function<double(int, int, int, double, double)>;

    struct Style {
        int bulbs;
        double cordWidth, lightening, drop, glow;
    };
    static Style style(BulbStyle style);

    struct Scene {
        BulbStyle style = BulbStyle::classic;
        std::span<const RGB> colors;
        RGB cord;
        bool on = true;
        bool snow = true;
    };
    static Scene scene(BulbStyle style, Palette palette, bool on, bool snow);

    // The cord's height at parameter s (0...2, across both swags) and its x, for a W × H picture.
    static QPointF cordPoint(double s, double width, double height);
    // The bulb `index` of `count`: where it hangs on the cord.
    static QPointF bulbPoint(int index, int count, double width, double height);
    // The falling flakes' centres at time `t` (the same stream `draw` uses).
    static std::array<QPointF, 26> flakes(double width, double height, double t);
    // One frame into `painter` for a W × H picture (points, top-left origin) at `t` seconds since
    // 1 January 2001. The background and the rounded frame are the widget's.
    static void draw(QPainter& painter, QSizeF size, double t, const Scene& scene, const Level& level);

    explicit LivePreview(QWidget* parent = nullptr);
    ~LivePreview() override;

    void setScene(const Scene& scene);
    void setCountdown(const QString& line);
    QString countdown() const { return countdown_; }
    // Whether frames are running (the window is on the screen).
    bool running() const { return link_ != nullptr; }
    // Draws the widget's whole picture, background and countdown included, at time `t`.
    void paintAt(QPainter& painter, double t) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void seen(bool visible);

    Scene scene_;
    QString countdown_;
    Level level_;
    OnScreen* probe_;
    std::unique_ptr<DisplayLink> link_;
};

} // namespace tw
