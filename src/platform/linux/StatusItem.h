#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>

class QWidget;

namespace tw {

// The program's item in the system tray: an icon drawn in one colour, as a template image is
// tinted, and a panel that drops down under it when clicked. Where no tray host runs at launch,
// the panel opens as an ordinary window instead; the icon still appears once a tray host does.
class StatusItem : public QObject {
    Q_OBJECT
public:
    // The icon's art at a pixel size, in one colour.
    using Art = std::function<QImage(int pixels, const QColor& ink)>;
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

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggle();
    void openWindow();
    void openUnder(const QRect& icon);
    void close();
    void paintIcon();

    QString title_;
    Art art_;
    Content content_;
    QSystemTrayIcon tray_;
    QPointer<QWidget> window_;
};

} // namespace tw
