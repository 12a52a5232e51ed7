/*
 * Runs the tavreg program as a separate process and compares its exit code and output with what
 * the Registry class sees in the same hives. The helper tavreg() starts the tool, waits for it and
 * returns the exit code with both output streams. One test covers the normal operations and one
 * the refusals. The last leaves a machine hive in the middle of a write and queries it first as
 * another user and then as root.
 */
#include "platform/Registry.h"

#include "RegistryFixtures.h"
#include "support/OtherUsers.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// User 0 means no change of user: the tool runs directly as whoever runs the tests. For another
// user, AsUser turns the call into a longer command whose first word is the program to start.
ToolRun tavreg(const QStringList& arguments, uid_t asUser = 0)
{
    QProcess process;
    if (asUser != 0) {
        const QStringList command = TestSupport::AsUser(asUser, QStringList{TAV_BIN_DIR "/tavreg"} + arguments);
        process.start(command.first(), command.mid(1));
    } else {
        process.start(TAV_BIN_DIR "/tavreg", arguments);
    }
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(Tavreg, AddsQueriesAndDeletesInBothHives)
{
    const QString key = "Software\\Tarvel Software\\Tool";
    // Root names are accepted short or long and in any case, and output uses the long form. The
    // hive is read back through Registry, so the tool's writes are not judged by its own query.
    EXPECT_EQ(tavreg({"add", "HKCU\\" + key, "--value", "Name", "--data", "Reactorium 1986"}).exitCode, 0);
    EXPECT_EQ(tavreg({"add", "HKEY_CURRENT_USER\\" + key, "--value", "Size", "--type", "number", "--data", "0x10"}).exitCode, 0);
    EXPECT_EQ(tavreg({"add", "hklm\\" + key + "\\Sub"}).exitCode, 0);

    const RegistryKey user = Registry(RegistryHive::CurrentUser).openKey(key);
    EXPECT_EQ(user.readText("name"), std::optional<QString>("Reactorium 1986"));
    // Hexadecimal input is understood, so "0x10" is stored as 16, and the query further down
    // prints it as 0x10 again.
    EXPECT_EQ(user.readNumber("size"), std::optional<quint32>(16));
    EXPECT_TRUE(Registry(RegistryHive::LocalMachine).keyExists(key + "\\sub"));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(key + "\\sub"));

    const ToolRun all = tavreg({"query", "HKCU\\" + key});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "HKEY_CURRENT_USER\\" + key + "\n"
                       "    Name    REG_SZ    Reactorium 1986\n"
                       "    Size    REG_DWORD    0x10\n");
    const ToolRun one = tavreg({"query", "HKLM\\" + key});
    // The machine's key came into being as the parent of Sub and has no values. The query
    // therefore prints its own line and then the full path of the subkey.
    EXPECT_EQ(one.out, "HKEY_LOCAL_MACHINE\\" + key + "\n" + "HKEY_LOCAL_MACHINE\\" + key + "\\Sub\n");
    EXPECT_EQ(tavreg({"query", "HKCU\\" + key, "--value", "SIZE"}).out, "HKEY_CURRENT_USER\\" + key + "\n    Size    REG_DWORD    0x10\n");

    EXPECT_EQ(tavreg({"delete", "HKCU\\" + key, "--value", "Size"}).exitCode, 0);
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(key).valueExists("Size"));
    // Deletes the whole tree from the top, which also clears the machine hive for tests that run
    // later.
    EXPECT_EQ(tavreg({"delete", "HKLM\\Software"}).exitCode, 0);
    EXPECT_FALSE(Registry(RegistryHive::LocalMachine).keyExists("Software"));
}

TEST(Tavreg, RefusalsAndMistakes)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* stderrHas;
    };
    // Exit code 1 stands for a request the registry refused, with the status name on stderr. Code
    // 2 stands for a command line that could not be understood. 4294967296 is one more than the
    // largest 32-bit number, so it is rejected like "ten" and not cut down to 0.
    const Case cases[] = {
        {{"query", "HKCU\\No\\Such\\Key"}, 1, "KeyNotFound"},
        {{"delete", "HKCU\\No\\Such\\Key"}, 1, "KeyNotFound"},
        {{"delete", "HKCU\\No", "--value", "x"}, 1, "KeyNotFound"},
        {{"add", "HKCU\\A\\\\B"}, 1, "InvalidName"},
        {{"add", "HKCU\\A", "--value", "n", "--type", "number", "--data", "4294967296"}, 2, "32-bit"},
        {{"add", "HKCU\\A", "--value", "n", "--type", "number", "--data", "ten"}, 2, "32-bit"},
        {{"query", "HKCR\\A"}, 2, "unknown root"},
        {{"move", "HKCU\\A"}, 2, "unknown operation"},
        {{"query"}, 2, "usage"},
        {{"add", "HKCU\\A", "--value"}, 2, "lacks its value"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tavreg(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.stderrHas)) << run.err.toStdString();
    }
}

TEST(Tavreg, AMachineHiveLeftMidWriteIsReportedToUsersAndRepairedByRoot)
{
    if (const QString why = TestSupport::WhyNoOtherUsers(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    // A machine prefix that other users may read, as /var/lib is.
    const QString prefix = TestSupport::FolderOf(0, "hot-machine", 0755);
    TestSupport::ScopedEnvironment env;
    // The prefix has to be set before the hive's file name is asked for, as the name depends on
    // it. The tool's process gets it through the environment too.
    env.set("TAV_MACHINE_PREFIX", QFile::encodeName(prefix));
    const QString hive = Registry::hiveFileName(RegistryHive::LocalMachine);
    ASSERT_EQ(Registry(RegistryHive::LocalMachine).createKey("Software\\Record").writeText("Name", "kept"), RegistryStatus::Ok);
    ASSERT_TRUE(TestSupport::CopyWithHotJournal(hive, hive + ".hot"));
    // The hive is removed first because QFile::rename does not overwrite. Nothing may open the
    // hive until the journal has its new name as well, since SQLite would then take the half-done
    // write for the real content.
    QFile::remove(hive);
    QFile::rename(hive + ".hot", hive);
    QFile::rename(hive + ".hot-journal", hive + "-journal");

    // A user may not roll it back: the hive is reported, not read as empty.
    const ToolRun user = tavreg({"query", "HKLM\\Software\\Record"}, TestSupport::kOtherUser);
    EXPECT_EQ(user.exitCode, 1);
    EXPECT_TRUE(user.err.contains("HiveUnreadable")) << qPrintable(user.err);
    EXPECT_TRUE(user.err.contains(hive)) << qPrintable(user.err);
    // The refused query must leave the journal in place, as it is what root needs for the repair.
    EXPECT_TRUE(QFile::exists(hive + "-journal"));

    const ToolRun root = tavreg({"query", "HKLM\\Software\\Record"});
    EXPECT_EQ(root.exitCode, 0) << qPrintable(root.err);
    EXPECT_EQ(root.out, "HKEY_LOCAL_MACHINE\\Software\\Record\n    Name    REG_SZ    kept\n");
    EXPECT_FALSE(QFile::exists(hive + "-journal"));
}

} // namespace
