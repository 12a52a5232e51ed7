// The packed Setup program run as the user would run it: from a command shell
// or from another program, silently or with its window, in a home of its own.
#include "PackageFixtures.h"
#include "installer_shared/InstallManifest.h"
#include "installer_shared/InstallerShared.h"
#include "platform/Registry.h"
#include "support/DangerousFolders.h"
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TestPackages;
using namespace TestSupport;
using Platform::Registry;

namespace {

// The path is built by joining TAV_BIN_DIR to the literal, so that macro must expand to a plain
// string literal. It is the default program of Home::start and Home::run, and tests that need a
// special package pass another path.
const QString SetupProgram = QStringLiteral(TAV_BIN_DIR "/Setup");
// This name goes into UninstallKeyPath wherever a test looks for the record, plants one or deletes
// it. It must equal the name Setup registers, or checks that the key is absent would pass for the
// wrong reason.
const QString App = QStringLiteral("Reactorium 1986");

// A fresh home for one test: every folder Setup reads or writes.
class Home : public ProgramHome {
public:
    using ProgramHome::ProgramHome;

    // The key is opened anew at each call, so call it after the run whose record is to be read. It
    // may be missing: tests that depend on it check isOpen() first.
    Platform::RegistryKey record() const { return userHive().openKey(UninstallKeyPath(App)); }

    // Plants the trace of an earlier install without running Setup. Just the location and the
    // version are written, far fewer than the twelve values of a real install, and the folder
    // itself is left to the caller.
    void addRecord(bool machine, const QString& location, const QString& version) const
    {
        Registry hive = machine ? machineHive() : userHive();
        auto key = hive.createKey(UninstallKeyPath(App));
        key.writeText("InstallLocation", location);
        key.writeText("DisplayVersion", version);
    }

    // The caller owns the returned process, which is why the tests put it in a unique_ptr. Use
    // this instead of run() when the test has to act while Setup is still going.
    QProcess* start(const QStringList& arguments, bool fromShell, const QString& program = SetupProgram) const
    {
        return ProgramHome::start(arguments, fromShell, program);
    }
    // Waits for the program to end and hands back its exit code and output. With fromShell false
    // the program is started as another program would start it, and then a silent install prints
    // no console lines.
    Outcome run(const QStringList& arguments, bool fromShell = true, const QString& program = SetupProgram) const
    {
        return ProgramHome::run(arguments, fromShell, program);
    }
};

// The entry names of the ZIP archive at path, with "/" separators.
QStringList zipEntries(const QString& path)
{
    QStringList names;
    int error = 0;
    // An archive that cannot be opened gives an empty list instead of a failure here, so the
    // caller must check for an entry it knows to be there.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    // The name returned by libzip belongs to the archive, so it is copied into a QString before
    // the archive is released. Packages may store names such as "Assets\Audio\beep.mp3", which
    // becomes "Assets/Audio/beep.mp3" to compare with paths on disk.
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0)).replace('\\', '/');
    // Discarding closes the archive without writing anything back, which is all a reader needs.
    zip_discard(archive);
    names.sort();
    return names;
}

// The help text as a command shell shows it: each line of the switch list,
// then the empty piece after its closing carriage return.
const QString HelpOutput =
    "Avalabile Parameters:\n"
    "\n"
    "------------------------\n"
    "--help -- Shows this information\n"
    "--language <id> -- Select language\n"
    "--silent -- Installs the program in the background with no GUI\n"
    "--start -- Starts the GUI install immediately\n"
    "--force -- Permit multiple instances of the installer and bypass dialog confirmations\n"
    "--auto-delete -- Auto-delete installer when closed\n"
    "\n"
    "--auto-execute -- Close installer and execute the app after installation\n"
    "--auto-close -- Close the installer after installation\n"
    "\n"
    "--user -- Install application for this user\n"
    "--alluser -- Install application for all users\n"
    "--installpath <PATH> -- Set the install path\n"
    "--option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value\n"
    "\n"
    "--bypass-registry -- Force bypass registry\n"
    "--bypass-uninstaller -- Force bypass uninstaller\n"
    "\n";

// The first element is the empty line printed ahead of the messages. Tests compare the whole list,
// so one additional, missing or reordered line fails them.
const QStringList SilentSuccess{"", "(!) Installation type: silent", "(!) Installation successfull"};
const QStringList SilentFailure{"", "(!) Installation type: silent", "(!) Installation has failed"};

// Installers whose packages are damaged or special, made once.
class Variants {
public:
    // The member initialisers below run before this body although they stand after it, so the four
    // output paths are already set when PackSetup uses them.
    Variants()
    {
        const QString folder = TestSupport::HermeticRoot() + "/variants";
        const QByteArray video = Noise(300000, 5);
        // The order of the entries is part of the test: beep.mp3 comes before the damaged video
        // and must survive whole, while cam_2.mp4 comes after it and must not be written.
        WriteZip(folder + "/damaged.zip", {{"Reactorium", "#!/bin/sh\n"},
                                           {"Assets\\Audio\\beep.mp3", Noise(5000, 6)},
                                           {"Assets\\Video\\cameras\\cam_1.mp4", video, true},
                                           {"Assets\\Video\\cameras\\cam_2.mp4", Noise(5000, 7)}});
        // The place to damage is given by 64 bytes taken at offset 150000 of the 300000-byte
        // video, so the fault shows up halfway through an entry and not at its start.
        DamageFile(folder + "/damaged.zip", video.mid(150000, 64));
        // The harmless program comes first on purpose. If Setup checked each name just before
        // writing it, Reactorium would already be on disk when the bad entry is met, and the test
        // would see it.
        WriteZip(folder + "/escaping.zip", {{"Reactorium", "#!/bin/sh\n"}, {"..\\..\\..\\escaped.txt", "out"}});
        // A game that notes which user started it.
        WriteZip(folder + "/noting.zip",
                 {{"Reactorium", "#!/bin/sh\nnote=\"${0%/*}/../who\"\nid -u > \"$note.tmp\" && mv \"$note.tmp\" \"$note\"\n"}});
        // Big enough that unpacking it takes a while: a run can be cut short in the middle.
        WriteZip(folder + "/big.zip", {{"Reactorium", "#!/bin/sh\n"},
                                       {"Assets\\Video\\big.mp4", Noise(96 << 20, 8), true},
                                       {"Assets\\Audio\\beep.mp3", Noise(5000, 9)}});
        // PackSetup reports trouble as text, so the joined string is empty when all four
        // installers were made. A constructor cannot use ASSERT macros, so the result is kept for
        // the tests to check.
        Errors = PackSetup(Damaged, folder + "/damaged.zip") + PackSetup(Escaping, folder + "/escaping.zip")
            + PackSetup(Noting, folder + "/noting.zip") + PackSetup(Big, folder + "/big.zip");
        // The package is inside Setup-big by now, and keeping a second copy of it would cost about
        // 96 MiB of disk for the rest of the run.
        QFile::remove(folder + "/big.zip");
    }
    const QString Damaged = TestSupport::HermeticRoot() + "/variants/Setup-damaged";
    const QString Escaping = TestSupport::HermeticRoot() + "/variants/Setup-escaping";
    const QString Noting = TestSupport::HermeticRoot() + "/variants/Setup-noting";
    const QString Big = TestSupport::HermeticRoot() + "/variants/Setup-big";
    // A test that uses a variant asserts that this is empty before anything else. Otherwise an
    // installer that was never made would look like a failed install.
    QString Errors;
};

// The installers are made at the first call and shared by later ones, so a run limited to tests
// without variants does not pay for them. Tests should treat the files as read-only, since others
// run them too.
Variants& variants()
{
    static Variants made;
    return made;
}

// Whether process pid holds the lock of a lock file in folder, as the
// kernel lists it in /proc/locks ("1: FLOCK ADVISORY READ <pid>
// <major>:<minor>:<inode> 0 EOF"); the file exists before it is locked.
bool holdsInstanceLock(qint64 pid, const QString& folder)
{
    // The lock table is read once, before the files are listed. A lock taken after this moment is
    // missed by this call, so callers poll until the answer is true.
    const QByteArray locks = ReadFile("/proc/locks");
    for (const QString& name : QDir(folder).entryList({"*.lock"}, QDir::Files)) {
        // The word struct is needed here because stat is also the name of the function called on
        // the next line.
        struct stat info {};
        // A lock file can vanish between the listing and this call; it is then skipped like a file
        // nobody holds.
        if (::stat(QFile::encodeName(folder + "/" + name).constData(), &info) != 0)
            continue;
        for (const QByteArray& line : locks.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // For "1: FLOCK ADVISORY READ 812 08:01:4711 0 EOF" field 1 is the kind, field 4 the
            // process and field 5 ends in the inode. The colon put before the inode keeps 711 from
            // matching 4711. A process still waiting for a lock is listed with "->" in field 1 and
            // does not count, and the size check drops the empty piece after the last newline.
            if (fields.size() >= 6 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid
                && fields[5].endsWith(":" + QByteArray::number(quint64(info.st_ino))))
                return true;
        }
    }
    return false;
}

} // namespace

TEST(SetupProgram, SilentInstallFromAShell)
{
    Home home("silent");
    const Outcome run = home.run({"--silent"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.lines(), SilentSuccess);

    // The game package as built, plus the uninstaller.
    const QString folder = home.installFolder();
    // The expected files are read from the package that was built, in the folder next to the
    // binaries, so adding a file to the game needs no change here.
    QStringList expected = zipEntries(QFileInfo(TAV_BIN_DIR).path() + "/payload/game-package.zip");
    // Guards against zipEntries returning an empty list for an unreadable archive.
    ASSERT_TRUE(expected.contains("Reactorium"));
    expected << "Uninstall" << "Uninstall.manifest";
    // The two names were appended to a sorted list, so it is sorted again before the comparison,
    // which depends on order.
    expected.sort();
    EXPECT_EQ(FilesBelow(folder), expected);
    EXPECT_EQ(InstallManifestMismatch(folder), "");
    EXPECT_EQ(FileHash(folder + "Reactorium"), FileHash(TAV_BIN_DIR "/Reactorium"));
    EXPECT_TRUE(QFileInfo(folder + "Reactorium").isExecutable());
    EXPECT_EQ(FileHash(folder + "Uninstall"), FileHash(TAV_BIN_DIR "/Uninstall"));
    EXPECT_TRUE(QFileInfo(folder + "Uninstall").isExecutable());

    for (const QString& launcher : {home.startMenuLauncher(), home.desktopLauncher()}) {
        ASSERT_TRUE(QFile::exists(launcher)) << qPrintable(launcher);
        EXPECT_EQ(ValidateDesktopEntry(launcher), "");
        // Exec is split back into its arguments and compared with a list of one, so both wrong
        // quoting of the path and a stray argument would fail.
        EXPECT_EQ(DesktopSplitExec(ReadDesktopGroup(launcher).value("Exec")), QStringList{folder + "Reactorium"});
    }
    EXPECT_EQ(ReadDesktopGroup(home.startMenuLauncher()).value("Actions"), "Uninstall;");

    const auto record = home.record();
    ASSERT_TRUE(record.isOpen());
    // The names are compared as an ordered list, so this also fixes the order in which they are
    // reported. A value added to the record must be added here and to the count of 12 in the
    // empty-record test.
    EXPECT_EQ(record.valueNames(),
              (QStringList{"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize", "InstallLocation", "NoModify",
                           "NoRepair", "Publisher", "UninstallString", "URLInfoAbout", "HelpLink", "URLUpdateInfo"}));
    EXPECT_EQ(record.readText("DisplayName"), App);
    EXPECT_EQ(record.readText("DisplayVersion"), "1.0.0.0");
    EXPECT_EQ(record.readText("InstallLocation"), folder);
    EXPECT_EQ(record.readText("UninstallString"), folder + "Uninstall");
    EXPECT_EQ(record.readNumber("EstimatedSize"), EstimatedSize(folder));
    // The install was for one user, so the machine-wide part of the registry must stay without a
    // record.
    EXPECT_FALSE(home.machineHive().keyExists(UninstallKeyPath(App)));

    // The wizard's icon font, for the user.
    EXPECT_TRUE(QFile::exists(home.Root + "/home/.local/share/fonts/SegoeIcons.ttf"));
    EXPECT_EQ(home.userHive()
                  .openKey("Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts")
                  .readText("Segoe Fluent Icons (TrueType)"),
              "SegoeIcons.ttf");

    EXPECT_EQ(home.temporaryEntries("*"), QStringList()) << "the work folder is gone";
}

TEST(SetupProgram, SilentInstallNeedsNoDisplayAndStaysQuietForPrograms)
{
    Home home("no-display");
    // With all three variables gone Qt has neither a chosen platform nor a display to find. The
    // silent install and the console help must both work before any window system is needed.
    home.Environment.remove("QT_QPA_PLATFORM");
    home.Environment.remove("DISPLAY");
    home.Environment.remove("WAYLAND_DISPLAY");

    const Outcome run = home.run({"--silent"}, false);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out, "") << "not started from a command shell: no console lines";
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));

    const Outcome help = home.run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, HelpOutput);

    // The window cannot open: said plainly, not a crash of the window system.
    const Outcome window = home.run({}, false);
    EXPECT_EQ(window.exitCode, 1);
    EXPECT_TRUE(window.err.contains("--silent"));
}

TEST(SetupProgram, HelpOnTheConsoleOfAShell)
{
    Home home("help-shell");
    const Outcome run = home.run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, HelpOutput);
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));
}

TEST(SetupProgram, HelpForAProgramIsADialogNotConsoleLines)
{
    // Started by another program (a double click), help is a dialog, which
    // waits for the user; nothing reaches standard output meanwhile.
    Home home("help-dialog");
    std::unique_ptr<QProcess> setup(home.start({"--help"}, false));
    // Running into the two-second limit is the expected result: waitForFinished returns false
    // because the dialog is still open.
    EXPECT_FALSE(setup->waitForFinished(2000)) << "the dialog waits for the user";
    EXPECT_EQ(setup->readAllStandardOutput(), "");
    // Nobody will answer the dialog, so the process is killed, then waited for so that it is gone
    // before its home is.
    setup->kill();
    setup->waitForFinished();
}

TEST(SetupProgram, AnInstallPathWithoutParentEndsWithEleven)
{
    Home home("bad-path");
    // Several levels are missing, not just the last one. Setup makes the final folder itself but
    // not its parents, and checking that "no" is absent shows that it did not start creating the
    // chain.
    const QString target = home.Root + "/no/such/parent/Reactorium";
    const Outcome run = home.run({"--silent", "--installpath", target});
    EXPECT_EQ(run.exitCode, 11);
    // The line about the installation type is missing because the path is rejected before the
    // install begins.
    EXPECT_EQ(run.lines(), (QStringList{"", "The provided instalation path is invalid!"}));
    EXPECT_FALSE(QFileInfo::exists(home.Root + "/no"));
}

TEST(SetupProgram, AnInstallPathOfItsOwnIsUsed)
{
    Home home("own-path");
    QDir().mkpath(home.Root + "/games");
    // The parent exists, so the path is accepted; the space in the last part checks that it
    // survives as one argument. The record ends in "/" although the switch did not, because
    // locations are stored in that form.
    const Outcome run = home.run({"--silent", "--installpath", home.Root + "/games/Reactor Game"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(home.Root + "/games/Reactor Game/Reactorium"));
    EXPECT_EQ(home.record().readText("InstallLocation"), home.Root + "/games/Reactor Game/");
}

TEST(SetupProgram, AFolderThatCannotBeMadeFailsWithTwo)
{
    Home home("cannot-create");
    QDir().mkpath(home.Root + "/games");
    // An empty file takes the place where the folder should go. The parent is valid, so the run
    // gets past the path check that ends with 11 and fails later, with 2.
    QFile blocker(home.Root + "/games/Reactorium");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Outcome run = home.run({"--silent", "--installpath", home.Root + "/games/Reactorium"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lines(), (QStringList{"", "(!) Installation type: silent",
                                        "(!) \"" + home.Root + "/games/Reactorium\" is a file, not a folder.",
                                        "(!) Installation has failed"}));
    EXPECT_TRUE(QFileInfo(home.Root + "/games/Reactorium").isFile());
    EXPECT_FALSE(home.userHive().keyExists(UninstallKeyPath(App)));

    // The user's own home is never a place to empty.
    QFile sentinel(home.Root + "/home/notes.txt");
    ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
    sentinel.close();
    run = home.run({"--silent", "--installpath", home.Root + "/home"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(home.Root + "/home/notes.txt"));
}

TEST(SetupProgram, ADamagedPackageFailsWithoutHalfWrittenFiles)
{
    ASSERT_EQ(variants().Errors, "");
    Home home("damaged");
    const Outcome run = home.run({"--silent"}, true, variants().Damaged);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lines(), SilentFailure);
    // What was unpacked before the damage is whole; the damaged video is not
    // there under any name, and nothing after it was written.
    EXPECT_EQ(FilesBelow(home.installFolder()),
              (QStringList{"Assets/Audio/beep.mp3", "Reactorium", "Uninstall.manifest"}));
    EXPECT_EQ(QFileInfo(home.installFolder() + "Assets/Audio/beep.mp3").size(), 5000);
    EXPECT_FALSE(QFile::exists(home.startMenuLauncher()));
    EXPECT_FALSE(home.userHive().keyExists(UninstallKeyPath(App)));
    EXPECT_EQ(home.temporaryEntries("tarvelsoft-installer-*"), QStringList());
}

TEST(SetupProgram, APackageWithEntriesOutsideTheFolderIsRefused)
{
    ASSERT_EQ(variants().Errors, "");
    Home home("escaping");
    const Outcome run = home.run({"--silent"}, true, variants().Escaping);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.lines(), SilentFailure);
    // Not even the harmless Reactorium entry is there, so the names are checked before the first
    // file is unpacked.
    EXPECT_EQ(FilesBelow(home.installFolder()), QStringList{"Uninstall.manifest"});
    // The search covers the test's whole home, because where "..\..\..\" would lead depends on how
    // deep the install folder is.
    QDirIterator it(home.Root, {"escaped.txt"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << "written nowhere";
}

TEST(SetupProgram, BypassSwitches)
{
    Home home("bypass-uninstaller");
    Outcome run = home.run({"--silent", "--bypass-uninstaller"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(home.installFolder() + "Uninstall"));
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_EQ(home.record().readText("UninstallString"), home.installFolder());
    EXPECT_FALSE(ReadDesktopGroup(home.startMenuLauncher()).contains("Actions"));

    // A second home is used because a run in the first would find its record and become an update.
    Home other("bypass-registry");
    run = other.run({"--silent", "--bypass-registry"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_TRUE(QFile::exists(other.installFolder() + "Uninstall"));
    EXPECT_FALSE(other.userHive().keyExists(UninstallKeyPath(App)));
}

TEST(SetupProgram, AnUpdateReplacesTheFolderAndAddsNoDesktopLauncher)
{
    Home home("update");
    ASSERT_EQ(home.run({"--silent"}).exitCode, 0);
    // A file that no package contains shows whether the update replaces the folder or just writes
    // over it.
    QFile stray(home.installFolder() + "Assets/stray.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();
    // This removal is asserted because the test later expects the launcher to be absent. The Start
    // menu launcher needs no such check, as an update is expected to put it back.
    ASSERT_TRUE(QFile::remove(home.desktopLauncher()));
    QFile::remove(home.startMenuLauncher());

    // The folder of the record wins over a new one.
    QDir().mkpath(home.Root + "/elsewhere");
    const Outcome run = home.run({"--silent", "--installpath", home.Root + "/elsewhere/R"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines(), SilentSuccess);
    EXPECT_FALSE(QFile::exists(home.installFolder() + "Assets/stray.txt"));
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_FALSE(QFileInfo::exists(home.Root + "/elsewhere/R"));
    EXPECT_FALSE(QFile::exists(home.desktopLauncher()));
    EXPECT_TRUE(QFile::exists(home.startMenuLauncher()));
}

TEST(SetupProgram, ANewerInstalledVersionIsNotReplacedUnlessForced)
{
    Home home("newer");
    QDir().mkpath(home.Root + "/games/Newer");
    home.addRecord(false, home.Root + "/games/Newer/", "1.0.0.10");

    // No window to ask in: the cautious answer is no.
    Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains("Installed version is newer"));
    EXPECT_FALSE(QFile::exists(home.Root + "/games/Newer/Reactorium"));

    // No path is given, so the files land in the folder named by the planted record, and the
    // record's version goes down to 1.0.0.0.
    run = home.run({"--silent", "--force"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(home.Root + "/games/Newer/Reactorium"));
    EXPECT_EQ(home.record().readText("DisplayVersion"), "1.0.0.0");
}

TEST(SetupProgram, AKindThePackageDoesNotOfferIsIgnored)
{
    Home home("alluser-switch");
    home.Environment.insert("TAV_NOT_ADMIN", "1");
    // Three ways of giving a value are covered: FALSE in capitals and 0 both mean false, and a
    // switch with nothing after it means true. The messages come in the order of the options, 1 to
    // 3, not in the order of the switches.
    const Outcome run = home.run({"--silent", "--alluser", "--option-2", "FALSE", "--option-3", "0", "--option-1"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines(), (QStringList{"", "(!) Installation does not allow changing install type.",
                                        "(!) Set option 1 to true", "(!) Set option 2 to false",
                                        "(!) Set option 3 to false", "(!) Installation type: silent",
                                        "(!) Installation successfull"}));
    EXPECT_TRUE(home.userHive().keyExists(UninstallKeyPath(App)));
}

TEST(SetupProgram, AutoDeleteRemovesTheSetupFileAfterItsRun)
{
    // A run that ends early (exit 11) never reaches the exit procedure and
    // keeps its file; the runs that install delete theirs about three
    // seconds after they end.
    Home home("auto-delete");
    QDir().mkpath(home.Root + "/downloads");
    // The fatal case must stay first. Its file then has the whole time spent waiting for the other
    // two in which to disappear, which makes the final check meaningful.
    const struct {
        const char* name;
        QStringList arguments;
        int exitCode;
        bool deleted;
    } cases[] = {
        {"Setup-fatal", {"--ad", "--silent", "--installpath", home.Root + "/no/parent/Reactorium"}, 11, false},
        {"Setup-long", {"--silent", "--auto-delete"}, 0, true},
        {"Setup-short", {"--silent", "--ad"}, 0, true},
    };
    for (const auto& c : cases) {
        const QString copy = home.Root + "/downloads/" + c.name;
        // Each case runs a copy, since a run may delete its own file and the built Setup is needed
        // by other tests.
        ASSERT_TRUE(QFile::copy(SetupProgram, copy));
        const Outcome run = home.run(c.arguments, true, copy);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << qPrintable(run.err);
        if (c.deleted) {
            EXPECT_TRUE(WaitFor([&] { return !QFile::exists(copy); }, 30000)) << c.name;
        }
    }
    // The fatal run ended before the others: had it asked for its deletion, it would be gone.
    EXPECT_TRUE(QFile::exists(home.Root + "/downloads/Setup-fatal"));
}

TEST(SetupProgram, ASecondInstanceEndsWithFiveUnlessForced)
{
    Home home("second");
    std::unique_ptr<QProcess> first(home.start({}, false)); // the window, offscreen
    // Without this wait the silent run could take the lock before the window does, and the roles
    // would be swapped.
    ASSERT_TRUE(WaitFor([&] { return holdsInstanceLock(first->processId(), home.Root + "/run"); }, 60000));

    Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_EQ(run.out, "Another instance of the installer is already running\n");
    EXPECT_FALSE(QFileInfo::exists(home.installFolder()));

    run = home.run({"--silent", "--force"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));

    first->kill();
    first->waitForFinished();
}

TEST(SetupProgram, WaitsForTheRunningGameThenInstalls)
{
    Home home("game-running");
    QDir().mkpath(home.Root + "/bin");
    // The copy bears the name Setup looks for among running programs in this home, so a plain
    // sleep of two seconds passes for the game.
    const QString game = home.Root + "/bin/" + home.GameName;
    ASSERT_TRUE(QFile::copy("/bin/sleep", game));
    QProcess running;
    running.start(game, {"2"});
    ASSERT_TRUE(running.waitForStarted());

    QElapsedTimer clock;
    clock.start();
    const Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 0);
    QStringList lines = run.lines();
    ASSERT_GE(lines.size(), 4);
    // Index 0 is the empty line and index 1 the installation type, so the waiting messages start
    // at index 2.
    EXPECT_EQ(lines.mid(2, 2), (QStringList{"Waiting for program to quit (1)...", "Waiting for program to quit (2)..."}));
    // How many waiting lines appear depends on the speed of the machine. The first two are checked
    // above, and the rest are dropped before the exact comparison.
    lines.removeIf([](const QString& line) { return line.startsWith("Waiting for program to quit ("); });
    EXPECT_EQ(lines, SilentSuccess);
    // The limit is below the two seconds of the sleep because the clock starts a little after it
    // does.
    EXPECT_GE(clock.elapsed(), 1500) << "it installed only once the game had ended";
    running.waitForFinished();
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
}

TEST(SetupProgram, TheWindowStartsInstallingAtOnceAndClosesAfterwards)
{
    Home home("window");
    // With --auto-close the window ends by itself; without it, run() would wait for someone to
    // close it.
    const Outcome run = home.run({"--start", "--auto-close"}, false);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_TRUE(home.record().isOpen());
    EXPECT_EQ(home.temporaryEntries("tarvelsoft-installer-*"), QStringList());
}

TEST(SetupProgram, AutoExecuteStartsTheGameAsTheUserTheInstallWasFor)
{
    ASSERT_EQ(variants().Errors, "");
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act on another user's behalf";
    // The entry lives in storage that the next getpwnam or getpwuid call may overwrite, so no such
    // call may be added before its last use below.
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);

    Home home("auto-execute");
    // The game, started as the other user, must reach its folder and its note.
    for (const QString& folder : {TestSupport::HermeticRoot(), TestSupport::HermeticRoot() + "/homes", home.Root})
        ::chmod(QFile::encodeName(folder).constData(), 0711);
    // Mode 0777 is set by chmod because the mode of a newly made folder is cut by the umask. The
    // other user needs write access here to leave the note, while 0711 on the folders above just
    // lets it pass through.
    QDir().mkpath(home.Root + "/shared");
    ::chmod(QFile::encodeName(home.Root + "/shared").constData(), 0777);
    // The game writes its user's id beside its folder.
    const QString note = home.Root + "/shared/who";
    // Under sudo this variable holds the id of the user who called it, and that is the user the
    // game must be started as.
    home.Environment.insert("SUDO_UID", QString::number(nobody->pw_uid));

    const Outcome run = home.run({"--silent", "--auto-execute", "--installpath", home.Root + "/shared/Reactorium"}, true,
                             variants().Noting);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    // The game runs on its own after Setup has ended, so the note may appear later and has to be
    // awaited. trimmed() removes the newline that id prints.
    EXPECT_EQ(AwaitFile(note).trimmed(), QByteArray::number(nobody->pw_uid));
    ::chmod(QFile::encodeName(TestSupport::HermeticRoot()).constData(), 0700);
}

// ---- Folders that are not this package's install ----

TEST(SetupProgram, ReplacesAFolderThatIsNotItsOwnOnlyWithForceAndNeverAGuardedOne)
{
    Home home("dangerous");
    // Each target goes through the same two steps: refused and kept without --force, then, with
    // it, replaced unless it is guarded. Both outcomes are compared with target.guarded, so the
    // one loop serves both kinds.
    for (const DangerousFolder& target : DangerousFolders(home.Root)) {
        target.layOut();
        Outcome run = home.run({"--silent", "--installpath", target.folder});
        EXPECT_EQ(run.exitCode, 2) << qPrintable(target.label);
        EXPECT_TRUE(run.out.contains("(!) ")) << qPrintable(target.label) << ": says why";
        EXPECT_TRUE(target.kept()) << qPrintable(target.label);
        EXPECT_FALSE(home.userHive().keyExists(UninstallKeyPath(App))) << qPrintable(target.label);

        run = home.run({"--silent", "--force", "--installpath", target.folder});
        EXPECT_EQ(run.exitCode, target.guarded ? 2 : 0) << qPrintable(target.label);
        EXPECT_EQ(target.kept(), target.guarded) << qPrintable(target.label);
        EXPECT_EQ(home.userHive().keyExists(UninstallKeyPath(App)), !target.guarded) << qPrintable(target.label);
        // The forced run may have left a record. With it in place the next target would be treated
        // as an update of the recorded folder and its --installpath would be ignored.
        home.userHive().deleteKey(UninstallKeyPath(App));
    }
}

TEST(SetupProgram, TheRefusalSaysWhyAndHowToGoOn)
{
    Home home("refusal");
    WriteFile(home.Root + "/home/Games/OtherGame/save.dat");
    const Outcome run = home.run({"--silent", "--installpath", home.Root + "/home/Games/"});
    EXPECT_EQ(run.exitCode, 2);
    // The path was given with a trailing "/" but is reported without it.
    const QString why = "(!) The folder \"" + home.Root + "/home/Games\" is not empty and holds no installation of "
                        "Reactorium 1986, so nothing was deleted. Run Setup with --force to replace it with "
                        "everything in it.";
    EXPECT_EQ(run.lines(), (QStringList{"", "(!) Installation type: silent", why, "(!) Installation has failed"}));
    EXPECT_TRUE(QFile::exists(home.Root + "/home/Games/OtherGame/save.dat"));
}

TEST(SetupProgram, TheCurrentFolderIsNoPlaceToEmpty)
{
    Home home("current-folder");
    WriteFile(home.Root + "/home/Downloads/Setup-copy");
    home.WorkingFolder = home.Root + "/home/Downloads";
    // The "." is resolved against the working folder of the started program, set just before. The
    // same refusal is expected for a folder directly in the home and for one a level deeper.
    Outcome run = home.run({"--silent", "--installpath", "."});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(home.Root + "/home/Downloads/Setup-copy"));

    WriteFile(home.Root + "/home/Games/setup/Setup-copy");
    home.WorkingFolder = home.Root + "/home/Games/setup";
    run = home.run({"--silent", "--installpath", "."});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(home.Root + "/home/Games/setup/Setup-copy"));
}

TEST(SetupProgram, ARestartsForceIsNoConsentToReplaceAFolder)
{
    // An elevated restart puts "--alluser --force" before the arguments it was started with.
    Home home("restart-force");
    WriteFile(home.Root + "/home/Games/OtherGame/save.dat");
    // The --force in the leading "--alluser --force" pair is taken as the restart's own and gives
    // no consent. In the next run the one after --silent is the user's and does.
    Outcome run = home.run({"--alluser", "--force", "--silent", "--installpath", home.Root + "/home/Games"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(QFile::exists(home.Root + "/home/Games/OtherGame/save.dat"));

    run = home.run({"--alluser", "--force", "--silent", "--force", "--installpath", home.Root + "/home/Games"});
    EXPECT_EQ(run.exitCode, 0) << "the user's own --force after it";
    EXPECT_FALSE(QFile::exists(home.Root + "/home/Games/OtherGame/save.dat"));
}

// ---- Runs cut short, and the run after them ----

namespace {

// Whether the install in home is whole and its record tells the truth.
void expectWholeWithATrueRecord(const Home& home)
{
    const QString folder = home.installFolder();
    EXPECT_EQ(InstallManifestMismatch(folder), "");
    // A missing manifest counts as an empty list and fails the comparison instead of the program.
    // The count of 4 fits just the big package, so use this helper for installs of that one.
    EXPECT_EQ(ReadInstallManifest(folder).value_or(QList<TManifestEntry>()).size(), 4)
        << "three files and the uninstaller";
    const auto record = home.record();
    ASSERT_TRUE(record.isOpen());
    EXPECT_EQ(record.readText("InstallLocation"), folder);
    EXPECT_EQ(record.readText("UninstallString"), folder + "Uninstall");
    EXPECT_TRUE(QFile::exists(folder + "Uninstall"));
    EXPECT_EQ(home.temporaryEntries("tarvelsoft-installer-*"), QStringList()) << "no work folder left";
}

int filesIn(const QString& folder)
{
    // Sorting is switched off because this is called in a tight polling loop on a folder of up to
    // 20000 files. A folder that does not exist gives 0.
    return QDir(folder).entryList(QDir::Files, QDir::Unsorted).size();
}

} // namespace

TEST(SetupProgram, KilledWhileUnpackingThenRunAgain)
{
    ASSERT_EQ(variants().Errors, "");
    Home home("killed-unpacking");
    std::unique_ptr<QProcess> setup(home.start({"--silent"}, false, variants().Big));
    // Reactorium is the first entry, so seeing it means the large video is still being unpacked.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(home.installFolder() + "Reactorium"); }, 60000, 1));
    ::kill(pid_t(setup->processId()), SIGKILL);
    setup->waitForFinished();
    // The record is written after the files, so finding it means the install had finished before
    // the signal came.
    ASSERT_FALSE(home.userHive().keyExists(UninstallKeyPath(App))) << "killed too late to test anything";
    // An empty list differs from no manifest at all: the folder is already marked, but no file is
    // vouched for yet.
    EXPECT_EQ(ReadInstallManifest(home.installFolder()), QList<TManifestEntry>()) << "ours, and nothing listed";
    EXPECT_EQ(home.temporaryEntries("tarvelsoft-installer-*").size(), 1) << "a killed run cannot clean up";

    const Outcome run = home.run({"--silent"}, true, variants().Big);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    expectWholeWithATrueRecord(home);
}

TEST(SetupProgram, AnUpdateKilledWhileDeletingTheOldFolderThenRunAgain)
{
    ASSERT_EQ(variants().Errors, "");
    Home home("killed-updating");
    ASSERT_EQ(home.run({"--silent"}, true, variants().Big).exitCode, 0);
    // Deleting 20000 files takes long enough for the kill to land in the middle.
    const QString many = home.installFolder() + "Assets/many";
    for (int i = 0; i < 20000; ++i)
        WriteFile(QString("%1/f%2").arg(many).arg(i));

    std::unique_ptr<QProcess> setup(home.start({"--silent"}, false, variants().Big));
    // Fewer than 19000 files left means that over 1000 are gone and deletion is well under way.
    // The next check makes sure that it had not finished.
    ASSERT_TRUE(WaitFor([&] { return filesIn(many) < 19000; }, 60000, 1));
    ::kill(pid_t(setup->processId()), SIGKILL);
    setup->waitForFinished();
    ASSERT_GT(filesIn(many), 0) << "killed too late to test anything";
    EXPECT_FALSE(home.userHive().keyExists(UninstallKeyPath(App))) << "the old record went before the old folder";
    EXPECT_FALSE(QFile::exists(home.startMenuLauncher())) << "so did its launchers";
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Uninstall.manifest")) << "the folder is still ours";

    // No --force is needed although the folder is full of leftovers, because the manifest still
    // marks it as an install.
    const Outcome run = home.run({"--silent"}, true, variants().Big);
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(QFileInfo::exists(many));
    expectWholeWithATrueRecord(home);
    EXPECT_TRUE(QFile::exists(home.startMenuLauncher()));
}

TEST(SetupProgram, ARecordCutShortByAnOlderSetupIsMadeWholeByTheNextRun)
{
    // A key without its values: what a crash between two record writes left.
    Home home("empty-record");
    // The key exists but names no location, so Setup has to fall back to the default folder
    // instead of using an empty path.
    home.userHive().createKey(UninstallKeyPath(App));
    const Outcome run = home.run({"--silent"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(home.record().valueNames().size(), 12);
    EXPECT_EQ(home.record().readText("InstallLocation"), home.installFolder());
}

TEST(SetupProgram, TerminatedItRemovesItsWorkFolderAndEndsByTheSignal)
{
    ASSERT_EQ(variants().Errors, "");
    // Whatever this test inherited, Setup starts with the signals' usual meaning.
    std::signal(SIGINT, SIG_DFL);
    // A signal that is ignored stays ignored in a started program; a test run under nohup would
    // pass that on for SIGHUP.
    std::signal(SIGHUP, SIG_DFL);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        Home home("terminated");
        std::unique_ptr<QProcess> setup(home.start({"--silent"}, false, variants().Big));
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(home.installFolder() + "Reactorium"); }, 60000, 1)) << signal;
        ::kill(pid_t(setup->processId()), signal);
        ASSERT_TRUE(setup->waitForFinished(20000)) << signal;
        // Qt reports a death by signal as CrashExit. Setup must clean up and then let the signal
        // end it: leaving through a normal exit after the cleanup would fail here.
        EXPECT_EQ(setup->exitStatus(), QProcess::CrashExit) << signal;
        EXPECT_EQ(setup->exitCode(), signal) << "ended by the signal itself";
        EXPECT_EQ(home.temporaryEntries("*"), QStringList()) << signal;
        EXPECT_FALSE(home.userHive().keyExists(UninstallKeyPath(App))) << signal;
    }
}

TEST(SetupProgram, ASecondInstallOfThePackageFromAnotherFileWaitsItsTurn)
{
    ASSERT_EQ(variants().Errors, "");
    Home home("two-at-once");
    std::unique_ptr<QProcess> first(home.start({"--silent"}, false, variants().Big));
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(home.installFolder() + "Reactorium"); }, 60000, 1));
    // Held in the middle of its unpacking while the second one runs.
    ::kill(pid_t(first->processId()), SIGSTOP);
    // The built Setup is a different file from the one that is stopped, and --force lets it past
    // the check for another instance. The refusal must therefore come from a guard tied to the
    // package, which --force does not lift.
    const Outcome second = home.run({"--silent", "--force"});
    ::kill(pid_t(first->processId()), SIGCONT);
    // The first run gets a generous limit, since it still has to unpack the rest of the large
    // video after being continued.
    ASSERT_TRUE(first->waitForFinished(120000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(second.exitCode, 2);
    EXPECT_TRUE(second.lines().contains("(!) Another installation of Reactorium 1986 is running."));
    expectWholeWithATrueRecord(home);
    EXPECT_EQ(QFileInfo(home.installFolder() + "Assets/Video/big.mp4").size(), 96 << 20) << "the first one's files";
}

TEST(SetupProgram, WorkFoldersOfRunsThatNoLongerLiveAreRemovedAtStart)
{
    Home home("stale");
    QProcess ended;
    ended.start("/bin/true");
    ASSERT_TRUE(ended.waitForStarted());
    // The id is read while the process is known to have started, because QProcess gives 0 once it
    // has ended. After the wait below it belongs to no running process, barring reuse by the
    // system.
    const qint64 pid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString stale = QString("%1/tmp/tarvelsoft-installer-%2-Abc123").arg(home.Root).arg(pid);
    // The test's own process id stands for a run that is still alive, so its folder must be left
    // alone.
    const QString alive = QString("%1/tmp/tarvelsoft-installer-%2-Def456").arg(home.Root).arg(::getpid());
    WriteFile(stale + "/RC270A2F0E5C44820AB5E4419167B3486", Noise(1000, 1));
    WriteFile(alive + "/RC270A2F0E5C44820AB5E4419167B3486", Noise(1000, 1));
    // Even a run that just prints help clears stale folders, so no install is needed to check it.
    EXPECT_EQ(home.run({"--help"}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(alive));
}
