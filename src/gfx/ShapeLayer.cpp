#include "gfx/ShapeLayer.h"

#include "gfx/Blit.h"
#include "gfx/Raster.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tw {

void ShapeLayer::setPath(const QPainterPath& p) { setPath(p, {}); }

void ShapeLayer::setPath(const QPainterPath& p, std::span<const QRectF> parts) {
    if (p == path_) return;
    path_ = p;
    trimmedValid_ = outlineValid_ = false;
    FillPicture& fill = fillPicture_;
    fill.seen = false;
    if (parts.empty()) fill.partsOnly = false;
    else if (fill.filled && fill.partsOnly) fill.parts.insert(fill.parts.end(), parts.begin(), parts.end());
    // (A stroke cut to a share of its length moves along all of it.)
    if (stroke_ && stroke_->isValid() && stroke_->alpha() > 0) changed();
    else changedWithin(parts);
}

void ShapeLayer::setFillColor(std::optional<QColor> c) {
    if (c == fill_) return;
    fill_ = c;
    changed();
}

void ShapeLayer::setFillRule(Qt::FillRule r) {
    if (r == fillRule_) return;
    fillRule_ = r;
    changed();
}

void ShapeLayer::setStrokeColor(std::optional<QColor> c) {
    if (c == stroke_) return;
    stroke_ = c;
    changed();
}

void ShapeLayer::setLineWidth(double w) {
    if (w == lineWidth_) return;
    lineWidth_ = w;
    outlineValid_ = false;
    changed();
}

void ShapeLayer::setLineCap(Qt::PenCapStyle c) {
    if (c == cap_) return;
    cap_ = c;
    outlineValid_ = false;
    changed();
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle j) {
    if (j == join_) return;
    join_ = j;
    outlineValid_ = false;
    changed();
}

void ShapeLayer::setMiterLimit(double m) {
    if (m == miterLimit_) return;
    miterLimit_ = m;
    outlineValid_ = false;
    changed();
}

void ShapeLayer::setStrokeStart(double s) {
    s = std::clamp(s, 0.0, 1.0);
    if (s == strokeStart_) return;
    strokeStart_ = s;
    trimmedValid_ = outlineValid_ = false;
    changed();
}

void ShapeLayer::setStrokeEnd(double e) {
    e = std::clamp(e, 0.0, 1.0);
    if (e == strokeEnd_) return;
    strokeEnd_ = e;
    trimmedValid_ = outlineValid_ = false;
    changed();
}

namespace {
bool visible(const std::optional<QColor>& c) { return c && c->isValid() && c->alpha() > 0; }

// The first of pixels x ... n - 1 of a row that is not transparent (n if none): most of a cord's
// box is clear, passed over four pixels at a time where the processor has SSE2.
int nextShown(const uint* row, int x, int n) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(v, zero)) != 0xffff) break;
    }
#endif
    while (x < n && !row[x]) ++x;
    return x;
}
} // namespace

bool ShapeLayer::isPlainFill() const {
    return visible(fill_) && fill_->alpha() == 255 && !visible(stroke_) && sublayers().empty() && !mask() &&
           !maskRects() && contents().isNull() && !visible(backgroundColor()) && shadowOpacity() <= 0 &&
           opacity() >= 1 && !isHidden() && !hasAnimations();
}

const QPainterPath& ShapeLayer::strokedPart() const {
    if (strokeStart_ <= 0 && strokeEnd_ >= 1) return path_;
    if (!trimmedValid_) {
        trimmed_ = trimPath(path_, strokeStart_, strokeEnd_);
        trimmedValid_ = true;
    }
    return trimmed_;
}

int ShapeLayer::contentParts() const { return int(visible(fill_)) + int(visible(stroke_) && lineWidth_ > 0); }

void ShapeLayer::drawContent(DrawContext& context) const {
    if (path_.isEmpty()) return;
    if (visible(fill_)) {
        const DrawContext::Pixels* pixels = context.cutPixels();
        if (!pixels || !drawFill(*pixels)) context.fillPath(path_, fillRule_, *fill_);
    }
    if (visible(stroke_) && lineWidth_ > 0 && strokeEnd_ > strokeStart_) {
        // Straight into a bitmap, the stroke is its outline filled: the outline is worked out
        // once until the path or the pen changes, not at every repaint that meets the stroke (a
        // chain's cord under twinkling bulbs).
        if (const DrawContext::Pixels* pixels = context.pixels()) {
            drawStroke(*pixels);
            return;
        }
        context.strokePath(strokedPart(), pen());
    }
}

QPen ShapeLayer::pen() const {
    QPen pen(*stroke_, lineWidth_, Qt::SolidLine, cap_, join_);
    pen.setMiterLimit(miterLimit_);
    return pen;
}

void ShapeLayer::drawStroke(const DrawContext::Pixels& pixels) const {
    // A stroke that stays as it is (a still chain's cord under twinkling bulbs, a strand's cord)
    // is filled once into a picture of its own, which is composited wherever a repaint meets it
    // until the stroke, or its place on the target by other than whole pixels, changes.
    //
    // raster::fill composites each pixel it colours source-over, as done here, and works its
    // coverage out in the stroke's window (its box, grown by a pixel, cut to the target) from
    // the map of the layer's space to that window, whatever the clip: filled through the same
    // map into a picture whose rectangle is that window, the pixels come out the same. So the
    // picture is keyed by that map, not by where the window lies: moved by whole pixels, the
    // stroke keeps its picture; moved by a fraction, it is filled again.
    //
    // The first repaint after a change fills the target straight away: a stroke that changes
    // at every repaint (a swaying cord) is never filled whole.
    const QPainterPath& outline = strokeOutline();
    const QTransform& m = pixels.layerToDevice;
    QImage& target = pixels.target;
    const QRectF box = outline.controlPointRect();
    const QRect cut = blit::alignedRect(m.mapRect(box)).adjusted(-1, -1, 1, 1).intersected(target.rect());
    if (cut.isEmpty()) return;
    const QTransform toPicture = m * QTransform::fromTranslate(-cut.x(), -cut.y());
    StrokePicture& kept = strokePicture_;
    const StrokePicture::Key key{{toPicture.m11(), toPicture.m12(), toPicture.m21(), toPicture.m22(), toPicture.dx(), toPicture.dy()},
                                 cut.size(),
                                 *stroke_,
                                 pixels.opacity};
    const bool same = kept.keyed && kept.key == key;
    if (!same) {
        kept.key = key;
        kept.keyed = true;
        kept.filled = false;
    }
    if (!same || target.format() != QImage::Format_ARGB32_Premultiplied || qint64(cut.width()) * cut.height() > largestPicture ||
        !(kept.filled || fillPicture(toPicture, box, cut.size()))) {
        raster::fill(target, pixels.clip, outline, m, Qt::WindingFill, *stroke_, pixels.opacity);
        return;
    }
    kept.at = cut.topLeft();
    const QImage& picture = kept.image;
    const qsizetype sstride = picture.bytesPerLine() / 4, dstride = target.bytesPerLine() / 4;
    const uint* const sbits = reinterpret_cast<const uint*>(picture.constBits());
    uint* const dbits = reinterpret_cast<uint*>(target.bits());
    const QPoint at = kept.at;
    const StrokePicture::Run* const runs = kept.runs.data();
    const int* const rowRuns = kept.rowRuns.data();
    blit::forEachIn(pixels.clip, QRect(at, cut.size()), [&](const QRect& r) {
        const int left = r.left() - at.x(), right = r.right() + 1 - at.x();
        for (int y = r.top(); y <= r.bottom(); ++y) {
            const int py = y - at.y();
            const uint* const sp = sbits + py * sstride;
            uint* const dp = dbits + y * dstride + at.x();
            for (int k = rowRuns[py], end = rowRuns[py + 1]; k < end; ++k) {
                const int x0 = std::max(runs[k].x0, left), x1 = std::min(runs[k].x1, right);
                if (x0 < x1) blit::overRun(sp + x0, dp + x0, x1 - x0);
                else if (runs[k].x0 >= right) break;
            }
        }
    });
}

bool ShapeLayer::drawFill(const DrawContext::Pixels& pixels) const {
    // A fill that stays as it is between repaints (a pile of snow under flakes falling past) is
    // filled once into a picture of its own and composited wherever a repaint meets it; a pile
    // that changes in a few columns is filled again in those alone. raster::fill works each
    // pixel's coverage out from the corner of the path's window (its box grown by a pixel),
    // whatever the clip or bitmap, so a picture holding that whole window, filled through the
    // same map, holds the pixels the target would get; the window must lie inside the target
    // too (else the target cuts it and its corner moves).
    QImage& target = pixels.target;
    FillPicture& kept = fillPicture_;
    const QTransform& m = pixels.layerToDevice;
    if (target.format() != QImage::Format_ARGB32_Premultiplied) return false;
    const QRect window = blit::alignedRect(m.mapRect(path_.controlPointRect())).adjusted(-1, -1, 1, 1);
    if (window.isEmpty() || !target.rect().contains(window)) return false;
    const bool sameMap = kept.map.m11() == m.m11() && kept.map.m12() == m.m12() && kept.map.m21() == m.m21() &&
                         kept.map.m22() == m.m22() && kept.map.dx() == m.dx() && kept.map.dy() == m.dy() &&
                         kept.map.type() <= QTransform::TxScale && m.type() <= QTransform::TxScale;
    if (!sameMap || kept.colour != *fill_ || kept.opacity != pixels.opacity || kept.rule != fillRule_) {
        // Drawn another way than the picture (moved, another colour): straight into the
        // target this time, and into a picture if the next repaint draws it the same way.
        kept.map = m;
        kept.colour = *fill_;
        kept.opacity = pixels.opacity;
        kept.rule = fillRule_;
        kept.filled = false;
        kept.seen = true;
        return false;
    }
    if (kept.filled && kept.partsOnly && !kept.parts.empty() && kept.rect.contains(window)) {
        // The parts on the picture, a pixel wider each way for the antialiased edge, cleared and
        // filled again.
        kept.columns.clear();
        for (const QRectF& part : kept.parts) {
            const QRect r = blit::alignedRect(m.mapRect(part)).adjusted(-1, -1, 1, 1).intersected(kept.rect);
            if (!r.isEmpty()) kept.columns.push_back(r.translated(-kept.rect.topLeft()));
        }
        kept.parts.clear();
        if (!kept.columns.empty()) {
            kept.partsClip.setUnion(kept.columns);
            blit::clear(kept.image, kept.partsClip);
            raster::fill(kept.image, kept.partsClip, path_, m * QTransform::fromTranslate(-kept.rect.x(), -kept.rect.y()), fillRule_, *fill_,
                         kept.opacity);
        }
    } else if (!kept.filled || !kept.partsOnly || !kept.parts.empty()) {
        // Changed as a whole (or outgrew the picture): the first repaint after the change fills
        // the target straight away, so that a shape that changes at every repaint is never
        // filled twice.
        if (!kept.seen) {
            kept.seen = true;
            return false;
        }
        // Some room on every side, so that a pile growing by a pixel here and there keeps its
        // picture.
        constexpr int room = 8;
        const QRect rect = window.adjusted(-room, -room, room, room);
        if (qint64(rect.width()) * rect.height() > largestFill) return false;
        if (kept.image.width() < rect.width() || kept.image.height() < rect.height()) {
            // Only grown, so that a pile that changes now and then allocates nothing once warm.
            kept.image = QImage(std::max(kept.image.width(), rect.width()), std::max(kept.image.height(), rect.height()),
                                QImage::Format_ARGB32_Premultiplied);
            if (kept.image.isNull()) return false;
        }
        kept.all.setRect(QRect(QPoint(0, 0), rect.size()));
        blit::clear(kept.image, kept.all);
        raster::fill(kept.image, kept.all, path_, m * QTransform::fromTranslate(-rect.x(), -rect.y()), fillRule_, *fill_, kept.opacity);
        kept.rect = rect;
        kept.filled = true;
        kept.partsOnly = true;
        kept.parts.clear();
    }
    // Composited whole inside the clip: most of a mound's box is the mound, and its clear corners
    // cost the loop little.
    const QRect at = kept.rect;
    const qsizetype sstride = kept.image.bytesPerLine() / 4, dstride = target.bytesPerLine() / 4;
    const uint* const sbits = reinterpret_cast<const uint*>(kept.image.constBits());
    uint* const dbits = reinterpret_cast<uint*>(target.bits());
    blit::forEachIn(pixels.clip, pixels.cut ? at & *pixels.cut : at, [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            blit::overRun(sbits + (y - at.top()) * sstride + (r.left() - at.left()), dbits + y * dstride + r.left(), r.width());
    });
    return true;
}

bool ShapeLayer::fillPicture(const QTransform& toPicture, const QRectF& box, QSize size) const {
    StrokePicture& kept = strokePicture_;
    // The fill works its window out as it does on the target: grown by a pixel and cut to the
    // bitmap. That must be the picture's rectangle, which the target's is when the window goes
    // past the target's right or bottom edge only if the bitmap is no larger than the picture.
    const QRect window = blit::alignedRect(toPicture.mapRect(box)).adjusted(-1, -1, 1, 1);
    if (window.left() > 0 || window.top() > 0 || window.right() < size.width() - 1 || window.bottom() < size.height() - 1) return false;
    const bool exactWidth = window.right() > size.width() - 1, exactHeight = window.bottom() > size.height() - 1;
    QSize want(exactWidth ? size.width() : std::max(kept.image.width(), size.width()),
               exactHeight ? size.height() : std::max(kept.image.height(), size.height()));
    // (A wide picture and then a tall one would grow it past the bound.)
    if (qint64(want.width()) * want.height() > largestPicture) want = size;
    if (kept.image.size() != want) {
        // Only grown, but where the picture must be exact, so that a cord that moves now and
        // then allocates nothing once warm.
        kept.image = QImage(want, QImage::Format_ARGB32_Premultiplied);
        if (kept.image.isNull()) return false;
        kept.all.setRect(kept.image.rect());
    }
    kept.image.fill(Qt::transparent);
    raster::fill(kept.image, kept.all, strokeOutline(), toPicture, Qt::WindingFill, *stroke_, kept.key.opacity);
    // Where it shows, row by row: a cord crosses most rows of its box in a few pixels.
    kept.runs.clear();
    kept.rowRuns.clear();
    const qsizetype stride = kept.image.bytesPerLine() / 4;
    const uint* const bits = reinterpret_cast<const uint*>(kept.image.constBits());
    for (int y = 0; y < size.height(); ++y) {
        kept.rowRuns.push_back(int(kept.runs.size()));
        const uint* const row = bits + y * stride;
        for (int x = 0; x < size.width();) {
            x = nextShown(row, x, size.width());
            if (x == size.width()) break;
            const int x0 = x;
            while (x < size.width() && row[x]) ++x;
            kept.runs.push_back({x0, x});
        }
    }
    kept.rowRuns.push_back(int(kept.runs.size()));
    kept.filled = true;
    return true;
}

const QPainterPath& ShapeLayer::strokeOutline() const {
    if (!outlineValid_) {
        outline_ = QPainterPathStroker(pen()).createStroke(strokedPart());
        outlineValid_ = true;
        strokePicture_.keyed = strokePicture_.filled = false;
    }
    return outline_;
}

double ShapeLayer::strokeReach() const {
    // Half the width on each side; a miter can reach miterLimit half-widths out, a square cap
    // the half-diagonal.
    double k = 1;
    if (join_ == Qt::MiterJoin || join_ == Qt::SvgMiterJoin) k = std::max(miterLimit_, 1.0);
    if (cap_ == Qt::SquareCap) k = std::max(k, M_SQRT2);
    return lineWidth_ / 2 * k;
}

QRectF ShapeLayer::contentRect() const {
    if (path_.isEmpty()) return {};
    QRectF r = path_.controlPointRect();
    if (visible(stroke_) && lineWidth_ > 0) {
        const double reach = strokeReach();
        r.adjust(-reach, -reach, reach, reach);
    }
    return r;
}

namespace {

// Boxes (root space) that together hold a stroke of `path` reaching `reach` from it: one per
// line or curve, cut into pieces no longer than about `piece` root units so that a long diagonal
// does not damage the square it spans. A curve lies inside its control points' box.
struct PieceBoxes {
    const QTransform& toRoot;
    double reach;
    const QRectF* clip;  // the bounds, when they clip the stroke
    std::vector<QRectF>& out;
    double stretch;      // the most toRoot lengthens a local length
    static constexpr double piece = 32;

    void add(QRectF box) {
        box.adjust(-reach, -reach, reach, reach);
        if (clip) box = box.intersected(*clip);
        if (!box.isEmpty()) out.push_back(toRoot.mapRect(box));
    }
    static QRectF around(QPointF a, QPointF b) { return QRectF(a, b).normalized(); }

    void line(QPointF a, QPointF b) {
        const QPointF ab = b - a;
        const double len = std::sqrt(ab.x() * ab.x() + ab.y() * ab.y()) * stretch;
        const int n = len < 1024 * piece ? std::max(int(std::ceil(len / piece)), 1) : 1024;  // (len may be infinite or not a number)
        QPointF prev = a;
        for (int i = 1; i <= n; ++i) {
            const QPointF next = i == n ? b : a + (b - a) * (double(i) / n);
            add(around(prev, next));
            prev = next;
        }
    }
    void curve(QPointF a, QPointF c1, QPointF c2, QPointF b, int depth) {
        QRectF box = around(a, b).united(around(c1, c2));
        if (depth >= 8 || std::max(box.width(), box.height()) * stretch <= piece) {
            add(box);
            return;
        }
        // Halves by de Casteljau.
        const QPointF ab = (a + c1) / 2, bc = (c1 + c2) / 2, cd = (c2 + b) / 2;
        const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
        curve(a, ab, abc, mid, depth + 1);
        curve(mid, bcd, cd, b, depth + 1);
    }
    void walk(const QPainterPath& path) {
        QPointF cur;
        const int n = path.elementCount();
        for (int i = 0; i < n; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPointF p(e.x, e.y);
            if (e.type == QPainterPath::MoveToElement) {
                // A lone point still draws its caps.
                if (i + 1 >= n || path.elementAt(i + 1).isMoveTo()) add(QRectF(p, p));
            } else if (e.type == QPainterPath::LineToElement) {
                line(cur, p);
            } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
                const QPainterPath::Element e2 = path.elementAt(i + 1), e3 = path.elementAt(i + 2);
                const QPointF end(e3.x, e3.y);
                curve(cur, p, QPointF(e2.x, e2.y), end, 0);
                i += 2;
                cur = end;
                continue;
            }
            cur = p;
        }
    }
};

} // namespace

bool ShapeLayer::damageByParts(const QTransform& toRoot, double /*pixel*/, bool shown, std::vector<QRectF>& out) {
    // Only a bare stroke: a fill covers its area, and anything else the layer draws changes with
    // its extent as a whole. The renderer repaints the last frame's boxes itself.
    const bool strokeOnly = !visible(fill_) && sublayers().empty() && contents().isNull() && !visible(backgroundColor()) &&
                            shadowOpacity() <= 0 && !mask() && !maskRects();
    if (strokeOnly && shown && !path_.isEmpty() && visible(stroke_) && lineWidth_ > 0 && strokeEnd_ > strokeStart_) {
        const QRectF clip = bounds();
        const double stretch = std::max(std::hypot(toRoot.m11(), toRoot.m12()), std::hypot(toRoot.m21(), toRoot.m22()));
        PieceBoxes boxes{toRoot, strokeReach(), masksToBounds() ? &clip : nullptr, out, stretch};
        boxes.walk(strokedPart());
    }
    const bool report = strokeOnly && boxesValid_;
    boxesValid_ = strokeOnly;
    return report;
}

QPainterPath trimPath(const QPainterPath& path, double start, double end) {
    QPainterPath out;
    if (end <= start) return out;
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    double total = 0;
    for (const auto& poly : polys)
        for (qsizetype i = 1; i < poly.size(); ++i) total += QLineF(poly[i - 1], poly[i]).length();
    if (total <= 0) return out;
    const double from = start * total, to = end * total;
    double walked = 0;
    for (const auto& poly : polys) {
        bool open = false;
        for (qsizetype i = 1; i < poly.size(); ++i) {
            const QLineF seg(poly[i - 1], poly[i]);
            const double len = seg.length();
            const double a = walked, b = walked + len;
            walked = b;
            if (b <= from || a >= to || len <= 0) {
                open = open && a < to;
                if (a >= to) break;
                continue;
            }
            const double t0 = std::max(0.0, (from - a) / len);
            const double t1 = std::min(1.0, (to - a) / len);
            if (!open) {
                out.moveTo(seg.pointAt(t0));
                open = true;
            }
            out.lineTo(seg.pointAt(t1));
        }
    }
    return out;
}

} // namespace tw
