// The uninstall engine in this process: the four steps on an installation
// laid out the way Setup lays it out, and the timer drive of the uninstall page.
#include "installer_shared/InstallManifest.h"
#include "installer_shared/InstallerShared.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/DangerousFolders.h"
#include "support/FakeInstallation.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "uninstall/UninstallEngine.h"
#include "uninstall/UninstallMain.h"
#include "util/Tav.Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace Uninstall;
using Platform::Registry;
using Platform::RegistryHive;

namespace {

// The game's name in these tests: one of this process's own, so that a copy
// of the game that anything else on the machine runs never holds the run.
const QString GameName = QStringLiteral("ReactoriumUe%1").arg(QCoreApplication::applicationPid());

// The name comes from AppName alone, so the user's and the machine's applications folder each get
// a launcher of the same name. The tests use such twins to check that one kind of installation
// leaves the other's launcher alone.
QString launcherIn(const QString& folder)
{
    return folder + "/" + AppName + ".desktop";
}

// An installation of either kind, and the run state the uninstaller starts
// with, waiting only for a game of this test's own name.
struct Installation : TestSupport::FakeInstallation {
    // The run state lives in globals. A failure code left by an earlier case would otherwise count
    // as this one's result, so each new Installation clears it.
    explicit Installation(bool userInstall = true)
        : FakeInstallation(userInstall)
    {
        UninstallError.clear();
        AutoClose = false;
        TerminateProcesses = {GameName};
    }
};

// Also calls the numbers just outside the steps, 0 and UninstallStepCount + 1, which must change
// nothing the tests look at. It goes on after a step has set UninstallError, unlike
// TUninstallDrive, which ends the run on the tick after a failure.
void runAllSteps()
{
    for (int step = 0; step <= UninstallStepCount + 1; ++step)
        DoUninstallStep(step);
}

TEST(UninstallEngine, RemovesACurrentUserInstallation)
{
    Installation install;
    // A launcher of another name in the very folder step 1 deletes from.
    const QString otherLauncher = launcherIn(Platform::UserApplicationsFolder()).replace(AppName, "Other Game");
    TestSupport::WriteFile(otherLauncher);
    // An all-users launcher of the same name belongs to another installation.
    const QString machineLauncher = launcherIn(Platform::MachineApplicationsFolder());
    TestSupport::WriteFile(machineLauncher);

    // The steps are called one by one to pin down their order: launchers first, then the files and
    // the data, and the record only after them. As long as files are left, the record still leads
    // a later run to them.
    DoUninstallStep(1);
    EXPECT_FALSE(QFile::exists(install.StartMenu));
    EXPECT_FALSE(QFile::exists(install.Desktop));
    EXPECT_TRUE(QFile::exists(install.Folder + "Reactorium")) << "files go in step 2";
    DoUninstallStep(2);
    EXPECT_FALSE(QFileInfo::exists(install.Folder));
    EXPECT_FALSE(QFileInfo::exists(install.Data));
    EXPECT_TRUE(install.hasRecord()) << "the record goes in step 3";
    DoUninstallStep(3);
    EXPECT_FALSE(install.hasRecord());
    DoUninstallStep(4);

    EXPECT_EQ(UninstallError, "");
    EXPECT_TRUE(QFile::exists(otherLauncher));
    EXPECT_TRUE(QFile::exists(machineLauncher));
    EXPECT_TRUE(QFileInfo(Platform::UserDataHome() + "/Tarvel Software").isDir()) << "only the install folder goes";
    // Neither launcher belongs to the installation, so no step takes them away and the test has
    // to.
    QFile::remove(otherLauncher);
    QFile::remove(machineLauncher);
}

TEST(UninstallEngine, RemovesAnAllUsersInstallationFromTheMachineFolders)
{
    // The mirror image of the test above: here the machine's folders and record are the target,
    // and a user launcher and a user record of the same name must survive.
    Installation install(false);
    const QString userLauncher = launcherIn(Platform::UserApplicationsFolder());
    TestSupport::WriteFile(userLauncher);
    Registry(RegistryHive::CurrentUser).createKey(UninstallKeyPath(AppName));

    runAllSteps();
    EXPECT_EQ(UninstallError, "");
    EXPECT_FALSE(QFile::exists(install.StartMenu));
    EXPECT_FALSE(QFileInfo::exists(install.Folder));
    EXPECT_FALSE(install.hasRecord());
    EXPECT_TRUE(QFile::exists(userLauncher)) << "the user's own launcher is not this installation's";
    EXPECT_TRUE(Registry(RegistryHive::CurrentUser).keyExists(UninstallKeyPath(AppName)));
    QFile::remove(userLauncher);
    Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath(AppName));
}

TEST(UninstallEngine, KeepsTheDataWhenAskedAndMissingPartsAreNoFailure)
{
    {
        // Without RemoveProgramData the install folder still goes, and only the save file's folder
        // is spared.
        Installation install;
        AppInfo.RemoveProgramData = false;
        runAllSteps();
        EXPECT_EQ(UninstallError, "");
        EXPECT_TRUE(QFile::exists(install.Data + "savefile.dat"));
        EXPECT_FALSE(QFileInfo::exists(install.Folder));
    }
    {
        // Everything a step would delete is gone beforehand, the record included. Each step has to
        // take an absent part as done and leave UninstallError empty.
        Installation install;
        QFile::remove(install.StartMenu);
        QFile::remove(install.Desktop);
        QDir(install.Folder).removeRecursively();
        QDir(install.Data).removeRecursively();
        Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath(AppName));
        runAllSteps();
        EXPECT_EQ(UninstallError, "");
    }
}

TEST(UninstallEngine, ARecordWithoutAnAbsoluteFolderRemovesNothing)
{
    // One empty and two relative locations. "./Reactorium 1986" also lacks the closing slash, so
    // neither the dot nor the slash may decide the outcome.
    for (const QString location : {"", "Reactorium 1986/", "./Reactorium 1986"}) {
        Installation install;
        // Where the relative location would name the install folder itself.
        ASSERT_TRUE(QDir::setCurrent(install.Folder + ".."));
        AppInfo.InstallPath = location;
        runAllSteps();
        // This refusal goes further than the one for an absolute folder that is no install: there
        // the data and the record still go, here even the launchers stay.
        EXPECT_EQ(UninstallError, "DELETE_FILES") << qPrintable(location);
        EXPECT_TRUE(QFile::exists(install.Folder + "Reactorium")) << qPrintable(location);
        EXPECT_TRUE(QFile::exists(install.StartMenu)) << qPrintable(location);
        EXPECT_TRUE(QFile::exists(install.Data + "savefile.dat")) << qPrintable(location);
        EXPECT_TRUE(install.hasRecord()) << qPrintable(location);
    }
}

TEST(UninstallEngine, DeletesOnlyAFolderThatIsItsOwnInstall)
{
    // The cases show what makes a folder an install: a manifest written by Setup, or the program
    // together with Uninstall, or nothing in it at all. The program alone is not enough, and
    // neither is a file that merely bears the manifest's name.
    const struct {
        const char* name;
        QStringList files;
        bool manifest; // one Setup wrote
        bool deleted;
    } cases[] = {
        {"with its manifest", {"Reactorium", "Assets/stray.sav"}, true, true},
        {"from before the manifest", {"Reactorium", "Uninstall", "Assets/stray.sav"}, false, true},
        {"nothing in it", {}, false, true},
        {"a game of that name only", {"Reactorium", "save.dat"}, false, false},
        {"a manifest of someone else's", {"Uninstall.manifest", "Reactorium"}, false, false},
    };
    for (const auto& c : cases) {
        Installation install;
        // The files of the fixture go first, so that the folder holds exactly what the case lists;
        // an empty list leaves an empty folder.
        QDir(install.Folder).removeRecursively();
        QDir().mkpath(install.Folder);
        for (const QString& file : c.files)
            TestSupport::WriteFile(install.Folder + file);
        if (c.manifest) {
            // The manifest lists Reactorium only. Assets/stray.sav is not in it and must go all
            // the same, because a folder known to be an install is deleted whole.
            ASSERT_TRUE(WriteInstallManifest(install.Folder, {{"Reactorium", 1, 0}}));
        }
        runAllSteps();
        EXPECT_EQ(UninstallError, c.deleted ? "" : "DELETE_FILES") << c.name;
        EXPECT_EQ(QFileInfo::exists(install.Folder), !c.deleted) << c.name;
        // A refused folder must be untouched, not just present. The list is sorted for the
        // comparison: {"Uninstall.manifest", "Reactorium"} becomes {"Reactorium",
        // "Uninstall.manifest"}.
        QStringList left = c.files;
        left.sort();
        EXPECT_EQ(TestSupport::FilesBelow(install.Folder), c.deleted ? QStringList() : left) << c.name;
    }
}

TEST(UninstallEngine, TheManifestGoesLastSoARunCutShortCanBeRepeated)
{
    Installation install;
    ASSERT_TRUE(WriteInstallManifest(install.Folder, {{"Reactorium", 1, 0}}));
    // Without Uninstall the folder can no longer pass as an install from before the manifest, so
    // the manifest alone identifies it in the second run.
    QFile::remove(install.Folder + "Uninstall");
    const QString held = install.Folder + "Assets/held.dat";
    TestSupport::WriteFile(held);
    if (!TestSupport::SetImmutable(held, true))
        GTEST_SKIP() << "no immutable files here (chattr)";
    DoUninstallStep(2);
    // The flag is taken off before the checks, since the second run below needs the file to be
    // deletable.
    TestSupport::SetImmutable(held, false);
    EXPECT_EQ(UninstallError, "") << "what cannot be deleted is no failure";
    EXPECT_EQ(TestSupport::FilesBelow(install.Folder), (QStringList{"Assets/held.dat", "Uninstall.manifest"}));

    // Once the file can go, a second run finds the folder still to be ours.
    runAllSteps();
    EXPECT_EQ(UninstallError, "");
    EXPECT_FALSE(QFileInfo::exists(install.Folder));
}

TEST(UninstallEngine, NeverDeletesAFolderThatIsNotItsOwnInstall)
{
    // The three added targets are the root, the folder above the home, and a path that ends in
    // "..". The last one names the user's data home once the dots are resolved, so comparing the
    // text of the path would not be enough.
    QList<TestSupport::DangerousFolder> targets = TestSupport::DangerousFolders(TestSupport::HermeticRoot());
    targets << TestSupport::DangerousFolder{"the root", "/", true, {}}
            << TestSupport::DangerousFolder{"above the home", QFileInfo(Platform::HomeFolder()).path(), true, {}}
            << TestSupport::DangerousFolder{"the parent through dots", Platform::UserDataHome() + "/Tarvel Software/..",
                                            true, {}};
    for (const TestSupport::DangerousFolder& target : targets) {
        Installation install;
        target.layOut();
        TestSupport::WriteFile(install.Folder + "../keep.txt");
        // Both spellings are tried on one installation. The first run already takes the data and
        // the record, so the second shows only that the refusal does not hang on the closing
        // slash.
        for (const QString& location : {target.folder + "/", target.folder}) {
            // Without this the code of the first spelling would satisfy the check for the second.
            UninstallError.clear();
            AppInfo.InstallPath = location;
            runAllSteps();
            EXPECT_EQ(UninstallError, "DELETE_FILES") << qPrintable(target.label);
            EXPECT_TRUE(target.kept()) << qPrintable(target.label);
            // The record does not name the real install folder here, and the run must not fall
            // back on it.
            EXPECT_TRUE(QFile::exists(install.Folder + "Reactorium")) << qPrintable(target.label);
            EXPECT_TRUE(QFile::exists(install.Folder + "../keep.txt")) << qPrintable(target.label);
        }
        // The other parts still run.
        EXPECT_FALSE(QFileInfo::exists(install.Data)) << qPrintable(target.label);
        EXPECT_FALSE(install.hasRecord()) << qPrintable(target.label);
    }
    TestSupport::RemoveDangerousFolders(TestSupport::HermeticRoot());
    // Spelled out in full because the Installation that wrote the file is out of scope; its "../"
    // led to this folder.
    QFile::remove(Platform::UserDataHome() + "/Tarvel Software/keep.txt");

    Installation install;
    // The data folder is checked as well. The whole data home is refused with a code of its own,
    // and the install folder goes nevertheless.
    AppInfo.AppDataPath = Platform::UserDataHome();
    runAllSteps();
    EXPECT_EQ(UninstallError, "DELETE_DATA");
    EXPECT_FALSE(QFileInfo::exists(install.Folder));
    EXPECT_TRUE(QFile::exists(install.Data + "savefile.dat"));
}

TEST(UninstallEngine, ALauncherThatCannotBeDeletedRaisesWithoutAFailureCode)
{
    Installation install;
    // A folder in the launcher's place cannot be removed as a file, whoever runs the test.
    QFile::remove(install.StartMenu);
    // Writing a file below the launcher's path turns that path into a folder with something in it.
    TestSupport::WriteFile(install.StartMenu + "/inside");
    // A launcher problem travels as an exception and leaves UninstallError empty. In the program
    // it ends a silent run with exit code 1 instead of 2.
    EXPECT_THROW(DoUninstallStep(1), EUninstallError);
    EXPECT_EQ(UninstallError, "");
    // A folder left here would stand in the way of the launcher the next installation needs.
    QDir(install.StartMenu).removeRecursively();
}

// What the uninstall page would show.
class RecordingSink : public TUninstallProgressSink {
public:
    // All calls go into one list, so the tests can check their order as well as their number. A
    // success is recorded as "finished:" with nothing after the colon.
    void UninstallWaiting() override { Events << "waiting"; }
    void UninstallProgress(int percent) override { Events << QString::number(percent); }
    void UninstallFinished() override { Events << "finished:" + UninstallError; }
    QStringList Events;
};

TEST(UninstallDrive, OneStepPerTickThenTheResultOnTheFifth)
{
    Installation install;
    RecordingSink sink;
    TUninstallDrive drive(&sink);
    drive.Reset();

    // Each tick reports the share done before its step and then runs the step: tick 1 sends 0 and
    // runs step 1, tick 4 sends 75 and runs step 4. Only the fifth, which has no step left, sends
    // 100 and the result.
    drive.Tick();
    EXPECT_EQ(drive.Counter(), 1);
    EXPECT_FALSE(QFile::exists(install.StartMenu));
    EXPECT_TRUE(QFileInfo::exists(install.Folder));
    drive.Tick();
    EXPECT_FALSE(QFileInfo::exists(install.Folder));
    EXPECT_TRUE(install.hasRecord());
    drive.Tick();
    EXPECT_FALSE(install.hasRecord());
    drive.Tick();
    EXPECT_EQ(sink.Events, (QStringList{"0", "25", "50", "75"}));
    drive.Tick();
    EXPECT_EQ(sink.Events, (QStringList{"0", "25", "50", "75", "100", "finished:"}));
    EXPECT_EQ(drive.Counter(), 5);
}

TEST(UninstallDrive, AFailureEndsTheRunOnTheNextTickWhichStillRunsOneStep)
{
    Installation install;
    // The home folder is refused in step 2, so the failure arises on the second tick.
    AppInfo.InstallPath = Platform::HomeFolder() + "/";
    RecordingSink sink;
    TUninstallDrive drive(&sink);
    drive.Reset();
    drive.Tick();
    drive.Tick();
    EXPECT_EQ(UninstallError, "DELETE_FILES");
    EXPECT_TRUE(install.hasRecord());
    drive.Tick();
    // The second tick sets the code but does not end the run. The third notices it, still reports
    // 50 and runs step 3, and then finishes without ever sending 75 or 100.
    EXPECT_EQ(sink.Events, (QStringList{"0", "25", "50", "finished:DELETE_FILES"}));
    EXPECT_FALSE(install.hasRecord()) << "step 3 runs on the tick that ends the run";
    EXPECT_EQ(UninstallExitCode(), 2);
}

TEST(UninstallDrive, WaitsWhileTheGameRunsBeforeTheFirstStep)
{
    Installation install;
    // The drive looks for the game by name, so a copy of sleep called GameName stands in for it.
    // Its 30 seconds are only an upper limit, as the test kills it.
    const QString game = QDir::tempPath() + "/game/" + GameName;
    QDir().mkpath(QFileInfo(game).path());
    ASSERT_TRUE(QFile::copy("/bin/sleep", game));
    QProcess running;
    running.start(game, {"30"});
    ASSERT_TRUE(running.waitForStarted());

    RecordingSink sink;
    TUninstallDrive drive(&sink);
    drive.Reset();
    drive.Tick();
    drive.Tick();
    // A waiting tick reports and does nothing else: the counter stays at 0, so step 1 is still to
    // come when the game ends.
    EXPECT_EQ(sink.Events, (QStringList{"waiting", "waiting"}));
    EXPECT_EQ(drive.Counter(), 0);
    EXPECT_TRUE(QFile::exists(install.StartMenu));

    running.kill();
    // A killed child stays in the process list until it has been waited for, and the next tick
    // could still find it there.
    running.waitForFinished();
    drive.Tick();
    EXPECT_EQ(sink.Events, (QStringList{"waiting", "waiting", "0"}));
    EXPECT_FALSE(QFile::exists(install.StartMenu));

    // Once the steps have begun the game is no reason to wait.
    running.start(game, {"30"});
    ASSERT_TRUE(running.waitForStarted());
    // The counter is 1 by now, so this tick goes straight to step 2 although the game is running
    // again.
    drive.Tick();
    EXPECT_EQ(sink.Events.last(), "25");
    running.kill();
    running.waitForFinished();
    QFile::remove(game);
}

} // namespace
