// The kit's fonts in the language the program speaks (Chinese and Japanese
// each with their own glyph forms and a real bold), and wrapped text that
// keeps a single character from standing alone on its last line.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.TextBox.h"
#include "fluent_kit/QFX.ThemeManager.h"
#include "support/CaptionFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLocale>
#include <QRawFont>
#include <QTextLayout>

using namespace FluentTest;

namespace {

// The kit reads the program's language from the default locale.
class InLanguage {
public:
    explicit InLanguage(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~InLanguage() { QLocale::setDefault(FBefore); }

private:
    QLocale FBefore;
};

// The glyph runs text is drawn with in font.
QList<QGlyphRun> runsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

// The family of every face text is drawn with in font.
QStringList facesOf(const QString& text, const QFont& font)
{
    QStringList faces;
    for (const QGlyphRun& run : runsOf(text, font))
        faces << run.rawFont().familyName() + " " + run.rawFont().styleName();
    faces.removeDuplicates();
    return faces;
}

class Typography : public KitTest {};

TEST_F(Typography, ChineseAndJapaneseTakeTheirOwnFaceWithARealBold)
{
    const struct {
        const char* locale;
        const char* face;
    } rows[] = {{"ja", "Noto Sans CJK JP"}, {"zh", "Noto Sans CJK SC"}};
    // Kana, Han characters and the Latin product name on one line, as the titles have them.
    const QString title = QStringLiteral(u"Reactorium 1986 インストーラーへようこそ 安装程序");
    for (const auto& row : rows) {
        InLanguage language(QString::fromLatin1(row.locale));
        EXPECT_EQ(facesOf(title, FXThemeManager::Font(QStringLiteral("Segoe UI"), 10)),
                  QStringList{QString::fromLatin1(row.face) + " Regular"}) << row.locale;
        for (const char* bold : {"Segoe UI Semibold", "Segoe UI Bold"}) {
            EXPECT_EQ(facesOf(title, FXThemeManager::Font(QString::fromLatin1(bold), 16)),
                      QStringList{QString::fromLatin1(row.face) + " Bold"}) << row.locale << " " << bold;
        }
    }
}

TEST_F(Typography, OneHanCharacterHasDifferentGlyphsInJapaneseAndInChinese)
{
    // 直 and 角 are drawn differently in Japan and in mainland China.
    const QString han = QStringLiteral(u"直角");
    QList<quint32> japanese, chinese;
    {
        InLanguage language(QStringLiteral("ja"));
        japanese = runsOf(han, FXThemeManager::Font(QStringLiteral("Segoe UI"), 10)).value(0).glyphIndexes();
    }
    {
        InLanguage language(QStringLiteral("zh"));
        chinese = runsOf(han, FXThemeManager::Font(QStringLiteral("Segoe UI"), 10)).value(0).glyphIndexes();
    }
    ASSERT_EQ(japanese.size(), 2);
    ASSERT_EQ(chinese.size(), 2);
    EXPECT_NE(japanese[0], chinese[0]);
    EXPECT_NE(japanese[1], chinese[1]);
}

TEST_F(Typography, OtherLanguagesKeepTheSystemSansSerif)
{
    for (const char* name : {"de", "en", "es", "fr", "pt", "ro"}) {
        InLanguage language(QString::fromLatin1(name));
        const QFont font = FXThemeManager::Font(QStringLiteral("Segoe UI"), 10);
        EXPECT_FALSE(font.families().join(',').contains("CJK")) << name;
        EXPECT_EQ(font.family(), QFontInfo(QFont(QStringLiteral("sans-serif"))).family()) << name;
    }
}

// The lines text takes wrapped at width, without the joiners and the spaces at their ends.
QStringList linesOf(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& line : TestSupport::WrappedLines(text, font, width))
        lines << QString(line).remove(QChar(0x2060)).trimmed();
    return lines;
}

// The lines of a text box, as it paints them.
QStringList linesIn(const FXTextBox& box)
{
    return linesOf(box.DrawnText(), box.font(), box.DrawRect().width());
}

TEST_F(Typography, AWrappedLastLineGetsASecondCharacterWhenNoLineIsAdded)
{
    InLanguage language(QStringLiteral("ja"));
    FXTextBox box;
    box.setFont(FXThemeManager::Font(QStringLiteral("Segoe UI"), 12));
    box.SetWordWrap(true);
    box.SetLayoutVertical(TLayout::Beginning);
    // Docked at the top: the box keeps its width and fits its height to the text.
    box.SetAlign(FXAlign::Top);
    const int cell = QFontMetrics(box.font()).horizontalAdvance(QStringLiteral(u"あ"));
    // Ten characters to a line; eleven and the full stop leave one of them alone.
    box.resize(cell * 10 + cell / 2, 10);
    box.SetText(QString(11, QChar(u'あ')) + QStringLiteral(u"。"));
    const int height = box.height();

    const QStringList lines = linesIn(box);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_GE(lines[1].size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(box.DrawRect().left(), box.ContentRect().left());
    EXPECT_EQ(box.height(), height);

    // Two to a line: five characters end on one alone, and moving one down
    // would take two more lines, so the full width stays.
    box.resize(cell * 2 + cell / 2, 10);
    box.SetText(QString(5, QChar(u'あ')));
    ASSERT_EQ(linesIn(box).size(), 3);
    EXPECT_EQ(box.DrawRect(), box.ContentRect());

    // A Latin paragraph is left as it is.
    box.resize(200, 10);
    box.SetText(QStringLiteral("The installation has completed successfully! You may now open the application."));
    EXPECT_EQ(box.DrawRect(), box.ContentRect());
}

TEST_F(Typography, AJapaneseTitleBreaksAtItsSpaceWhereThatTakesNoMoreLines)
{
    InLanguage language(QStringLiteral("ja"));
    const QFont font = FXThemeManager::Font(QStringLiteral("Segoe UI"), 24);
    const QString word = QStringLiteral(u"アンインストーラーへようこそ");
    const QString title = QStringLiteral("Reactorium 1986 ") + word;
    // Room for the word on a line of its own, not for the whole title.
    const int width = FXTextWidth(font, word) + 4;
    ASSERT_NE(linesOf(title, font, width).value(1), word) << "breaks inside the word when left alone";

    const QString wrapped = FXWrapText(font, title, width);
    EXPECT_EQ(linesOf(wrapped, font, width), QStringList({"Reactorium 1986", word}));
    // The joiners draw nothing.
    EXPECT_EQ(FXTextWidth(font, QString(QChar(0x2060))), 0);

    // Sentences break anywhere, as Chinese and Japanese set them, even
    // where breaking at their spaces would take no more lines.
    const QString rest = QStringLiteral(u"Reactorium 1986，并自动解压。");
    const QString sentence = QStringLiteral(u"安装 ") + rest;
    EXPECT_EQ(FXWrapText(font, sentence, FXTextWidth(font, rest) + 4), sentence);
    // Text without Han characters or kana is never touched.
    EXPECT_EQ(FXWrapText(font, QStringLiteral("Welcome to the Reactorium 1986 uninstaller"), 100),
              QStringLiteral("Welcome to the Reactorium 1986 uninstaller"));
}

} // namespace
