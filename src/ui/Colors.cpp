/*
 * Carries colours to the controls through palette roles, and builds whole palettes for panels and
 * pictures. holdKit() writes the tint to Highlight and the faded text to PlaceholderText on a root
 * widget; its children inherit them, and Colors::of() reads the same roles back, so both ends must
 * agree on them. panelPalette() fills those roles too, while fixedPalette() takes nothing from the
 * desktop.
 */
#include "ui/Colors.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tw::ui {

// The Inactive group is not consulted, so an enabled control keeps its active colours while its
// window is in the background.
Colors Colors::of(const QWidget& widget) {
    const QPalette& p = widget.palette();
    const QPalette::ColorGroup group = widget.isEnabled() ? QPalette::Active : QPalette::Disabled;
    return {p.color(group, QPalette::WindowText), p.color(group, QPalette::PlaceholderText),
            p.color(group, QPalette::Highlight), p.color(group, QPalette::Window)};
}

// Multiplies instead of replacing the alpha: a primary already at 0.8 asked for at 0.25 comes out
// at 0.2.
QColor Colors::primaryAt(double opacity) const {
    QColor c = primary;
    c.setAlphaF(float(primary.alphaF() * opacity));
    return c;
}

bool Colors::dark() const { return background.lightnessF() < 0.5f; }

namespace {

// Sets the kit's roles on its window from the application's palette, now and at every change of
// that palette (an explicitly set palette no longer follows the application's by itself).
class KitHolder final : public QObject {
public:
    // Being a child of `root`, the holder is deleted along with it and needs no other owner.
    KitHolder(QWidget& root, QColor tint, double secondary)
        : QObject(&root), root_(root), tint_(tint), secondary_(secondary) {
        root.installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // setPalette() in apply() sends the widget a PaletteChange, a different event, so applying
        // does not set itself off again.
        if (watched == &root_ && event->type() == QEvent::ApplicationPaletteChange) apply();
        // The event is only observed; returning true would keep it from the window.
        return false;
    }

private:
    void apply() {
        // Starts from the application's palette, not the root's: the root's own copy would still
        // hold the colours from before the change.
        QPalette p = QApplication::palette();
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QColor secondary = p.color(group, QPalette::WindowText);
            // Derived from the window text on each pass, so repeated changes do not fade it
            // further.
            secondary.setAlphaF(float(secondary.alphaF() * secondary_));
            p.setColor(group, QPalette::PlaceholderText, secondary);
            p.setColor(group, QPalette::Highlight, tint_);
            p.setColor(group, QPalette::HighlightedText, Qt::white);
            // Text fields show the window's text on the window's own background.
            p.setColor(group, QPalette::Text, p.color(group, QPalette::WindowText));
        }
        root_.setPalette(p);
    }

    QWidget& root_;
    QColor tint_;
    double secondary_;
};

} // namespace

// Not a leak: the holder's parent is `root`.
void holdKit(QWidget& root, const QColor& tint, double secondaryOpacity) { new KitHolder(root, tint, secondaryOpacity); }

QPalette panelPalette(bool dark, const QColor& tint) {
    const QColor window = QColor::fromRgbF(dark ? 0.16f : 0.93f, dark ? 0.16f : 0.93f, dark ? 0.16f : 0.93f);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    QColor secondary = text;
    secondary.setAlphaF(0.55f);
    // The constructor derives a full palette from these two colours; the loop then sets the roles
    // that matter alike in the three groups, replacing any derived shades.
    QPalette p(window, window);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, tint);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
    }
    return p;
}

bool desktopIsDark() { return QApplication::palette().color(QPalette::Window).lightnessF() < 0.5f; }

QPalette fixedPalette(bool dark) {
    const QColor window = dark ? QColor(50, 50, 50) : QColor(236, 236, 236);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QColor base = dark ? QColor(30, 30, 30) : QColor(Qt::white);
    const QColor button = dark ? QColor(70, 70, 70) : QColor(248, 248, 248);
    // Fills the roles not named below, such as the bevel shades, from the button and window
    // colours, so none comes from the desktop.
    QPalette p(button, window);
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        QColor placeholder = text;
        placeholder.setAlphaF(0.5f);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Highlight, dark ? QColor(42, 110, 200) : QColor(48, 120, 215));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    // Disabled text is the normal text at 35 %, over unchanged window and base colours.
    QColor disabled = text;
    disabled.setAlphaF(0.35f);
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Base, base);
    return p;
}

} // namespace tw::ui
