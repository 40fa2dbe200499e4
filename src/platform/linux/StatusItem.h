#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace tw {

// The colour at the left and right edges of a picture of the tray icon as the screen shows it:
// the tray's own colour, where the icon leaves those edges transparent. The middle value of each
// channel, so that a stray pixel of the icon or of a neighbour does not sway it; invalid for an
// empty picture.
QColor colourAtSides(const QImage& shot);

// The program's item in the system tray: an icon, and a panel that drops down under it when
// clicked. A tray shows icons as they are drawn (it does not tint them as a menu bar tints a
// template image), so the icon is drawn for the tray's colour, which is read off the screen at
// the icon's place and followed as it changes. Where no tray host runs at launch, the panel
// opens as an ordinary window instead; the icon still appears once a tray host does.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // The icon's art at a pixel size, for the colour behind it (invalid while it is not known).
    // It must leave the columns at its left and right edges transparent: that is where the
    // colour behind it is read.
    using Art = std::function<QImage(int pixels, const QColor& behind)>;
    // A fresh panel, made each time the panel opens.
    using Content = std::function<QWidget*()>;

    StatusItem(QString title, Art art, Content content);
    ~StatusItem() override;

    // Shows the icon; opens the panel as a window when there is no tray to show it in.
    void install();
    // Opens the panel: under the icon while the tray shows it, else as a window.
    void open();
    // The open panel's window, if any.
    QWidget* panel() const { return window_; }

private:
    void toggle();
    void openWindow();
    void openUnder(const QRect& icon);
    void close();
    void paintIcon();
    // Reads the colour behind the icon where the tray shows it, and repaints the icon when that
    // calls for other art.
    void lookBehind();

    QString title_;
    Art art_;
    Content content_;
    QSystemTrayIcon tray_;
    QPointer<QWidget> window_;
    QTimer look_;
    QColor behind_;
};

} // namespace tw
