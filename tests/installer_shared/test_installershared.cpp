/*
 * Checks what the installer programs share: uninstall records, the search for an earlier
 * installation, running processes, restarts, message dialogs and the ways out of the process.
 * Record tests write to the same key path in the user's or the machine's hive and read it back, so
 * leftovers of one test would change the result of another. Functions that end the process cannot
 * be called here; runProbe starts a small program for them, and the tests judge it by exit code,
 * output and the files it leaves. Environment variables are changed through ScopedEnvironment,
 * while other global state, such as the command line arguments and LanguageManager, is reset by
 * hand.
 */
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"

#include "platform/Registry.h"
#include "support/HermeticEnvironment.h"
#include "support/OtherUsers.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"
#include "util/Tav.CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using Platform::Registry;
using Platform::RegistryHive;
using Platform::RegistryValue;
using Platform::RegistryValueType;

namespace {

const QString App = QStringLiteral("Reactorium 1986");

// Empties both hives, whichever one a test used. It also runs when no record is there, so it
// relies on deleteKey accepting a missing key.
void clearRecords()
{
    Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath(App));
    Registry(RegistryHive::LocalMachine).deleteKey(UninstallKeyPath(App));
}

void addRecord(RegistryHive hive, const QString& location, const QString& version)
{
    // The key is created even when both texts are empty, which gives a record that exists but
    // holds no values.
    auto key = Registry(hive).createKey(UninstallKeyPath(App));
    // An empty text leaves the value out altogether instead of writing an empty one, so callers
    // can test missing values.
    if (!location.isEmpty())
        key.writeText("InstallLocation", location);
    if (!version.isEmpty())
        key.writeText("DisplayVersion", version);
}

} // namespace

TEST(UninstallRecord, KeyPathAndRoots)
{
    EXPECT_EQ(UninstallKeyPath(App), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Reactorium 1986");
    EXPECT_EQ(UninstallRootKey(true), RegistryHive::CurrentUser);
    EXPECT_EQ(UninstallRootKey(false), RegistryHive::LocalMachine);
}

// One row of the lookup table: which hives hold a record, what the package supports, and what the
// search has to return.
struct LookupCase {
    // Becomes the ending of the test's name, so GoogleTest needs it to be unique and free of
    // spaces and punctuation.
    const char* name;
    bool inUser;
    bool inMachine;
    TInstallSupport support;
    bool exists;
    // Both doubles as the answer for nothing found, even when the package supports only one kind.
    TInstallSupport kind;
};

class PreviousInstallLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(PreviousInstallLookup, FindsTheRecordInTheRootsTheSupportAllows)
{
    const LookupCase& c = GetParam();
    clearRecords();
    // The two records differ in path, so InstallPath below shows which of them was really read.
    if (c.inUser)
        addRecord(RegistryHive::CurrentUser, "/home/u/user-copy/", "1.0.0.0");
    if (c.inMachine)
        addRecord(RegistryHive::LocalMachine, "/opt/machine-copy/", "2.0.0.0");

    const TPreviousInstall found = GetPreviousInstall(App, c.support);
    EXPECT_EQ(found.Exists, c.exists);
    EXPECT_EQ(found.Kind, c.kind);
    EXPECT_EQ(found.UserInstall(), c.kind == TInstallSupport::ThisUser);
    if (c.kind == TInstallSupport::ThisUser)
        EXPECT_EQ(found.InstallPath, "/home/u/user-copy/");
    if (c.kind == TInstallSupport::AllUser)
        EXPECT_EQ(found.InstallPath, "/opt/machine-copy/");
    if (!c.exists) {
        EXPECT_TRUE(found.InstallPath.isEmpty());
        EXPECT_TRUE(found.Version.IsEmpty());
    }
    clearRecords();
}

// A package for Both looks at the user first: with records in both hives the answer is ThisUser. A
// package for one kind ignores the other hive, so a lone user record is not found for AllUser.
INSTANTIATE_TEST_SUITE_P(Roots, PreviousInstallLookup,
    testing::Values(
        LookupCase{"Nothing", false, false, TInstallSupport::Both, false, TInstallSupport::Both},
        LookupCase{"UserOnly", true, false, TInstallSupport::Both, true, TInstallSupport::ThisUser},
        LookupCase{"MachineOnly", false, true, TInstallSupport::Both, true, TInstallSupport::AllUser},
        LookupCase{"UserWinsOverMachine", true, true, TInstallSupport::Both, true, TInstallSupport::ThisUser},
        LookupCase{"ThisUserPackageIgnoresMachine", false, true, TInstallSupport::ThisUser, false, TInstallSupport::Both},
        LookupCase{"AllUserPackageIgnoresUser", true, false, TInstallSupport::AllUser, false, TInstallSupport::Both},
        LookupCase{"AllUserPackageFindsMachine", true, true, TInstallSupport::AllUser, true, TInstallSupport::AllUser}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviousInstall, ReadsVersionsWithAnySeparatorAndToleratesMissingValues)
{
    const struct {
        const char* written;
        TVersion expected;
    } cases[] = {
        {"1,2", TVersion(1, 2, 0, 0)},
        {"2-1", TVersion(2, 1, 0, 0)},
        {"7", TVersion(7, 0, 0, 0)},
        {"1.2.3.4.5", TVersion(1, 2, 3, 4)},
        {"", TVersion()},
    };
    for (const auto& c : cases) {
        clearRecords();
        addRecord(RegistryHive::CurrentUser, {}, c.written);
        const TPreviousInstall found = GetPreviousInstall(App, TInstallSupport::ThisUser);
        EXPECT_TRUE(found.Exists) << c.written;
        EXPECT_TRUE(found.InstallPath.isEmpty()) << c.written;
        EXPECT_EQ(found.Version.ToString(), c.expected.ToString()) << c.written;
    }
    clearRecords();
}

TEST(PreviousInstall, AHiveThatCannotBeReadCountsAsHoldingARecordAndIsReported)
{
    clearRecords();
    // The machine's record exists; the user's hive, looked at first, is damaged.
    addRecord(RegistryHive::LocalMachine, "/opt/machine-copy/", "2.0.0.0");
    const QString config = TestSupport::HermeticRoot() + "/damaged-config";
    TestSupport::ScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config));
    // Asked for only after XDG_CONFIG_HOME is set; before that it would name the ordinary hive,
    // and the test would overwrite that one.
    const QString hive = Registry::hiveFileName(RegistryHive::CurrentUser);
    QDir().mkpath(QFileInfo(hive).path());
    QFile file(hive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no database, whatever its name says, and long enough to be looked at");
    file.close();

    // The dialog speaks the user's language.
    QFile package(SETUP_LOCALIZATIONS);
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    // Sets the global language manager to German, which is why the report outside a console is
    // expected in German below.
    CreateLanguageManager(ISO_de, DefaultLanguage, std::make_unique<TLanguageManagerZipReader>(package.readAll()));

    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Reading the user's hive fails, and that already counts as a find. The intact machine record
    // is therefore not used, and path and version stay empty.
    const TPreviousInstall found = GetPreviousInstall(App, TInstallSupport::Both);
    // On the console when a shell started the tests, else where a dialog cannot be.
    const QString report = QString::fromStdString(::testing::internal::GetCapturedStdout()
                                                  + ::testing::internal::GetCapturedStderr());
    // The manager is global, so it is dropped before the checks and later tests do not inherit the
    // German texts.
    LanguageManager.reset();
    EXPECT_TRUE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::ThisUser);
    EXPECT_TRUE(found.InstallPath.isEmpty());
    EXPECT_TRUE(found.Version.IsEmpty());
    // Which report appears depends on how this test program was started. The console gets the
    // English text, the other way the German one followed by the detail about the damage.
    if (ConsoleCalledAtStart()) {
        EXPECT_TRUE(report.contains("(!) The registry hive " + hive + " is damaged")) << qPrintable(report);
        EXPECT_TRUE(report.contains("counts as present")) << qPrintable(report);
    } else {
        EXPECT_TRUE(report.contains("Die Registrierungsdatei „" + hive + "“ konnte nicht gelesen werden")) << qPrintable(report);
        EXPECT_TRUE(report.contains("is damaged")) << qPrintable(report);
    }
    clearRecords();
}

TEST(UninstallRecord, WritesEveryValueInOrderWithItsTypeAndMeasuredSize)
{
    clearRecords();
    const QString folder = TestSupport::HermeticRoot() + "/record/A B/Reactorium 1986/";
    TestSupport::WriteFile(folder + "Reactorium", QByteArray(3000, 'x'));
    TestSupport::WriteFile(folder + "Assets/Audio/beep.mp3", QByteArray(2000, 'x'));
    TestSupport::WriteFile(folder + "Assets/Video/cameras/cam_1.mp4", "x"); // 5001 bytes: 4 KiB, fraction dropped
    // If the link were followed, the program's 3000 bytes would count twice: 8001 bytes divided by
    // 1024 would give 7 instead of 4.
    QFile::link(folder + "Reactorium", folder + "link-not-counted");

    TUninstallRecord record;
    record.DisplayIcon = folder + "Reactorium";
    record.DisplayName = App;
    record.DisplayVersion = "1.0.0.0";
    record.InstallLocation = folder;
    record.Publisher = "Tarvel Software";
    record.UninstallString = folder + "Uninstall";
    record.URLInfoAbout = "https://about.example/";
    record.HelpLink = "https://help.example/";
    record.URLUpdateInfo = "https://update.example/";
    // The record has no size and no NoModify or NoRepair set here; the writer measures or adds
    // these three itself.
    WriteUninstallRecord(record, true);

    // Builds an expected value. The number field stays 0 for a text, and the text stays empty for
    // a number, because the comparison covers all the fields.
    const auto text = [](const char* name, const QString& value) {
        return RegistryValue{name, RegistryValueType::Text, value, 0};
    };
    const auto number = [](const char* name, quint32 value) {
        return RegistryValue{name, RegistryValueType::Number, {}, value};
    };
    const QList<RegistryValue> expected{
        text("DisplayIcon", folder + "Reactorium"),
        text("DisplayName", App),
        text("DisplayVersion", "1.0.0.0"),
        number("EstimatedSize", 4),
        text("InstallLocation", folder),
        number("NoModify", 1),
        number("NoRepair", 1),
        text("Publisher", "Tarvel Software"),
        text("UninstallString", folder + "Uninstall"),
        text("URLInfoAbout", "https://about.example/"),
        text("HelpLink", "https://help.example/"),
        text("URLUpdateInfo", "https://update.example/"),
    };
    // Comparing the whole list checks names, types, contents and order at once, and an extra value
    // would fail it too.
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(UninstallKeyPath(App)).values(), expected);
    EXPECT_FALSE(Registry(RegistryHive::LocalMachine).keyExists(UninstallKeyPath(App)));

    RemoveUninstallRecord(App, true);
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(UninstallKeyPath(App)));
    EXPECT_NO_THROW(RemoveUninstallRecord(App, true)) << "removing a missing record does nothing";
}

TEST(UninstallRecord, LeavesOutAnEmptyIconAndWritesAllUserRecordsToTheMachine)
{
    clearRecords();
    TUninstallRecord record;
    record.DisplayName = App;
    // The folder does not exist, so there is nothing to measure; EstimatedSize is still expected,
    // with 0.
    record.InstallLocation = TestSupport::HermeticRoot() + "/no-such-folder/";
    WriteUninstallRecord(record, false);
    const auto key = Registry(RegistryHive::LocalMachine).openKey(UninstallKeyPath(App));
    ASSERT_TRUE(key.isOpen());
    EXPECT_FALSE(key.valueExists("DisplayIcon"));
    // DisplayIcon would come first, so with an empty icon the list has to begin with DisplayName.
    EXPECT_EQ(key.valueNames().first(), "DisplayName");
    EXPECT_EQ(key.readNumber("EstimatedSize"), 0u);
    clearRecords();
}

TEST(UninstallRecord, RaisesWhenTheHiveCannotBeWritten)
{
    // A folder where the hive file should be: the store can neither read nor write it.
    const QString config = TestSupport::HermeticRoot() + "/broken-config";
    TestSupport::ScopedEnvironment env;
    env.set("XDG_CONFIG_HOME", QFile::encodeName(config));
    QDir().mkpath(Registry::hiveFileName(RegistryHive::CurrentUser));

    TUninstallRecord record;
    record.DisplayName = App;
    // The failure has to arrive as the installer's own exception type, whatever the registry layer
    // raised underneath.
    EXPECT_THROW(WriteUninstallRecord(record, true), EInstallerError);
}

TEST(RunningProcesses, ListsTheRunningNamesAndKeepsTheLastFound)
{
    const QString folder = TestSupport::HermeticRoot() + "/games";
    QDir().mkpath(folder);
    const QString game = folder + "/TavFakeGame";
    // A copy of sleep under another name gives a process that can be looked for by a name of the
    // test's choosing.
    QFile::copy("/bin/sleep", game);
    QProcess running;
    // Thirty seconds outlast the checks, and QProcess's destructor kills the child if an assertion
    // leaves the test early.
    running.start(game, {"30"});
    ASSERT_TRUE(running.waitForStarted());

    // The name that runs comes last in this list, so LastFoundProcess describes it; the next call
    // turns the order round and leaves it empty.
    EXPECT_EQ(RunningProcesses({"TavNotRunning", "TavFakeGame"}), QStringList{"TavFakeGame"});
    EXPECT_EQ(LastFoundProcess.PID, qint32(running.processId()));
    EXPECT_EQ(LastFoundProcess.Module, "TavFakeGame");

    // The record describes the last name looked for only.
    EXPECT_EQ(RunningProcesses({"TavFakeGame", "TavNotRunning"}), QStringList{"TavFakeGame"});
    EXPECT_TRUE(LastFoundProcess.IsEmpty());

    EXPECT_TRUE(RunningProcesses({"tavfakegame"}).isEmpty()) << "letter case counts";

    // Looks the game up once more to fill LastFoundProcess, which the searches before have left
    // empty; KillProcess needs its PID.
    ASSERT_FALSE(RunningProcesses({"TavFakeGame"}).isEmpty());
    LastFoundProcess.KillProcess();
    EXPECT_TRUE(running.waitForFinished(5000));
    EXPECT_TRUE(RunningProcesses({"TavFakeGame"}).isEmpty());
}

TEST(RunningProcesses, KillingEndsEveryCopyOfEveryName)
{
    const QString folder = TestSupport::HermeticRoot() + "/games";
    QDir().mkpath(folder);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The test's own PID keeps the names apart from those of another run at the same time. It also
    // makes TavKillSpared longer than the 15 characters Linux keeps as a process's short name, so
    // that short name alone would not match.
    const QStringList names = {"TavKillA" + pid, "TavKillB" + pid, "TavKillSpared" + pid};
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> copies;
    // The first name is started twice, to show that killing does not stop at the first match. The
    // second QFile::copy fails because the file is there, and the same file is started again.
    for (const QString& name : {names[0], names[0], names[1], names[2]}) {
        QFile::copy("/bin/sleep", folder + "/" + name);
        copies.push_back(std::make_unique<QProcess>());
        copies.back()->start(folder + "/" + name, {"30"});
        ASSERT_TRUE(copies.back()->waitForStarted());
    }

    KillRunningProcesses(names.mid(0, 2));
    // Copies 0 and 1 carry the first name and copy 2 the second; copy 3 was not in the list passed
    // on.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(copies[i]->waitForFinished(5000)) << "copy " << i;
    EXPECT_EQ(copies[3]->state(), QProcess::Running) << "a name not asked for";
    EXPECT_EQ(RunningProcesses(names), QStringList{names[2]});
    copies[3]->kill();
    copies[3]->waitForFinished();
}

TEST(RunningProcesses, TheGamesNameCanBeGivenByTheEnvironment)
{
    TestSupport::ScopedEnvironment env;
    env.unset("TAV_GAME_PROCESS");
    EXPECT_EQ(GameProcessNames({"Reactorium"}), QStringList{"Reactorium"});
    // A variable that is set but empty counts as not set, so the given names stay.
    env.set("TAV_GAME_PROCESS", "");
    EXPECT_EQ(GameProcessNames({"Reactorium"}), QStringList{"Reactorium"});
    // A filled variable replaces the given names instead of adding to them.
    env.set("TAV_GAME_PROCESS", "ReactoriumTest");
    EXPECT_EQ(GameProcessNames({"Reactorium"}), QStringList{"ReactoriumTest"});
}

TEST(RunningProcesses, AGameThatEndedIsNotRunningThoughNotYetCollected)
{
    const QString game = TestSupport::HermeticRoot() + "/games/TavZombieGame";
    QDir().mkpath(QFileInfo(game).path());
    QFile::copy("/bin/true", game);
    // Encoded before the fork, so the child has no memory to allocate before it calls execl.
    const QByteArray path = QFile::encodeName(game);
    // A plain fork is used because QProcess would collect the ended child by itself, and the state
    // under test would be gone.
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Ended, but not collected: a zombie until waitpid below.
    siginfo_t info {};
    // Blocks until the child has ended. WNOWAIT leaves it uncollected, so its PID is still in the
    // process table while RunningProcesses looks.
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(RunningProcesses({"TavZombieGame"}).isEmpty());
    ::waitpid(child, nullptr, 0);
}

TEST(RestartSelf, PassesTheExtraSwitchesForceAndTheOriginalArguments)
{
    // Replaces the arguments for the whole process, so they have to be reset at the end of the
    // test.
    SetCommandLineArguments({"--silent", "--installpath", "/home/a b/games"});
    // The order is extra switches, then --force, then the original arguments. The path with a
    // space stays one argument, since it is passed as a list and not as a joined text.
    EXPECT_EQ(RestartArguments("--alluser"),
              (QStringList{"--alluser", "--force", "--silent", "--installpath", "/home/a b/games"}));
    // An empty extra text must not leave an empty argument in front of --force.
    EXPECT_EQ(RestartArguments(""), (QStringList{"--force", "--silent", "--installpath", "/home/a b/games"}));
    EXPECT_EQ(RestartArguments("--language de"),
              (QStringList{"--language", "de", "--force", "--silent", "--installpath", "/home/a b/games"}));
    ResetCommandLineArguments();
}

TEST(MessageDialog, WithoutWindowSystemAnswersCautiously)
{
    // This test program runs on a QCoreApplication, as the silent run does.
    EXPECT_EQ(ShowMessageDialog("Help", "text", TDialogButtons::OK), TModalResult::OK);
    // With nobody to ask, a question is answered with No, so a silent run does not go ahead with
    // what the user would have had to confirm.
    EXPECT_EQ(ShowMessageDialog("Installed version is newer", "Continue?", TDialogButtons::YesNo), TModalResult::No);
    // The answer is No here too, although Cancel is on offer.
    EXPECT_EQ(ShowMessageDialog("Question", "Continue?", TDialogButtons::YesNoCancel), TModalResult::No);
}

// ---- The ways out, in a process of their own ----

namespace {

struct ProbeRun {
    // A probe that crashed gives -1, which cannot be mistaken for a normal exit code, as those run
    // from 0 to 255.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the probe directly (parent: this test) or from a command shell.
ProbeRun runProbe(const QStringList& arguments, bool fromShell, const QString& program = QStringLiteral(INSTALLER_PROBE))
{
    QProcess process;
    // The shell gets the program as $0 and its arguments as "$@", so spaces survive. The closing
    // exit keeps the shell alive as the parent; with a single command, many shells replace
    // themselves by the program.
    if (fromShell)
        process.start("/bin/sh", QStringList{"-c", "\"$0\" \"$@\"; exit $?", program} + arguments);
    else
        process.start(program, arguments);
    process.waitForFinished(20000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The restart test calls this again and again while the file may not be there yet, and takes an
// empty text as not written.
QString readFile(const QString& path)
{
    return QString::fromUtf8(TestSupport::ReadFile(path));
}

} // namespace

TEST(FatalExit, PrintsOnTheConsoleOfAShellElseAsksForADialog)
{
    const QString marker = TestSupport::HermeticRoot() + "/module-end-fatal";

    ProbeRun run = runProbe({"fatal", marker}, true);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Another instance of the installer is already running\n");
    EXPECT_EQ(readFile(marker), "module end") << "the module end runs on the way out";
    // Without this the marker of the first run would satisfy the check after the second one.
    QFile::remove(marker);

    // Started by a program, the message belongs in a dialog; the probe has no
    // window system, so it lands on standard error instead of the console.
    run = runProbe({"fatal", marker}, false);
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("Another instance of the installer is already running"));
    EXPECT_EQ(readFile(marker), "module end");
}

TEST(RestartSelf, StartsAgainWithForceAndEndsWithFour)
{
    const QString record = TestSupport::HermeticRoot() + "/restart-arguments";
    const ProbeRun run = runProbe({"restart", record, "--silent"}, false);
    // Code 4 tells that a plain restart was started; the elevated one ends with 3.
    EXPECT_EQ(run.exitCode, 4);
    // The new copy writes the arguments it got.
    TestSupport::WaitFor([&] { return !readFile(record).isEmpty(); });
    // "--language de" arrives as two arguments, then come --force and the three the probe was
    // started with. The new copy finds --force at index 2 and takes its record file from index 4,
    // two places further on.
    EXPECT_EQ(readFile(record), "--language|de|--force|restart|" + record + "|--silent");
}

TEST(RestartSelf, ElevatedEndsWithThreeEvenWhenNothingCouldStart)
{
    // As root (or without pkexec) no elevated copy starts; the old one ends all the same.
    const QString record = TestSupport::HermeticRoot() + "/restart-elevated";
    TestSupport::ScopedEnvironment env;
    env.set("PATH", "/nonexistent");
    const ProbeRun run = runProbe({"restart-elevated", record}, false);
    EXPECT_EQ(run.exitCode, 3);
    // A file that must not appear cannot be waited for, so a copy started by mistake gets 300 ms
    // to write its record.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(record));
}

TEST(RestartSelf, TheElevatedRestartRunsNothingFromTheUsersPath)
{
    if (const QString why = TestSupport::WhyNoOtherUsers(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    // An ordinary user's folder early in PATH, with an elevation tool and an
    // env of its own: after the user's consent they would run as root.
    const QString bin = TestSupport::FolderOf(TestSupport::kOtherUser, "user-bin", 0755);
    const QString ran = bin + "/ran";
    for (const char* tool : {"pkexec", "env"}) {
        QFile script(bin + "/" + tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each script appends its own path to the file, so a failure shows which of the two tools
        // was run.
        script.write("#!/bin/sh\necho \"$0\" >> \"" + QFile::encodeName(ran) + "\"\n");
        script.close();
        // Qt's flags use one hex digit each for owner, current user, group and others, so 0x7755
        // matches the mode 0755. Without the execute bits the search along PATH would pass the
        // scripts over.
        script.setPermissions(QFileDevice::Permissions(0x7755));
    }
    ::chown(QFile::encodeName(bin).constData(), TestSupport::kOtherUser, TestSupport::kOtherUser);

    TestSupport::ScopedEnvironment env;
    // The planted folder stands first, so a search by bare name would meet its pkexec and env
    // before those of the system.
    env.set("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");
    // The probe runs as the ordinary user, because root has no need of elevation and would not
    // take that way at all.
    const QStringList command = TestSupport::AsUser(TestSupport::kOtherUser, {INSTALLER_PROBE, "restart-elevated", bin + "/record"});
    QProcess probe;
    probe.start(command.first(), command.mid(1));
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(probe.exitCode(), 3) << probe.readAllStandardError().toStdString();
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(ran)) << qPrintable(readFile(ran));
}

TEST(ExitProcedure, EndsWithTheCodeAndDeletesTheProgramWhenAsked)
{
    QTemporaryDir folder(TestSupport::HermeticRoot() + "/autodelete-XXXXXX");
    const QString copy = folder.path() + "/Setup";
    // The probe deletes the file it runs from, so it works on a copy; the built probe is needed by
    // other tests.
    ASSERT_TRUE(QFile::copy(INSTALLER_PROBE, copy));

    ProbeRun run = runProbe({"exit", "2"}, false, copy);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(copy)) << "no auto-delete asked for";

    run = runProbe({"exit-autodelete", "0"}, false, copy);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(copy)) << "the file goes about three seconds later";
    // Polls for up to ten seconds, well above the delay of about three, so a slow machine does not
    // fail the test.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return !QFile::exists(copy); }, 10000));
}
