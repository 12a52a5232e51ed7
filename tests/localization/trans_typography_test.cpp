// Typographic conventions of the translation sources that a plain text
// editor breaks easily and that no format check notices.
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Entry {
    QString file;
    QString key;
    QString value;
};

// Values of every page of one language of both programs, escapes left as
// written: the characters checked here never take part in an escape.
std::vector<Entry> valuesOf(const QString& lang)
{
    std::vector<Entry> entries;
    const QString root = QStringLiteral(TAV_SOURCE_DIR "/resources/localization");
    for (const char* name : {"setup", "uninstall"}) {
        const QString program = QString::fromLatin1(name);
        QDirIterator it(root + '/' + program + '/' + lang, {QStringLiteral("*.txt")}, QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
            for (const QString& line : lines) {
                if (line.isEmpty() || line.startsWith('#'))
                    continue;
                const qsizetype eq = line.indexOf('=');
                entries.push_back({program + '/' + lang + '/' + it.fileName(), line.left(eq), line.mid(eq + 1)});
            }
        }
    }
    return entries;
}

std::string where(const Entry& e)
{
    return (e.file + ": " + e.key + "=" + e.value).toStdString();
}

TEST(TranslationTypography, RomanianUsesCommaBelowLetters)
{
    const auto entries = valuesOf(QStringLiteral("ro"));
    ASSERT_FALSE(entries.empty());
    // ş ţ Ş Ţ (cedilla) are the Turkish letters; Romanian writes ș ț Ș Ț.
    const QString cedillas = QStringLiteral(u"\u015F\u0163\u015E\u0162");
    for (const Entry& e : entries)
        for (const QChar c : e.value)
            EXPECT_FALSE(cedillas.contains(c)) << where(e);
}

TEST(TranslationTypography, FrenchKeepsNoBreakSpacesAtHighPunctuation)
{
    const auto entries = valuesOf(QStringLiteral("fr"));
    ASSERT_FALSE(entries.empty());
    const auto isNoBreakSpace = [](QChar c) { return c == QChar(0x00A0) || c == QChar(0x202F); };
    for (const Entry& e : entries) {
        const QString& v = e.value;
        for (qsizetype i = 0; i < v.size(); ++i) {
            // A plain space would let the line wrap before the mark.
            if (QStringLiteral(u":;?!\u00BB").contains(v[i])) {
                EXPECT_TRUE(i > 0 && isNoBreakSpace(v[i - 1])) << where(e);
            }
            if (v[i] == QChar(0x00AB)) {
                EXPECT_TRUE(i + 1 < v.size() && isNoBreakSpace(v[i + 1])) << where(e);
            }
        }
    }
}

} // namespace
