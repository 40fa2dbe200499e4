#include "elf/ElfLook.h"

#include "app/SplitMix.h"
#include "elf/ElfChoices.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace tw {

const std::array<ElfLook::Field, 28>& ElfLook::fields() {
    static const std::array<Field, 28> table{{
        {"name", &ElfLook::name},
        {"skin", &ElfLook::skin},
        {"ears", &ElfLook::ears},
        {"eyes", &ElfLook::eyes},
        {"eyeColor", &ElfLook::eyeColor},
        {"mouth", &ElfLook::mouth},
        {"cheeks", &ElfLook::cheeks},
        {"freckles", &ElfLook::freckles},
        {"glasses", &ElfLook::glasses},
        {"beard", &ElfLook::beard},
        {"hair", &ElfLook::hair},
        {"hairColor", &ElfLook::hairColor},
        {"hat", &ElfLook::hat},
        {"hatColor", &ElfLook::hatColor},
        {"hatTrim", &ElfLook::hatTrim},
        {"hatTip", &ElfLook::hatTip},
        {"outfit", &ElfLook::outfit},
        {"outfitColor", &ElfLook::outfitColor},
        {"outfitTrim", &ElfLook::outfitTrim},
        {"belt", &ElfLook::belt},
        {"legs", &ElfLook::legs},
        {"legColor", &ElfLook::legColor},
        {"legStripe", &ElfLook::legStripe},
        {"shoeColor", &ElfLook::shoeColor},
        {"shoeBells", &ElfLook::shoeBells},
        {"scarf", &ElfLook::scarf},
        {"build", &ElfLook::build},
        {"holding", &ElfLook::holding},
    }};
    return table;
}

QJsonObject ElfLook::encode() const {
    QJsonObject object;
    for (const Field& field : fields()) {
        const QString key = QString::fromLatin1(field.key);
        std::visit([&](auto member) { object.insert(key, QJsonValue(this->*member)); }, field.member);
    }
    return object;
}

QByteArray ElfLook::encodeText() const { return QJsonDocument(encode()).toJson(QJsonDocument::Compact); }

namespace {

// A stored value of the field's own type, or nothing.
std::optional<QString> read(const QJsonValue& v, QString*) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<qint64> read(const QJsonValue& v, qint64*) {
    if (!v.isDouble()) return std::nullopt;
    // Qt keeps JSON integers exact in 64 bits; toInteger refuses fractions and numbers beyond
    // 64 bits, and reads a whole number written as 2.0 or 1e2 as that integer. The two sentinels
    // tell a refused value from a stored one that happens to equal either of them.
    const qint64 a = v.toInteger(0);
    if (a != 0) return a;
    if (v.toInteger(1) == 0) return 0;
    return std::nullopt;
}

std::optional<bool> read(const QJsonValue& v, bool*) {
    if (!v.isBool()) return std::nullopt;
    return v.toBool();
}

} // namespace

std::optional<ElfLook> ElfLook::decode(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    ElfLook look;
    for (const Field& field : fields()) {
        const QJsonValue v = object.value(QLatin1String(field.key));
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(look.*member)>;
                if (auto got = read(v, static_cast<T*>(nullptr))) look.*member = *got;
            },
            field.member);
    }
    return look;
}

std::optional<ElfLook> ElfLook::decode(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return decode(QJsonValue(document.object()));
}

ElfLook ElfLook::random(SplitMix& rng) {
    // One draw each; the integer part of n·u, kept below n even if rounding ever reached it.
    auto pick = [&rng](qint64 n) { return static_cast<qint64>(double(n) * rng.unit()) % std::max<qint64>(n, 1); };
    auto chance = [&rng](double p) { return rng.unit() < p; };
    auto count = [](const auto& table) { return static_cast<qint64>(table.size()); };

    // The order of the draws is the look a seed gives: never reorder them.
    ElfLook l;
    l.name = QString::fromUtf8(ElfChoices::names[static_cast<std::size_t>(pick(count(ElfChoices::names)))]);
    l.skin = pick(count(ElfChoices::skins));
    l.ears = pick(count(ElfChoices::ears));
    l.eyes = pick(count(ElfChoices::eyes));
    l.eyeColor = pick(count(ElfChoices::eyeColors));
    l.mouth = pick(count(ElfChoices::mouths));
    l.cheeks = chance(0.8);
    l.freckles = chance(0.3);
    l.glasses = chance(0.2);
    l.beard = chance(0.12);
    l.hair = pick(count(ElfChoices::hairs));
    l.hairColor = pick(count(ElfChoices::hairColors));
    l.hat = pick(count(ElfChoices::hats));
    // Hats come in the first six cloth colours and their trims too; a trim never matches.
    l.hatColor = pick(6);
    l.hatTrim = pick(6);
    if (l.hatTrim == l.hatColor) l.hatTrim = (l.hatColor + 3) % 6;
    l.hatTip = pick(count(ElfChoices::tips));
    l.outfit = pick(count(ElfChoices::outfits));
    // Outfits add Navy and Sky to the six.
    l.outfitColor = pick(8);
    l.outfitTrim = pick(6);
    if (l.outfitTrim == l.outfitColor) l.outfitTrim = (l.outfitColor + 2) % 6;
    l.belt = chance(0.7);
    l.legs = pick(count(ElfChoices::legs));
    l.legColor = pick(8);
    l.legStripe = pick(6);
    if (l.legStripe == l.legColor) l.legStripe = (l.legColor + 4) % 6;
    l.shoeColor = pick(count(ElfChoices::cloth));
    l.shoeBells = chance(0.7);
    l.scarf = chance(0.35) ? pick(8) + 1 : 0;
    l.build = pick(count(ElfChoices::builds));
    l.holding = chance(0.4) ? pick(count(ElfChoices::things)) : 0;
    return l;
}

QString ElfLook::cutName(const QString& text) { return cutName(text, nameLimit); }

QString ElfLook::cutName(const QString& text, int limit) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < limit; ++n) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        end = next;
    }
    return text.left(end);
}

} // namespace tw
