#include "panel/Director.h"

#include "app/Prefs.h"
#include "engine/Engine.h"
#include "panel/DirectorView.h"
#include "platform/Defaults.h"
#include "platform/Screens.h"
#include "platform/x11/ToolWindow.h"
#include "ui/Trace.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>

namespace tw {

namespace {

const QString openKey = QStringLiteral("directorOpen");
const QString frameKey = QStringLiteral("directorFrame");

// A coordinate of a saved frame: a finite number well inside any desktop.
std::optional<int> coordinate(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double x = v.toDouble();
    if (!std::isfinite(x) || std::abs(x) > 1e6) return std::nullopt;
    return int(std::lround(x));
}

const DisplayRecord* displayAt(const std::vector<DisplayRecord>& displays, QPoint p) {
    for (const DisplayRecord& d : displays)
        if (d.frame.contains(p)) return &d;
    return nullptr;
}

} // namespace

// The panel's window: a utility window kept above, with only a title and the close and minimise
// buttons, that the window manager never gives the keyboard. X delivers a press to a window
// that never has the keyboard, so the first click on the panel already presses its button while
// the program the user types in keeps the keyboard.
class Director::Panel : public QWidget {
public:
    explicit Panel(Director& director)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint |
                               Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
          director_(director) {
        setWindowTitle(QStringLiteral("Estudio de grabación"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        // Qt closes every window when the program is asked to end; that is no closing by the
        // user, and the panel is to reopen at the next start.
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) quitting_ = true;
        return QWidget::eventFilter(watched, event);
    }

    void setVisible(bool visible) override {
        // The window manager reads these when it maps the window and drops the workspace when
        // it is withdrawn: written before every showing.
        if (visible && !isVisible()) {
            winId();
            x11::prepareToolWindow(*this);
        }
        QWidget::setVisible(visible);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (event->isAccepted() && !quitting_) director_.windowWillClose();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (isVisible()) director_.saveFrame();
    }

private:
    Director& director_;
    bool quitting_ = false;
};

Director::Director(Defaults& defaults, Prefs& prefs, Engine& engine) : d_(defaults), prefs_(prefs), engine_(engine) {}

Director::~Director() = default;

Director& Director::shared() {
    static Director director(Defaults::shared(), Prefs::shared(), Engine::shared());
    return director;
}

QWidget* Director::panel() const { return panel_.get(); }
DirectorView* Director::view() const { return view_; }
bool Director::open() const { return panel_ && panel_->isVisible(); }

void Director::restore() {
    // Only a stored true reopens it: text, a number or anything else reads as closed.
    if (d_.boolValue(openKey)) show();
}

void Director::show() {
    QElapsedTimer opening;
    opening.start();
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    if (!engine_.target && displays.size() >= 2) {
        engine_.target = displays.front().number;
        engine_.snow.plowScreen = displays.front().number;
        directorTrace(QStringLiteral("target %1").arg(displays.front().number));
        // The picker of a panel made earlier shows the new choice, as its reload button would.
        if (view_) view_->reload();
    }
    const bool first = !panel_;
    if (first) make();
    if (panel_->isMinimized()) panel_->showNormal();
    panel_->show();
    panel_->raise();
    d_.set(openKey, true);
    if (qEnvironmentVariableIsSet("TINDLEWICK_DIRECTOR_TRACE")) {
        // After the turn that lays the panel out and paints it.
        QTimer::singleShot(0, panel_.get(), [opening] {
            directorTrace(QStringLiteral("director opened in %1 ms").arg(opening.elapsed()));
        });
    }
}

void Director::make() {
    panel_ = std::make_unique<Panel>(*this);
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new DirectorView(prefs_, engine_, engine_.displays(), engine_.target, panel_.get());
    layout->addWidget(view_);
    if (qEnvironmentVariableIsSet("TINDLEWICK_DIRECTOR_TRACE")) {
        auto* trace = new ui::ControlTrace(*view_, QStringLiteral("Tindlewick director:"));
        // A scroll moves the controls without moving the view: their places are traced again.
        if (auto* column = qobject_cast<QAbstractScrollArea*>(&view_->column()))
            QObject::connect(column->verticalScrollBar(), &QScrollBar::valueChanged, trace, [trace] { trace->soon(); });
    }

    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const DisplayRecord* on = nullptr;
    std::optional<QPoint> at = savedPlace(d_.value(frameKey), displays);
    if (at) {
        on = displayAt(displays, *at);
    } else if (!displays.empty()) {
        on = displays.size() > 1 ? &displays[1] : &displays.front();
        at = place(displays, size(on));
    }
    const QSize sized = size(on);
    panel_->setFixedSize(sized);
    if (at) panel_->setGeometry(QRect(*at, sized));
}

void Director::windowWillClose() {
    d_.set(openKey, false);
    directorTrace(QStringLiteral("director closed"));
}

void Director::saveFrame() {
    const QPoint at = panel_->geometry().topLeft();
    const std::vector<DisplayRecord> displays = Screens::shared().displays();
    const DisplayRecord* on = displayAt(displays, at + QPoint(panel_->width() / 2, 0));
    if (!on) on = displayAt(displays, at);
    QJsonObject frame{{QStringLiteral("x"), at.x()}, {QStringLiteral("y"), at.y()}};
    if (on) frame.insert(QStringLiteral("display"), on->key);
    if (d_.value(frameKey) != QJsonValue(frame)) d_.set(frameKey, frame);
}

std::optional<QPoint> Director::savedPlace(const QJsonValue& stored, const std::vector<DisplayRecord>& displays) {
    if (!stored.isObject()) return std::nullopt;
    const QJsonObject o = stored.toObject();
    const auto x = coordinate(o.value(QStringLiteral("x"))), y = coordinate(o.value(QStringLiteral("y")));
    const QJsonValue key = o.value(QStringLiteral("display"));
    if (!x || !y || !key.isString()) return std::nullopt;
    for (const DisplayRecord& d : displays) {
        if (d.key != key.toString()) continue;
        // The strip the title bar hangs above: where the user takes hold of the panel.
        const QRectF strip(*x, *y, width, 40);
        if (d.visible.contains(strip)) return QPoint(*x, *y);
    }
    return std::nullopt;
}

std::optional<QPoint> Director::place(const std::vector<DisplayRecord>& displays, QSize size) {
    if (displays.empty()) return std::nullopt;
    // The primary comes first; the first other display wins.
    const DisplayRecord& on = displays.size() > 1 ? displays[1] : displays.front();
    const QPointF centre = on.visible.center();
    const double top = std::max(centre.y() - size.height() / 2.0, on.visible.top() + titleRoom);
    return QPoint(int(std::lround(centre.x() - size.width() / 2.0)), int(std::lround(top)));
}

QSize Director::size(const DisplayRecord* display) {
    int h = height;
    if (display && display->visible.height() > 2 * titleRoom)
        h = std::min(h, int(std::floor(display->visible.height())) - titleRoom);
    return {width, h};
}

} // namespace tw
