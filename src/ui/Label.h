#pragma once

#include "gfx/Animation.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace tw::ui {

class SpringValue;

// Text laid out by the Parts' fitting rules.
struct FittedText {
    QFont font;        // the font after any shrinking
    QStringList lines; // the lines as shown, the last one cut with an ellipsis when it had to be
    double lineHeight = 0;
    double width = 0;  // of the widest line
    bool cut = false;  // whether the last line was cut
    double height() const { return lineHeight * double(lines.size()); }
};

// Lays `text` out in `width`: wrapped onto at most `maxLines` lines (0: as many as it needs; 1:
// one line, its line breaks shown as spaces), first shrinking the font down to `minimumScale`
// of its size, then cutting the last line with an ellipsis. Shrinking goes on until no word has
// to be broken where it can; a word wider than the line at the smallest size breaks anywhere,
// and at a soft hyphen first, which then shows. The text is always plain: nothing in it is
// markup.
FittedText fitText(const QString& text, const QFont& font, double width, int maxLines = 1, double minimumScale = 1);

// A plain-text label of the kit: the primary or secondary colour of its window, the fitting
// rules above, the text aligned left, centred or right. Wrapping labels take their height from
// their width.
class Label : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, secondary };

    explicit Label(const QString& text = {}, QWidget* parent = nullptr);
    ~Label() override;

    QString text() const { return text_; }
    void setText(const QString& text);
    // Changes the text with a cross-fade while the label shows: the old text fades out as the new
    // one fades in, along `fade`. Hidden, it changes at once.
    void fadeTo(const QString& text);
    // How far a cross-fade has come (1 when none runs), and the text it fades out.
    double fading() const;
    QString fadingOut() const { return fading() < 1 ? before_ : QString(); }
    static constexpr Spring fade{0.35, 1};
    void setTone(Tone tone);
    // A colour of its own in place of the tone's (none: the tone's again).
    void setInk(std::optional<QColor> ink);
    std::optional<QColor> ink() const { return ink_; }
    void setAlignment(Qt::Alignment alignment);
    // At most `lines` lines (0: any number), shrinking to `minimumScale` before cutting.
    void setFitting(int lines, double minimumScale = 1);

    FittedText fitted() const { return fitText(text_, font(), width(), lines_, minimumScale_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lines_ != 1; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintText(QPainter& painter, const QString& text, const QColor& ink) const;

    QString text_;
    QString before_;                     // the text a cross-fade fades out
    std::unique_ptr<SpringValue> fade_;  // made at the first cross-fade
    Tone tone_ = Tone::primary;
    std::optional<QColor> ink_;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    int lines_ = 1;
    double minimumScale_ = 1;
};

} // namespace tw::ui
