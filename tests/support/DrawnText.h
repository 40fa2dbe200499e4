#pragma once

#include <QFont>
#include <QString>
#include <vector>

class QWidget;

namespace tw::test {

// A run of text as a widget drew it: the characters and the font the painter held. QPainter
// hands its engine one run per script and font of a line, so a line mixing scripts (a Latin name
// in Japanese text) comes as several runs.
struct DrawnText {
    QString text;
    QFont font;
};

// Everything `widget` and its visible children draw as text in one paint, in drawing order. What
// a child paints into an image of its own first (a graphics effect's) does not reach it.
std::vector<DrawnText> drawnTexts(QWidget& widget);

// The characters of `text` that `font` has no glyph for, neither in itself nor in any of the
// fonts the system falls back to for it: what draws as an empty box. Spaces and invisible format
// characters need none.
QString missingGlyphs(const QString& text, const QFont& font);

} // namespace tw::test
