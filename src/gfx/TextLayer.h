#pragma once

#include "gfx/Layer.h"

#include <QFont>

namespace tw {

// A layer that draws one string, upright, from the top of its bounds: a single line unless
// `wrapped`. The font gives family, weight and style; its size is `fontSize` in points (the
// font's own size is ignored), so the same numbers give the same text at any pixel density.
class TextLayer : public Layer {
public:
    enum class Alignment { natural, left, right, center, justified };

    static std::shared_ptr<TextLayer> make() { return std::make_shared<TextLayer>(); }

    const QString& string() const { return string_; }
    void setString(const QString& s);
    const QFont& font() const { return font_; }
    void setFont(const QFont& f);
    double fontSize() const { return fontSize_; }
    void setFontSize(double s);
    const QColor& foregroundColor() const { return colour_; }
    void setForegroundColor(const QColor& c);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);
    bool isWrapped() const { return wrapped_; }
    void setWrapped(bool w);

    // The advance width and line height of a text as a TextLayer draws it, in points.
    static QSizeF measure(const QString& text, const QFont& font, double fontSize);

protected:
    void drawContent(DrawContext& context) const override;
    QRectF contentRect() const override { return bounds(); }
    int contentParts() const override { return string_.isEmpty() ? 0 : 1; }

private:
    QString string_;
    QFont font_;
    double fontSize_ = 36;
    QColor colour_{255, 255, 255};
    Alignment alignment_ = Alignment::natural;
    bool wrapped_ = false;
};

} // namespace tw
