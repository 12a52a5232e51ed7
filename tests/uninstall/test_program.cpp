// The packed Uninstall program run as the user would run it, on installations
// the packed Setup made: from the install folder (where it moves itself to the
// temporary folder first) or from elsewhere, from a command shell or from
// another program, in a home of its own.
#include "installer_shared/InstallManifest.h"
#include "installer_shared/InstallerShared.h"
#include "platform/Registry.h"
#include "support/DangerousFolders.h"
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>

using Platform::Registry;
using namespace TestSupport;

namespace {

const QString SetupProgram = QStringLiteral(TAV_BIN_DIR "/Setup");
const QString UninstallProgram = QStringLiteral(TAV_BIN_DIR "/Uninstall");
// The name in the record's key, the install folder and the launcher files. The data folder uses
// the shorter "Reactorium".
const QString App = QStringLiteral("Reactorium 1986");

// A fresh home for one test: every folder Setup and Uninstall read or write.
class Home : public ProgramHome {
public:
    using ProgramHome::ProgramHome;

    // Starting this one makes the program move itself to the temporary folder first; starting
    // UninstallProgram works in place.
    QString installedUninstaller() const { return installFolder() + "Uninstall"; }
    // The folders relocated copies run from.
    QStringList relocationFolders() const { return temporaryEntries("tarvelsoft-uninstall-*"); }
    QString dataFolder() const { return Root + "/home/.local/share/Tarvel Software/Reactorium/"; }
    // Looks in the user's hive only. Tests of an all-users installation ask machineHive()
    // themselves.
    bool hasRecord() const { return userHive().keyExists(UninstallKeyPath(App)); }

    // Writes the location and nothing else. On top of an installation's own record it just
    // redirects that record to another folder.
    void addRecord(bool machine, const QString& location) const
    {
        Registry hive = machine ? machineHive() : userHive();
        hive.createKey(UninstallKeyPath(App)).writeText("InstallLocation", location);
    }

    // A silent install with Setup, plus a save file for the game's data folder.
    void install() const
    {
        // The checks need a function that returns void, and a failed ASSERT leaves only this
        // function: the calling test goes on.
        const Outcome setup = run({"--silent"}, false, SetupProgram);
        ASSERT_EQ(setup.exitCode, 0) << qPrintable(setup.err);
        ASSERT_TRUE(QFile::exists(installedUninstaller()));
        WriteFile(dataFolder() + "savefile.dat");
    }

    // Hides the inherited function to make Uninstall the default program. The caller owns the
    // process it gets back.
    QProcess* start(const QStringList& arguments, bool fromShell, const QString& program = UninstallProgram) const
    {
        return ProgramHome::start(arguments, fromShell, program);
    }
    Outcome run(const QStringList& arguments, bool fromShell = true, const QString& program = UninstallProgram) const
    {
        return ProgramHome::run(arguments, fromShell, program);
    }

    // Whether the relocated copy has done its work: the record is gone.
    bool waitForRelocatedRun() const
    {
        // The program that was started ends before its relocated copy does, so its exit code does
        // not tell when the work is over. The record goes after the files, which makes it a usable
        // sign. The copy's own folder disappears later still and has to be waited for separately.
        return WaitFor([this] { return !hasRecord(); }, 60000);
    }
};

// Compared line by line with the whole output, whose first line is empty. With TAV_NOT_ADMIN set,
// a line on the install type comes in between, so that test spells out its own list.
const QStringList SilentSuccess{"", "(!) Uninstall type: silent", "(!) Successfully uninstalled!"};
const QStringList SilentFailure{"", "(!) Uninstall type: silent", "<!> Error: an error occured"};

// Compared as a whole, so a switch added to the program's help has to be added here too.
const QString HelpOutput = "Avalabile Parameters:\n"
                           "\n"
                           "------------------------\n"
                           "--help -> Shows this information\n"
                           "--language <id> -- Select language\n"
                           "--silent -> Installs the program in the background with no GUI\n"
                           "--start -> Starts the instalation process after opening the program\n"
                           "--auto-close -> Close the uninstaller after the operation completed\n"
                           "--keep-app-data -> Keep the program's settings and data on this computer\n"
                           "--auto-delete -> Auto-delete installer when closed\n"
                           "\n";

// The text of key on the uninstaller's "DIALOGS" page in language, from the
// translation sources the program's package is built from.
QString dialogsText(const QString& language, const QString& key)
{
    QFile file(QStringLiteral(TAV_SOURCE_DIR "/resources/localization/uninstall/%1/DIALOGS.txt").arg(language));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // The "=" is part of the comparison, so a key that merely begins with the wanted one does
        // not match. Later "=" signs stay in the text.
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    // A missing key gives the same empty text as a missing file. Callers have to check for that,
    // or they would compare against nothing.
    return {};
}

} // namespace

TEST(UninstallProgram, SilentFromTheInstallFolderMovesToTheTemporaryFolderAndLeavesNothing)
{
    Home home("relocated");
    // Taken before Setup runs, so that the comparison at the end shows only what the install and
    // the uninstall left behind.
    const QStringList before = FilesBelow(home.Root + "/home");
    home.install();
    const QByteArray uninstaller = FileHash(home.installedUninstaller());
    // The installed uninstaller is the packed program byte for byte, so this run tests the same
    // file as the runs from elsewhere.
    ASSERT_EQ(uninstaller, FileHash(UninstallProgram));

    const Outcome run = home.run({"--silent"}, false, home.installedUninstaller());
    // This is the code of the process that made the copy, not of the uninstall itself. That is why
    // the checks below wait instead of looking once.
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);

    ASSERT_TRUE(home.waitForRelocatedRun());
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(home.installFolder()); }));
    EXPECT_FALSE(QFile::exists(home.startMenuLauncher())) << "the Start-menu entry with its uninstall action";
    EXPECT_FALSE(QFile::exists(home.desktopLauncher()));
    EXPECT_FALSE(QFileInfo::exists(home.dataFolder()));
    // The copy, and the folder it was made in, go as soon as it ends.
    EXPECT_TRUE(WaitFor([&] { return home.relocationFolders().isEmpty(); }));

    // What stays of Setup's work: the icon font and the registry store the
    // record was kept in, now without it.
    QStringList left = FilesBelow(home.Root + "/home");
    left.removeIf([&](const QString& file) { return before.contains(file) || file.startsWith(".cache/"); });
    QStringList expected{".config/tarvelsoft/registry.sqlite"};
    // The font is expected only where it was installed; its absence is not judged here.
    if (QFile::exists(home.Root + "/home/.local/share/fonts/SegoeIcons.ttf"))
        expected << ".local/share/fonts/SegoeIcons.ttf";
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(UninstallProgram, StartedFromElsewhereItWorksInPlaceAndDeletesItselfOnlyWhenAsked)
{
    Home home("elsewhere");
    home.install();
    // Both copies lie outside the install folder, so neither relocates. They differ only in the
    // switches they get.
    const QString kept = home.Root + "/home/Downloads/Uninstall";
    const QString deleted = home.Root + "/home/Downloads/Uninstall-once";
    QDir().mkpath(home.Root + "/home/Downloads");
    ASSERT_TRUE(QFile::copy(UninstallProgram, kept));
    ASSERT_TRUE(QFile::copy(UninstallProgram, deleted));

    Outcome run = home.run({"--silent"}, true, kept);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
    EXPECT_FALSE(home.hasRecord());
    // A run in place leaves no folder behind because it never makes one.
    EXPECT_EQ(home.relocationFolders(), QStringList());

    // The first run removed everything, and without an installation the second would end with code
    // 10.
    home.install();
    // Other spellings of the switches: "/-silent" has to work like "--silent", and "--ad" has to
    // bring about the deletion.
    run = home.run({"/-silent", "--ad"}, true, deleted);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(home.hasRecord());
    // A running program cannot wait for its own end, so the file may outlast the exit by a moment.
    EXPECT_TRUE(WaitFor([&] { return !QFile::exists(deleted); }));
    // The first run ended earlier still: had it asked for its deletion, it would be gone.
    EXPECT_TRUE(QFile::exists(kept));
}

TEST(UninstallProgram, KeepAppDataAndTheConsoleLinesOfAnOrdinaryUser)
{
    Home home("keep-data");
    home.install();
    // Makes the program take its user for an ordinary one. An installation for the current user
    // needs no more than that, so the run succeeds, with one more line on the console.
    home.Environment.insert("TAV_NOT_ADMIN", "1");
    // "--silent" wins over "--start".
    const Outcome run = home.run({"--start", "--keep-app-data", "--silent"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), (QStringList{"", "(!) User Install Type: false", "(!) Uninstall type: silent",
                                        "(!) Successfully uninstalled!"}));
    EXPECT_TRUE(QFile::exists(home.dataFolder() + "savefile.dat"));
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
    EXPECT_FALSE(home.hasRecord());
}

TEST(UninstallProgram, NothingInstalledEndsWithTenInTheChosenLanguage)
{
    Home home("nothing");
    // Both variables take precedence over LANG, so they have to go before LANG can decide
    // anything.
    home.Environment.remove("LC_ALL");
    home.Environment.remove("LC_MESSAGES");
    // A locale that names no language, so that only the switch can have chosen the one that is
    // printed.
    home.Environment.insert("LANG", "C.UTF-8");
    for (const char* language : {"de", "en", "es", "fr", "ja", "pt", "ro", "zh"}) {
        const QString expected = dialogsText(language, "noversioninstalled_text");
        // An empty text would mean that the lookup in the sources failed, not that the program
        // printed nothing.
        ASSERT_FALSE(expected.isEmpty()) << language;
        // Nothing installed ends the program before its switches are read.
        const Outcome run = home.run({"--help", "--language", language});
        EXPECT_EQ(run.exitCode, 10) << language;
        EXPECT_EQ(run.out, expected + "\n") << language;
    }

    // Without the switch the language comes from the system's locale.
    home.Environment.insert("LANG", "ro_RO.UTF-8");
    Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 10);
    EXPECT_EQ(run.out, dialogsText("ro", "noversioninstalled_text") + "\n");

    // No display and no console: the message goes to standard error.
    home.Environment.insert("LANG", "C.UTF-8");
    // Any of these left in place could still give the program a display to show its message on.
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        home.Environment.remove(variable);
    run = home.run({}, false);
    EXPECT_EQ(run.exitCode, 10);
    EXPECT_EQ(run.out, "");
    // With the neutral locale and no switch the message is in English.
    EXPECT_TRUE(run.err.contains("There is no version of this software installed.")) << qPrintable(run.err);
}

TEST(UninstallProgram, HelpComesFromTheRelocatedCopyOnTheConsoleOfTheShell)
{
    Home home("help");
    home.install();
    // The copy outlives the shell's wait, so its lines are collected in a file.
    const QString output = home.Root + "/help.txt";
    QProcess shell;
    shell.setProcessEnvironment(home.Environment);
    // What follows the script becomes $0 and $1, so the space in the install folder's name needs
    // no quoting of its own. The closing exit keeps the program from being the last command, which
    // some shells replace themselves with; here the shell stays its parent.
    shell.start("/bin/sh", {"-c", "\"$0\" --help > \"$1\"; exit $?", home.installedUninstaller(), output});
    ASSERT_TRUE(shell.waitForFinished(20000));
    EXPECT_EQ(shell.exitCode(), 0);

    const auto content = [&] { return QString::fromUtf8(ReadFile(output)); };
    // The copy may still be writing, so the file is read again on each try until the whole text is
    // there.
    EXPECT_TRUE(WaitFor([&] { return content() == HelpOutput; })) << qPrintable(content());
    // Help from the install folder relocates like any other run but must not uninstall anything.
    EXPECT_TRUE(home.hasRecord());
    EXPECT_TRUE(QFile::exists(home.installedUninstaller()));

    // From elsewhere, help is all the program does.
    const Outcome run = home.run({"--silent", "--help"});
    // "--help" wins even when "--silent" comes before it.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, HelpOutput);
    EXPECT_TRUE(home.hasRecord());
}

TEST(UninstallProgram, MissingLaunchersAndFolderAreNoFailure)
{
    // Only the record is left to find, and that is enough for a full run with the ordinary success
    // lines.
    Home home("missing");
    home.install();
    QFile::remove(home.startMenuLauncher());
    QFile::remove(home.desktopLauncher());
    QDir(home.installFolder()).removeRecursively();
    QDir(home.dataFolder()).removeRecursively();

    const Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_FALSE(home.hasRecord());
}

TEST(UninstallProgram, WhatCannotBeDeletedStaysAndTheRunStillSucceeds)
{
    Home home("undeletable");
    home.install();
    const QString held = home.installFolder() + "Assets/held.dat";
    WriteFile(held);
    if (!SetImmutable(held, true))
        GTEST_SKIP() << "no immutable files here (chattr)";

    Outcome run = home.run({"--silent"});
    // Taken off at once, whatever the checks below find, so that the file can be deleted later.
    SetImmutable(held, false);
    // A file that resists is no failure: the code is 0 and the record goes, although the folder is
    // still there.
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_EQ(FilesBelow(home.installFolder()), (QStringList{"Assets/held.dat", "Uninstall.manifest"}))
        << "the manifest stays with what stayed";
    EXPECT_FALSE(home.hasRecord());

    // A launcher that cannot be deleted is no step failure but an error that
    // ends the silent run before the later steps.
    home.install();
    ASSERT_TRUE(SetImmutable(home.desktopLauncher(), true));
    run = home.run({"--silent"});
    SetImmutable(home.desktopLauncher(), false);
    // Code 1 stands for an error report and code 2 for a step that refused to delete. The report
    // goes to standard error and names the launcher.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Reactorium 1986.desktop")) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains("(!) Successfully uninstalled!"));
    // The launchers are the first step, so an error there leaves the files and the record for
    // another try.
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_TRUE(home.hasRecord());
}

TEST(UninstallProgram, ARecordNamingTheHomeOrTheRootIsRefused)
{
    Home home("protected");
    WriteFile(home.Root + "/home/notes.txt");
    // There is no installation in this home, only a record that points at it. All its files
    // therefore have to be there afterwards.
    const QStringList homeFiles = FilesBelow(home.Root + "/home");
    for (const QString& folder : {home.Root + "/home", QString("/")}) {
        // The root already ends in a slash; the home gets one, the way the other records end.
        const QString location = folder == "/" ? folder : folder + "/";
        home.addRecord(false, location);
        const Outcome run = home.run({"--silent"});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(location);
        // The message shows the folder without the closing slash: the record's "<home>/" is
        // printed as "<home>", while "/" stays "/".
        const QString refusal = "(!) \"" + folder + "\" holds no installation of Reactorium 1986; nothing was deleted.";
        EXPECT_EQ(run.lines(), (QStringList{"", "(!) Uninstall type: silent", refusal, "<!> Error: an error occured"}))
            << qPrintable(location);
        QStringList now = FilesBelow(home.Root + "/home");
        // Writing the record created the registry store, so it is no sign of a change by the run.
        now.removeAll(".config/tarvelsoft/registry.sqlite");
        EXPECT_EQ(now, homeFiles) << qPrintable(location);
    }
    // With "/" accepted as the install folder, the tested program itself would have been among the
    // files to go.
    EXPECT_TRUE(QFileInfo(TAV_BIN_DIR "/Uninstall").isFile());
}

TEST(UninstallProgram, AnAllUsersInstallationNeedsAdministratorRights)
{
    Home home("all-users");
    // Laid out by hand in the test's machine folders. There is no manifest, so the program
    // together with Uninstall has to identify the folder.
    const QString folder = home.Root + "/machine/opt/Tarvel Software/Reactorium 1986/";
    WriteFile(folder + "Reactorium");
    WriteFile(folder + "Uninstall");
    WriteFile(home.Root + "/machine/usr/local/share/applications/Reactorium 1986.desktop");
    home.addRecord(true, folder);

    // An ordinary user is sent to the elevated restart; with nothing to
    // elevate through (no pkexec on the path) nothing more starts.
    const QString emptyFolder = home.Root + "/no-tools";
    QDir().mkpath(emptyFolder);
    // Kept so that the administrator's run below gets back both the rights and the search path
    // changed here.
    QProcessEnvironment ordinary = home.Environment;
    home.Environment.insert("TAV_NOT_ADMIN", "1");
    home.Environment.insert("PATH", emptyFolder);
    Outcome run = home.run({"--silent"});
    // A code of its own for a run that had to stop for want of rights. The folder and the
    // machine's record must be as they were.
    EXPECT_EQ(run.exitCode, 3) << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(folder + "Reactorium"));
    EXPECT_TRUE(home.machineHive().keyExists(UninstallKeyPath(App)));

    // An administrator removes it from the machine's folders.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for the administrator's run";
    // Without this the program would still take root for an ordinary user and end with 3 again.
    home.Environment = ordinary;
    run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFile::exists(home.Root + "/machine/usr/local/share/applications/Reactorium 1986.desktop"));
    EXPECT_FALSE(home.machineHive().keyExists(UninstallKeyPath(App)));
}

TEST(UninstallProgram, TheWindowUninstallsAtOnceAndEndsWithTheRunsCode)
{
    Home home("window");
    home.install();
    // "--start" begins without a click and "--auto-close" shuts the window afterwards. Without the
    // second the program would stay open and the run would not end by itself.
    Outcome run = home.run({"--start", "--auto-close"}, false);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
    EXPECT_FALSE(home.hasRecord());

    // The first run removed the installation, so this record stands alone and names a folder that
    // must be refused. The window has to hand on the same code 2 as a silent run.
    home.addRecord(false, home.Root + "/home/");
    run = home.run({"--start", "--auto-close"}, false);
    EXPECT_EQ(run.exitCode, 2) << qPrintable(run.err);
}


TEST(UninstallProgram, ACopyThatCannotBeMadeEndsWithAnErrorReport)
{
    Home home("no-copy");
    home.install();
    // The copy is made below TMPDIR, so a folder that does not exist makes it fail before any step
    // has run.
    home.Environment.insert("TMPDIR", home.Root + "/no-such-folder");
    const Outcome run = home.run({"--silent"}, false, home.installedUninstaller());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(home.Root + "/no-such-folder")) << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_TRUE(home.hasRecord());
}

TEST(UninstallProgram, AFileOfAnotherUserAtTheOldCopysNameIsNoObstacle)
{
    Home home("their-file");
    home.install();
    // This is the copy's file name directly in the temporary folder. The program makes a folder of
    // its own for each copy, so the two paths never meet.
    const QString theirs = home.Root + "/tmp/uninstaller_temp";
    WriteFile(theirs, "their own program");
    // Only root can give a file away. Otherwise it stays the test user's own, and the check that
    // its content survives still holds.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    }

    const Outcome run = home.run({"--silent"}, false, home.installedUninstaller());
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(home.waitForRelocatedRun());
    EXPECT_TRUE(WaitFor([&] { return home.relocationFolders().isEmpty(); }));
    QFile file(theirs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "their own program");
}

TEST(UninstallProgram, ARelocatedCopyDeletesItselfHoweverItEnds)
{
    // The cases cover the ways a copy can end: success, help before any work, nothing to
    // uninstall, and an error report. The copy must be gone after each, without "--auto-delete".
    const struct {
        const char* name;
        QStringList arguments;
        bool installed;
        int exitCode;
    } cases[] = {
        {"a silent run started directly", {"--silent"}, true, 0},
        {"help", {"--help"}, true, 0},
        {"nothing installed", {"--silent"}, false, 10},
        {"an error report", {"--silent"}, true, 1},
    };
    for (const auto& c : cases) {
        Home home("copy-ends");
        if (c.installed)
            home.install();
        // Placed and named like a copy the program made itself, so that it takes itself for one
        // and can be started directly. Its exit code is then that of the real run.
        const QString copy = home.Root + "/tmp/tarvelsoft-uninstall-Ab12Cd/uninstaller_temp";
        QDir().mkpath(QFileInfo(copy).path());
        ASSERT_TRUE(QFile::copy(UninstallProgram, copy));
        // A launcher that cannot be deleted ends the silent run with an error report.
        const bool failing = c.exitCode == 1;
        // Where files cannot be made immutable only this case is left out; the others have been
        // run by then.
        if (failing && !SetImmutable(home.desktopLauncher(), true))
            continue;
        const Outcome run = home.run(c.arguments, true, copy);
        if (failing)
            SetImmutable(home.desktopLauncher(), false);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << qPrintable(run.err);
        // The folder has to go along with the file, since relocationFolders() lists the folders.
        EXPECT_TRUE(WaitFor([&] { return home.relocationFolders().isEmpty(); })) << c.name;
    }
}

TEST(UninstallProgram, NeverDeletesAFolderThatIsNotItsOwnInstall)
{
    Home home("dangerous");
    // No installation is made here: each target gets a record of its own, so a refusal cannot come
    // from files that are missing elsewhere.
    for (const DangerousFolder& target : DangerousFolders(home.Root)) {
        target.layOut();
        home.addRecord(false, target.folder + "/");
        const Outcome run = home.run({"--silent"});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(target.label);
        EXPECT_EQ(run.lines(), (QStringList{"", "(!) Uninstall type: silent",
                                            "(!) \"" + target.folder + "\" holds no installation of Reactorium 1986; "
                                            "nothing was deleted.", "<!> Error: an error occured"}))
            << qPrintable(target.label);
        // The exit code and the message only say that nothing was deleted; this looks at the
        // folder itself.
        EXPECT_TRUE(target.kept()) << qPrintable(target.label);
    }
}

TEST(UninstallProgram, ARecordWithoutAnAbsoluteFolderRemovesNothing)
{
    Home home("relative");
    home.install();
    // From here "Reactorium 1986/" leads to the real install folder, so a run that resolved the
    // relative path would delete it.
    home.WorkingFolder = home.Root + "/home/.local/share/Tarvel Software";
    for (const QString& location : {QString("Reactorium 1986/"), QString()}) {
        // Overwrites the location in the existing record. The second pass can use the same
        // installation because the first must not have removed any of it.
        home.addRecord(false, location);
        const Outcome run = home.run({"--silent"});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(location);
        // A message of its own, different from the one for a folder that holds no installation:
        // here there is no folder to name.
        EXPECT_TRUE(run.lines().contains("(!) The uninstall record names no install folder; nothing was removed."));
        EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium")) << qPrintable(location);
        EXPECT_TRUE(QFile::exists(home.startMenuLauncher())) << qPrintable(location);
        EXPECT_TRUE(QFile::exists(home.dataFolder() + "savefile.dat")) << qPrintable(location);
        EXPECT_TRUE(home.hasRecord()) << qPrintable(location);
    }
}

TEST(UninstallProgram, ARecordCutShortRemovesNothingAndSetupMakesItWhole)
{
    // A key without its values: what a crash between two record writes of an older Setup left.
    Home home("cut-short");
    home.install();
    // Deleting and recreating the key leaves it without values. The program still finds an
    // installation, so it does not end with 10, but learns no folder from it.
    home.userHive().deleteKey(UninstallKeyPath(App));
    home.userHive().createKey(UninstallKeyPath(App));
    Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 2) << "it does not claim to have removed anything";
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));

    // Installing over the existing files writes a full record again, after which an ordinary run
    // can finish the job.
    ASSERT_EQ(home.run({"--silent"}, false, SetupProgram).exitCode, 0);
    run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
    EXPECT_FALSE(home.hasRecord());
}

TEST(UninstallProgram, KilledWhileDeletingThenRunAgain)
{
    Home home("killed");
    home.install();
    const QString many = home.installFolder() + "Assets/many";
    // So many files make the deletion last long enough to be interrupted halfway.
    for (int i = 0; i < 20000; ++i)
        WriteFile(QString("%1/f%2").arg(many).arg(i));
    const auto filesLeft = [&] { return QDir(many).entryList(QDir::Files, QDir::Unsorted).size(); };

    // Started without waiting for its end, since it has to be killed while it works.
    std::unique_ptr<QProcess> uninstall(home.start({"--silent"}, false));
    // Below 19000 at least 1001 files are gone, so the deletion is well under way, and there are
    // still thousands left in which to hit it.
    ASSERT_TRUE(WaitFor([&] { return filesLeft() < 19000; }, 60000, 1));
    ::kill(pid_t(uninstall->processId()), SIGKILL);
    uninstall->waitForFinished();
    // If the run had finished before the signal, the checks below would prove nothing about an
    // interruption.
    ASSERT_GT(filesLeft(), 0) << "killed too late to test anything";
    EXPECT_TRUE(home.hasRecord()) << "the record goes only after the files";
    // The manifest is deleted last. Were it to go earlier, the second run might find a half-empty
    // folder it has to refuse.
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Uninstall.manifest")) << "the folder is still ours";

    const Outcome run = home.run({"--silent"});
    // The second run needs no repair by Setup: the record still names the folder and the manifest
    // still identifies it.
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
    EXPECT_FALSE(home.hasRecord());
}
