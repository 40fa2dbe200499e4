/*
 * Turns a list of strands into compact JSON and back. Reading goes from the parsed document to its
 * array and then to one strand at a time, each step writing its complaint into a shared error
 * text. The first failure ends the read, so a caller gets either the complete list or a reason,
 * never part of a list. Writing walks the same structure the other way and gives up at the first
 * number that is not finite.
 */
#include "lights/Strand.h"

#include "platform/linux/StoreJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace tw::StrandCoding {
namespace {

// The standard 36-character form, hexadecimal digits in either case.
bool isUuidText(const QString& text) {
    if (text.size() != 36) return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-') return false;
        } else if (!std::isxdigit(c.unicode() < 128 ? int(c.unicode()) : 0)) {
            return false;
        }
    }
    return true;
}

double unit(double v) { return std::clamp(v, 0.0, 1.0); }

std::optional<Strand> decodeOne(const QJsonValue& value, QString& error) {
    if (!value.isObject()) {
        error = QStringLiteral("a strand is not an object");
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    // Sets the error and hands back the empty result, so each check below is a single return.
    auto missing = [&](const char* key, const char* type) {
        error = QStringLiteral("\"%1\" is missing or not %2").arg(QLatin1String(key), QLatin1String(type));
        return std::nullopt;
    };
    // A key that is absent gives an undefined value, which fails the type checks below just as a
    // wrong type does.
    const QJsonValue id = o.value(QLatin1String("id")), display = o.value(QLatin1String("display")),
                     points = o.value(QLatin1String("points")), sag = o.value(QLatin1String("sag")),
                     bulbs = o.value(QLatin1String("bulbs")), colors = o.value(QLatin1String("colors"));
    if (!id.isString()) return missing("id", "a string");
    if (!display.isString()) return missing("display", "a string");
    if (!points.isArray()) return missing("points", "an array");
    if (!sag.isDouble()) return missing("sag", "a number");
    if (!bulbs.isString()) return missing("bulbs", "a string");
    if (!colors.isString()) return missing("colors", "a string");

    Strand s;
    const QString idText = id.toString();
    s.id = QUuid::fromString(idText);
    // QUuid also reads forms with braces, which the length and dash check turns away. It answers
    // null both for text it cannot read and for the nil UUID, so a null id passes only when the
    // text spells out the nil one.
    if (!isUuidText(idText) || (s.id.isNull() && idText != QUuid().toString(QUuid::WithoutBraces))) {
        error = QStringLiteral("a strand's id is not a UUID");
        return std::nullopt;
    }
    const QJsonArray list = points.toArray();
    // Tested before the reserve and the loop, so an oversized list costs no further work: 100
    // points pass, 101 fail.
    if (list.size() > maxPoints) {
        error = QStringLiteral("a strand has more than %1 points").arg(maxPoints);
        return std::nullopt;
    }
    s.points.reserve(std::size_t(list.size()));
    for (const QJsonValue& p : list) {
        const QJsonArray xy = p.toArray();
        // The size is tested before xy[0] and xy[1] are touched; a value that is no array has
        // already become an empty one.
        if (!p.isArray() || xy.size() != 2 || !xy[0].isDouble() || !xy[1].isDouble()) {
            error = QStringLiteral("a point is not two numbers");
            return std::nullopt;
        }
        // The editor keeps points on their display; a file edited by hand may not.
        s.points.emplace_back(unit(xy[0].toDouble()), unit(xy[1].toDouble()));
    }
    s.display = display.toString();
    s.sag = sag.toDouble();
    s.bulbs = bulbs.toString();
    s.colors = colors.toString();
    return s;
}

} // namespace

Decoded decode(const QByteArray& bytes) {
    QString error;
    const QJsonDocument doc = StoreJson::parse(bytes, &error);
    if (doc.isNull()) return {std::nullopt, error};
    if (!doc.isArray()) return {std::nullopt, QStringLiteral("the document is not an array")};
    const QJsonArray array = doc.array();
    if (array.size() > maxStrands)
        return {std::nullopt, QStringLiteral("more than %1 strands").arg(maxStrands)};
    std::vector<Strand> out;
    out.reserve(std::size_t(array.size()));
    for (const QJsonValue& v : array) {
        auto s = decodeOne(v, error);
        if (!s) return {std::nullopt, error};
        out.push_back(std::move(*s));
    }
    return {std::move(out), QString()};
}

std::optional<QByteArray> encode(const std::vector<Strand>& strands) {
    QJsonArray array;
    for (const Strand& s : strands) {
        if (!std::isfinite(s.sag)) return std::nullopt;
        QJsonArray points;
        for (const QPointF& p : s.points) {
            if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return std::nullopt;
            points.append(QJsonArray{p.x(), p.y()});
        }
        // Qt writes a UUID in lower case, hence toUpper. QJsonObject keeps its keys sorted, so the
        // saved order is alphabetical and not the order written here.
        array.append(QJsonObject{
            {QStringLiteral("id"), s.id.toString(QUuid::WithoutBraces).toUpper()},
            {QStringLiteral("display"), s.display},
            {QStringLiteral("points"), points},
            {QStringLiteral("sag"), s.sag},
            {QStringLiteral("bulbs"), s.bulbs},
            {QStringLiteral("colors"), s.colors},
        });
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace tw::StrandCoding
