/*
 * Builds the JavaScript that the Plasma shell runs and turns the text printed by the reading
 * script into checked values. What readScript() prints goes through parse(), which keeps the lines
 * that hold up as Containment values; assign() then matches those to displays by overlapping area,
 * and writeScript() addresses its writes by containment id. The functions share no mutable state,
 * so the id is what ties a write to an earlier read.
 */
#include "platform/linux/PlasmaScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace tw::PlasmaScript {

namespace {

// The image plugin's settings group, as the shell's scripting names it.
const char configGroup[] = R"(["Wallpaper", "org.kde.image", "General"])";

// JSON is a JavaScript literal but for two characters that older JavaScript refuses inside a
// string (the line and paragraph separators): written as escapes, the text is the same.
QString literal(const QJsonValue& value) {
    // QJsonDocument takes only an array or object at its top level, so the value travels inside a
    // one-element array whose brackets are then cut off: ["a"] becomes "a".
    QJsonArray wrap{value};
    QString text = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
    text = text.mid(1, text.size() - 2);
    text.replace(QChar(0x2028), QLatin1String("\\u2028"));
    text.replace(QChar(0x2029), QLatin1String("\\u2029"));
    return text;
}

// Takes a number or its text, so 2 and "2" both give 2, while 2.5, null and anything outside low
// to high give nothing. The range is checked before the cast because converting a double that does
// not fit an int is undefined; callers must keep both bounds within int.
std::optional<int> whole(const QJsonValue& v, double low, double high) {
    double d;
    if (v.isDouble()) d = v.toDouble();
    else if (v.isString()) {
        bool ok = false;
        d = v.toString().toDouble(&ok);
        if (!ok) return std::nullopt;
    } else
        return std::nullopt;
    if (!std::isfinite(d) || d != std::floor(d) || d < low || d > high) return std::nullopt;
    return static_cast<int>(d);
}

std::optional<QString> text(const QJsonValue& v) {
    if (!v.isString() || v.toString().size() > maxText) return std::nullopt;
    return v.toString();
}

std::optional<Containment> containment(const QJsonObject& o) {
    // Geometry far outside any desktop is not a screen's.
    constexpr double far = 1 << 20;
    Containment c;
    const auto id = whole(o.value("id"), 0, 1e9);
    const auto screen = whole(o.value("screen"), -1, 1024);
    const auto plugin = text(o.value("plugin"));
    // Without these three the line is dropped; a bad image, fill or geometry only leaves that
    // field empty.
    if (!id || !screen || !plugin) return std::nullopt;
    c.id = *id;
    c.screen = *screen;
    c.plugin = *plugin;
    c.image = text(o.value("image")).value_or(QString());
    c.fill = whole(o.value("fill"), 0, 100);
    const auto x = whole(o.value("x"), -far, far), y = whole(o.value("y"), -far, far);
    const auto w = whole(o.value("width"), 0, far), h = whole(o.value("height"), 0, far);
    // One missing side leaves the whole rectangle empty, and assign() then falls back to the first
    // display.
    if (c.screen >= 0 && x && y && w && h) c.geometry = QRectF(*x, *y, *w, *h);
    return c;
}

} // namespace

// The config group has to be selected before readConfig(). A desktop on no screen prints null for
// its geometry, which whole() reads as nothing.
QString readScript() {
    return QStringLiteral(
               "var all = desktops();\n"
               "for (var i = 0; i < all.length; ++i) {\n"
               "    var d = all[i];\n"
               "    var g = d.screen >= 0 ? screenGeometry(d.screen) : null;\n"
               "    d.currentConfigGroup = %1;\n"
               "    print(JSON.stringify({id: d.id, screen: d.screen, x: g ? g.x : null, y: g ? g.y : null,\n"
               "                          width: g ? g.width : null, height: g ? g.height : null,\n"
               "                          plugin: d.wallpaperPlugin, image: d.readConfig(\"Image\"),\n"
               "                          fill: d.readConfig(\"FillMode\")}) + \"\\n\");\n"
               "}\n")
        .arg(QLatin1String(configGroup));
}

std::vector<Containment> parse(const QString& answer) {
    std::vector<Containment> out;
    if (answer.size() > maxAnswer) return out;
    const QStringList lines = answer.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.size() > maxContainments) return out;
    for (const QString& line : lines) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line.trimmed().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) continue;
        auto c = containment(doc.object());
        // The first line with a given id wins, so ids in the result are unique.
        if (!c || std::any_of(out.begin(), out.end(), [&](const Containment& o) { return o.id == c->id; })) continue;
        out.push_back(std::move(*c));
    }
    return out;
}

std::vector<std::size_t> assign(const std::vector<Containment>& containments, const std::vector<QRectF>& displays) {
    std::vector<std::size_t> out;
    if (displays.empty()) return out;
    out.reserve(containments.size());
    for (const Containment& c : containments) {
        // Index 0 is the fallback, and the strict comparison below lets the earlier display win a
        // tie. With equal heights, a screen sharing 1000 columns with display 0 and 920 with
        // display 1 gets 0.
        std::size_t best = 0;
        double most = 0;
        for (std::size_t i = 0; i < displays.size(); ++i) {
            const QRectF common = c.geometry.intersected(displays[i]);
            const double area = common.isEmpty() ? 0 : common.width() * common.height();
            if (area > most) {
                most = area;
                best = i;
            }
        }
        out.push_back(best);
    }
    return out;
}

// All three values go into one arg() call, which substitutes in a single pass; chained calls could
// take the %2 of a %2F in an image URL for a placeholder. An entry without a fill leaves the
// property undefined, so the script does not touch FillMode.
QString writeScript(const std::vector<Write>& writes) {
    QJsonArray wanted;
    for (const Write& w : writes) {
        QJsonObject o{{"id", w.id}, {"image", w.image}};
        if (w.fill) o.insert("fill", *w.fill);
        wanted.append(o);
    }
    // A containment gone since it was read is reported, so the set is not taken for done.
    return QStringLiteral(
               "var wanted = %1;\n"
               "var missing = [];\n"
               "for (var i = 0; i < wanted.length; ++i) {\n"
               "    var d = desktopById(wanted[i].id);\n"
               "    if (!d) { missing.push(wanted[i].id); continue; }\n"
               "    d.wallpaperPlugin = %2;\n"
               "    d.currentConfigGroup = %3;\n"
               "    d.writeConfig(\"Image\", wanted[i].image);\n"
               "    if (wanted[i].fill !== undefined) d.writeConfig(\"FillMode\", wanted[i].fill);\n"
               "}\n"
               "if (missing.length) print(\"missing \" + missing.join(\" \"));\n")
        .arg(literal(wanted), literal(QLatin1String(imagePlugin)), QLatin1String(configGroup));
}

} // namespace tw::PlasmaScript
