#pragma once

#include "ui/Label.h"

#include <QWidget>

class QVBoxLayout;

namespace tw {

// A section of a page: its title in 11.5-point semibold, secondary, 2 points in from the leading
// edge, then the content 7 points below. The content is added to `content()`.
class Titled : public QWidget {
    Q_OBJECT
public:
    explicit Titled(const QString& title, QWidget* parent = nullptr);
    QVBoxLayout& content() const { return *content_; }
    ui::Label& title() const { return *title_; }

private:
    ui::Label* title_;
    QVBoxLayout* content_;
};

// An explanatory line: 11.5-point regular in the secondary colour, wrapping onto as many lines
// as it needs.
class Caption : public ui::Label {
    Q_OBJECT
public:
    explicit Caption(const QString& text, QWidget* parent = nullptr);
};

} // namespace tw
