#include "platform/x11/X11Screens.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Struts.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QUuid>
#include <cstdlib>
#include <xcb/randr.h>

namespace tw {
namespace {

struct Output {
    std::uint32_t id;
    QString name;
    QByteArray edid;
};

// Every RandR output with its name and EDID, in two round trips.
std::vector<Output> randrOutputs() {
    std::vector<Output> outputs;
    X11Connection* x = X11Connection::shared();
    if (!x) return outputs;
    xcb_connection_t* c = x->connection();
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present) return outputs;

    xcb_randr_get_screen_resources_current_reply_t* res = xcb_randr_get_screen_resources_current_reply(
        c, xcb_randr_get_screen_resources_current(c, x->root()), nullptr);
    if (!res) return outputs;
    const int count = xcb_randr_get_screen_resources_current_outputs_length(res);
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(res);
    std::vector<xcb_randr_get_output_info_cookie_t> infos;
    std::vector<xcb_randr_get_output_property_cookie_t> edids;
    for (int i = 0; i < count; ++i) {
        infos.push_back(xcb_randr_get_output_info(c, ids[i], res->config_timestamp));
        // 128 longs: a base EDID block is 128 bytes, with extension blocks at most 512 here.
        edids.push_back(xcb_randr_get_output_property(c, ids[i], x->edid, XCB_ATOM_ANY, 0, 128, 0, 0));
    }
    for (int i = 0; i < count; ++i) {
        Output out{ids[i], {}, {}};
        bool connected = false;
        if (auto* info = xcb_randr_get_output_info_reply(c, infos[i], nullptr)) {
            connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED && info->crtc != XCB_NONE;
            out.name = QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info)),
                                         xcb_randr_get_output_info_name_length(info));
            std::free(info);
        }
        if (auto* prop = xcb_randr_get_output_property_reply(c, edids[i], nullptr)) {
            if (prop->format == 8)
                out.edid = QByteArray(reinterpret_cast<const char*>(xcb_randr_get_output_property_data(prop)),
                                      xcb_randr_get_output_property_data_length(prop));
            std::free(prop);
        }
        if (connected) outputs.push_back(std::move(out));
    }
    std::free(res);
    return outputs;
}

// A name-based UUID of the EDID bytes: the same monitor gives the same key on every connection,
// whatever port or number it gets.
QString edidKey(const QByteArray& edid) {
    static const QUuid space(QStringLiteral("{6f1c2a7e-3b0d-4e55-9a61-7d2c5e8b4f10}"));
    return QUuid::createUuidV5(space, edid).toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

std::vector<DisplayRecord> X11Screens::displays() const {
    if (kept_) return *kept_;
    std::vector<DisplayRecord> out = read();
    // Kept only while both the screens (Qt hears RandR) and the panels' struts are watched.
    if (context_ && struts_ && struts_->watching()) kept_ = out;
    return out;
}

std::vector<DisplayRecord> X11Screens::read() const {
    std::vector<DisplayRecord> out;
    // Qt's screens are the X server's only on xcb: the offscreen platform that the command-line
    // modes use without a display makes one up, and there is no display behind it.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return out;
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        screens.removeOne(primary);
        screens.prepend(primary);
    }
    const std::vector<Output> outputs = randrOutputs();
    for (int i = 0; i < screens.size(); ++i) {
        QScreen* s = screens[i];
        DisplayRecord d;
        const Output* output = nullptr;
        for (const Output& o : outputs)
            if (o.name == s->name()) output = &o;
        // A server without RandR outputs has screens Qt names itself: number those by their
        // place, which output ids (resource ids, far above) never collide with.
        d.number = output ? output->id : static_cast<std::uint32_t>(i + 1);
        d.key = output && output->edid.size() >= 128 ? edidKey(output->edid) : QString::number(d.number);
        d.frame = s->geometry();
        d.visible = s->availableGeometry();
        d.scale = s->devicePixelRatio();
        d.name = s->model().isEmpty() ? s->name() : s->model();
        d.output = s->name();
        out.push_back(d);
    }
    keepPanelsOff(out);
    return out;
}

void X11Screens::keepPanelsOff(std::vector<DisplayRecord>& displays) {
    // Qt's available geometry is the window manager's one work area, which serves a single
    // display only: with two or more it gives each display whole. The panels' struts say which
    // display each panel takes its space from.
    X11Connection* x = X11Connection::shared();
    std::vector<Strut> struts;
    QSizeF desktop;
    if (!x || !x11::managedStruts(*x, struts, desktop)) return;
    // The struts are in the desktop's pixels; a display keeps its pixel origin and spans its
    // extent in points times its pixel ratio, as Qt places it.
    std::vector<QRectF> pixels;
    pixels.reserve(displays.size());
    for (const DisplayRecord& d : displays) pixels.emplace_back(d.frame.topLeft(), d.frame.size() * d.scale);
    const std::vector<QRectF> visible = visibleFrames(pixels, desktop, struts);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const QPointF origin = pixels[i].topLeft();
        displays[i].visible = QRectF(origin + (visible[i].topLeft() - origin) / displays[i].scale,
                                     visible[i].size() / displays[i].scale);
    }
}

X11Screens::X11Screens() = default;
X11Screens::~X11Screens() = default;

void X11Screens::watch(std::function<void()> changed) {
    watchers_.push_back(std::move(changed));
    if (context_ || !qGuiApp) return;
    context_ = std::make_unique<QObject>();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        for (const DisplayRecord& d : read()) visible_.push_back(d.visible);
        struts_ = std::make_unique<StrutWatch>([this] { panelsChanged(); });
    }
    QObject* ctx = context_.get();
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, ctx, [this](QScreen* s) {
        follow(s);
        report();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, ctx, [this](QScreen*) { report(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, ctx, [this](QScreen*) { report(); });
    for (QScreen* s : QGuiApplication::screens()) follow(s);
}

void X11Screens::follow(QScreen* screen) {
    QObject* ctx = context_.get();
    QObject::connect(screen, &QScreen::geometryChanged, ctx, [this] { report(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, ctx, [this] { report(); });
    // The pixel ratio follows the logical resolution; Qt has no signal for the ratio itself.
    QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, ctx, [this] { report(); });
    QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, ctx, [this] { report(); });
}

void X11Screens::panelsChanged() {
    // Most changes of the managed windows' list (a window opened or closed) leave every visible
    // frame as it was, and the watchers do much on a report.
    kept_.reset();
    std::vector<QRectF> now;
    for (const DisplayRecord& d : displays()) now.push_back(d.visible);
    if (now == visible_) return;
    report();
}

void X11Screens::report() {
    // What was kept is stale from the first signal on, though the watchers hear of it later.
    kept_.reset();
    // One change of the arrangement brings several signals (geometry, then the visible area, per
    // screen); the watchers hear of it once, after all of them.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, context_.get(), [this] {
        pending_ = false;
        kept_.reset();
        visible_.clear();
        for (const DisplayRecord& d : displays()) visible_.push_back(d.visible);
        for (const auto& w : watchers_) w();
    });
}

} // namespace tw
