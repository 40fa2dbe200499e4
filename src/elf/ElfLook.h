#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <variant>

namespace tw {

struct SplitMix;

// Everything that decides what the elf looks like: his name and 27 choices, each an index into a
// table of ElfChoices or a flag. No field is range-checked here: a look may hold any integer,
// and every reader clamps what it uses (ElfChoices::at).
struct ElfLook {
    QString name = QStringLiteral("Pip");
    qint64 skin = 1;
    qint64 ears = 1;
    qint64 eyes = 0;
    qint64 eyeColor = 0;
    qint64 mouth = 0;
    bool cheeks = true;
    bool freckles = false;
    bool glasses = false;
    bool beard = false;
    qint64 hair = 1;
    qint64 hairColor = 2;
    qint64 hat = 0;
    qint64 hatColor = 1;
    qint64 hatTrim = 0;
    qint64 hatTip = 0;
    qint64 outfit = 0;
    qint64 outfitColor = 1;
    qint64 outfitTrim = 0;
    bool belt = true;
    qint64 legs = 0;
    qint64 legColor = 0;
    qint64 legStripe = 4;
    qint64 shoeColor = 2;
    bool shoeBells = true;
    // 0: no scarf; n ≥ 1: a scarf in cloth colour n − 1.
    qint64 scarf = 0;
    qint64 build = 1;
    qint64 holding = 0;

    friend bool operator==(const ElfLook&, const ElfLook&) = default;

    // One field: its stored key and where it lives in the record.
    struct Field {
        const char* key;
        std::variant<QString ElfLook::*, qint64 ElfLook::*, bool ElfLook::*> member;
    };
    // The 28 fields in their order; the keys are the stored form's keys.
    static const std::array<Field, 28>& fields();

    // The stored form: an object with exactly the 28 keys, whatever the values.
    QJsonObject encode() const;
    // The same as compact JSON text.
    QByteArray encodeText() const;

    // The tolerant reader: fails only when the input is not an object. A key that is absent,
    // null or of the wrong type (a fraction, a number beyond 64 bits, text or a flag where an
    // integer belongs, ...) takes the default look's value; nothing is clamped; unknown keys
    // are ignored.
    static std::optional<ElfLook> decode(const QJsonValue& value);
    // The same from JSON text; text that is no JSON fails as well.
    static std::optional<ElfLook> decode(const QByteArray& text);

    // A complete new look drawn from the generator: 28 draws, one more for a scarf and one more
    // for a carried thing.
    static ElfLook random(SplitMix& rng);

    // The longest name the editors of the name keep, in characters as a reader counts them.
    static constexpr int nameLimit = 14;
    // The first `nameLimit` characters of `text`, counted as grapheme clusters, so that a cut
    // never splits a surrogate pair or parts a letter from its accents.
    static QString cutName(const QString& text);
    // The first `limit` grapheme clusters of `text`.
    static QString cutName(const QString& text, int limit);
};

} // namespace tw
