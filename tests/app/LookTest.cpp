/*
 * Checks the words that look settings are stored under and the colours that follow from them.
 * rawValue and fromRaw are inverses over allCases, and fromRaw gives nothing for a word it does
 * not know. The colour tests hold exact byte values, so changing a shade means changing it here as
 * well.
 */
#include "app/Look.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(Look, RawStringsMatchWholeWordsExactly) {
    EXPECT_EQ(fromRaw<Palette>("gold"), Palette::gold);
    // Nothing is trimmed or case-folded, and a word that merely begins with a known one, such as
    // "golden", is refused too.
    for (const char* odd : {"Gold", " gold", "gold ", "", "golden"}) EXPECT_FALSE(fromRaw<Palette>(odd)) << odd;
    EXPECT_EQ(fromRaw<DockLook>("strand"), DockLook::strand);
    EXPECT_FALSE(fromRaw<SnowAmount>("Blizzard"));

    // Every case survives the round trip, in case order.
    const QStringList styles{"classic", "fairy", "globe"};
    // Steps through styles alongside allCases, so the list needs an entry for every bulb style, or
    // the index runs past its end.
    int i = 0;
    for (BulbStyle s : allCases<BulbStyle>()) EXPECT_EQ(rawValue(s), styles[i++]);
    for (Palette p : allCases<Palette>()) EXPECT_EQ(fromRaw<Palette>(rawValue(p)), p);
    for (Rhythm r : allCases<Rhythm>()) EXPECT_EQ(fromRaw<Rhythm>(rawValue(r)), r);
    for (Drape d : allCases<Drape>()) EXPECT_EQ(fromRaw<Drape>(rawValue(d)), d);
    for (SnowAmount a : allCases<SnowAmount>()) EXPECT_EQ(fromRaw<SnowAmount>(rawValue(a)), a);
}

TEST(Look, PalettesGiveTheirColoursInOrder) {
    EXPECT_EQ(colors(Palette::classic).size(), 5u);
    EXPECT_EQ(colors(Palette::warm).size(), 3u);
    EXPECT_EQ(colors(Palette::candy).size(), 2u);
    EXPECT_EQ(colors(Palette::frost).size(), 4u);
    EXPECT_EQ(colors(Palette::gold).size(), 3u);
    EXPECT_EQ(colors(Palette::classic)[0], RGB::bytes(242, 70, 58));
    EXPECT_EQ(colors(Palette::classic)[4], RGB::bytes(242, 72, 155));
    EXPECT_EQ(colors(Palette::candy)[1], RGB::bytes(255, 241, 222));
    EXPECT_EQ(colors(Palette::frost)[3], RGB::bytes(111, 227, 240));
}

TEST(Look, CordColourDependsOnBulbsAndPalette) {
    struct Case {
        Palette palette;
        BulbStyle style;
        RGB want;
    };
    const Case cases[] = {
        {Palette::classic, BulbStyle::classic, RGB::bytes(28, 58, 38)},
        {Palette::frost, BulbStyle::classic, RGB::bytes(191, 201, 211)},
        {Palette::gold, BulbStyle::classic, RGB::bytes(46, 38, 22)},
        {Palette::candy, BulbStyle::fairy, RGB::bytes(185, 121, 74)},
        {Palette::frost, BulbStyle::fairy, RGB::bytes(185, 121, 74)},
        {Palette::frost, BulbStyle::globe, RGB::bytes(217, 222, 227)},
        {Palette::warm, BulbStyle::globe, RGB::bytes(23, 24, 26)},
    };
    // The fairy rows share one cord colour under candy and frost, while the classic rows differ
    // for each palette.
    for (const Case& c : cases) EXPECT_EQ(cordColor(c.palette, c.style), c.want);
    EXPECT_EQ(ribbon(Palette::frost), RGB::bytes(183, 207, 226));
    EXPECT_EQ(ribbon(Palette::warm), RGB::bytes(179, 36, 44));
}

TEST(Look, SignedZeroesAreEqualAndHashAlike) {
    const RGB a{0.0, 0.5, 0.0};
    const RGB b{-0.0, 0.5, -0.0};
    EXPECT_EQ(a, b);
    // 0.0 and -0.0 compare equal but differ in their bits, so hashing the raw bits would break the
    // rule that equal keys hash alike.
    EXPECT_EQ(std::hash<RGB>{}(a), std::hash<RGB>{}(b));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_NE(a, (RGB{0.0, 0.5, 0.001}));
}

TEST(Look, BrandColours) {
    EXPECT_EQ(Brand::red(), QColor(196, 43, 51));
    EXPECT_EQ(Brand::ink(), QColor(46, 27, 20));
    EXPECT_EQ(Brand::cream(), QColor(255, 251, 244));
}
