#include "gfx/ShapeLayer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tw {

void ShapeLayer::setPath(const QPainterPath& p) {
    if (p == path_) return;
    path_ = p;
    trimmedValid_ = false;
    changed();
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
    changed();
}

void ShapeLayer::setLineCap(Qt::PenCapStyle c) {
    if (c == cap_) return;
    cap_ = c;
    changed();
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle j) {
    if (j == join_) return;
    join_ = j;
    changed();
}

void ShapeLayer::setMiterLimit(double m) {
    if (m == miterLimit_) return;
    miterLimit_ = m;
    changed();
}

void ShapeLayer::setStrokeStart(double s) {
    s = std::clamp(s, 0.0, 1.0);
    if (s == strokeStart_) return;
    strokeStart_ = s;
    trimmedValid_ = false;
    changed();
}

void ShapeLayer::setStrokeEnd(double e) {
    e = std::clamp(e, 0.0, 1.0);
    if (e == strokeEnd_) return;
    strokeEnd_ = e;
    trimmedValid_ = false;
    changed();
}

namespace {
bool visible(const std::optional<QColor>& c) { return c && c->isValid() && c->alpha() > 0; }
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
    if (visible(fill_)) context.fillPath(path_, fillRule_, *fill_);
    if (visible(stroke_) && lineWidth_ > 0 && strokeEnd_ > strokeStart_) {
        QPen pen(*stroke_, lineWidth_, Qt::SolidLine, cap_, join_);
        pen.setMiterLimit(miterLimit_);
        context.strokePath(strokedPart(), pen);
    }
}

QRectF ShapeLayer::contentRect() const {
    if (path_.isEmpty()) return {};
    QRectF r = path_.controlPointRect();
    if (visible(stroke_) && lineWidth_ > 0) {
        // Half the width on each side; a miter can reach miterLimit half-widths out, a square cap
        // the half-diagonal.
        double reach = lineWidth_ / 2;
        if (join_ == Qt::MiterJoin || join_ == Qt::SvgMiterJoin) reach *= std::max(miterLimit_, 1.0);
        else if (cap_ == Qt::SquareCap) reach *= M_SQRT2;
        r.adjust(-reach, -reach, reach, reach);
    }
    return r;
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
