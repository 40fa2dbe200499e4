#include "platform/x11/RootPicture.h"

#include "platform/Log.h"
#include "platform/MainQueue.h"
#include "platform/x11/X11.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Reply.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace tw {

namespace {

// Bounds on what the record property may hold: far above what a few displays need.
constexpr qsizetype maxRecordBytes = 64 * 1024;
constexpr qsizetype maxKeyLength = 256;
constexpr qsizetype maxPathLength = 4096;
constexpr std::size_t maxFiles = 64;
// The most `_NET_CLIENT_LIST` entries looked at for a desktop window.
constexpr std::uint32_t maxClients = 4096;
// Enough for the largest prepared picture (2^26 pixels at four bytes) with room to spare.
constexpr int readLimitMB = 512;

const char* const recordAtom = "_TINDLEWICK_WALLPAPERS";

using x11::atom;

// The pixmap a root property names, or 0 when it is absent, of another type or not one item.
std::uint32_t rootPixmap(xcb_connection_t* c, xcb_window_t root, const char* name) {
    bool gone = false;
    auto r = x11::property(c, xcb_get_property(c, 0, root, atom(c, name), XCB_ATOM_PIXMAP, 0, 1), gone);
    if (!r || r->format != 32 || r->type != XCB_ATOM_PIXMAP || xcb_get_property_value_length(r.get()) != 4) return 0;
    std::uint32_t id = 0;
    std::memcpy(&id, xcb_get_property_value(r.get()), 4);
    return id;
}

// Whether a window of the desktop type (a file manager drawing the desktop) hides the root.
bool desktopWindowCovers(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    bool gone = false;
    auto list = x11::property(c, xcb_get_property(c, 0, x.root(), atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, maxClients), gone);
    if (!list || list->format != 32) return false;
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    const std::uint32_t type = atom(c, "_NET_WM_WINDOW_TYPE"), desktop = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    for (int i = 0; i < count; ++i) {
        bool lost = false;
        auto types = x11::property(c, xcb_get_property(c, 0, windows[i], type, XCB_ATOM_ATOM, 0, 32), lost);
        if (!types || types->format != 32) continue;
        const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(types.get()));
        const int n = xcb_get_property_value_length(types.get()) / 4;
        if (std::find(atoms, atoms + n, desktop) == atoms + n) continue;
        xcb_generic_error_t* error = nullptr;
        auto attributes = x11::take(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, windows[i]), &error), error);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE) return true;
    }
    return false;
}

// The screen's pixel layout, when it is the one the pictures are made in: 32 bits a pixel,
// least significant byte first, depth 24 or 32 (what QImage::Format_RGB32 holds).
std::optional<QString> unusableFormat(xcb_connection_t* c, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return QStringLiteral("the X server's pixels are most significant byte first");
    if (depth != 24 && depth != 32) return QStringLiteral("the screen's depth is %1 bits").arg(depth);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth) return it.data->bits_per_pixel == 32 ? std::nullopt : std::optional(QStringLiteral("the screen has %1 bits a pixel").arg(it.data->bits_per_pixel));
    return QStringLiteral("the X server names no pixel format for depth %1").arg(depth);
}

std::optional<QString> localFile(const QString& path) {
    if (path.startsWith(QLatin1String("file:"))) {
        const QUrl url(path);
        if (!url.isLocalFile()) return std::nullopt;
        return url.toLocalFile();
    }
    if (!QDir::isAbsolutePath(path)) return std::nullopt;
    return path;
}

// `image` drawn to fill `target`, centred and cropped (a file made for another size).
void fill(QPainter& p, const QRect& target, const QImage& image) {
    if (image.size() == target.size()) return p.drawImage(target.topLeft(), image);
    const double scale = std::max(double(target.width()) / image.width(), double(target.height()) / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(), shown.height());
    p.drawImage(QRectF(target), image, source);
}

struct Made {
    std::uint32_t pixmap = 0;
    QString error;
};

// What the upload thread composes: each display's file in its rectangle of the screen.
struct Part {
    QRect rect;
    QString file;
    bool asked; // asked for: a file that cannot be read fails the set; others are left black
};

// Whether every request sent so far was carried out without an error. The answer comes once the
// server has done all of them, so it also waits for the work they asked of it.
bool sync(xcb_connection_t* c) {
    xcb_generic_error_t* error = nullptr;
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), &error));
    bool failed = error != nullptr || xcb_connection_has_error(c);
    std::free(error);
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
        if (e->response_type == 0) failed = true;
        std::free(e);
    }
    return !failed;
}

// Returns once the server has answered at once for about 40 ms, or after at most 300 ms. A
// compositor repaints the whole screen from a new root picture, starting a few milliseconds
// after the properties change (later on a busy machine) and taking requests of several
// milliseconds each at 4K; a round trip the main thread makes meanwhile waits for the request
// under way.
void awaitQuiet(xcb_connection_t* c) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + 300ms;
    int quiet = 0;
    while (quiet < 20 && Clock::now() < until) {
        std::this_thread::sleep_for(2ms);
        const auto asked = Clock::now();
        sync(c);
        if (xcb_connection_has_error(c)) return;
        quiet = Clock::now() - asked < 1ms ? quiet + 1 : 0;
    }
}

// The screen's picture composed from the files and uploaded to a pixmap of the connection's own.
Made uploadPixmap(xcb_connection_t* c, xcb_window_t root, QSize screen, std::uint8_t depth, const std::vector<Part>& parts) {
    QImage picture(screen, QImage::Format_RGB32);
    picture.fill(Qt::black);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Part& part : parts) {
            QImageReader reader(part.file);
            reader.setAllocationLimit(readLimitMB);
            const QImage image = reader.read();
            if (image.isNull() && part.asked) return {0, QStringLiteral("couldn't read %1: %2").arg(part.file, reader.errorString())};
            if (!image.isNull()) fill(p, part.rect, image);
        }
    }
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_create_pixmap_checked(c, depth, pixmap, root, screen.width(), screen.height()));
    if (error) {
        std::free(error);
        return {0, QStringLiteral("the X server made no pixmap of %1 by %2").arg(screen.width()).arg(screen.height())};
    }
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Strips that fit in one request, with room for the request's own header.
    const std::size_t maxBytes = xcb_get_maximum_request_length(c) * 4 - 64;
    const int stride = picture.bytesPerLine();
    const int rows = std::max(1, int(maxBytes / stride));
    for (int y = 0; y < screen.height(); y += rows) {
        const int n = std::min(rows, screen.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, screen.width(), n, 0, y, 0, depth, stride * n, picture.constScanLine(y));
    }
    xcb_free_gc(c, gc);
    if (!sync(c)) {
        xcb_free_pixmap(c, pixmap);
        return {0, QStringLiteral("the X server refused the picture's upload")};
    }
    return {pixmap, {}};
}

// On the upload thread, on a connection of its own: the picture made, kept after the connection
// closes, and named as the root's picture. The whole set is done here and waited for, so the
// main thread meets no server still busy with the upload or with repainting the root: its next
// round trip would wait for both (tens of milliseconds at 4K).
Made showPixmap(xcb_window_t root, QSize screen, std::uint8_t depth, const std::vector<Part>& parts, RootRecord record) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return {0, QStringLiteral("no connection to the X server")};
    }
    const Made made = uploadPixmap(c, root, screen, depth, parts);
    if (!made.pixmap) {
        xcb_disconnect(c);
        return made;
    }
    xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    // The old picture is freed only when its setter said it may be: otherwise its client may be
    // alive, and killing its resources would end it.
    const std::uint32_t old = rootPixmap(c, root, "_XROOTPMAP_ID");
    if (old && old != made.pixmap && old == rootPixmap(c, root, "ESETROOT_PMAP_ID")) xcb_kill_client(c, old);
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &made.pixmap);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, name), XCB_ATOM_PIXMAP, 32, 1, &made.pixmap);
    record.pixmap = made.pixmap;
    const QByteArray bytes = encodeRootRecord(record);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom(c, recordAtom), atom(c, "UTF8_STRING"), 8, bytes.size(), bytes.constData());
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    // Answered once the server has repainted the root. Freeing the old pixmap may fail harmlessly
    // (another client freed it first), so errors here change nothing.
    sync(c);
    awaitQuiet(c);
    awaitQuiet(c);
    xcb_disconnect(c);
    return made;
}

QThreadPool& uploads() {
    // One thread, so pictures reach the root in the order they were asked for.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// A copy of `rect` of the pixmap, within what it holds; nothing when it is gone or unusable.
std::optional<QImage> copyPixmap(xcb_connection_t* c, std::uint32_t pixmap, QRect rect) {
    xcb_generic_error_t* error = nullptr;
    auto geometry = x11::take(xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), &error), error);
    if (!geometry || unusableFormat(c, geometry->depth)) return std::nullopt;
    const QRect within = rect.intersected(QRect(0, 0, geometry->width, geometry->height));
    QImage image(rect.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    if (within.isEmpty()) return image;
    // Strips of about 4 MB, so no one reply grows with the display.
    const int rows = std::max(1, (4 << 20) / (within.width() * 4));
    for (int y = within.top(); y <= within.bottom(); y += rows) {
        const int n = std::min(rows, within.bottom() + 1 - y);
        auto r = x11::take(xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, within.left(), y, within.width(), n, ~0u), &error), error);
        if (!r) return std::nullopt;
        const auto* data = xcb_get_image_data(r.get());
        const int length = xcb_get_image_data_length(r.get());
        const int stride = within.width() * 4;
        if (length < stride * n) return std::nullopt;
        for (int row = 0; row < n; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y + row - rect.top())) + (within.left() - rect.left());
            std::memcpy(out, data + row * stride, stride);
            for (int i = 0; i < within.width(); ++i) out[i] |= 0xff000000u;
        }
    }
    return image;
}

// On the upload thread: `rect` of the pixmap written to `file`, on a connection of its own. Runs
// before any upload asked for after it, so the pixmap is still there to copy.
void keepCopy(std::uint32_t pixmap, QRect rect, const QString& file) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto image = xcb_connection_has_error(c) ? std::nullopt : copyPixmap(c, pixmap, rect);
    xcb_disconnect(c);
    if (!image) return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !image->save(&out, "PNG") || !out.commit())
        logLine(QStringLiteral("couldn't keep a copy of the desktop's picture: ") + out.errorString());
}

} // namespace

QByteArray encodeRootRecord(const RootRecord& record) {
    QJsonObject files;
    for (const auto& [key, file] : record.files) files.insert(key, file);
    return QJsonDocument(QJsonObject{{"pixmap", double(record.pixmap)}, {"files", files}}).toJson(QJsonDocument::Compact);
}

std::optional<RootRecord> decodeRootRecord(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > std::size_t(maxRecordBytes)) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const double pixmap = o.value("pixmap").toDouble(-1);
    if (!(pixmap >= 1 && pixmap <= 0xffffffffu) || std::floor(pixmap) != pixmap || !o.value("files").isObject()) return std::nullopt;
    RootRecord record;
    record.pixmap = std::uint32_t(pixmap);
    const QJsonObject files = o.value("files").toObject();
    for (auto it = files.begin(); it != files.end() && record.files.size() < maxFiles; ++it) {
        const QString key = it.key(), path = it.value().toString();
        if (key.isEmpty() || key.size() > maxKeyLength || path.size() > maxPathLength || path.contains(QChar(0))) continue;
        if (!QDir::isAbsolutePath(path)) continue;
        record.files.emplace(key, path);
    }
    return record;
}

QRect rootPixels(const DisplayRecord& display) {
    // X11 keeps each display's pixel origin; only its extent is in points.
    const double scale = std::isfinite(display.scale) && display.scale > 0 ? display.scale : 1.0;
    return QRect(int(std::lround(display.frame.x())), int(std::lround(display.frame.y())),
                 int(std::lround(display.frame.width() * scale)), int(std::lround(display.frame.height() * scale)));
}

RootWindowPicture::RootWindowPicture(QString copies) : copies_(std::move(copies)) {}

bool RootWindowPicture::available() { return X11Connection::shared() != nullptr; }

std::optional<RootRecord> RootWindowPicture::ours() const {
    X11Connection* x = X11Connection::shared();
    if (!x) return std::nullopt;
    xcb_connection_t* c = x->connection();
    bool gone = false;
    auto r = x11::property(c, xcb_get_property(c, 0, x->root(), atom(c, recordAtom), XCB_ATOM_ANY, 0, maxRecordBytes / 4), gone);
    if (!r || r->format != 8) return std::nullopt;
    const auto value = x11::valueOf(r.get());
    auto record = decodeRootRecord(value.bytes);
    if (!record || record->pixmap != rootPixmap(c, x->root(), "_XROOTPMAP_ID")) return std::nullopt;
    return record;
}

std::optional<RootWindowPicture::Theirs> RootWindowPicture::theirs(const DisplayRecord& display) const {
    X11Connection* x = X11Connection::shared();
    if (!x) return std::nullopt;
    const std::uint32_t pixmap = rootPixmap(x->connection(), x->root(), "_XROOTPMAP_ID");
    if (!pixmap) return std::nullopt;
    // A pixmap that no longer exists (its client ended without keeping it) shows nothing.
    xcb_generic_error_t* error = nullptr;
    if (!x11::take(xcb_get_geometry_reply(x->connection(), xcb_get_geometry(x->connection(), pixmap), &error), error))
        return std::nullopt;
    QString key = display.key;
    key.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_"));
    return Theirs{pixmap, copies_ + QStringLiteral("/root-%1-%2.png").arg(pixmap).arg(key.left(64))};
}

std::optional<StoredPicture> RootWindowPicture::shown(const DisplayRecord& display) const {
    if (const auto record = ours()) {
        const auto it = record->files.find(display.key);
        if (it != record->files.end()) return StoredPicture{it->second, QJsonValue(), store()};
    }
    // Named by the copy `keep` would make: asking what shows copies nothing.
    const auto user = theirs(display);
    if (!user) return std::nullopt;
    return StoredPicture{user->copy, QJsonValue(), store()};
}

std::optional<StoredPicture> RootWindowPicture::keep(const DisplayRecord& display) {
    if (ours()) return shown(display);
    const auto user = theirs(display);
    if (!user) return std::nullopt;
    // Reading and encoding a display's worth of pixels takes a while: the upload thread does it,
    // once per pixmap and display.
    if (!QFileInfo(user->copy).isFile() && copying_.insert(user->copy).second)
        uploads().start([pixmap = user->pixmap, rect = rootPixels(display), copy = user->copy] { keepCopy(pixmap, rect, copy); });
    return StoredPicture{user->copy, QJsonValue(), store()};
}

bool RootWindowPicture::isCopy(const QString& file) const {
    return QFileInfo(file).absolutePath() == QDir(copies_).absolutePath();
}

void RootWindowPicture::forget(const StoredPicture& picture) {
    const auto file = localFile(picture.path);
    if (!file || !isCopy(*file)) return;
    // Asked of the upload thread, so a copy still being written is removed after it.
    uploads().start([file = *file] { QFile::remove(file); });
    copying_.erase(*file);
}

std::set<QString> RootWindowPicture::referenced() const {
    std::set<QString> files;
    if (const auto record = ours())
        for (const auto& [key, file] : record->files) files.insert(file);
    return files;
}

void RootWindowPicture::set(const DisplayRecord& display, const QString& file, Done done) {
    want(display, file, std::move(done), false);
}

void RootWindowPicture::putBack(const DisplayRecord& display, const StoredPicture& picture, Done done) {
    const auto file = localFile(picture.path);
    if (!file) return done(QStringLiteral("the saved picture is no local file: ") + picture.path.left(200));
    want(display, *file, std::move(done), isCopy(*file));
}

void RootWindowPicture::want(const DisplayRecord& display, const QString& file, Done done, bool copy) {
    wanted_.push_back({display.key, file, std::move(done), copy});
    if (scheduled_) return;
    // The sets of one turn of the main loop (one per display) become one picture.
    scheduled_ = true;
    MainQueue::shared().async([this] { upload(); });
}

void RootWindowPicture::upload() {
    scheduled_ = false;
    auto batch = std::make_shared<std::vector<Wanted>>(std::move(wanted_));
    wanted_.clear();
    auto fail = [batch](const QString& why) {
        for (Wanted& w : *batch) w.done(why);
    };
    X11Connection* x = X11Connection::shared();
    if (!x) return fail(QStringLiteral("there is no X server"));
    if (desktopWindowCovers(*x)) return fail(QStringLiteral("a desktop window covers the root window, so its picture would not show"));
    xcb_connection_t* c = x->connection();
    const xcb_screen_t* s = nullptr;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == x->root()) s = it.data;
    if (!s) return fail(QStringLiteral("the X screen is gone"));
    if (auto why = unusableFormat(c, s->root_depth)) return fail(*why);

    RootRecord record;
    std::vector<Part> parts;
    for (const DisplayRecord& d : Screens::shared().displays()) {
        auto w = std::find_if(batch->rbegin(), batch->rend(), [&](const Wanted& w) { return w.key == d.key; });
        QString file;
        if (w != batch->rend()) file = w->file;
        else if (const auto shownNow = shown(d)) file = localFile(shownNow->path).value_or(QString());
        if (file.isEmpty()) continue;
        record.files[d.key] = file;
        parts.push_back({rootPixels(d), file, w != batch->rend()});
    }
    const QSize screen(s->width_in_pixels, s->height_in_pixels);
    const std::uint8_t depth = s->root_depth;
    const xcb_window_t root = x->root();
    uploads().start([this, batch, record, parts, root, screen, depth] {
        const Made made = showPixmap(root, screen, depth, parts, record);
        MainQueue::shared().async([this, batch, made] {
            if (!made.pixmap) {
                for (Wanted& w : *batch) w.done(made.error);
                return;
            }
            for (Wanted& w : *batch) {
                // The user's picture shows again from our pixmap: its copy has done its work.
                if (w.copy) {
                    QFile::remove(w.file);
                    copying_.erase(w.file);
                }
                w.done(std::nullopt);
            }
        });
    });
}

} // namespace tw
