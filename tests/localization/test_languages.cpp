/*
 * Pins down the language table and the three ways into it: by ordinal, by two-letter code and by
 * locale name. Some rows are checked in full, then the whole table is walked for rules that hold
 * for all rows. The remaining tests cover how free text is reduced to a code, with ISO_xx as the
 * answer when nothing matches.
 */
#include "LocalizationFixtures.h"
#include "localization/Tav.Languages.h"

#include <QSet>

#include <gtest/gtest.h>

// The ordinals are part of what is checked, so inserting or moving a row in the table fails here
// even if its texts stay right.
TEST(LanguageTable, TellingRowsAreExact)
{
    struct Row {
        int Ordinal;
        TLanguageISO639 Language;
        const char* Code;
        const char* English;
        const char* Native;
    };
    const Row rows[] = {
        {0, ISO_xx, "xx", "No Language", "No Language"},
        {25, ISO_de, "de", "German", "Deutsch"},
        {34, ISO_fr, "fr", "French", "Français"},
        {61, ISO_ja, "ja", "Japanese", "日本語"},
        {113, ISO_pt, "pt", "Portuguese", "Português"},
        {116, ISO_ro, "ro", "Romanian", "Română"},
        {130, ISO_es, "es", "Spanish", "Español"},
        {166, ISO_zh, "zh", "Mandarin", "普通话"},
        {171, ISO_cn, "cn", "Cantonese", "广州话 / 廣州話"},
        {178, ISO_en, "en", "English", "English"},
    };
    // Ordinals run from 0 to 186, the range the next test walks.
    EXPECT_EQ(LanguageCount, 187);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(int(row.Language), row.Ordinal);
        EXPECT_EQ(LanguageCodeText(row.Language), QString::fromUtf8(row.Code));
        EXPECT_EQ(LanguageEnglishName(row.Language), QString::fromUtf8(row.English));
        EXPECT_EQ(LanguageNativeName(row.Language), QString::fromUtf8(row.Native));
        EXPECT_EQ(LanguageFromText(QString::fromUtf8(row.Code)), row.Language);
    }
    EXPECT_EQ(DefaultLanguage, ISO_en);
}

TEST(LanguageTable, EveryRowHasItsOwnLowerCaseCodeAndAnEnglishName)
{
    QSet<QString> codes;
    for (int i = 0; i < LanguageCount; ++i) {
        const auto language = TLanguageISO639(i);
        const QString code = LanguageCodeText(language);
        SCOPED_TRACE(code.toStdString());
        // An ASSERT, because the next line indexes both characters.
        ASSERT_EQ(code.size(), 2);
        EXPECT_TRUE(code[0].isLower() && code[1].isLower());
        EXPECT_FALSE(LanguageEnglishName(language).isEmpty());
        EXPECT_FALSE(codes.contains(code));
        codes.insert(code);
        // Code to language finds the row itself, so no code hides another.
        EXPECT_EQ(LanguageFromCode(LanguageCode(language)), language);
    }
}

// The first two characters decide and must match in case: "french" is cut to "fr" and found, "EN"
// is not. In "zh_CN" the region is ignored, although "cn" is a code of its own. ISO_xx is both the
// row for "xx" and the answer for no match, so the result cannot tell these apart.
TEST(LanguageCodes, TextToCodeKeepsTwoCharactersAndTheirCase)
{
    const struct {
        const char* Text;
        TLanguageISO639 Expected;
    } cases[] = {
        {"en", ISO_en},
        {"en-US", ISO_en},
        {"french", ISO_fr},
        {"EN", ISO_xx},
        {"En", ISO_xx},
        {"e", ISO_xx},
        {"", ISO_xx},
        {"xy", ISO_xx},
        {"xx", ISO_xx},
        {"cn", ISO_cn},
        {"zh_CN", ISO_zh},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromText(QString::fromUtf8(c.Text)), c.Expected) << c.Text;

    // A single character is padded with a null character, which ToString leaves out again.
    const ISO639_LanguageCode padded = ISO639_LanguageCode::FromText(QStringLiteral("e"));
    EXPECT_EQ(padded.Chars[0], u'e');
    EXPECT_EQ(padded.Chars[1], u'\0');
    EXPECT_EQ(padded.ToString(), QStringLiteral("e"));
    EXPECT_EQ(ISO639_LanguageCode::FromText(QStringLiteral("english")).ToString(), QStringLiteral("en"));
}

// Unlike plain text lookup, this one ignores case: "DE-de" gives German here, while "EN" gave
// ISO_xx above.
TEST(LanguageCodes, LocaleNameGivesItsLanguageLowerCased)
{
    const struct {
        const char* Locale;
        TLanguageISO639 Expected;
    } cases[] = {
        {"ro-RO", ISO_ro},
        {"de_DE.UTF-8", ISO_de},
        {"DE-de", ISO_de},
        {"pt-BR", ISO_pt},
        {"it-IT", ISO_it},
        {"C", ISO_xx},
        {"", ISO_xx},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFromLocaleName(QString::fromUtf8(c.Locale)), c.Expected) << c.Locale;
}
