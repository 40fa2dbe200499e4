#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace tw {

// Reports whether the window holding `host` can be seen, each time that changes: the window is
// shown, exposed and not minimised, and, for an ordinary window (not a popup, which stands above
// every window), not wholly covered by the windows stacked in front of it while another window
// has the focus. It looks once on the turn after it joins a window, and on the window's show,
// hide, expose, activation and state changes looks at once and again 0.4 s later (through the
// main queue). The first look after joining a window always reports; later ones only changes.
class OnScreen final : public QObject {
public:
    OnScreen(QWidget& host, std::function<void(bool)> changed);
    void setChanged(std::function<void(bool)> changed) { changed_ = std::move(changed); }

    // Whether the window holding `host` counts as visible now.
    static bool visible(const QWidget& host);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void look();
    void lookTwice();

    QWidget& host_;
    QPointer<QWidget> window_;
    std::function<void(bool)> changed_;
    std::optional<bool> last_;
};

} // namespace tw
