// A small client for the desktop tests: it opens the window kinds with a known drawing, and reads
// the screen back.
//
//   tw_desktop_probe overlay X Y W H   a full-screen overlay drawing a red square at X Y W H and a
//                                      half-transparent red one of the same size 20 to its right
//   tw_desktop_probe desk X Y W H      a desk panel at X Y W H, green; prints "press X Y" per click
//   tw_desktop_probe desktop RRGGBB    a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP) over the
//                                      whole first display in one flat colour; prints "press X Y"
//                                      per click
//   tw_desktop_probe pixel X Y ...     prints the screen's colour at each point as #rrggbb
//   tw_desktop_probe grab FILE [X Y W H ZOOM]  writes the screen, every display of it (or a part,
//                                      enlarged) to a PNG
//   tw_desktop_probe compositor        prints "running" or "none"
//   tw_desktop_probe tray              prints "tray" while a tray host owns the first screen's
//                                      tray selection, else "none"
//   tw_desktop_probe colourful X Y W H ...  prints, per rectangle, how many of its pixels are
//                                      strongly coloured (saturation and value above one half):
//                                      lit bulbs are, greys, window frames and text are not
//   tw_desktop_probe colourful-every MS N PREFIX X Y W H ...  N reads MS apart, a line each: the
//                                      read's time (ms from the first) and the colourful counts;
//                                      each read kept as PREFIX-K.png unless PREFIX is -
//   tw_desktop_probe white X Y W H ...  prints, per rectangle, how many of its pixels are near
//                                      white (snow)
//   tw_desktop_probe black X Y W H ...  prints, per rectangle, how many of its pixels are black
//                                      (what a clear pixel of a window shows without a compositor)
//   tw_desktop_probe dark X Y W H ...   prints, per rectangle, how many of its pixels are dark
//                                      (every channel below 160): a cut overlay's soft edges shown
//                                      at their alpha's brightness, over a light title bar
//   tw_desktop_probe changed FILE N X Y W H ...  prints, per rectangle, how many of its pixels
//                                      differ from the same pixel of an earlier grab (FILE) by
//                                      more than N in some channel
//   tw_desktop_probe differ BEFORE AFTER N  compares two grabs of one size: prints "none" when no
//                                      pixel differs by more than N in some channel, else "C pixels
//                                      in X Y W H", how many do and the smallest box holding them
//   tw_desktop_probe contrast X Y W H  prints the percentage of the rectangle's pixels that
//                                      differ by more than 64 in some channel from the colour
//                                      beside it (the middle colour of the 6 columns 2 to 7
//                                      pixels to its left, in its rows): how much of an icon
//                                      stands out from its panel
//   tw_desktop_probe plasmashell DIR X,Y,W,H,IMAGE ... [hang]  owns org.kde.plasmashell on the
//                                      session bus with one desktop containment per screen
//                                      rectangle, ids from 1, each showing IMAGE: a reading script
//                                      (one that reads "Image") is answered with a JSON line per
//                                      containment; every other script is written to
//                                      DIR/script-N.js and its "var wanted = [...]" applied;
//                                      with "hang" no script is ever answered
//   tw_desktop_probe rootpattern FILE  sets the root window's picture the conventional way (a
//                                      pixmap kept after the probe exits, named by _XROOTPMAP_ID
//                                      and ESETROOT_PMAP_ID) to a pattern of many colours, and
//                                      writes the pattern to FILE
//   tw_desktop_probe same FILE X Y     prints how many pixels of the screen from X Y differ from
//                                      FILE's
//   tw_desktop_probe rootpixmap ID     points _XROOTPMAP_ID at pixmap ID, whatever it is
//   tw_desktop_probe pixmap ID         prints "alive" while the pixmap exists, else "gone"
//   tw_desktop_probe holdkeys [MS]     grabs the keyboard, as a screen locker does, and prints
//                                      "holding"; lets it go after MS milliseconds (never without
//                                      MS) and prints "released"
//   tw_desktop_probe signals MEMBER TEXT N [TEXT N]...  sends signal MEMBER of the program's
//                                      interface on the session bus N times with each TEXT in turn,
//                                      one after another without waiting, and prints "sent" once
//                                      the bus has them all: a flood no process per signal can make
//
// The window modes print "shown" once the window is on screen and run until they are stopped.
#include "platform/Bus.h"
#include "platform/x11/Compositor.h"
#include "platform/x11/DeskPanel.h"
#include "platform/x11/Overlay.h"
#include "platform/x11/X11.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QRect rectFrom(const QStringList& a, int from) {
    return QRect(a.value(from).toInt(), a.value(from + 1).toInt(), a.value(from + 2).toInt(), a.value(from + 3).toInt());
}

class Desk : public tw::DeskPanel {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 160, 60));
    }
    void mousePressEvent(QMouseEvent* e) override {
        say(QStringLiteral("press %1 %2").arg(e->position().x()).arg(e->position().y()));
    }
};

// What a desktop program puts under everything: a window of the desktop type, one flat colour.
class DesktopWindow : public QWidget {
public:
    explicit DesktopWindow(const QColor& colour) : QWidget(nullptr, Qt::FramelessWindowHint), colour_(colour) {
        setAttribute(Qt::WA_ShowWithoutActivating);
    }
    void setVisible(bool visible) override {
        // The type is read by the window manager when the window is mapped.
        if (visible && !testAttribute(Qt::WA_WState_Created)) {
            winId();
            xcb_connection_t* c = tw::x11::connection();
            const xcb_atom_t type = tw::x11::atom("_NET_WM_WINDOW_TYPE_DESKTOP");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()),
                                tw::x11::atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
            xcb_flush(c);
        }
        QWidget::setVisible(visible);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
    void mousePressEvent(QMouseEvent* e) override {
        say(QStringLiteral("press %1 %2").arg(e->globalPosition().x()).arg(e->globalPosition().y()));
    }

private:
    QColor colour_;
};

// The whole desktop, every display of it, in root coordinates. A screen grabs relative to its
// own origin, so the primary one is asked for the desktop's rectangle from there.
QImage screenImage() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect all = screen->virtualGeometry();
    const QPoint from = all.topLeft() - screen->geometry().topLeft();
    return screen->grabWindow(0, from.x(), from.y(), all.width(), all.height()).toImage();
}

int difference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The pixels of `rect` in which two pictures of one size differ by more than `limit` in some
// channel: how many, and the smallest rectangle holding them all.
struct Change {
    long count = 0;
    QRect box;
};
Change changeBetween(const QImage& before, const QImage& after, int limit, QRect rect) {
    Change change;
    const QRect r = rect.intersected(after.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (difference(after.pixel(x, y), before.pixel(x, y)) > limit) {
                ++change.count;
                change.box |= QRect(x, y, 1, 1);
            }
    return change;
}

// The middle value of each channel of some pixels.
QRgb middle(std::vector<QRgb> pixels) {
    if (pixels.empty()) return qRgb(0, 0, 0);
    int out[3];
    for (int c = 0; c < 3; ++c) {
        std::vector<int> v;
        for (QRgb p : pixels) v.push_back(c == 0 ? qRed(p) : c == 1 ? qGreen(p) : qBlue(p));
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        out[c] = v[v.size() / 2];
    }
    return qRgb(out[0], out[1], out[2]);
}

// For each rectangle X Y W H given from the word `from` on, how many of the shot's pixels in it
// pass `wanted`.
template <class Wanted> std::vector<long> countIn(const QImage& shot, const QStringList& a, int from, Wanted&& wanted) {
    std::vector<long> counts;
    for (int i = from; i + 3 < a.size(); i += 4) {
        const QRect r = rectFrom(a, i).intersected(shot.rect());
        long count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) count += wanted(shot.pixel(x, y)) ? 1 : 0;
        counts.push_back(count);
    }
    return counts;
}

// Prints, for each rectangle X Y W H given from the third word on, how many of the screen's pixels
// in it pass `wanted`.
template <class Wanted> void countPerRectangle(const QStringList& a, Wanted&& wanted) {
    const QImage shot = screenImage().convertToFormat(QImage::Format_RGB32);
    for (long count : countIn(shot, a, 2, wanted)) say(QString::number(count));
}

bool isColourful(QRgb p) {
    const QColor c = QColor::fromRgb(p);
    return c.hsvSaturationF() > 0.5f && c.valueF() > 0.5f;
}

} // namespace

// The Plasma shell's scripting call, as far as the wallpaper store uses it.
class PlasmaStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    struct Desktop {
        int id;
        QRect screen;
        QString image;
        QJsonValue fill;
    };
    PlasmaStandIn(QString dir, std::vector<Desktop> desktops, bool hang)
        : dir_(std::move(dir)), desktops_(std::move(desktops)), hang_(hang) {}

public Q_SLOTS:
    QString evaluateScript(const QString& script, const QDBusMessage& message) {
        if (hang_) {
            // Never answered: the caller's timeout is what ends its wait.
            message.setDelayedReply(true);
            return {};
        }
        QString out;
        if (script.contains(QLatin1String("readConfig(\"Image\")"))) {
            for (int i = 0; i < int(desktops_.size()); ++i) {
                const Desktop& d = desktops_[std::size_t(i)];
                const QJsonObject line{{"id", d.id}, {"screen", i}, {"x", d.screen.x()}, {"y", d.screen.y()},
                                       {"width", d.screen.width()}, {"height", d.screen.height()},
                                       {"plugin", "org.kde.image"}, {"image", d.image}, {"fill", d.fill}};
                out += QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
            }
            return out;
        }
        QFile record(QStringLiteral("%1/script-%2.js").arg(dir_).arg(++written_));
        if (record.open(QIODevice::WriteOnly)) record.write(script.toUtf8());
        const QRegularExpression line(QStringLiteral("^var wanted = (.*);$"), QRegularExpression::MultilineOption);
        const QJsonArray wanted = QJsonDocument::fromJson(line.match(script).captured(1).toUtf8()).array();
        for (const QJsonValue& w : wanted)
            for (Desktop& d : desktops_)
                if (d.id == w[QLatin1String("id")].toInt()) {
                    d.image = w[QLatin1String("image")].toString();
                    if (w.toObject().contains(QLatin1String("fill"))) d.fill = w[QLatin1String("fill")];
                }
        return out;
    }

private:
    QString dir_;
    std::vector<Desktop> desktops_;
    bool hang_;
    int written_ = 0;
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);

    if (mode == QLatin1String("pixel")) {
        const QImage shot = screenImage();
        for (int i = 2; i + 1 < a.size(); i += 2) say(shot.pixelColor(a[i].toInt(), a[i + 1].toInt()).name());
        return 0;
    }
    if (mode == QLatin1String("grab")) {
        QImage shot = screenImage();
        if (a.size() >= 7) {
            shot = shot.copy(rectFrom(a, 3));
            const int zoom = std::max(1, a.value(7).toInt());
            shot = shot.scaled(shot.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        // A PNG whatever the name ends with: a name without a known suffix would write nothing.
        return shot.save(a.value(2), "PNG") ? 0 : 1;
    }
    if (mode == QLatin1String("colourful")) {
        countPerRectangle(a, isColourful);
        return 0;
    }
    // N reads of the screen MS apart in one process, for what moves faster than a process per
    // read could follow on a busy machine: a line per read, its time in ms from the first read
    // and then the colourful count of each rectangle; each read also kept as PREFIX-K.png (K
    // from 1) unless PREFIX is "-".
    if (mode == QLatin1String("colourful-every")) {
        const int every = a.value(2).toInt(), n = a.value(3).toInt();
        const QString prefix = a.value(4);
        QElapsedTimer clock;
        clock.start();
        for (int k = 1; k <= n; ++k) {
            const qint64 due = qint64(k - 1) * every;
            if (clock.elapsed() < due) QThread::msleep(static_cast<unsigned long>(due - clock.elapsed()));
            const qint64 at = clock.elapsed();
            const QImage shot = screenImage().convertToFormat(QImage::Format_RGB32);
            QString line = QString::number(at);
            for (long count : countIn(shot, a, 5, isColourful)) line += QLatin1Char(' ') + QString::number(count);
            say(line);
            if (prefix != QLatin1String("-")) shot.save(QStringLiteral("%1-%2.png").arg(prefix).arg(k));
        }
        return 0;
    }
    // Snow's pixels: near white and all but grey (every channel above 200, within 40 of each
    // other), which neither the bare desktop, the xterms' grey nor the panel shows.
    if (mode == QLatin1String("white")) {
        countPerRectangle(a, [](QRgb p) {
            const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
            return low > 200 && std::max({qRed(p), qGreen(p), qBlue(p)}) - low < 40;
        });
        return 0;
    }
    if (mode == QLatin1String("black")) {
        countPerRectangle(a, [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 12; });
        return 0;
    }
    if (mode == QLatin1String("dark")) {
        countPerRectangle(a, [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) < 160; });
        return 0;
    }
    if (mode == QLatin1String("changed")) {
        const QImage before = QImage(a.value(2)).convertToFormat(QImage::Format_RGB32);
        const QImage shot = screenImage().convertToFormat(QImage::Format_RGB32);
        if (before.size() != shot.size()) return 1;
        const int limit = a.value(3).toInt();
        for (int i = 4; i + 3 < a.size(); i += 4) say(QString::number(changeBetween(before, shot, limit, rectFrom(a, i)).count));
        return 0;
    }
    if (mode == QLatin1String("differ")) {
        const QImage before = QImage(a.value(2)).convertToFormat(QImage::Format_RGB32);
        const QImage after = QImage(a.value(3)).convertToFormat(QImage::Format_RGB32);
        if (before.isNull() || before.size() != after.size()) return 1;
        const Change change = changeBetween(before, after, a.value(4).toInt(), before.rect());
        const QRect& b = change.box;
        say(change.count == 0 ? QStringLiteral("none")
                              : QStringLiteral("%1 pixels in %2 %3 %4 %5").arg(change.count).arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height()));
        return 0;
    }
    if (mode == QLatin1String("contrast")) {
        const QImage shot = screenImage().convertToFormat(QImage::Format_RGB32);
        const QRect r = rectFrom(a, 2).intersected(shot.rect());
        std::vector<QRgb> beside;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() - 7; x <= r.left() - 2; ++x)
                if (shot.rect().contains(x, y)) beside.push_back(shot.pixel(x, y));
        const QRgb panel = middle(beside);
        long count = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) count += difference(shot.pixel(x, y), panel) > 64;
        say(QString::number(r.isEmpty() ? 0 : 100 * count / (long(r.width()) * r.height())));
        return 0;
    }
    if (mode == QLatin1String("compositor")) {
        say(tw::Compositor::shared().running() ? QStringLiteral("running") : QStringLiteral("none"));
        return 0;
    }

    if (mode == QLatin1String("tray")) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const char* name = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::strlen(name), name), nullptr);
        xcb_get_selection_owner_reply_t* owner =
            atom && atom->atom ? xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr) : nullptr;
        say(owner && owner->owner ? QStringLiteral("tray") : QStringLiteral("none"));
        std::free(owner);
        std::free(atom);
        xcb_disconnect(c);
        return 0;
    }

    QObject::connect(&tw::Compositor::shared(), &tw::Compositor::changed,
                     [](bool running) { say(running ? QStringLiteral("compositor running") : QStringLiteral("compositor none")); });

    if (mode == QLatin1String("overlay")) {
        const QRect square = rectFrom(a, 2);
        const QRect glass = square.translated(square.width() + 20, 0);
        auto* overlay = new tw::Overlay(QGuiApplication::primaryScreen()->geometry());
        overlay->setWindowTitle(QStringLiteral("tindlewick probe overlay"));
        overlay->paint = [square, glass](QPainter& p, const QRegion&) {
            p.fillRect(square, QColor(220, 30, 40));
            p.fillRect(glass, QColor(220, 30, 40, 128));
        };
        overlay->setShapes(QRegion(square).united(glass));
        overlay->show();
        QTimer::singleShot(300, [] { say(QStringLiteral("shown")); });
        return app.exec();
    }
    if (mode == QLatin1String("desk")) {
        auto* desk = new Desk;
        desk->setWindowTitle(QStringLiteral("tindlewick probe desk"));
        desk->setGeometry(rectFrom(a, 2));
        desk->show();
        QTimer::singleShot(300, [] { say(QStringLiteral("shown")); });
        return app.exec();
    }
    if (mode == QLatin1String("desktop")) {
        auto* desktop = new DesktopWindow(QColor(QLatin1Char('#') + a.value(2)));
        desktop->setWindowTitle(QStringLiteral("tindlewick probe desktop"));
        desktop->setGeometry(QGuiApplication::primaryScreen()->geometry());
        desktop->show();
        QTimer::singleShot(300, [] { say(QStringLiteral("shown")); });
        return app.exec();
    }
    if (mode == QLatin1String("rootpattern")) {
        // Colours that change from pixel to pixel in both directions, so any shift or scaling shows.
        const QSize size = QGuiApplication::primaryScreen()->virtualGeometry().size();
        QImage pattern(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) pattern.setPixel(x, y, qRgb(x % 251, y % 241, (x / 7 + y / 5) % 256));
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        xcb_create_pixmap(c, s->root_depth, pixmap, s->root, size.width(), size.height());
        xcb_create_gc(c, gc, pixmap, 0, nullptr);
        for (int y = 0; y < size.height(); y += 64) {
            const int n = std::min(64, size.height() - y);
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, size.width(), n, 0, y, 0, s->root_depth,
                          pattern.bytesPerLine() * n, pattern.constScanLine(y));
        }
        auto intern = [c](const char* name) {
            xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
            const xcb_atom_t a = r ? r->atom : 0;
            std::free(r);
            return a;
        };
        for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, intern(name), XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        xcb_change_window_attributes(c, s->root, XCB_CW_BACK_PIXMAP, &pixmap);
        xcb_clear_area(c, 0, s->root, 0, 0, 0, 0);
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
        say(QString::number(pixmap));
        return pattern.save(a.value(2)) ? 0 : 1;
    }
    if (mode == QLatin1String("same")) {
        const QImage want = QImage(a.value(2)).convertToFormat(QImage::Format_RGB32);
        const QImage shot = screenImage().convertToFormat(QImage::Format_RGB32);
        if (want.isNull()) return 1;
        const QPoint at(a.value(3).toInt(), a.value(4).toInt());
        long differ = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                if (!shot.rect().contains(at + QPoint(x, y)) || (shot.pixel(at + QPoint(x, y)) & 0xffffff) != (want.pixel(x, y) & 0xffffff)) ++differ;
        say(QString::number(differ));
        return 0;
    }
    if (mode == QLatin1String("plasmashell")) {
        std::vector<PlasmaStandIn::Desktop> desktops;
        bool hang = false;
        for (int i = 3; i < a.size(); ++i) {
            if (a[i] == QLatin1String("hang")) {
                hang = true;
                continue;
            }
            const QStringList f = a[i].split(QLatin1Char(','));
            if (f.size() < 5) return 2;
            desktops.push_back({int(desktops.size()) + 1, QRect(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()),
                                f.mid(4).join(QLatin1Char(',')), QJsonValue(6)});
        }
        PlasmaStandIn shell(a.value(2), std::move(desktops), hang);
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/PlasmaShell"), &shell, QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.kde.plasmashell")))
            return 1;
        say(QStringLiteral("ready"));
        return app.exec();
    }
    if (mode == QLatin1String("rootpixmap")) {
        xcb_connection_t* c = tw::x11::connection();
        const std::uint32_t id = a.value(2).toUInt(nullptr, 0);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, tw::x11::root(), tw::x11::atom("_XROOTPMAP_ID"), XCB_ATOM_PIXMAP, 32, 1, &id);
        xcb_flush(c);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return 0;
    }
    if (mode == QLatin1String("pixmap")) {
        xcb_connection_t* c = tw::x11::connection();
        xcb_generic_error_t* error = nullptr;
        xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, a.value(2).toUInt()), &error);
        say(r ? QStringLiteral("alive") : QStringLiteral("gone"));
        std::free(r);
        std::free(error);
        return 0;
    }
    if (mode == QLatin1String("holdkeys")) {
        xcb_connection_t* c = tw::x11::connection();
        // Another client may hold it for a moment (a click's implicit grab is the pointer's only).
        for (int i = 0;; ++i) {
            xcb_grab_keyboard_reply_t* r = xcb_grab_keyboard_reply(
                c, xcb_grab_keyboard(c, 0, tw::x11::root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                nullptr);
            const bool held = r && r->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(r);
            if (held) break;
            if (i == 100) return 1;
            QThread::msleep(20);
        }
        say(QStringLiteral("holding"));
        if (a.size() < 3) return app.exec();
        QTimer::singleShot(a.value(2).toInt(), [c] {
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
            xcb_flush(c);
            say(QStringLiteral("released"));
        });
        return app.exec();
    }
    if (mode == QLatin1String("signals")) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || a.size() < 5) return 1;
        const QString interface = QString::fromLatin1(tw::Bus::interface);
        for (int i = 3; i + 1 < a.size(); i += 2) {
            const int n = a[i + 1].toInt();
            for (int k = 0; k < n; ++k) {
                QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), interface, a[2]);
                signal << a[i];
                if (!bus.send(signal)) return 1;
            }
        }
        // The bus answers a call after it has taken every message sent before it.
        const QString daemon = QStringLiteral("org.freedesktop.DBus");
        const QDBusMessage reply =
            bus.call(QDBusMessage::createMethodCall(daemon, QStringLiteral("/org/freedesktop/DBus"), daemon, QStringLiteral("GetId")));
        if (reply.type() != QDBusMessage::ReplyMessage) return 1;
        say(QStringLiteral("sent"));
        return 0;
    }
    std::fprintf(stderr, "usage: tw_desktop_probe overlay|desk|desktop|pixel|grab|colourful|changed|contrast|compositor ...\n");
    return 2;
}

#include "Probe.moc"
