/*
 * Checks how an elf's look is stored, compared, named and drawn at random, and the option tables
 * that its numbers index. Decoding keeps whatever whole number it finds, and an index is brought
 * into range only when a table is read, so the two halves are tested apart. The field list drives
 * many of the checks: they walk it and reach each member through its pointer. Random looks are
 * pinned by their values and by how many numbers they take from the generator, because a changed
 * count would alter the looks that follow.
 */
#include "app/SplitMix.h"
#include "elf/ElfChoices.h"
#include "elf/ElfLook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <limits>

using namespace tw;

namespace {

// The look `text` decodes to; fails the test when it does not decode.
ElfLook decoded(const char* text) {
    auto look = ElfLook::decode(QByteArray(text));
    EXPECT_TRUE(look.has_value()) << text;
    // A failed decode is reported without stopping the test; the default look lets the comparison
    // go on.
    return look.value_or(ElfLook{});
}

// Sets one field of a look to a value different from the one it has.
void changeField(ElfLook& look, const ElfLook::Field& field) {
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(look.*member)>;
            // The last branch takes whatever is neither text nor bool and adds one, so the field
            // must not already hold the largest value.
            if constexpr (std::is_same_v<T, QString>)
                look.*member += QStringLiteral("x");
            else if constexpr (std::is_same_v<T, bool>)
                look.*member = !(look.*member);
            else
                look.*member += 1;
        },
        field.member);
}

} // namespace

TEST(ElfLook, StoredValuesDecodeTolerantly) {
    struct Case {
        const char* text;
        std::function<void(ElfLook&)> expect; // applied to the default look
    };
    // The expected look starts from the defaults, so each row also proves that the fields it does
    // not name were left alone. A refused number takes its default and is not cut to fit:
    // 9223372036854775808 is one above the largest qint64, and skin stays as it was.
    const Case cases[] = {
        {"{}", [](ElfLook&) {}},
        {R"({"name": null})", [](ElfLook&) {}},
        {R"({"name": ""})", [](ElfLook& l) { l.name = ""; }},
        {R"({"hat": 3, "unknown": 5, "elf": {"skin": 7}})", [](ElfLook& l) { l.hat = 3; }},
        // Missing keys take their defaults, whatever else is there.
        {R"({"skin": 4, "build": null})", [](ElfLook& l) { l.skin = 4; }},
        // A value of the wrong type costs only its own field.
        {R"({"cheeks": 0, "hat": 2})", [](ElfLook& l) { l.hat = 2; }},
        {R"({"freckles": "yes", "hat": 2})", [](ElfLook& l) { l.hat = 2; }},
        {R"({"skin": "dark", "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": 1.5, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": 1e300, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": 9223372036854775808, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": 18446744073709551616, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": "2", "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": true, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"skin": [2], "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        {R"({"name": 5, "hat": 3})", [](ElfLook& l) { l.hat = 3; }},
        // Whole numbers in any spelling read as integers; 0 is a value, not a refusal.
        {R"({"skin": 2.0, "hat": 1e2, "build": 0, "ears": -0})",
         [](ElfLook& l) {
             l.skin = 2;
             l.hat = 100;
             l.build = 0;
             l.ears = 0;
         }},
        // Nothing is clamped.
        {R"({"skin": -3, "scarf": 99, "holding": 7})",
         [](ElfLook& l) {
             // Values outside the tables are kept as stored; ElfChoices::clamp deals with them on
             // lookup.
             l.skin = -3;
             l.scarf = 99;
             l.holding = 7;
         }},
        {R"({"skin": -9223372036854775808, "hat": 9223372036854775807})",
         [](ElfLook& l) {
             // Both ends must come back exactly. A double cannot hold 9223372036854775807 and
             // would round it up by one, so a decoder that took every number through double would
             // fail here.
             l.skin = std::numeric_limits<qint64>::min();
             l.hat = std::numeric_limits<qint64>::max();
         }},
        {R"({"cheeks": false, "beard": true, "name": "Ünï 🎄"})",
         [](ElfLook& l) {
             l.cheeks = false;
             l.beard = true;
             l.name = QString::fromUtf8("Ünï 🎄");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ElfLook want;
        c.expect(want);
        EXPECT_EQ(decoded(c.text), want);
    }
    EXPECT_EQ(decoded("{}").name, "Pip");
}

TEST(ElfLook, OnlyAnObjectDecodes) {
    // Here the text as a whole is refused, without falling back to defaults. 1e400 exceeds the
    // range of a double and spoils the document, whereas 1e300 in the test above costs only its
    // field. A string that contains "{}" is not decoded a second time.
    for (const char* text : {"[]", "[{}]", "2", "\"{}\"", "null", "true", "", "{", "{\"skin\": 1e400}", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ElfLook::decode(QByteArray(text)).has_value());
    }
    // The overload for parsed values follows the same rule; Undefined is what Qt returns for a
    // missing key.
    for (const QJsonValue& v : {QJsonValue(QJsonArray{1}), QJsonValue(2), QJsonValue("{}"), QJsonValue(QJsonValue::Null),
                                QJsonValue(true), QJsonValue(QJsonValue::Undefined)})
        EXPECT_FALSE(ElfLook::decode(v).has_value()) << v.type();
}

TEST(ElfLook, EveryLookSurvivesTheStoredForm) {
    std::vector<ElfLook> looks{ElfLook{}};
    SplitMix rng(99);
    for (int i = 0; i < 50; ++i) looks.push_back(ElfLook::random(rng));
    for (qint64 extreme : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(-1)}) {
        ElfLook l;
        // get_if picks out the qint64 fields, which all take the extreme at once; bools and the
        // name are passed over.
        for (const auto& field : ElfLook::fields())
            if (auto m = std::get_if<qint64 ElfLook::*>(&field.member)) l.**m = extreme;
        l.name = "";
        looks.push_back(l);
    }
    // Names that strain the text form: great length, combining marks, quotes and backslashes,
    // control characters with a NUL in the middle, and half a surrogate pair, which has no UTF-8
    // form of its own and yet must come back.
    for (const QString& name :
         {QString(10'000, QChar(u'n')), QString::fromUtf8("🎅🏽 Nöel\u0301"), QStringLiteral("say \"hi\" \\ back"),
          QStringLiteral("two\nlines\r\tand\u0000nul"), QString(QChar(0xD800)) /* a lone surrogate */}) {
        ElfLook l;
        l.name = name;
        looks.push_back(l);
    }
    for (const ElfLook& look : looks) {
        SCOPED_TRACE(look.encodeText().left(200).toStdString());
        const QJsonObject object = look.encode();
        EXPECT_EQ(object.size(), 28);
        for (const auto& field : ElfLook::fields()) EXPECT_TRUE(object.contains(QLatin1String(field.key))) << field.key;
        EXPECT_EQ(ElfLook::decode(QJsonValue(object)), look);
        const QByteArray text = look.encodeText();
        // The text stays on one line even for the name with a line break in it, so the break has
        // to be written as an escape.
        EXPECT_FALSE(text.contains('\n'));
        EXPECT_EQ(ElfLook::decode(text), look);
    }
}

TEST(ElfLook, EqualityLooksAtEveryField) {
    const auto& fields = ElfLook::fields();
    // This one must stop the test, since front() and back() need a list that is not empty.
    ASSERT_EQ(fields.size(), 28u);
    EXPECT_STREQ(fields.front().key, "name");
    EXPECT_STREQ(fields.back().key, "holding");
    for (const auto& field : fields) {
        SCOPED_TRACE(field.key);
        ElfLook changed;
        changeField(changed, field);
        EXPECT_FALSE(changed == ElfLook{});
        // The stored form carries that field: the change survives it.
        EXPECT_EQ(ElfLook::decode(QJsonValue(changed.encode())), changed);
    }
    ElfLook a, b;
    a.name = QStringLiteral("Holly");
    a.scarf = 3;
    // Built from two pieces, the name has storage of its own, so equality has to compare the
    // letters.
    b.name = QString::fromLatin1("Hol") + QString::fromLatin1("ly");
    b.scarf = 1 + 2;
    EXPECT_EQ(a, b);
}

TEST(ElfLook, NamesAreCutAtFourteenCharactersAsReadersCountThem) {
    const QString emoji = QString::fromUtf8("🎄");          // two UTF-16 units
    const QString accented = QString::fromUtf8("e\u0301");  // a letter and its accent
    const QString family = QString::fromUtf8("👨‍👩‍👧");       // one character of five code points
    auto times = [](const QString& s, int n) { return s.repeated(n); };
    struct Case {
        QString in, out;
    };
    // The count is of visible characters, not of UTF-16 units. Thirteen letters and the tree make
    // fourteen characters but fifteen units, so cutting by units would leave half a surrogate
    // pair. Likewise the accent stays with its e, and fifteen families become fourteen whole ones,
    // though each is five code points long.
    const Case cases[] = {
        {"", ""},
        {"Pip", "Pip"},
        {"Abcdefghijklmn", "Abcdefghijklmn"},
        {"Abcdefghijklmnop", "Abcdefghijklmn"},
        {times(emoji, 20), times(emoji, 14)},
        {"Abcdefghijklm" + emoji + "z", "Abcdefghijklm" + emoji},
        {times(accented, 15), times(accented, 14)},
        {"Abcdefghijklm" + accented + "z", "Abcdefghijklm" + accented},
        {times(family, 15), times(family, 14)},
        {QString::fromUtf8("ジングルベルジングルベル鈴がなる"), QString::fromUtf8("ジングルベルジングルベル鈴が")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(ElfLook::cutName(c.in), c.out);
    }
}

TEST(ElfChoices, TablesHaveTheSizesTheSystemReliesOn) {
    // Looks store positions in these tables, so a changed length also changes which stored numbers
    // count as out of range.
    EXPECT_EQ(ElfChoices::skins.size(), 8u);
    EXPECT_EQ(ElfChoices::hairColors.size(), 11u);
    EXPECT_EQ(ElfChoices::eyeColors.size(), 6u);
    EXPECT_EQ(ElfChoices::cloth.size(), 14u);
    EXPECT_EQ(ElfChoices::clothNames.size(), 14u);
    EXPECT_EQ(ElfChoices::names.size(), 14u);
    EXPECT_EQ(ElfChoices::ears.size(), 3u);
    EXPECT_EQ(ElfChoices::eyes.size(), 4u);
    EXPECT_EQ(ElfChoices::mouths.size(), 4u);
    EXPECT_EQ(ElfChoices::hairs.size(), 8u);
    EXPECT_EQ(ElfChoices::hats.size(), 5u);
    EXPECT_EQ(ElfChoices::tips.size(), 3u);
    EXPECT_EQ(ElfChoices::outfits.size(), 4u);
    EXPECT_EQ(ElfChoices::legs.size(), 3u);
    EXPECT_EQ(ElfChoices::things.size(), 5u);
    EXPECT_EQ(ElfChoices::builds.size(), 3u);

    auto same = [](const RGB& rgb, const QColor& c) {
        // Compared at eight bits a channel, so fractions that round to the same level count as
        // equal.
        return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b)).rgb() == c.rgb();
    };
    EXPECT_TRUE(same(ElfChoices::cloth[0], Brand::red()));
    EXPECT_TRUE(same(ElfChoices::cloth[2], Brand::ink()));
    EXPECT_EQ(ElfChoices::hairColors[7], (RGB{1, 1, 1}));
    EXPECT_EQ(ElfChoices::cloth[4], (RGB{1, 1, 1}));
    EXPECT_STREQ(ElfChoices::names[0], "Pip");
}

TEST(ElfChoices, AnyStoredIndexPicksAnEntry) {
    const std::pair<qint64, std::size_t> cases[] = {
        {0, 0}, {5, 5}, {13, 13}, {14, 13}, {20, 13}, {-1, 0},
        {std::numeric_limits<qint64>::min(), 0}, {std::numeric_limits<qint64>::max(), 13},
    };
    for (auto [index, want] : cases) {
        EXPECT_EQ(ElfChoices::clamp(index, 14), want) << index;
        // Comparing addresses shows that the very entry is returned, not a copy or another entry
        // of equal colour. With 14 entries, 14 and 20 both give the last one, 13.
        EXPECT_EQ(&ElfChoices::at(ElfChoices::cloth, index), &ElfChoices::cloth[want]) << index;
    }
}

namespace {

// How many draws took the generator from `seed` to `after`, up to a limit.
int drawsBetween(std::uint64_t seed, const SplitMix& after) {
    // Replays a fresh generator until its state matches, testing before each step so that no draws
    // gives 0. When 99 steps are not enough, the answer is -1.
    SplitMix probe(seed);
    for (int n = 0; n < 100; ++n, probe.next())
        if (probe.s == after.s) return n;
    return -1;
}

} // namespace

TEST(ElfLook, SeedsGiveTheirLooksWithTheirNumberOfDraws) {
    ElfLook zero;
    zero.name = "Jingle", zero.skin = 0, zero.ears = 2, zero.eyes = 0, zero.eyeColor = 1, zero.mouth = 0;
    zero.cheeks = true, zero.freckles = true, zero.glasses = false, zero.beard = false;
    zero.hair = 6, zero.hairColor = 5, zero.hat = 2, zero.hatColor = 4, zero.hatTrim = 3, zero.hatTip = 1;
    zero.outfit = 3, zero.outfitColor = 1, zero.outfitTrim = 5, zero.belt = false;
    zero.legs = 1, zero.legColor = 7, zero.legStripe = 1, zero.shoeColor = 12, zero.shoeBells = true;
    zero.scarf = 0, zero.build = 0, zero.holding = 0;

    ElfLook seven;
    seven.name = "Pip", seven.skin = 7, seven.ears = 1, seven.eyes = 1, seven.eyeColor = 1, seven.mouth = 1;
    seven.cheeks = true, seven.freckles = true, seven.glasses = false, seven.beard = true;
    seven.hair = 7, seven.hairColor = 10, seven.hat = 4, seven.hatColor = 5, seven.hatTrim = 3, seven.hatTip = 2;
    seven.outfit = 1, seven.outfitColor = 4, seven.outfitTrim = 0, seven.belt = true;
    seven.legs = 0, seven.legColor = 2, seven.legStripe = 0, seven.shoeColor = 12, seven.shoeBells = false;
    seven.scarf = 4, seven.build = 2, seven.holding = 0;

    // A look takes 28 draws, plus one for a scarf and one when a thing is drawn. Seed 0 wears no
    // scarf and takes 28; seed 7 has scarf 4 and takes 29.
    const std::tuple<std::uint64_t, ElfLook, int> cases[] = {{0, zero, 28}, {7, seven, 29}};
    for (const auto& [seed, want, draws] : cases) {
        SCOPED_TRACE(seed);
        SplitMix rng(seed);
        const ElfLook got = ElfLook::random(rng);
        for (const auto& field : ElfLook::fields()) {
            // The look named again: a lambda may not capture a structured binding.
            std::visit([&got, &field, &expected = want](auto m) { EXPECT_EQ(got.*m, expected.*m) << field.key; }, field.member);
        }
        EXPECT_EQ(drawsBetween(seed, rng), draws);
        // The same seed must give the same look again, so nothing may be carried over from the
        // first call.
        SplitMix again(seed);
        EXPECT_EQ(ElfLook::random(again), got);
    }
}

TEST(ElfLook, SuccessiveLooksOfOneGeneratorFollowTheDrawCount) {
    // Eleven looks in a row from one generator: a look that used one draw too many or too few
    // shifts every name after it.
    SplitMix rng(2026);
    QStringList names;
    for (int i = 0; i < 11; ++i) names << ElfLook::random(rng).name;
    EXPECT_EQ(names, (QStringList{"Jingle", "Maple", "Clove", "Nutmeg", "Bramble", "Holly", "Sprout", "Bramble",
                                  "Sprout", "Holly", "Holly"}));
}

TEST(ElfLook, RandomLooksKeepTheirRules) {
    int scarves = 0, things = 0;
    const int n = 4000;
    for (std::uint64_t seed = 0; seed < n; ++seed) {
        SplitMix rng(seed * 7919);
        const ElfLook l = ElfLook::random(rng);
        // If the limit was passed, the -1 makes the extra count -29 or less, and the check below
        // fails.
        const int draws = drawsBetween(seed * 7919, rng);
        // One more draw for a scarf, one more whenever the thing was drawn (which may be Nothing).
        const int extra = draws - 28 - (l.scarf > 0);
        EXPECT_TRUE(extra == 0 || extra == 1) << draws;
        // This holds one way only: an extra draw may still come out as 0, with empty hands.
        if (l.holding > 0) {
            EXPECT_EQ(extra, 1);
        }
        for (auto [trim, main] : {std::pair{l.hatTrim, l.hatColor}, {l.outfitTrim, l.outfitColor},
                                  {l.legStripe, l.legColor}}) {
            // A trim in the main colour would vanish against it, so the two must differ even where
            // both come from the same range.
            EXPECT_NE(trim, main);
            EXPECT_GE(trim, 0);
            EXPECT_LE(trim, 5);
        }
        EXPECT_TRUE(l.scarf == 0 || (l.scarf >= 1 && l.scarf <= 8)) << l.scarf;
        EXPECT_GE(l.holding, 0);
        EXPECT_LE(l.holding, 4);
        EXPECT_LE(l.hatColor, 5);
        EXPECT_LE(l.outfitColor, 7);
        EXPECT_LE(l.shoeColor, 13);
        EXPECT_TRUE(std::find_if(ElfChoices::names.begin(), ElfChoices::names.end(),
                                 [&](const char* name) { return l.name == QLatin1String(name); }) !=
                    ElfChoices::names.end());
        scarves += l.scarf > 0;
        things += l.holding > 0;
    }
    // About 35 % wear a scarf and 32 % carry something.
    EXPECT_NEAR(scarves / double(n), 0.35, 0.03);
    // Of 4000 looks, 1280 to 1520 may wear a scarf and 1160 to 1400 may carry something. The
    // margin is about four standard deviations, and as the seeds are fixed, the outcome is the
    // same on each run.
    EXPECT_NEAR(things / double(n), 0.32, 0.03);
}
