/*
 * Checks how the program settles on a language and turns English texts into it. The whole English
 * text is the lookup key: localized finds the translated format, and fill then puts strings and
 * numbers into it. sessionLanguages turns the session's locale variables into language tags, and
 * systemLanguage picks the first tag it can use. Lang joins this to the stored setting: a trial
 * comes before the choice, and the choice before the system's list.
 */
#include "app/L10n.h"
#include "platform/memory/Memory.h"

#include <gtest/gtest.h>

using namespace tw;

TEST(L10n, LocalizedLooksUpWholeEnglishTexts) {
    EXPECT_EQ(localized("Hide Notes", Language::english), "Hide Notes");
    EXPECT_EQ(localized("Hide Notes", Language::german), "Notizen ausblenden");
    EXPECT_EQ(localized("Hide Notes", Language::chinese), QString::fromUtf8("隐藏便签"));
    // Texts without a row come back as they are: a user's note, a key with a trailing blank.
    EXPECT_EQ(localized("buy more tinsel", Language::german), "buy more tinsel");
    EXPECT_EQ(localized("Hide Notes ", Language::german), "Hide Notes ");
    // "Design %@" and "Design %@…" are different rows.
    EXPECT_NE(localized("Design %@", Language::french), localized(QString::fromUtf8("Design %@…"), Language::french));
}

TEST(L10n, FormatsAreTranslatedThenFilled) {
    const QString de = localized("%d days to Christmas", Language::german);
    // The lookup comes first because the key holds the placeholder itself; a text already filled
    // with 9 would be a different key.
    EXPECT_EQ(fill(de, {}, {9}, Language::german), "Noch 9 Tage bis Weihnachten");
    EXPECT_EQ(fill(localized("Snowman, %d of %d pieces", Language::french), {}, {3, 10}, Language::french),
              QString::fromUtf8("Bonhomme de neige, 3 pièces sur 10"));
    // Strings and numbers travel in separate lists: %@ takes from the first, %d from the second.
    EXPECT_EQ(fill("Design %@", {"Pip"}, {}, Language::english), "Design Pip");
    // No grouping in numbers, whatever the locale.
    EXPECT_EQ(fill("%d", {}, {12345}, Language::german), "12345");
}

TEST(L10n, SystemLanguageIsTheFirstPreferredOneSpoken) {
    struct Case {
        QStringList preferred;
        Language want;
    };
    const Case cases[] = {
        {{"en-GB", "de-DE"}, Language::english},
        {{"zh-Hant-TW"}, Language::chinese},
        {{"pt-PT"}, Language::portuguese},
        {{"nb-NO", "fr-CA"}, Language::french},
        {{}, Language::english},
        {{"C"}, Language::english},
        {{"DE_at"}, Language::german},
        {{"k"}, Language::english},
    };
    // A tag whose language is not spoken is passed over, so nb-NO, fr-CA gives French. Case,
    // region and an underscore do not matter (DE_at is German), and a list that is empty or
    // matches nothing ends in English.
    for (const Case& c : cases) EXPECT_EQ(systemLanguage(c.preferred), c.want) << c.preferred.join(',').toStdString();
    EXPECT_EQ(locale(Language::portuguese).name(), "pt_BR");
    EXPECT_EQ(locale(Language::chinese).script(), QLocale::SimplifiedHanScript);
    EXPECT_EQ(locale(Language::german).language(), QLocale::German);
}

TEST(L10n, TheChoiceIsStoredAndTheTrialIsNot) {
    {
        MemoryDefaults d;
        // Set before Lang is built, because the stored choice is checked at construction.
        d.set("language", "es");
        Lang lang(d, [] { return QStringList{"fr-FR"}; });
        EXPECT_EQ(lang.chosen(), Language::spanish);
        EXPECT_EQ(lang.current(), Language::spanish);
        EXPECT_EQ(d.stored("language"), QJsonValue("es"));

        lang.trial = Language::japanese;
        EXPECT_EQ(lang.current(), Language::japanese);
        EXPECT_EQ(d.stored("language"), QJsonValue("es"));

        // Clearing the choice removes the key instead of storing a null. The trial still hides the
        // result, so it has to go too before the system's French shows.
        lang.chosen = std::nullopt; // "Same as my Mac"
        EXPECT_FALSE(d.has("language"));
        lang.trial = std::nullopt;
        EXPECT_EQ(lang.current(), Language::french);
    }
    // Stored codes must match exactly, unlike system tags: "ES" is refused here although DE_at is
    // accepted there.
    for (QJsonValue odd : {QJsonValue("xx"), QJsonValue("ES"), QJsonValue(3)}) {
        MemoryDefaults d;
        d.set("language", odd);
        Lang lang(d, [] { return QStringList{"it"}; });
        EXPECT_FALSE(lang.chosen());
        EXPECT_FALSE(d.has("language")) << "an unusable choice is removed at start";
        EXPECT_EQ(lang.current(), Language::italian);
    }
}

TEST(L10n, SystemLanguagesAreReadAnewEachTime) {
    MemoryDefaults d;
    QStringList preferred{"ko-KR"};
    // The list is captured by reference and the function is called again for each current(), so
    // preferred has to outlive lang.
    Lang lang(d, [&] { return preferred; });
    EXPECT_EQ(lang.current(), Language::korean);
    preferred = {"it-IT"};
    EXPECT_EQ(lang.current(), Language::italian);
}

TEST(L10n, TheSessionsLocaleVariablesNameTheSystemLanguage) {
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        Language want;
    } cases[] = {
        {"", "", "", "de_DE.UTF-8", Language::german},
        {"", "", "", "C", Language::english},
        {"", "", "", "C.UTF-8", Language::english},
        {"", "", "", "", Language::english},
        {"", "", "", "xx", Language::english},
        {"pt_BR:en", "", "", "en_US.UTF-8", Language::portuguese},
        {"pt_BR:en", "", "", "C", Language::english}, // LANGUAGE counts only for a real locale
        {"", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", Language::french},
        {"", "", "ja_JP.UTF-8", "de_DE.UTF-8", Language::japanese},
        {"xx:ko", "", "", "en_GB", Language::korean},
        {"", "", "", "es_ES@euro", Language::spanish},
    };
    // The first of LC_ALL, LC_MESSAGES and LANG that is set names the locale. A LANGUAGE list is
    // tried before it, entry by entry: xx:ko skips xx and gives Korean, not the English of en_GB.
    for (const auto& c : cases)
        EXPECT_EQ(systemLanguage(sessionLanguages(c.language, c.lcAll, c.lcMessages, c.lang)), c.want)
            << c.language << " / " << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
    // Encoding and modifier are cut off and the underscore becomes a hyphen.
    EXPECT_EQ(sessionLanguages("", "", "", "de_DE.UTF-8@euro"), QStringList{"de-DE"});
}
