/*
 * Builds the labelled section and the small explanatory line that pages are composed of. The
 * constructors do all the work, and pages then fill the section's empty content layout.
 */
#include "panel/Titled.h"

#include "ui/Fonts.h"

#include <QVBoxLayout>

namespace tw {

Titled::Titled(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(7);
    title_ = new ui::Label(title, this);
    title_->setTone(ui::Label::Tone::secondary);
    title_->setFont(ui::font(11.5, QFont::DemiBold, this));
    // The title sits in a layout of its own so that its inset doesn't shift the content.
    auto* inset = new QHBoxLayout;
    inset->setContentsMargins(2, 0, 0, 0);
    inset->addWidget(title_);
    stack->addLayout(inset);
    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(content_);
}

Caption::Caption(const QString& text, QWidget* parent) : ui::Label(text, parent) {
    setTone(ui::Label::Tone::secondary);
    setFont(ui::font(11.5, QFont::Normal, this));
    setFitting(0);
}

} // namespace tw
