// The translation packages carried by the built Setup and Uninstall programs,
// read from the programs' files: languages, pages, keys, texts and the ZIP
// layout every entry must have.

#include "LocalizationFixtures.h"

#include "platform/Resources.h"

#include <QRegularExpression>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// One built program: its file name under TAV_BIN_DIR, which also labels failures, and the pages
// its package must hold. The order of Pages counts, because the expected archive listing is built
// from it.
struct Program {
    const char* Name;
    QStringList Pages;
};

// EnglishTextsAsStored picks Uninstall by its index, 1, so a new program belongs at the end.
const Program Programs[] = {
    {"Setup", {"DIALOGS", "mainui", "pack", "packageui"}},
    {"Uninstall", {"DIALOGS", "mainui"}},
};

// The order is part of the contract: it is compared with GetLanguages() and drives the expected
// entry list. Its size feeds the entry count and the distinct-text check.
const QList<TLanguageISO639> Shipped {ISO_de, ISO_en, ISO_es, ISO_fr, ISO_ja, ISO_pt, ISO_ro, ISO_zh};

Platform::ResourceFile ProgramFile(const Program& program)
{
    return Platform::ResourceFile(QStringLiteral(TAV_BIN_DIR "/") + QString::fromUtf8(program.Name));
}

// A page that cannot be opened gives an empty result, just like a page without records. Callers
// therefore have to check for emptiness or size before they index it.
TLanguagePage Records(TLanguageManagerReader& reader, const QString& page, TLanguageISO639 language)
{
    std::unique_ptr<QIODevice> stream = reader.ReadPage(page, language);
    if (!stream)
        return {};
    return ReadLocbinRecords(*stream);
}

// Takes each percent sign with the character after it, if there is one: "%s of %d" gives "%s",
// "%d", and "%%" is one match. The list keeps text order, so a translation that swaps two
// different placeholders does not compare equal.
QStringList Placeholders(const QString& text)
{
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("%.?")).globalMatch(text))
        found << match.captured();
    return found;
}

// "\r\n" stands first in the pattern so that a pair counts as one break: "a\r\nb\n" gives "\r\n",
// "\n". Both the kind and the order of breaks are thus compared.
QStringList LineBreaks(const QString& text)
{
    QStringList found;
    for (const QRegularExpressionMatch& match : QRegularExpression(QStringLiteral("\r\n|\r|\n")).globalMatch(text))
        found << match.captured();
    return found;
}

// Reads two bytes when size is 2 and four bytes for any other size, without needing alignment. The
// range from at must lie inside bytes.
quint32 LE(const QByteArray& bytes, qsizetype at, int size)
{
    return size == 2 ? qFromLittleEndian<quint16>(bytes.constData() + at)
                     : qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

TEST(ShippedPackages, ListLanguagesAndEntriesInTheShippedOrder)
{
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.Name);
        TLanguageManagerResourceReader reader(QStringLiteral("localizations"), ProgramFile(program));
        EXPECT_EQ(reader.GetLanguages(), Shipped);

        // Each language contributes its pages and then one entry of its own. For Uninstall the
        // list starts de/DIALOGS.locbin, de/mainui.locbin, de.locbin, en/DIALOGS.locbin.
        QList<QString> expected;
        for (TLanguageISO639 language : Shipped) {
            for (const QString& page : program.Pages)
                expected << LanguageCodeText(language) + u'/' + page + QStringLiteral(".locbin");
            expected << LanguageCodeText(language) + QStringLiteral(".locbin");
        }
        EXPECT_EQ(reader.EntryNames(), expected);
        // The page "*" must open in every language and hold nothing; an absent stream is not
        // accepted in its place.
        for (TLanguageISO639 language : Shipped)
            EXPECT_EQ(reader.ReadPage(QStringLiteral("*"), language)->size(), 0);
    }
}

TEST(ShippedPackages, EveryLanguageMatchesEnglish)
{
    for (const Program& program : Programs) {
        TLanguageManagerResourceReader reader(QStringLiteral("localizations"), ProgramFile(program));
        for (const QString& page : program.Pages) {
            const TLanguagePage english = Records(reader, page, ISO_en);
            // Without this check, a page missing from all languages would compare equal
            // everywhere, as empty against empty.
            ASSERT_FALSE(english.isEmpty()) << program.Name << " " << page.toStdString();
            // English is in the list too. Compared with itself it can only fail on an empty value.
            for (TLanguageISO639 language : Shipped) {
                SCOPED_TRACE(program.Name + (" " + page + " " + LanguageCodeText(language)).toStdString());
                const TLanguagePage translated = Records(reader, page, language);
                // Guards the indexing below, which uses one index for both lists.
                ASSERT_EQ(translated.size(), english.size());
                for (qsizetype i = 0; i < english.size(); ++i) {
                    const auto& want = english[i];
                    const auto& have = translated[i];
                    // Entries are paired by position, so the IDs must agree before the texts are
                    // worth comparing. A mismatch ends the whole test, since one shifted entry
                    // would make every later pair wrong.
                    ASSERT_EQ(have.ID, want.ID) << "entry " << i;
                    EXPECT_EQ(Placeholders(have.Value), Placeholders(want.Value)) << want.ID.toStdString();
                    EXPECT_EQ(LineBreaks(have.Value), LineBreaks(want.Value)) << want.ID.toStdString();
                    EXPECT_FALSE(have.Value.isEmpty()) << want.ID.toStdString();
                }
            }
        }
    }
}

TEST(ShippedPackages, EnglishTextsAsStored)
{
    TLanguageManagerResourceReader reader(QStringLiteral("localizations"), ProgramFile(Programs[1]));
    // The first entry of Uninstall's English dialogs, byte for byte.
    const QByteArray dialogs = reader.ReadPage(QStringLiteral("DIALOGS"), ISO_en)->readAll();
    // The cut at 54 bytes has to match the length of the single record that Locbin builds; a
    // longer or shorter cut would fail even with the right text.
    EXPECT_EQ(dialogs.left(54), Fixtures::Locbin({{"areyousure", "Are you sure?"}}));

    TLanguageManager manager(ISO_en);
    // The resource name is in upper case here and in lower case in the reader above; both
    // spellings must find a package.
    manager.SetReader(
        std::make_unique<TLanguageManagerResourceReader>(QStringLiteral("LOCALIZATIONS"), ProgramFile(Programs[1])));
    // Texts come back as stored: the closing line break is kept, and the %s below is not filled
    // in.
    EXPECT_EQ(manager.S("error_title", "mainui"), QStringLiteral("The uninstallation process has failed\r\n"));
    EXPECT_EQ(manager.S("caption", "mainui"), QStringLiteral("%s Uninstaller"));
    EXPECT_EQ(manager.S("noversioninstalled_text", "DIALOGS"),
        QStringLiteral("There is no version of this software installed."));
}

TEST(ShippedPackages, EachLanguageHasItsOwnTexts)
{
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.Name);
        QSet<QString> texts;
        for (TLanguageISO639 language : Shipped) {
            // With English as the fallback, a language that lacks the key would show the English
            // text and so collide with English in the set.
            TLanguageManagerWithFallback manager(language, ISO_en);
            manager.SetReader(
                std::make_unique<TLanguageManagerResourceReader>(QStringLiteral("localizations"), ProgramFile(program)));
            texts << manager.S(QStringLiteral("areyousure"), QStringLiteral("DIALOGS"));
        }
        // Equal texts merge in the set: if two of the eight languages shared one, its size would
        // be 7.
        EXPECT_EQ(texts.size(), Shipped.size()) << "a language shows another language's text";
    }
}

// The central directory and local headers of every entry: deflate, the UTF-8
// name flag and nothing else, "version made by" 0, no extra fields or comments.
TEST(ShippedPackages, ZipLayout)
{
    for (const Program& program : Programs) {
        SCOPED_TRACE(program.Name);
        // An unreadable resource becomes an empty array, which the size check below turns into a
        // failure before any offset is used.
        const QByteArray zip = ProgramFile(program).readAll(QStringLiteral("localizations")).value_or(QByteArray());
        ASSERT_GT(zip.size(), 22);
        // The end record of a ZIP file takes 22 bytes when it has no comment, so it must start
        // exactly here.
        const qsizetype end = zip.size() - 22;
        ASSERT_EQ(LE(zip, end, 4), 0x06054b50u) << "the archive ends with its directory, without a comment";
        EXPECT_EQ(LE(zip, end + 20, 2), 0u);
        const quint32 count = LE(zip, end + 10, 2);
        // One entry per page plus one per language: 8 * (4 + 1) = 40 for Setup and 8 * (2 + 1) =
        // 24 for Uninstall.
        EXPECT_EQ(count, quint32(Shipped.size() * (program.Pages.size() + 1)));

        qsizetype at = LE(zip, end + 16, 4);
        for (quint32 i = 0; i < count; ++i) {
            // Stops the walk at once when at is not on a directory header, because the fields read
            // after it would be meaningless.
            ASSERT_EQ(LE(zip, at, 4), 0x02014b50u);
            // The name follows the 46 fixed bytes of the header, and its length is stored at
            // offset 28.
            const QString name = QString::fromUtf8(zip.mid(at + 46, LE(zip, at + 28, 2)));
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(LE(zip, at + 4, 2), 0u) << "version made by";
            EXPECT_EQ(LE(zip, at + 8, 2), 0x0800u) << "general purpose flags";
            EXPECT_EQ(LE(zip, at + 10, 2), 8u) << "method";
            EXPECT_EQ(LE(zip, at + 30, 2), 0u) << "extra field";
            EXPECT_EQ(LE(zip, at + 32, 2), 0u) << "comment";

            // The directory entry holds the offset of its local header. That header has no
            // "version made by" field, so flags, method and extra length each sit two bytes
            // earlier than above.
            const qsizetype local = LE(zip, at + 42, 4);
            EXPECT_EQ(LE(zip, local, 4), 0x04034b50u);
            EXPECT_EQ(LE(zip, local + 6, 2), 0x0800u);
            EXPECT_EQ(LE(zip, local + 8, 2), 8u);
            EXPECT_EQ(LE(zip, local + 28, 2), 0u) << "local extra field";
            // Stepping by the name alone works because extra field and comment are expected to be
            // empty. For de/DIALOGS.locbin, 17 bytes long, the step is 63.
            at += 46 + LE(zip, at + 28, 2);
        }
    }
}
