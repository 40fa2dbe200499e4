/*
 * Checks the built-in translation tables cell by cell. The first test walks the raw rows of nine
 * sections, counts them and tests the cells for text, placeholders and the punctuation of their
 * language. It then compares its total with the size of Strings::table(), the lookup by English
 * text. The second test reads a few entries through that lookup and compares them with wording
 * written out here.
 */
#include "app/Strings.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Joins each percent sign and the character after it, in order: "%d/%d" and "%d of %d" both give
// "%d%d". Equal results mean the same kinds in the same order, whatever text stands between them.
QString placeholders(const QString& text) {
    static const QRegularExpression re(QStringLiteral("%."));
    QString kinds;
    for (auto it = re.globalMatch(text); it.hasNext();) kinds += it.next().captured();
    return kinds;
}

struct Source {
    const char* name;
    std::span<const Strings::Row> rows;
    std::size_t count;
};

// The counts add up to the 313 expected by the first test, so adding or removing a row means
// changing its section's count here and both totals there.
std::vector<Source> sources() {
    return {{"menu", Strings::menu(), 39},         {"pages", Strings::pages(), 58},   {"welcome", Strings::welcome(), 32},
            {"cards", Strings::cards(), 39},       {"workshop", Strings::workshop(), 75},
            {"colors", Strings::colors(), 13},     {"said", Strings::said(), 40},     {"names", Strings::names(), 11},
            {"strands", Strings::strands(), 6}};
}

} // namespace

TEST(Strings, EveryRowIsTranslatedInEveryLanguage) {
    QSet<QString> keys;
    std::size_t total = 0;
    const QChar nbsp(0x00A0);
    for (const Source& source : sources()) {
        EXPECT_EQ(source.rows.size(), source.count) << source.name;
        for (const Strings::Row& row : source.rows) {
            const QString en = QString::fromUtf8(row.english);
            SCOPED_TRACE(en.toStdString());
            EXPECT_FALSE(keys.contains(en)) << "repeated key";
            keys.insert(en);
            ++total;
            for (std::size_t i = 0; i < row.translations.size(); ++i) {
                // A null cell ends the whole test here, so the rows after it go unchecked until it
                // is filled.
                ASSERT_NE(row.translations[i], nullptr);
                const QString cell = QString::fromUtf8(row.translations[i]);
                const Language language = Strings::order[i];
                SCOPED_TRACE(rawValue(language).toStdString() + ": " + cell.toStdString());
                EXPECT_FALSE(cell.trimmed().isEmpty());
                EXPECT_EQ(placeholders(cell), placeholders(en)) << "placeholders differ in kind or order";
                if (language == Language::french) {
                    for (qsizetype k = 0; k < cell.size(); ++k) {
                        if (cell[k] != u'!' && cell[k] != u'?') continue;
                        // The k > 0 test comes first so that a mark opening the cell fails the
                        // check instead of reading index -1.
                        EXPECT_TRUE(k > 0 && cell[k - 1] == nbsp) << "no-break space before ! and ?";
                    }
                } else {
                    EXPECT_FALSE(cell.contains(nbsp));
                }
                if (language == Language::japanese || language == Language::chinese) {
                    for (QChar ascii : QStringLiteral("!?,:;()")) EXPECT_FALSE(cell.contains(ascii)) << "half-width " << ascii.toLatin1();
                    // A sentence never ends in an ASCII full stop (decimal points would be fine).
                    EXPECT_FALSE(cell.endsWith(u'.'));
                }
            }
        }
    }
    EXPECT_EQ(total, 313u);
    // The table is looked up by English text, so two rows sharing a key would leave it with fewer
    // entries than there are rows.
    EXPECT_EQ(Strings::table().size(), 313);
}

TEST(Strings, TheGivenTranslationsStandAsWritten) {
    const auto& t = Strings::table();
    auto row = [&](const char* key) { return t.value(QString::fromUtf8(key)); };
    const Strings::Translations days{"Faltan %d días para Navidad", "Faltam %d dias para o Natal", "Noël dans %d jours",
                                     "Noch %d Tage bis Weihnachten", "Mancano %d giorni a Natale",
                                     "クリスマスまであと%d日", "크리스마스까지 %d일", "距离圣诞节还有 %d 天"};
    EXPECT_EQ(row("%d days to Christmas"), days);
    const Strings::Translations snowman{"Muñeco de nieve, %d de %d piezas", "Boneco de neve, %d de %d peças",
                                        "Bonhomme de neige, %d pièces sur %d", "Schneemann, %d von %d Teilen",
                                        "Pupazzo di neve, %d pezzi su %d", "雪だるま、%d／%dパーツ", "눈사람, %d/%d 조각",
                                        "雪人，已完成 %d/%d 块"};
    EXPECT_EQ(row("Snowman, %d of %d pieces"), snowman);
    const Strings::Translations hide{"Ocultar las notas", "Ocultar as notas", "Masquer les notes", "Notizen ausblenden",
                                     "Nascondi le note",  "メモを隠す",        "메모 숨기기",         "隐藏便签"};
    EXPECT_EQ(row("Hide Notes"), hide);
    // Index 2 is the French cell, as in the lists above.
    EXPECT_TRUE(row("Merry Christmas!")[2].endsWith(QString(QChar(0x00A0)) + u'!'));
}
