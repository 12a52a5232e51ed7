/*
 * Checks the registry store through its public calls: a Registry is opened on a hive file and
 * hands out RegistryKey objects, which read and write the values. Tests on the RegistryStore
 * fixture mostly work on the file named by FFile, and often open a second Registry on it, so that
 * what they compare has gone through the file and not just through one object's memory. Later
 * tests overwrite bytes of the hive, leave a write half done or run two writer processes at once.
 * Failures are expected as RegistryStatus values or empty optionals, not as exceptions.
 */
#include "platform/Registry.h"

#include "RegistryFixtures.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Platform;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

class RegistryStore : public ::testing::Test {
protected:
    // The test's own name makes the hive path unique within the suite. A hive left by an earlier
    // run is removed, as its keys would upset the checks for missing keys and exact lists. No file
    // is created here, because OpeningCreatingAndAccess relies on it being absent.
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        FFile = TestSupport::HermeticRoot() + "/hives/" + test->name() + ".sqlite";
        QDir().mkpath(QFileInfo(FFile).path());
        QFile::remove(FFile);
    }
    QString FFile;
};

TEST_F(RegistryStore, KeysAndNamesIgnoreLetterCaseAndKeepTheirSpelling)
{
    Registry registry(FFile);
    RegistryKey key = registry.createKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Reactorium 1986");
    ASSERT_EQ(key.status(), RegistryStatus::Ok);
    EXPECT_EQ(key.writeText("DisplayName", "Reactorium 1986"), RegistryStatus::Ok);
    EXPECT_EQ(key.writeNumber("NoModify", 1), RegistryStatus::Ok);

    Registry again(FFile);
    // One leading and one trailing backslash are tolerated, and every part of the path differs in
    // case from the spelling it was created with.
    RegistryKey read = again.openKey("\\software\\MICROSOFT\\windows\\currentversion\\uninstall\\REACTORIUM 1986\\");
    ASSERT_TRUE(read.isOpen());
    EXPECT_EQ(read.readText("displayname"), std::optional<QString>("Reactorium 1986"));
    // A look-up in another case still returns the name as first written, so the stored name is
    // kept apart from the form used for comparing.
    EXPECT_EQ(read.value("DISPLAYNAME")->name, "DisplayName");
    EXPECT_EQ(read.readNumber("nomodify"), std::optional<quint32>(1));
    EXPECT_EQ(again.openKey("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall").subKeyNames(), QStringList{"Reactorium 1986"});
    EXPECT_EQ(again.openKey("").subKeyNames(), QStringList{"SOFTWARE"});

    // Letter case beyond ASCII folds too.
    EXPECT_EQ(registry.createKey("Ärger\\Öl").writeText("Größe", "x"), RegistryStatus::Ok);
    // Full upper-casing would turn ß into SS and make these two names equal. The comparison has to
    // fold letter by letter, which keeps them apart while Ö and ö still match.
    EXPECT_EQ(again.openKey("ärger\\öL").readText("GRÖSSE"), std::nullopt) << "ß and SS are different names";
    EXPECT_EQ(again.openKey("ÄRGER\\ÖL").readText("GRÖßE"), std::optional<QString>("x"));
}

TEST_F(RegistryStore, ValuesKeepTheirTypeAndOrder)
{
    Registry registry(FFile);
    RegistryKey key = registry.createKey("Types");
    // The empty name is a valid value name and stands for the key's default value. It shows up in
    // valueNames() as an empty string.
    EXPECT_EQ(key.writeText("", "default value"), RegistryStatus::Ok);
    // The largest 32-bit number would show up a store that passes it through a signed 32-bit type,
    // where it turns into -1.
    EXPECT_EQ(key.writeNumber("Max", 0xFFFFFFFFu), RegistryStatus::Ok);
    EXPECT_EQ(key.writeNumber("Zero", 0), RegistryStatus::Ok);
    EXPECT_EQ(key.writeText("Empty", ""), RegistryStatus::Ok);
    // This hits the existing "Max", because names ignore case. The value changes from number to
    // text but keeps its second place and its first spelling, as the list of names below shows.
    EXPECT_EQ(key.writeText("max", "now a text"), RegistryStatus::Ok);

    EXPECT_EQ(key.readText(""), std::optional<QString>("default value"));
    EXPECT_EQ(key.readNumber("Zero"), std::optional<quint32>(0));
    EXPECT_EQ(key.readText("Zero"), std::nullopt) << "a number is no text";
    EXPECT_EQ(key.readNumber("Max"), std::nullopt) << "the rewrite changed its type";
    EXPECT_EQ(key.readText("MAX"), std::optional<QString>("now a text"));
    // An empty text is a value that exists, so it reads as an empty string and not as nullopt,
    // which means missing or of another type.
    EXPECT_EQ(key.readText("Empty"), std::optional<QString>(""));
    EXPECT_EQ(key.valueNames(), (QStringList{"", "Max", "Zero", "Empty"}));

    const QList<RegistryValue> values = key.values();
    ASSERT_EQ(values.size(), 4);
    EXPECT_EQ(values[2], (RegistryValue{"Zero", RegistryValueType::Number, {}, 0}));

    EXPECT_EQ(key.deleteValue("zero"), RegistryStatus::Ok);
    // The first deletion matched "Zero" through "zero", so the second finds nothing. Deleting a
    // missing value is reported and not passed over as success.
    EXPECT_EQ(key.deleteValue("Zero"), RegistryStatus::ValueNotFound);
    EXPECT_FALSE(key.valueExists("Zero"));
}

TEST_F(RegistryStore, OpeningCreatingAndAccess)
{
    Registry registry(FFile);
    EXPECT_FALSE(registry.keyExists("A"));
    // Looking up a key in a hive that has no file yet must leave the disk as it was; it is
    // createKey below that makes the file.
    EXPECT_FALSE(QFileInfo::exists(FFile)) << "reading made a hive file";
    EXPECT_EQ(registry.openKey("A").status(), RegistryStatus::KeyNotFound);

    // Creating a deep key creates its parents too, which is why "a" and "A\b" exist afterwards
    // without being created by name.
    EXPECT_EQ(registry.createKey("A\\B\\C").status(), RegistryStatus::Ok);
    EXPECT_TRUE(registry.keyExists("a"));
    EXPECT_TRUE(registry.keyExists("A\\b"));
    EXPECT_TRUE(registry.keyExists("")) << "the hive's root always exists";

    // Without an access argument openKey gives a read-only key, whose writes and deletions are
    // refused before it matters whether the value exists: "x" has not been written yet, and the
    // answer is still AccessDenied.
    RegistryKey readOnly = registry.openKey("A\\B");
    EXPECT_TRUE(readOnly.isReadOnly());
    EXPECT_EQ(readOnly.writeText("x", "y"), RegistryStatus::AccessDenied);
    EXPECT_EQ(readOnly.deleteValue("x"), RegistryStatus::AccessDenied);
    RegistryKey writable = registry.openKey("A\\B", RegistryAccess::ReadWrite);
    EXPECT_EQ(writable.writeText("x", "y"), RegistryStatus::Ok);
    // The read-only key was opened before this value was written, so a key reads the hive's
    // present state and not a snapshot taken when it was opened.
    EXPECT_EQ(readOnly.readText("x"), std::optional<QString>("y"));

    // Doubled backslashes leave an empty part inside the path or at its ends. Opening and creating
    // must refuse the same paths, or a key could be made that cannot be reached again.
    for (const char* bad : {"A\\\\B", "\\\\x\\\\y\\\\"}) {
        EXPECT_EQ(registry.createKey(bad).status(), RegistryStatus::InvalidName) << bad;
        EXPECT_EQ(registry.openKey(bad).status(), RegistryStatus::InvalidName) << bad;
    }

    // A key deleted by someone else while open.
    EXPECT_EQ(Registry(FFile).deleteKey("A\\B"), RegistryStatus::Ok);
    // The open key must notice that it is gone. A write that went through would bring the deleted
    // key back or leave a value without a key.
    EXPECT_EQ(writable.writeText("x", "z"), RegistryStatus::KeyNotFound);
    EXPECT_EQ(writable.readText("x"), std::nullopt);
}

TEST_F(RegistryStore, DeleteKeyRemovesTheWholeTreeAndNothingElse)
{
    Registry registry(FFile);
    // Game2 and Gamf are the near misses of a deletion by prefix. "apps\game2" starts with the
    // same text but lacks the backslash after it, and "apps\gamf" is what comes of raising the
    // last letter of "apps\game" by one to get an upper bound for a range.
    registry.createKey("Apps\\Game").writeText("v", "1");
    registry.createKey("Apps\\Game\\Sub\\Deeper").writeText("v", "2");
    registry.createKey("Apps\\Game2").writeText("v", "3");
    registry.createKey("Apps\\Gamf").writeText("v", "4");
    registry.createKey("Apps").writeText("v", "5");

    EXPECT_EQ(registry.deleteKey("apps\\GAME"), RegistryStatus::Ok);
    EXPECT_FALSE(registry.keyExists("Apps\\Game"));
    EXPECT_FALSE(registry.keyExists("Apps\\Game\\Sub\\Deeper"));
    // Creating the same path again would reveal value rows that the deletion had left behind: "v"
    // would come back as "2".
    EXPECT_EQ(registry.createKey("Apps\\Game\\Sub\\Deeper").values(), QList<RegistryValue>{}) << "values outlived their key";
    EXPECT_EQ(registry.openKey("Apps\\Game2").readText("v"), std::optional<QString>("3"));
    EXPECT_EQ(registry.openKey("Apps\\Gamf").readText("v"), std::optional<QString>("4"));
    EXPECT_EQ(registry.openKey("Apps").readText("v"), std::optional<QString>("5"));
    // Game is back because the check on outliving values created it again. By time of creation it
    // would now come last, so the list follows the names and not the age of the keys.
    EXPECT_EQ(registry.openKey("Apps").subKeyNames(), (QStringList{"Game", "Game2", "Gamf"}));

    EXPECT_EQ(registry.deleteKey("Apps\\Missing"), RegistryStatus::KeyNotFound);
    // An empty path and a lone backslash both name the root. It can be opened and listed but not
    // deleted.
    EXPECT_EQ(registry.deleteKey(""), RegistryStatus::InvalidName);
    EXPECT_EQ(registry.deleteKey("\\"), RegistryStatus::InvalidName);
}

TEST_F(RegistryStore, HiveFilesOfTheTwoRoots)
{
    // These two hives live at fixed places below the hermetic home and root, not at FFile, so
    // other tests in the same process can meet them too.
    Registry user(RegistryHive::CurrentUser);
    Registry machine(RegistryHive::LocalMachine);
    EXPECT_EQ(user.fileName(), QDir::homePath() + "/.config/tarvelsoft/registry.sqlite");
    EXPECT_EQ(machine.fileName(), TestSupport::HermeticRoot() + "/machine/var/lib/tarvelsoft/registry.sqlite");

    EXPECT_EQ(user.createKey("Software\\X").writeNumber("n", 7), RegistryStatus::Ok);
    EXPECT_EQ(machine.createKey("Software\\Y").writeNumber("n", 8), RegistryStatus::Ok);
    // Fresh objects read each hive, so a key that had landed in the wrong file would be found
    // here.
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists("Software\\Y"));
    EXPECT_FALSE(Registry(RegistryHive::LocalMachine).keyExists("Software\\X"));

    // Everyone may read the machine's hive; only its owner may read the user's.
    struct stat info {};
    ::stat(QFile::encodeName(machine.fileName()).constData(), &info);
    // The mask drops the file type bits of st_mode and leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    ::stat(QFile::encodeName(user.fileName()).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryStore, DamagedHiveReadsAsEmptyAndIsReported)
{
    {
        Registry registry(FFile);
        RegistryKey key = registry.createKey("Software\\Damaged");
        // The 40 texts of 1000 characters push the file well past the 12288 bytes that the next
        // step relies on. The inner block closes the registry before the bytes are read.
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(key.writeText(QString("value %1").arg(i), QString(1000, QChar('a' + i % 26))), RegistryStatus::Ok);
    }
    QByteArray bytes = ReadFile(FFile);
    ASSERT_GT(bytes.size(), 3 * 4096);
    // Bytes 4096 to 12287 are overwritten and the first 4096 stay whole. The file still begins
    // with a proper SQLite header, so the damage has to be found by looking further in.
    for (qsizetype i = 4096; i < 3 * 4096; ++i)
        bytes[i] = char(i * 7);
    WriteFile(FFile, bytes);

    ::testing::internal::CaptureStderr();
    // Stderr is captured before the hive is opened, since the warning may come as early as the
    // first access.
    Registry registry(FFile);
    EXPECT_FALSE(registry.keyExists("Software\\Damaged"));
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(registry.hiveStatus(), RegistryStatus::HiveCorrupt);
    EXPECT_NE(warning.find("registry hive"), std::string::npos) << warning;
    EXPECT_NE(warning.find(FFile.toStdString()), std::string::npos) << warning;

    EXPECT_EQ(registry.openKey("Software\\Damaged").status(), RegistryStatus::HiveCorrupt);
    EXPECT_EQ(registry.openKey("").values(), QList<RegistryValue>{});
    // Writes must be refused as well. Starting a new hive over the damaged one would destroy what
    // might still be recovered, which the byte comparison at the end guards.
    EXPECT_EQ(registry.createKey("New").status(), RegistryStatus::HiveCorrupt);
    EXPECT_EQ(registry.deleteKey("Software"), RegistryStatus::HiveCorrupt);
    EXPECT_EQ(ReadFile(FFile), bytes) << "a damaged hive was changed";
}

TEST_F(RegistryStore, AWriteCutShortIsRolledBackWhenTheHiveIsOpened)
{
    // The temporary objects end with this statement, so the hive is closed when it is copied.
    Registry(FFile).createKey("Software\\Record").writeText("InstallLocation", "/games/");
    // SQLite finds a rollback journal by name, the database's path followed by "-journal", so the
    // copy and its journal have to share this stem.
    const QString hot = FFile + ".hot";
    ASSERT_TRUE(TestSupport::CopyWithHotJournal(FFile, hot));
    ASSERT_TRUE(QFile::exists(hot + "-journal"));

    Registry registry(hot);
    EXPECT_TRUE(registry.keyExists("Software\\Record"));
    EXPECT_EQ(registry.openKey("Software\\Record").readText("InstallLocation"), std::optional<QString>("/games/"));
    // A key "filler1" would belong to the unfinished write. Its absence, together with the kept
    // record, shows that the roll-back undid that write and nothing older.
    EXPECT_FALSE(registry.keyExists("filler1"));
    EXPECT_EQ(registry.hiveStatus(), RegistryStatus::Ok);
    EXPECT_FALSE(QFile::exists(hot + "-journal"));
}

TEST_F(RegistryStore, RowsOutOfOrderAreDamage)
{
    {
        Registry registry(FFile);
        for (const char* key : {"Order\\A1", "Order\\B2", "Order\\C3"})
            ASSERT_EQ(registry.createKey(key).status(), RegistryStatus::Ok);
    }
    // The first key's row, its folded path then its path, made to sort after
    // the others while it stays where it is: a file SQLite's quick check
    // passes, and whose look-ups find the wrong rows.
    QByteArray bytes = ReadFile(FFile);
    const qsizetype row = bytes.indexOf("order\\a1Order\\A1");
    ASSERT_GE(row, 0);
    // Index 6 is the "a" of "order\a1": five letters, the backslash, then the letter. The row now
    // reads "order\d1" and still stands before b2 and c3. The length is unchanged, so the rest of
    // the page stays valid.
    bytes[row + 6] = 'd';
    WriteFile(FFile, bytes);

    ::testing::internal::CaptureStderr();
    Registry registry(FFile);
    EXPECT_EQ(registry.hiveStatus(), RegistryStatus::HiveCorrupt);
    EXPECT_FALSE(registry.keyExists("Order\\B2"));
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find(FFile.toStdString() + " is damaged"), std::string::npos) << warning;
    EXPECT_EQ(ReadFile(FFile), bytes) << "a damaged hive was changed";
}

TEST_F(RegistryStore, HiveFilesThatAreNoDatabase)
{
    struct Case {
        const char* label;
        QByteArray content; // a null array makes a folder in the hive file's place
        RegistryStatus expected;
    };
    const Case cases[] = {
        {"text file", "this is not a database at all, just some text that is long enough", RegistryStatus::HiveCorrupt},
        {"truncated header", QByteArray("SQLite format 3\0", 16) + QByteArray(50, '\x01'), RegistryStatus::HiveCorrupt},
        {"folder", QByteArray(), RegistryStatus::HiveUnreadable},
    };
    for (const Case& c : cases) {
        // The warning comes once per hive file and process, so each case has its own file.
        const QString file = FFile + "." + c.label;
        if (c.content.isNull())
            QDir().mkpath(file);
        else
            WriteFile(file, c.content);
        ::testing::internal::CaptureStderr();
        Registry registry(file);
        // The checks in this loop are EXPECT and not ASSERT, because leaving early would keep the
        // stderr capture running, and googletest allows one at a time.
        EXPECT_FALSE(registry.keyExists("Anything")) << c.label;
        EXPECT_EQ(registry.hiveStatus(), c.expected) << c.label;
        EXPECT_NE(registry.createKey("Anything").status(), RegistryStatus::Ok) << c.label;
        EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty()) << c.label;
    }

    // An empty file is an empty hive, not a damaged one.
    WriteFile(FFile, {});
    Registry registry(FFile);
    EXPECT_EQ(registry.hiveStatus(), RegistryStatus::Ok);
    EXPECT_FALSE(registry.keyExists("A"));
    EXPECT_EQ(registry.createKey("A").writeText("n", "v"), RegistryStatus::Ok);
    EXPECT_EQ(Registry(FFile).openKey("a").readText("N"), std::optional<QString>("v"));
}

TEST_F(RegistryStore, TwoWriterProcessesLoseNothing)
{
    constexpr int count = 150;
    // Both processes are started before either is waited for, so that their writes can overlap.
    QProcess first, second;
    for (auto [process, name] : {std::pair{&first, "first"}, std::pair{&second, "second"}})
        process->start(REGISTRY_WRITER, {FFile, name, QString::number(count)});
    for (QProcess* process : {&first, &second}) {
        ASSERT_TRUE(process->waitForFinished(120000));
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    Registry registry(FFile);
    const RegistryKey shared = registry.openKey("Concurrent\\Shared");
    // Both writers put their values into one shared key under names such as "first-0" and
    // "second-149", so 300 must be there. The loop below then checks each number and each writer's
    // own 150 subkeys, as a bare count would not show a wrong value.
    EXPECT_EQ(shared.values().size(), 2 * count);
    for (const char* name : {"first", "second"}) {
        EXPECT_EQ(registry.openKey(QString("Concurrent\\%1").arg(name)).subKeyNames().size(), count) << name;
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(shared.readNumber(QString("%1-%2").arg(name).arg(i)), std::optional<quint32>(i)) << name << i;
            EXPECT_EQ(registry.openKey(QString("Concurrent\\%1\\%2").arg(name).arg(i)).readText("Value"), std::optional<QString>(name));
        }
    }
}

TEST(RegistryStatusNames, EveryStatusHasItsName)
{
    EXPECT_EQ(RegistryStatusName(RegistryStatus::Ok), "Ok");
    EXPECT_EQ(RegistryStatusName(RegistryStatus::HiveCorrupt), "HiveCorrupt");
    EXPECT_EQ(RegistryStatusName(RegistryStatus::AccessDenied), "AccessDenied");
}

} // namespace

TEST_F(RegistryStore, WriteValuesWritesAllInOrderAtOnce)
{
    Registry registry(FFile);
    RegistryKey key = registry.createKey("Batch");
    ASSERT_EQ(key.writeText("Second", "old"), RegistryStatus::Ok);
    // "SECOND" meets the existing "Second", while the other two are new. The batch therefore mixes
    // an overwrite that changes the type with additions.
    const QList<RegistryValue> values{
        {"First", RegistryValueType::Text, "one", 0},
        {"SECOND", RegistryValueType::Number, {}, 2},
        {"Third", RegistryValueType::Text, "three", 0},
    };
    EXPECT_EQ(key.writeValues(values), RegistryStatus::Ok);
    // An empty batch succeeds and leaves the key as it was.
    EXPECT_EQ(key.writeValues({}), RegistryStatus::Ok);

    const QList<RegistryValue> expected{
        {"Second", RegistryValueType::Number, {}, 2}, // kept its place and spelling, took the new type
        {"First", RegistryValueType::Text, "one", 0},
        {"Third", RegistryValueType::Text, "three", 0},
    };
    EXPECT_EQ(Registry(FFile).openKey("batch").values(), expected);

    EXPECT_EQ(registry.openKey("Batch").writeValues(values), RegistryStatus::AccessDenied) << "opened read-only";
    ASSERT_EQ(registry.deleteKey("Batch"), RegistryStatus::Ok);
    // The batch must not create the key again, which the last check confirms.
    EXPECT_EQ(key.writeValues(values), RegistryStatus::KeyNotFound);
    EXPECT_FALSE(registry.keyExists("Batch"));
}
