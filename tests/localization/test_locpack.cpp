// The package builder: what it writes, and every kind of broken source it
// must refuse so that a broken translation fails the build.

#include "LocalizationFixtures.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Tree = QMap<QString, QByteArray>; // relative path -> file content

// A doubled backslash here is a single one in the file, so \\r\\n is an escape for the builder to
// decode, while \n ends a line of the source file. Both languages have the same pages, keys,
// placeholders and line breaks; comments and blank lines may differ. The broken-source tests
// change one file of this tree, so a new key or page must be added to both languages.
const Tree GoodTree {
    {"en/DIALOGS.txt", "# dialogs\nareyousure=Are you sure?\ndirexists=Make \"%s\"?\\r\\n\\r\\nOr not.\n"},
    {"en/mainui.txt", "# window\n\ncaption=%s Uninstaller\ntab=a\\tb \\\\ c\n"},
    {"de/DIALOGS.txt", "# Dialoge\nareyousure=Sind Sie sicher?\ndirexists=\"%s\" anlegen?\\r\\n\\r\\nOder nicht.\n"},
    {"de/mainui.txt", "caption=%s-Deinstallation\ntab=ä\\tö\n"},
    {"de/README", "other files are not pages"},
};

// ExitCode is -1 unless the builder exited normally, which keeps a crash apart from its own codes
// 1 and 2.
struct PackRun {
    int ExitCode = -1;
    QString Errors;
    QString Output;
};

// Writes the tree to disk, runs the real builder on it and collects the outcome. Calls share one
// temporary folder that lasts until the program ends, but each gets its own numbered subfolder, so
// no run sees another's files and earlier packages can still be read.
PackRun Pack(const Tree& tree, const QString& languages = QStringLiteral("de,en"))
{
    static QTemporaryDir root;
    static int counter = 0;
    const QString dir = root.filePath(QString::number(++counter));
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = dir + QStringLiteral("/src/") + it.key();
        QDir().mkpath(QFileInfo(path).path());
        // The file closes at the end of each round, so its content is on disk before the builder
        // starts.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(it.value());
    }
    PackRun run;
    run.Output = dir + QStringLiteral("/package.zip");
    QProcess process;
    process.start(QStringLiteral(TAV_TOOLS_DIR "/tav_locpack"),
        {"--source", dir + "/src", "--languages", languages, "--pages", "DIALOGS,mainui", "--output", run.Output});
    process.waitForFinished();
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A file that cannot be opened gives an empty array instead of an error.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

// Entries follow the order of the --languages and --pages arguments, and a language's root entry
// comes after its pages.
TEST(LocPack, WritesPagesAndRootEntriesLanguageByLanguage)
{
    const PackRun run = Pack(GoodTree);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    // No file with the temporary suffix may be left beside the finished package.
    EXPECT_FALSE(QFile::exists(run.Output + ".partial"));

    TLanguageManagerZipReader reader(FileBytes(run.Output));
    EXPECT_EQ(reader.EntryNames(), QList<QString>({"de/DIALOGS.locbin", "de/mainui.locbin", "de.locbin",
                                       "en/DIALOGS.locbin", "en/mainui.locbin", "en.locbin"}));
    EXPECT_EQ(reader.GetLanguages(), QList<TLanguageISO639>({ISO_de, ISO_en}));
    // The page name "*" stands for the root entry, which exists but holds no bytes.
    EXPECT_EQ(reader.ReadPage("*", ISO_de)->size(), 0);

    std::unique_ptr<QIODevice> english = reader.ReadPage("DIALOGS", ISO_en);
    EXPECT_EQ(english->readAll(),
        Fixtures::Locbin({{"areyousure", "Are you sure?"}, {"direxists", "Make \"%s\"?\r\n\r\nOr not."}}));
    std::unique_ptr<QIODevice> german = reader.ReadPage("mainui", ISO_de);
    EXPECT_EQ(german->readAll(),
        Fixtures::Locbin({{"caption", "%s-Deinstallation"}, {"tab", QString::fromUtf8("ä\tö")}}));
    std::unique_ptr<QIODevice> escapes = reader.ReadPage("mainui", ISO_en);
    EXPECT_EQ(escapes->readAll(), Fixtures::Locbin({{"caption", "%s Uninstaller"}, {"tab", "a\tb \\ c"}}));

    // The second run works in a different folder, so a path that leaked into the package would
    // show as a difference.
    EXPECT_EQ(FileBytes(Pack(GoodTree).Output), FileBytes(run.Output)) << "the output depends on the sources only";
}

TEST(LocPack, RefusesBrokenSourcesNamingFileLanguageAndKey)
{
    // Line numbers in the expected messages start at 1. "100%?" counts as an added placeholder, so
    // a percent sign need not be followed by a letter. In C:\temp\x the \t passes as a tab and \x
    // is what gets refused. The byte-order mark is a separate literal because the c and a of
    // "caption" would otherwise be read as more hex digits of the escape.
    const struct {
        const char* Name;
        const char* File;
        QByteArray Content; // empty: the file is removed
        QStringList Expected;
    } cases[] = {
        {"keys out of order", "de/mainui.txt", "tab=x\\ty\ncaption=%s\n",
            {"de/mainui.txt:1", "[de]", "key \"tab\"", "\"caption\""}},
        {"key missing", "de/mainui.txt", "caption=%s\n", {"de/mainui.txt", "[de]", "key \"tab\" of English is missing"}},
        {"key added", "de/mainui.txt", "caption=%s\ntab=\\t\nextra=x\n",
            {"de/mainui.txt:3", "[de]", "key \"extra\" is not in English"}},
        {"placeholder dropped", "de/mainui.txt", "caption=Deinstallation\ntab=\\t\n",
            {"de/mainui.txt:1", "[de]", "key \"caption\"", "placeholders differ", "English: %s; here: none"}},
        {"placeholder case", "de/mainui.txt", "caption=%S\ntab=\\t\n", {"[de]", "key \"caption\"", "placeholders differ"}},
        {"placeholder added", "de/DIALOGS.txt", "areyousure=100%?\ndirexists=%s\\r\\n\\r\\n\n",
            {"de/DIALOGS.txt:1", "[de]", "key \"areyousure\"", "placeholders differ"}},
        {"line break dropped", "de/DIALOGS.txt", "areyousure=Ja?\ndirexists=%s\\r\\n Nein\n",
            {"de/DIALOGS.txt:2", "[de]", "key \"direxists\"", "line breaks differ"}},
        {"lone LF for CR LF", "de/DIALOGS.txt", "areyousure=Ja?\ndirexists=%s\\n\\r\\n\n",
            {"[de]", "key \"direxists\"", "line breaks differ"}},
        {"unknown escape", "de/mainui.txt", "caption=%s\ntab=C:\\temp\\x\n",
            {"de/mainui.txt:2", "key \"tab\"", "unknown escape \\x"}},
        {"backslash at the end", "de/mainui.txt", "caption=%s\ntab=\\t\\\n", {"de/mainui.txt:2", "\\ at the end"}},
        {"page missing", "de/DIALOGS.txt", "", {"de/DIALOGS.txt", "cannot be read"}},
        {"page added", "de/extra.txt", "a=b\n", {"de/extra.txt", "[de]", "page \"extra\""}},
        {"byte-order mark", "de/mainui.txt", "\xEF\xBB\xBF" "caption=%s\ntab=\\t\n", {"de/mainui.txt:1", "byte-order mark"}},
        {"CR LF line ends", "de/mainui.txt", "caption=%s\r\ntab=\\t\r\n", {"de/mainui.txt:1", "raw CR"}},
        {"not UTF-8", "de/mainui.txt", "caption=%s \xC3\x28\ntab=\\t\n", {"de/mainui.txt:1", "key \"caption\"", "UTF-8"}},
        {"overlong UTF-8", "de/mainui.txt", "caption=%s \xC0\xAF\ntab=\\t\n", {"de/mainui.txt:1", "UTF-8"}},
        {"no equals sign", "de/mainui.txt", "caption=%s\ntab\n", {"de/mainui.txt:2", "key=value"}},
        {"key with blanks", "de/mainui.txt", "caption =%s\ntab=\\t\n", {"de/mainui.txt:1", "key \"caption \""}},
        {"English key twice", "en/mainui.txt", "caption=%s\ncaption=%s\ntab=\\t\n",
            {"en/mainui.txt:2", "key \"caption\" appears twice"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a fresh copy, so one case's damage does not reach the next.
        Tree tree = GoodTree;
        // Empty content means removal, so this table cannot describe a page file that exists but
        // is empty.
        if (c.Content.isEmpty())
            tree.remove(c.File);
        else
            tree[c.File] = c.Content;
        const PackRun run = Pack(tree);
        EXPECT_EQ(run.ExitCode, 1);
        // Only fragments are compared, which leaves the rest of the wording free to change.
        for (const QString& part : c.Expected)
            EXPECT_TRUE(run.Errors.contains(part)) << "missing \"" << part.toStdString() << "\" in:\n"
                                                   << run.Errors.toStdString();
        EXPECT_FALSE(QFile::exists(run.Output)) << "no package from broken sources";
    }
}

// A listed language without a folder is a broken source and exits with 1, whereas a language list
// without English is refused with 2.
TEST(LocPack, RefusesAMissingLanguageAndAListWithoutEnglish)
{
    PackRun run = Pack(GoodTree, QStringLiteral("de,en,fr"));
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("[fr] the language folder is missing"))) << run.Errors.toStdString();

    run = Pack(GoodTree, QStringLiteral("de"));
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("English"))) << run.Errors.toStdString();
}
