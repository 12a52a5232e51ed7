/*
 * Runs one small in-memory package through the ZIP reader and the language managers on top of it.
 * The reader tests cover which languages and pages are found; the manager tests cover lookups,
 * page caching, errors and the fall-back to a second language. The markup tests then replace
 * [[page@key]] references, either as a whole text or embedded in one. A manager takes ownership of
 * its reader and needs one before the first lookup.
 */
#include "LocalizationFixtures.h"

#include "platform/Resources.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using Fixtures::Locbin;
using Fixtures::Zip;

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// German lacks the English-only key and the whole DIALOGS page; Italian has
// pages but no root entry; Romanian has a root entry and no pages; Japanese
// has a page stored under a Windows-style name.
QByteArray Package()
{
    // Order matters: "EN/MAINUI.locbin" differs from the real page only in case and comes after
    // it, so a lookup that took the later match would return "shadowed". The value of "nested" is
    // itself a reference, which lets the markup tests show that results are not expanded again.
    return Zip({
        {"de/mainui.locbin", Locbin({{"caption", "%s Deinstallation"}, {"btn_next", "Weiter"}})},
        {"de.locbin", {}},
        {"en/DIALOGS.locbin", Locbin({{"areyousure", "Are you sure?"}})},
        {"en/mainui.locbin",
            Locbin({{"caption", "%s Uninstaller"}, {"btn_next", "Next"}, {"only_en", "English only"},
                {"nested", "[[mainui@btn_next]]"}, {"error_title", "Failed\r\n"}})},
        {"EN/MAINUI.locbin", Locbin({{"caption", "shadowed"}})},
        {"en.locbin", {}},
        {"it/mainui.locbin", Locbin({{"caption", "%s Disinstallazione"}})},
        {"ro.locbin", {}},
        {"ja\\mainui.locbin", Locbin({{"caption", "%s"}})},
    });
}

// Builds a new package and reader per call, so no reader state is carried from one manager to
// another.
std::unique_ptr<TLanguageManagerReader> Reader()
{
    return std::make_unique<TLanguageManagerZipReader>(Package());
}

// Returns the message of a language error, or an empty string if none was thrown. Other exceptions
// pass through and fail the test.
QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ELanguageError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

TEST(ZipReader, ListsLanguagesFromRootEntriesInArchiveOrder)
{
    // The root entry alone decides whether a language is offered, so "it/mainui.locbin" adds
    // nothing while "ro.locbin" does. Codes must be lower case, and "en-GB.locbin" after
    // "en.locbin" does not list English a second time.
    const struct {
        const char* Name;
        QList<QString> Entries;
        QList<TLanguageISO639> Expected;
    } cases[] = {
        {"pages alone offer nothing", {"it/mainui.locbin", "ro.locbin"}, {ISO_ro}},
        {"unknown codes and upper case", {"xy.locbin", "readme.txt", "EN.locbin", "e.locbin", ".locbin"}, {}},
        {"first two letters count", {"en-US.locbin"}, {ISO_en}},
        {"archive order, each once", {"zh.locbin", "en.locbin", "en-GB.locbin", "de.locbin"}, {ISO_zh, ISO_en, ISO_de}},
        {"folders are skipped", {"pages/de.locbin", "pages\\fr.locbin", "ja/"}, {}},
    };
    for (const auto& c : cases) {
        QList<QPair<QString, QByteArray>> entries;
        for (const QString& name : c.Entries)
            entries.append({name, {}});
        EXPECT_EQ(TLanguageManagerZipReader(Zip(entries)).GetLanguages(), c.Expected) << c.Name;
    }
}

TEST(ZipReader, FindsPagesByCaseInsensitiveNameFirstMatchWinning)
{
    TLanguageManagerZipReader reader(Package());
    auto read = [&](const char* page, TLanguageISO639 language) -> QByteArray {
        std::unique_ptr<QIODevice> stream = reader.ReadPage(Text(page), language);
        if (!stream)
            return "<none>";
        EXPECT_EQ(stream->pos(), 0);
        return stream->readAll();
    };
    EXPECT_EQ(read("DIALOGS", ISO_en), Locbin({{"areyousure", "Are you sure?"}}));
    EXPECT_EQ(read("dialogs", ISO_en), Locbin({{"areyousure", "Are you sure?"}}));
    EXPECT_EQ(read("mainui", ISO_en).left(4), QByteArray::fromHex("07000000")) << "the first of two matching entries";
    // The English root entry exists and is empty, so this is a stream without bytes; Italian has
    // no root entry and gives no stream at all.
    EXPECT_EQ(read("*", ISO_en), QByteArray());
    EXPECT_EQ(read("mainui", ISO_ja), Locbin({{"caption", "%s"}})) << "\\ separates folders too";
    EXPECT_EQ(read("*", ISO_it), "<none>");
    EXPECT_EQ(read("DIALOGS", ISO_de), "<none>");
    EXPECT_EQ(read("", ISO_en), "<none>");
}

TEST(ZipReader, RejectsDataThatIsNotAZipArchive)
{
    // The second sample begins with a ZIP signature, so checking the first bytes alone would not
    // be enough to refuse it.
    for (const QByteArray& data : {QByteArray(), QByteArray("PK\x03\x04 not really"), Locbin({{"a", "b"}})}) {
        // The error comes from the constructor, so unreadable data never yields a reader to ask.
        const QString message = ErrorOf([&] { TLanguageManagerZipReader reader(data); });
        EXPECT_TRUE(message.startsWith(Text("The language package is not a readable ZIP archive"))) << message.toStdString();
    }
}

TEST(ResourceReader, MissingResourceNamesItself)
{
    // This test program carries no resources at all.
    const QString message = ErrorOf([] { TLanguageManagerResourceReader reader(Text("localizations")); });
    // The message separates its two parts with a lone CR, not a line feed.
    EXPECT_EQ(message, Text("Language resource could not be opened.\r\"localizations\""));
}

// S answers a missing key with the marker [[page@key]], SN with an empty string. Keys are compared
// with their case, while the page name may be written in any case, because the ZIP reader matches
// entry names that way.
TEST(LanguageManager, LooksUpTextsAndMarksMissingOnes)
{
    TLanguageManager manager(ISO_en);
    manager.SetReader(Reader());
    EXPECT_EQ(manager.GetLanguage(), ISO_en);
    EXPECT_EQ(manager.S("caption", "mainui"), Text("%s Uninstaller"));
    EXPECT_EQ(manager.Str("error_title", "mainui"), Text("Failed\r\n"));
    EXPECT_EQ(manager.SN("areyousure", "DIALOGS"), Text("Are you sure?"));
    EXPECT_EQ(manager.S("missing_key", "mainui"), Text("[[mainui@missing_key]]"));
    EXPECT_EQ(manager.SN("missing_key", "mainui"), QString());
    EXPECT_EQ(manager.S("Caption", "mainui"), Text("[[mainui@Caption]]")) << "keys compare with their case";
    EXPECT_EQ(manager.S("caption", "MainUI"), Text("%s Uninstaller"))
        << "the archive entry is found whatever the case of the page";

    // Starts with text in it to show that a failed lookup empties the variable instead of leaving
    // the old value.
    QString value = Text("old");
    EXPECT_FALSE(manager.TryStringN("missing_key", "mainui", value));
    EXPECT_TRUE(value.isEmpty());
    EXPECT_TRUE(manager.TryStringN("btn_next", "mainui", value));
    EXPECT_EQ(value, Text("Next"));
}

TEST(LanguageManager, LanguagesWithoutPagesShowEveryTextAsMissing)
{
    // Romanian is listed in the package but has no pages, and French does not occur in it; lookups
    // treat both alike and raise no error.
    for (TLanguageISO639 language : {ISO_ro, ISO_fr}) {
        TLanguageManager manager(language);
        manager.SetReader(Reader());
        EXPECT_EQ(manager.S("caption", "mainui"), Text("[[mainui@caption]]"));
        EXPECT_EQ(manager.SN("caption", "mainui"), QString());
    }
}

TEST(LanguageManager, WithoutReaderLookupsFail)
{
    TLanguageManager manager(ISO_en);
    // A missing reader is an error even for SN, which otherwise stays quiet about missing texts.
    for (const auto& lookup : std::initializer_list<std::function<void()>> {
             [&] { manager.S("caption", "mainui"); },
             [&] { manager.SN("caption", "mainui"); },
             [&] { manager.ParseStr("[[mainui@caption]]"); },
         })
        EXPECT_EQ(ErrorOf(lookup), Text("There is no language reader assigned."));
    EXPECT_EQ(manager.GetReader(), nullptr);
}

TEST(LanguageManager, ReadsEachPageOnceEvenWhenTheArchiveLacksIt)
{
    auto counting = std::make_unique<Fixtures::CountingReader>(Reader());
    // The raw pointer is taken before ownership moves to the manager, and is valid as long as the
    // manager keeps that reader.
    Fixtures::CountingReader* reader = counting.get();
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::move(counting));
    EXPECT_EQ(manager.GetReader(), reader);

    manager.S("caption", "mainui");
    manager.S("btn_next", "mainui");
    manager.S("missing_key", "mainui");
    manager.S("anything", "nopage");
    manager.SN("else", "nopage");
    // Five lookups lead to two requests: the missing key does not reload its page, and the absence
    // of "nopage" is remembered as well.
    EXPECT_EQ(reader->Requests, QList<QString>({"en/mainui", "en/nopage"}));
}

// A failed read must not be cached, neither as an empty page nor as a partial one. The reader
// damages one page and then clears its flag, so the second lookup gets the whole page, and the two
// equal requests prove that it was read again.
TEST(LanguageManager, PageCutShortIsAnErrorAndIsReadAgainNextTime)
{
    auto counting = std::make_unique<Fixtures::CountingReader>(Reader());
    Fixtures::CountingReader* reader = counting.get();
    TLanguageManager manager(ISO_en);
    manager.SetReader(std::move(counting));

    reader->CutShort = true;
    EXPECT_THROW(manager.S("caption", "mainui"), ELanguageReadError);
    EXPECT_EQ(manager.S("caption", "mainui"), Text("%s Uninstaller"));
    EXPECT_EQ(reader->Requests, QList<QString>({"en/mainui", "en/mainui"}));
}

TEST(LanguageManagerWithFallback, FallsBackToEnglishTextByText)
{
    auto counting = std::make_unique<Fixtures::CountingReader>(Reader());
    Fixtures::CountingReader* reader = counting.get();
    TLanguageManagerWithFallback manager(ISO_de, ISO_en);
    manager.SetReader(std::move(counting));
    EXPECT_EQ(manager.GetReader(), reader);
    EXPECT_EQ(manager.GetLanguage(), ISO_de);
    EXPECT_EQ(manager.GetFallbackLanguage(), ISO_en);

    EXPECT_EQ(manager.S("caption", "mainui"), Text("%s Deinstallation"));
    EXPECT_EQ(manager.S("only_en", "mainui"), Text("English only"));
    EXPECT_EQ(manager.SN("only_en", "mainui"), Text("English only"));
    EXPECT_EQ(manager.S("areyousure", "DIALOGS"), Text("Are you sure?")) << "a page German lacks entirely";
    EXPECT_EQ(manager.S("missing_key", "mainui"), Text("[[mainui@missing_key]]"));
    EXPECT_EQ(manager.SN("missing_key", "mainui"), QString());
    // The fallback page is requested when a text is first missing: "caption" needs German alone,
    // "only_en" adds the English page, and "areyousure" tries German before English. The missing
    // key adds nothing, since both of its pages are already loaded.
    EXPECT_EQ(reader->Requests, QList<QString>({"de/mainui", "en/mainui", "de/DIALOGS", "en/DIALOGS"}));
}

TEST(Markup, WholeTextForm)
{
    TLanguageManager manager(ISO_en);
    manager.SetReader(Reader());
    // Parsed tells whether the text has the form [[page@key]], not whether the key was found:
    // "[[mainui@missing@key]]" gives true and stays as it was. A blank before or after the
    // brackets is enough to make it false, and a text that is not parsed is left unchanged.
    const struct {
        const char* Text;
        bool Parsed;
        const char* Result;
    } cases[] = {
        {"[[mainui@caption]]", true, "%s Uninstaller"},
        {"[[mainui]]", false, "[[mainui]]"},
        {"[[@]]", true, "[[@]]"},
        {" [[mainui@caption]]", false, " [[mainui@caption]]"},
        {"[[mainui@caption]] ", false, "[[mainui@caption]] "},
        {"[[mainui@missing@key]]", true, "[[mainui@missing@key]]"},
        {"[[]]", false, "[[]]"},
        {"[[@]", false, "[[@]"},
        {"", false, ""},
        {"[[mainui@nested]]", true, "[[mainui@btn_next]]"},
    };
    for (const auto& c : cases) {
        // A fresh copy per case, because this call writes its result into the argument.
        QString text = Text(c.Text);
        EXPECT_EQ(manager.ParseStrInplace(text), c.Parsed) << c.Text;
        EXPECT_EQ(text, Text(c.Result)) << c.Text;
        EXPECT_EQ(manager.ParseStr(Text(c.Text)), Text(c.Result)) << c.Text;
    }
}

TEST(Markup, EmbeddedForm)
{
    TLanguageManager manager(ISO_en);
    manager.SetReader(Reader());
    // References are replaced one by one from the original text. Brackets without @, unknown keys
    // and an unclosed reference stay as written and do not stop later references from being
    // replaced: "[[x]] [[mainui@btn_next]]" gives "[[x]] Next". Inserted text is not searched
    // again, so "nested" leaves its inner reference visible.
    const struct {
        const char* Text;
        const char* Result;
    } cases[] = {
        {"A [[mainui@btn_next]] B [[x]] C", "A Next B [[x]] C"},
        {"[[mainui@caption]][[mainui@btn_next]]", "%s UninstallerNext"},
        {"[[mainui@missing]] [[mainui@btn_next]]", "[[mainui@missing]] Next"},
        {"[[mainui@nested]]!", "[[mainui@btn_next]]!"},
        {"[[x]] [[mainui@btn_next]]", "[[x]] Next"},
        {"open [[mainui@btn_next", "open [[mainui@btn_next"},
        {"no markup", "no markup"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(manager.ParseStrAll(Text(c.Text)), Text(c.Result)) << c.Text;
    }
}
