/*
 * Draws the desk tiles, flips their settings on a click and describes them to accessibility. A
 * click writes the setting, starts the spring and then refreshes the tile. Nothing here listens to
 * the settings, so after a change from elsewhere `DeskTiles::refresh` must be called to pass each
 * tile its title and make it read its setting again. One static table gives the titles, settings
 * and symbols, and its order is also that of the grid and of the stored tiles.
 */
#include "panel/DeskTiles.h"

#include "app/L10n.h"
#include "app/Prefs.h"
#include "elf/ElfStore.h"
#include "gfx/RoundedRect.h"
#include "ui/Fonts.h"
#include "ui/Label.h"
#include "ui/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QPainter>
#include <cmath>

namespace tw {

QPainterPath SnowmanGlyph::path(const QRectF& frame) {
    // The figure is laid out on a grid of 18 units fitted to the shorter side: in a frame of 36
    // points a unit is 2, and the lower ball is 22.8 wide. In a frame that is not square it keeps
    // to the top left.
    const double u = std::min(frame.width(), frame.height()) / 18;
    const auto r = [&](double x, double y, double w, double h) {
        return QRectF(frame.left() + x * u, frame.top() + y * u, w * u, h * u);
    };
    QPainterPath p;
    // The parts overlap; the odd-even rule would leave holes where two of them meet.
    p.setFillRule(Qt::WindingFill);
    p.addEllipse(r(3.3, 8.6, 11.4, 9.2));
    p.addEllipse(r(5.5, 3.6, 7, 6.4));
    p.addPath(continuousRoundedRect(r(6.5, 0.3, 5, 3.6), 0.8 * u));
    p.addPath(continuousRoundedRect(r(4.7, 3.1, 8.6, 1.4), 0.7 * u));
    return p;
}

void SnowmanGlyph::draw(QPainter& painter, const QRectF& frame, const QColor& ink) {
    // The glyph's frame is 17 points where a symbol's box is the badge's icon size.
    const double side = frame.width() * 17.0 / 16.2;
    // Centred on the frame and slightly larger: a width of 16.2 gives a box of 17, 0.4 over on
    // each side. The frame's height only places the centre.
    const QRectF box(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path(box), ink);
    painter.restore();
}

namespace {

constexpr double sidePadding = 5;
constexpr double checkInset = 6;

// A tile as accessibility sees it: a checkable button with the value "On" or "Off".
class TileAccessible final : public QAccessibleWidget {
public:
    explicit TileAccessible(DeskTile* tile) : QAccessibleWidget(tile, QAccessible::CheckBox) {}
    // Asks the tile at each query, so value and name are current; other texts come from Qt's own
    // implementation.
    QString text(QAccessible::Text t) const override {
        const auto* tile = static_cast<const DeskTile*>(widget());
        if (t == QAccessible::Value) return tile->accessibleValue();
        if (t == QAccessible::Name) return tile->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        // Read from the setting and not from the button's checked state, which follows only in
        // `refresh`.
        s.checked = static_cast<const DeskTile*>(widget())->isOn();
        return s;
    }
};

// Qt passes the class name with its namespace, so renaming or moving `DeskTile` means changing
// this string too. The casts to `DeskTile` rest on this test; null lets Qt look further.
QAccessibleInterface* tileAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String("tw::DeskTile") && object && object->isWidgetType())
        return new TileAccessible(static_cast<DeskTile*>(object));
    return nullptr;
}

} // namespace

// The values follow the order of the fields in `Sizes`: spacing, badge, font, minimum height,
// check mark, and the gap between badge and title.
DeskTile::Sizes DeskTile::sizes(bool roomy) {
    if (roomy) return {10, 36, 12.5, 80, 14, 7};
    return {6, 32, 11.5, 76, 12.5, 6};
}

// The tile keeps a reference to the setting, which must outlive it. `lit_` starts at the setting's
// value, so a new tile appears without a move.
DeskTile::DeskTile(const QString& title, Published<bool>& isOn, bool roomy, Badge::Icon icon, QWidget* parent)
    : ui::Control(parent), isOn_(isOn), roomy_(roomy), icon_(std::move(icon)), lit_(*this, spring, isOn() ? 1 : 0) {
    // A static local installs the factory once, with the first tile, however many are made.
    static const bool factory = [] {
        QAccessible::installFactory(tileAccessible);
        return true;
    }();
    (void)factory;
    setCheckable(true);
    setModelChecked(true);
    setFont(ui::font(sizes(roomy).font, QFont::Medium, this));
    // Ignoring the width hint lets the grid's columns stay equal whatever the length of the
    // titles.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(this, &QAbstractButton::clicked, this, [this] {
        isOn_ = !isOn_();
        // Must come before `refresh`, which would otherwise show the new value at once and leave
        // nothing to animate.
        lit_.moveTo(isOn_() ? 1 : 0, true);
        refresh(this->title());
    });
    refresh(title);
}

void DeskTile::refresh(const QString& title) {
    setTitle(title);
    const bool on = isOn_();
    if (isChecked() != on) {
        // `setChecked` emits `toggled`; it is held back because this only mirrors the setting.
        const QSignalBlocker quiet(this);
        setChecked(on);
    }
    setToolTip(localized(on ? QStringLiteral("On your desktop. Click to put it away.")
                            : QStringLiteral("Click to put it on your desktop.")));
    setAccessibleDescription(accessibleValue());
    // A move the click started goes on; a change from elsewhere shows at once.
    lit_.moveTo(on ? 1 : 0, false);
    update();
}

QString DeskTile::accessibleValue() const { return localized(isOn_() ? QStringLiteral("On") : QStringLiteral("Off")); }

int DeskTile::heightForWidth(int width) const {
    const Sizes s = sizes(roomy_);
    // Must fit the text with the same padding, line count and scale as `paintEvent`, or the height
    // will not suit what is drawn.
    const ui::FittedText t = ui::fitText(text(), font(), std::max(0.0, width - 2 * sidePadding), 2, 0.8);
    // Compact, a text 28 points high needs 32 + 6 + 28 + 12 = 78; one of 14 needs 64 and gets the
    // minimum of 76.
    return int(std::ceil(std::max(s.minimumHeight, s.badge + s.face + t.height() + 12)));
}

QSize DeskTile::sizeHint() const { return QSize(96, heightForWidth(96)); }
QSize DeskTile::minimumSizeHint() const { return QSize(10, int(sizes(roomy_).minimumHeight)); }

// The same outline as the one painted, so a click in a corner outside the rounding does not count.
bool DeskTile::hitButton(const QPoint& pos) const { return continuousRoundedRect(rect(), 14).contains(QPointF(pos)); }

void DeskTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Colors c = colors();
    const Sizes s = sizes(roomy_);
    const double lit = lit_.value();
    const QPainterPath shape = continuousRoundedRect(rect(), 14);
    p.fillPath(shape, c.primaryAt(ui::lerp(0.035, 0.07, lit)));
    const ui::FittedText t = ui::fitText(text(), font(), std::max(0.0, width() - 2 * sidePadding), 2, 0.8);
    // Leaves out the 12 points of padding that `heightForWidth` adds, so centring puts 6 above and
    // 6 below in a tile of just the needed height.
    const double face = s.badge + s.face + t.height();
    double y = (height() - face) / 2;
    Badge{lit >= 1, s.badge}.paint(p, QPointF((width() - s.badge) / 2, y), c, icon_, lit);
    y += s.badge + s.face;
    p.setFont(t.font);
    p.setPen(ui::mix(c.secondary, c.primary, lit));
    const QFontMetricsF m(t.font);
    for (const QString& line : t.lines) {
        // `drawText` wants the baseline while `y` is the top of the line, hence the ascent.
        p.drawText(QPointF((width() - m.horizontalAdvance(line)) / 2, y + m.ascent()), line);
        y += t.lineHeight;
    }
    if (lit > 0) {
        // Keeps the fading opacity to the check mark, so the focus ring below is drawn in full.
        p.save();
        if (lit < 1) p.setOpacity(lit);
        ui::Symbols::draw(p, u"checkmark.circle.fill", QRectF(width() - checkInset - s.check, checkInset, s.check, s.check), c.tint);
        p.restore();
    }
    // Inset by 1 point with the radius cut from 14 to 13, so the ring runs parallel to the tile's
    // edge.
    paintFocusRing(p, continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 13));
}

namespace {

struct TileSpec {
    const char* title;
    // A pointer to member, so the table can name a setting without a `Prefs` object at hand.
    Published<bool> Prefs::*setting;
    const char* symbol; // null: the snowman glyph
};

const TileSpec tileSpecs[] = {
    {"Record player", &Prefs::recordPlayer, "music.note"}, {"Snowman", &Prefs::snowman, nullptr},
    {"%@'s cabin", &Prefs::cabin, "house.fill"},          {"Notes", &Prefs::notes, "checklist"},
    {"Clock", &Prefs::clock, "clock.fill"},                {"Calendar", &Prefs::advent, "calendar"},
};

QString tileTitle(const TileSpec& spec) {
    const Language language = Lang::shared().current();
    const QString title = localized(QString::fromLatin1(spec.title), language);
    // The cabin is known by its setting, not by its text; a placeholder in another title would
    // stay unfilled.
    if (spec.setting != &Prefs::cabin) return title;
    return fill(title, {ElfStore::shared().look().name}, {}, language);
}

} // namespace

DeskTiles::DeskTiles(bool roomy, QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    const double gap = DeskTile::sizes(roomy).spacing;
    grid->setHorizontalSpacing(int(gap));
    grid->setVerticalSpacing(int(gap));
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);
    int i = 0;
    for (const TileSpec& spec : tileSpecs) {
        Badge::Icon icon = spec.symbol ? Badge::symbol(QString::fromLatin1(spec.symbol)) : Badge::Icon(SnowmanGlyph::draw);
        auto* tile = new DeskTile(tileTitle(spec), Prefs::shared().*spec.setting, roomy, std::move(icon), this);
        // Fills row by row: index 4, the clock, lands in row 1, column 1.
        grid->addWidget(tile, i / 3, i % 3);
        tiles_.push_back(tile);
        ++i;
    }
}

void DeskTiles::refresh() {
    // Pairs tiles and specs by index, which holds because the constructor adds one tile for each
    // spec in order.
    for (std::size_t i = 0; i < tiles_.size(); ++i) tiles_[i]->refresh(tileTitle(tileSpecs[i]));
}

} // namespace tw
