// The stage's three scenes: what stands still (cached by the stage) and what moves each tick.
#include "app/SplitMix.h"
#include "cabin/CabinView.h"
#include "platform/Clock.h"
#include "elf/ElfArt.h"
#include "elf/ElfStore.h"
#include "tour/Art.h"
#include "tour/Stage.h"
#include "toys/SnowmanView.h"
#include "wallpapers/Wallpapers.h"

#include <cmath>
#include <cstdint>
#include <map>

namespace tw {

namespace {

constexpr double macScale(double h) { return std::max((h - 28) / 272, 0.5); }

// The desk scene's row of things along the bottom, with the cards at the top right.
struct DeskRow {
    double k;
    std::optional<QRectF> record, cabin, elf, snowman, cards;
};

// The cabin scene view's layout size and its scale in the row.
constexpr QSizeF cabinLayout(CabinView::sceneWidth, CabinView::sceneHeight);
constexpr double cabinScale = 0.62;

DeskRow deskRow(QSizeF size, const DeskThings& things) {
    const double W = size.width(), H = size.height();
    const double k = macScale(H);
    DeskRow row{k, {}, {}, {}, {}, {}};
    const QSizeF player = MiniRecordPlayer::size(k);
    const QSizeF cabin = cabinLayout * cabinScale * k;
    // The elf stands at the cabin's right, overlapping it by 16k: the pair takes the cabin's
    // width and the elf's less that overlap.
    const double elfW = 54 * k, elfH = 77 * k, overlap = 16 * k;
    struct Item {
        std::optional<QRectF>* slot;
        double w, h, bottomPad;
    };
    // Widths and bottom paddings in the row's order.
    std::vector<Item> items;
    if (things.record) items.push_back({&row.record, player.width(), player.height(), 8 * k});
    if (things.cabin) items.push_back({&row.cabin, cabin.width() + elfW - overlap, std::max(cabin.height(), elfH + 4 * k), 0});
    if (things.snowman) items.push_back({&row.snowman, 110 * k, 146 * k, -6 * k});
    double total = 0;
    for (std::size_t i = 0; i < items.size(); ++i) total += items[i].w + (i ? 24 * k : 0);
    double x = (W - total) / 2;
    const double bottom = H - 10 * k;
    for (Item& item : items) {
        *item.slot = QRectF(x, bottom - item.bottomPad - item.h, item.w, item.h);
        x += item.w + 24 * k;
    }
    if (row.cabin) {
        const QRectF pair = *row.cabin;
        row.cabin = QRectF(pair.left(), pair.bottom() - cabin.height(), cabin.width(), cabin.height());
        row.elf = QRectF(pair.left() + cabin.width() - overlap, pair.bottom() - 4 * k - elfH, elfW, elfH);
    }
    if (things.notes || things.clock || things.advent) {
        const double w = MiniCards::width(things, k);
        row.cards = QRectF(W - 22 - w, 28 + 14 * k + 29 * k - 29 * k, w, 58 * k);
    }
    return row;
}

// The stage's cabin at its frozen moment in the elf's look, drawn once per size and look.
const QImage& cabinPicture(QSizeF points, double scale, const ElfLook& look) {
    static QImage picture;
    static QSizeF drawnSize;
    static double drawnScale = 0;
    static ElfLook drawnLook;
    if (picture.isNull() || drawnSize != points || drawnScale != scale || !(drawnLook == look)) {
        ElfLife::World evening;
        evening.hour = 20;
        CabinView view(StageCast::life(), look, true, false, CabinView::Frozen{40, evening});
        view.resize(cabinLayout.toSize());
        picture = view.picture(points, scale);
        picture.setDevicePixelRatio(scale);
        drawnSize = points;
        drawnScale = scale;
        drawnLook = look;
    }
    return picture;
}

// The desk snowman of the stage, drawn once per size.
const QImage& snowmanPicture(double k, double scale) {
    static QImage picture;
    static double key = -1;
    const double want = 0.5 * k * scale;
    if (key != want) {
        SnowmanView view(StageCast::snowman());
        view.resize(220, 292);
        picture = view.picture(want);
        key = want;
    }
    return picture;
}

ElfPose elfPose(double t) {
    ElfPose pose;
    pose.armRight = 2.35 + 0.3 * std::sin(7 * t);
    pose.bob = 0.8;
    pose.mouth = 1;
    return pose;
}

// The waving elf, his arm in one of 24 places along its swing: each drawn once for the look and
// size and then copied, as the elf painted afresh 24 times a second would cost most of a tick.
void drawElf(QPainter& p, const QRectF& r, double t) {
    constexpr int steps = 24;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    const double swing = std::sin(7 * t);
    const int i = std::clamp(int(std::lround((swing + 1) / 2 * (steps - 1))), 0, steps - 1);
    static std::vector<QImage> frames(steps);
    static ElfLook drawnLook;
    static QSizeF drawnSize;
    static double drawnScale = 0;
    const ElfLook look = ElfStore::shared().look();
    if (!(look == drawnLook) || drawnSize != r.size() || drawnScale != dpr) {
        frames.assign(steps, QImage());
        drawnLook = look;
        drawnSize = r.size();
        drawnScale = dpr;
    }
    QImage& frame = frames[std::size_t(i)];
    if (frame.isNull()) {
        ElfPose pose = elfPose(0);
        pose.armRight = 2.35 + 0.3 * (2.0 * i / (steps - 1) - 1);
        frame = ElfArt::image(look, pose, ElfArt::Part::whole, r.size(), dpr);
        frame.setDevicePixelRatio(dpr);
    }
    p.drawImage(r.topLeft(), frame);
}

} // namespace

double StageLayers::nightScale(double h) { return std::max((h - 28) / 234, 0.6); }

double StageLayers::now() {
    // 1 January 2001 in Unix seconds.
    return Clock::shared().wall() - 978307200.0;
}

MacLayout::MacLayout(QSizeF size, int n) {
    const double W = size.width(), H = size.height();
    k = macScale(H);
    window = QRectF((W - 320 * k) / 2 + 30 * k, 28 + 30 * k, 320 * k, 150 * k);
    behind = QRectF(window.left() - 96 * k, window.top() + 24 * k, 230 * k, 112 * k);
    const double w = 14 * k + 30 * k * n + 6 * k * std::max(n - 1, 0);
    dock = QRectF((W - w) / 2, H - 14 * k - 44 * k, w, 44 * k);
    iconSize = 30 * k;
}

void StageLayers::still(QPainter& p, QSizeF size, const StageScene& scene, bool dark) {
    const double W = size.width(), H = size.height();
    p.fillRect(QRectF(QPointF(), size), Art::sky.color());
    switch (scene.kind) {
    case StageScene::Kind::night: {
        const double k = nightScale(H), g = H - 18 * k;
        Art::stars(p, size);
        Art::moon(p, {W - 74, 30 * k + 28}, 15 * k);
        Art::backDrift(p, size, k);
        Art::tree(p, {W / 2 - 150 * k, g + 2 * k}, 92 * k);
        Art::tree(p, {W / 2 + 150 * k, g + 2 * k}, 92 * k);
        break;
    }
    case StageScene::Kind::mac: {
        const MacLayout m(size, int(Art::dockIcons().size()));
        std::optional<QImage> picture;
        if (scene.wallpaper) picture = Wallpapers::shared().thumbnail(*scene.wallpaper);
        if (picture && !picture->isNull()) {
            // Filled and centred, cut to the stage.
            const QSizeF fitted = QSizeF(picture->size()).scaled(size, Qt::KeepAspectRatioByExpanding);
            p.save();
            p.setClipRect(QRectF(QPointF(), size));
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(QPointF((W - fitted.width()) / 2, (H - fitted.height()) / 2), fitted), *picture);
            p.restore();
        } else {
            Art::stars(p, size);
            Art::moon(p, {W - 74, 26 * m.k + 28}, 14 * m.k);
            Art::backDrift(p, size, m.k);
            Art::frontDrift(p, size, m.k);
        }
        Art::window(p, m.behind, dark, m.k, true);
        Art::window(p, m.window, dark, m.k, false);
        Art::dock(p, m.dock, m.iconSize, m.k);
        break;
    }
    case StageScene::Kind::desk: {
        const double k = macScale(H);
        Art::stars(p, size);
        Art::moon(p, {40 * k + 70, 26 * k + 28}, 14 * k);
        Art::backDrift(p, size, k);
        const DeskRow row = deskRow(size, scene.things);
        if (row.cabin) {
            const double scale = p.device()->devicePixelRatioF();
            p.drawImage(row.cabin->topLeft(), cabinPicture(row.cabin->size(), scale, ElfStore::shared().look()));
        }
        if (row.snowman) {
            const QImage& snowman = snowmanPicture(k, p.device()->devicePixelRatioF());
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(*row.snowman, snowman);
            p.restore();
        }
        break;
    }
    }
}

void StageLayers::live(QPainter& p, QSizeF size, const StageScene& scene, const StageState& state, double t) {
    const double W = size.width(), H = size.height();
    const std::optional<QPointF> pointer = state.hover.point;
    switch (scene.kind) {
    case StageScene::Kind::night: {
        const double k = nightScale(H), g = H - 18 * k;
        const QPointF left(W / 2 - 150 * k, g + 2 * k), right(W / 2 + 150 * k, g + 2 * k);
        Art::treeLights(p, left, 92 * k, t, 0);
        Art::treeLights(p, right, 92 * k, t, 3);
        const double y = g - 0.6 * 92 * k;
        Art::strand(p, {left.x() + 6 * k, y}, {right.x() - 6 * k, y}, 1, 34 * k, 13, t, 0.8 * k);
        const Art::Icon icon = Art::icon(100 * k, p.device()->devicePixelRatioF());
        const double side = 100 * k + 2 * icon.pad;
        const QPointF centre(W / 2, g + 8 * k - 50 * k);
        Art::drawFitted(p, icon.image, QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
        Art::frontDrift(p, size, k);
        flakes(p, size, 22, 11, t, k, pointer);
        break;
    }
    case StageScene::Kind::mac: {
        const MacLayout m(size, int(Art::dockIcons().size()));
        const double k = m.k;
        if (scene.music) Art::notes(p, m.dock, k, t);
        const double c = scene.snow ? std::min((t - state.snowFrom) / 5, 1.0) : 0;
        // The caps grow for 5 s and then stand still: from then on they are copied.
        const auto cap = [&](double x0, double x1, double top, double depth, unsigned long long seed) {
            if (c < 1) {
                snowCap(p, x0, x1, top, depth * c, seed, k);
                return;
            }
            const QRectF area(x0 - 3, top - 1.5 * depth - 2, x1 - x0 + 7, 1.5 * depth + 6);
            Art::kept(p, area, QStringLiteral("cap %1 %2").arg(seed).arg(depth),
                      [&](QPainter& q) { snowCap(q, x0, x1, top, depth, seed, k); });
        };
        if (c > 0) {
            cap(m.behind.left() + 4 * k, std::min(m.window.left(), m.behind.right()) - 3 * k, m.behind.top(), 6 * k, 5);
            cap(m.window.left() + 3 * k, m.window.right() - 3 * k, m.window.top(), 8 * k, 9);
        }
        Art::strand(p, {m.window.left() + 9 * k, m.window.top() + 1}, {m.window.right() - 9 * k, m.window.top() + 1}, 3,
                    12 * k, 17, t, 0.85 * k);
        if (c > 0) cap(m.dock.left() + 8 * k, m.dock.right() - 8 * k, m.dock.top(), 5 * k, 13);
        Art::lumvine(p, m.dock, k, t);
        if (scene.snow) {
            flakes(p, size, 70, 21, t, k, pointer);
            Art::santa(p, size, t - state.snowFrom, k);
        } else if (!scene.wallpaper) {
            flakes(p, size, 10, 31, t, k, pointer);
        }
        break;
    }
    case StageScene::Kind::desk: {
        const DeskRow row = deskRow(size, scene.things);
        const double k = row.k;
        if (row.record) MiniRecordPlayer::draw(p, row.record->topLeft(), k, t);
        if (row.elf) drawElf(p, *row.elf, t);
        if (row.cards) MiniCards::draw(p, row.cards->topLeft(), scene.things, k, t + 978307200.0);
        Art::frontDrift(p, size, k);
        flakes(p, size, 16, 41, t, k, pointer);
        break;
    }
    }
}

namespace {

// A white disc of `radius` device pixels at `opacity` centred on device point `at`, to the
// nearest quarter pixel, copied from its picture; `device` is the painter's map to device pixels,
// an even scale and a shift.
void drawFlake(QPainter& p, const QTransform& device, QPointF at, double radius, double opacity) {
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()) || std::abs(at.x()) > 1e6 || std::abs(at.y()) > 1e6) return;
    const long long qx = std::llround(at.x() * 4), qy = std::llround(at.y() * 4);
    const int fx = int(qx & 3), fy = int(qy & 3);
    const long long ix = (qx - fx) / 4, iy = (qy - fy) / 4;
    const int size = int(std::lround(radius * 16)), alpha = int(std::lround(opacity * 255));
    const std::uint64_t key = (std::uint64_t(size) << 24) | (std::uint64_t(alpha) << 8) | std::uint64_t(fx << 2 | fy);
    static std::map<std::uint64_t, QImage> pictures;
    auto it = pictures.find(key);
    const int middle = int(std::ceil(size / 16.0)) + 1;
    if (it == pictures.end()) {
        // The flake sets of every stage height in use, at four by four places each.
        if (pictures.size() >= 8192) pictures.clear();
        QImage disc(2 * middle + 1, 2 * middle + 1, QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter q(&disc);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(Qt::NoPen);
        q.setBrush(QColor(255, 255, 255, alpha));
        const double r = size / 16.0;
        // Its first pixel lies `middle` pixels left of and above the pixel of the centre.
        q.drawEllipse(QPointF(middle + fx / 4.0, middle + fy / 4.0), r, r);
        q.end();
        it = pictures.emplace(key, std::move(disc)).first;
    }
    QImage& disc = it->second;
    disc.setDevicePixelRatio(device.m11());
    // Its first pixel on a whole device pixel: copied, never resampled.
    p.drawImage(device.inverted().map(QPointF(double(ix - middle), double(iy - middle))), disc);
}

} // namespace

QPointF StageLayers::flakeCentre(double x0, double phase, double speed, int i, double t, double H,
                                 std::optional<QPointF> pointer) {
    QPointF c(x0 + 6 * std::sin(2.1 * i + 0.6 * t), std::fmod(speed * t + phase, H + 12) - 6);
    if (pointer) {
        const QPointF d = c - *pointer;
        const double len = std::hypot(d.x(), d.y());
        const double dist = std::max(len, 0.001);
        // A flake right on the pointer has no way to go: it stays.
        if (dist < 54 && len > 0) c += d / dist * (26 * (54 - dist) / 54);
    }
    return c;
}

void StageLayers::flakes(QPainter& p, QSizeF size, int count, unsigned long long seed, double t, double k,
                         std::optional<QPointF> pointer) {
    SplitMix rng(seed);
    const double H = size.height();
    p.setPen(Qt::NoPen);
    // Through a painter that only scales evenly (the stage's), each flake is copied from a
    // picture of its disc drawn once per size, opacity and quarter-pixel place: a round shape
    // filled anew costs several times the copy, and 70 of them a frame add up.
    const QTransform device = p.deviceTransform();
    const double unit = device.m11();
    const bool copied = device.type() <= QTransform::TxScale && device.m22() == unit && unit > 0;
    for (int i = 0; i < count; ++i) {
        const double speed = (11 + 16 * rng.unit()) * std::max(k, 0.6);
        const double radius = (0.8 + 1.5 * rng.unit()) * std::max(k, 0.7);
        const double x0 = rng.unit() * size.width();
        const double phase = rng.unit() * (H + 12);
        const double opacity = 0.55 + 0.45 * rng.unit();
        const QPointF centre = flakeCentre(x0, phase, speed, i, t, H, pointer);
        if (copied) {
            drawFlake(p, device, device.map(centre), radius * unit, opacity);
        } else {
            p.setBrush(QColor::fromRgbF(1, 1, 1, float(opacity)));
            p.drawEllipse(centre, radius, radius);
        }
    }
}

void StageLayers::snowCap(QPainter& p, double x0, double x1, double top, double d, unsigned long long seed, double k) {
    if (!(d > 0.4) || !(x1 - x0 > 12 * k)) return;
    const int n = std::max(3, int((x1 - x0) / (24 * k)));
    SplitMix rng(seed);
    QPainterPath cap;
    cap.moveTo(x0 - 1, top + 1.5);
    double last = x0;
    for (int i = 1; i <= n; ++i) {
        const double xi = x0 + i * (x1 - x0) / n;
        cap.quadTo((last + xi) / 2, top - 1.2 * d * (0.8 + 0.45 * rng.unit()), xi, top - 0.45 * d);
        last = xi;
    }
    cap.quadTo(x1 + 2, top - 0.3 * d, x1 + 1, top + 1.5);
    cap.closeSubpath();
    p.fillPath(cap.translated(0, 1.2), Art::shade.color());
    p.fillPath(cap, Qt::white);
}

} // namespace tw
