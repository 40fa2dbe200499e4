#pragma once

#include "elf/ElfArt.h"

#include <QWidget>

namespace tw {

// A look in a pose, whole or framed to one part: what a picture of the elf shows.
struct ElfFigure {
    ElfLook look;
    ElfPose pose;
    ElfArt::Part part = ElfArt::Part::whole;
    friend bool operator==(const ElfFigure&, const ElfFigure&) = default;
};

// A widget that paints its figure fitted into its rectangle, on a transparent background. It
// repaints only when it is given a different figure.
class ElfFigureView : public QWidget {
    Q_OBJECT
public:
    explicit ElfFigureView(QWidget* parent = nullptr);

    const ElfFigure& figure() const { return figure_; }
    void setFigure(const ElfFigure& figure);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElfFigure figure_;
};

} // namespace tw
