/*
 * Runs the real install steps against small packed installers inside a private home and checks the
 * files, launchers, registry record and error codes they leave. The steps talk through globals:
 * AppInfo, InstallError, WorkFolder, PreviousInstall and ReplaceConfirmedFolder, which the fixture
 * resets before each test. Step 1 prepares the folder, 2 exports the payload, 3 unpacks it, 4
 * writes uninstaller, manifest, record and launchers, and 5 checks the result. An error makes
 * steps 1 to 4 do nothing, so a test that goes on after a failure has to clear InstallError first.
 * The last tests drive the same steps by timer ticks.
 */
#include "setup/InstallEngine.h"

#include "PackageFixtures.h"
#include "installer_shared/InstallManifest.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "setup/InstallerConfig.h"
#include "setup/Crc32.h"
#include "setup/SetupMain.h"
#include "support/DangerousFolders.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.DesktopEntry.h"
#include "util/Tav.Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Setup;
using namespace TestPackages;
using Platform::Registry;
using Platform::RegistryHive;

namespace {

// Asks for the folder at each call, so the path follows the environment in force at that moment.
const QString UserLauncher()
{
    return Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop";
}
const QString DesktopLauncher()
{
    return Platform::UserDesktopFolder() + "/Reactorium 1986.desktop";
}

bool recordExists(RegistryHive hive)
{
    return Registry(hive).keyExists(UninstallKeyPath("Reactorium 1986"));
}

// Installers that carry a small package, made once for all tests.
class Packages {
public:
    // The order counts: the archives must exist before they are packed, and the packed programs
    // before they are opened as resources.
    Packages()
    {
        const QString folder = TestSupport::HermeticRoot() + "/packages";
        const QString zip = folder + "/game.zip";
        // Two names use backslashes, and the install has to turn them into folders:
        // "Assets\Audio\beep.mp3" must arrive as Assets/Audio/beep.mp3. The noise does not
        // deflate, so the archive keeps a realistic size.
        WriteZip(zip, {{"Reactorium", "#!/bin/sh\nexit 0\n"},
                       {"libtavaudio.so", QByteArray("\x7f" "ELF", 4) + Noise(5000, 1)},
                       {"Assets\\Audio\\beep.mp3", Noise(3000, 2)},
                       {"Assets\\Video\\cameras\\cam_1.mp4", Noise(100000, 3)}});
        // A file of zero bytes, not an archive without entries. Its path is not empty, so the
        // packer still adds it as a payload that is present but holds nothing.
        TestSupport::WriteFile(folder + "/empty.zip", {});
        // Its directory cut off: a payload that cannot be read as a whole.
        QFile whole(zip);
        whole.open(QIODevice::ReadOnly);
        // A ZIP without a comment ends in a 22-byte end record. Cutting 30 bytes takes that record
        // and the last 8 bytes of the directory before it, while the file data stays intact.
        TestSupport::WriteFile(folder + "/cut.zip", whole.readAll().chopped(30));
        // PackSetup returns an empty string on success, so the joined text is empty just when all
        // four were packed. The null payload in the second call leaves the package out altogether.
        FErrors = PackSetup(folder + "/Setup-good", zip) + PackSetup(folder + "/Setup-no-payload", {})
            + PackSetup(folder + "/Setup-empty-payload", folder + "/empty.zip")
            + PackSetup(folder + "/Setup-cut-payload", folder + "/cut.zip");
        Good = std::make_unique<Platform::ResourceFile>(folder + "/Setup-good");
        NoPayload = std::make_unique<Platform::ResourceFile>(folder + "/Setup-no-payload");
        EmptyPayload = std::make_unique<Platform::ResourceFile>(folder + "/Setup-empty-payload");
        CutPayload = std::make_unique<Platform::ResourceFile>(folder + "/Setup-cut-payload");
    }
    QString errors() const { return FErrors; }

    // Owned here and lent to the engine as raw pointers, so they have to outlive the tests that
    // use them.
    std::unique_ptr<Platform::ResourceFile> Good;
    std::unique_ptr<Platform::ResourceFile> NoPayload;
    std::unique_ptr<Platform::ResourceFile> EmptyPayload;
    std::unique_ptr<Platform::ResourceFile> CutPayload;

private:
    QString FErrors;
};

// Gives each test a clean engine: same globals, no install, launcher or record left from before.
// Some tests call TearDown and SetUp themselves to get that state again for each case of a loop.
class Engine : public testing::Test {
protected:
    // Packing runs an external tool four times, so the installers are built once for the suite and
    // shared; tests must not change them.
    static void SetUpTestSuite() { FPackages = new Packages(); }
    static void TearDownTestSuite() { delete FPackages; }

    void SetUp() override
    {
        // When packing failed, this stops the test before its body runs and shows the packer's own
        // error text.
        ASSERT_EQ(FPackages->errors(), "");
        SetPackageResources(FPackages->Good.get());
        // Must come before SetDefaults, which reads the bypass switches from the arguments.
        SetCommandLineArguments({});
        AppInfo = TAppInfo();
        SetDefaults(AppInfo);
        // SetDefaults leaves InstallPath empty, so it is set here. The trailing slash matters, as
        // the tests append file names to it directly.
        AppInfo.InstallPath = TestSupport::HermeticRoot() + "/games/Reactorium 1986/";
        // Games named "Reactorium" may run anywhere on this machine (other
        // tests start some); the drive must not wait for them.
        AppInfo.TerminateProcesses = {"TavEngineTestGame"};
        WorkFolder = TestSupport::HermeticRoot() + "/work/";
        QDir().mkpath(WorkFolder);
        InstallError.clear();
        FinishAction = FinishNothing;
        PreviousInstall = TPreviousInstall();
        ReplaceConfirmedFolder.clear();
    }

    void TearDown() override
    {
        // Takes back the borrowed pointer before the suite deletes the packages.
        SetPackageResources(nullptr);
        ResetCommandLineArguments();
        // Clears the places of both kinds of install, for one user and for all, because a test may
        // have used either. Installed fonts are not removed here, so the font tests clear or allow
        // for them themselves.
        QDir(TestSupport::HermeticRoot() + "/games").removeRecursively();
        QDir(TestSupport::HermeticRoot() + "/machine/opt").removeRecursively();
        QFile::remove(UserLauncher());
        QFile::remove(DesktopLauncher());
        QFile::remove(Platform::MachineApplicationsFolder() + "/Reactorium 1986.desktop");
        Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath("Reactorium 1986"));
        Registry(RegistryHive::LocalMachine).deleteKey(UninstallKeyPath("Reactorium 1986"));
    }

    // Goes through all steps even after an error, unlike the timer drive, which stops. It
    // therefore shows which steps hold back by themselves and what the final check makes of an
    // earlier failure.
    static void runAllSteps()
    {
        for (int step = 1; step <= InstallStepCount; ++step)
            InstallStep(step);
    }

    static Packages* FPackages;
};

Packages* Engine::FPackages = nullptr;

// The CRC-32 of the file at path.
quint32 fileCrc(const QString& path)
{
    QFile file(path);
    // An unreadable file gives 0, which is also the CRC-32 of an empty file, so a caller should
    // compare sizes as well.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray data = file.readAll();
    return Crc32Portable(0, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
}

// Makes every write of the value named name into the registry file fail, as
// a full disk or a crash in the middle of the record would.
void failWritesOf(const QString& hiveFile, const char* name)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(hiveFile).constData(), &db), SQLITE_OK);
    // The trigger is stored in the database file, so it also hits the engine's own connection and
    // stays until it is dropped. ABORT makes the insert fail with an error. The name is pasted
    // into the SQL as it is, so it must not contain a quote.
    const QByteArray sql = QByteArray("CREATE TRIGGER injected_fault BEFORE INSERT ON vals WHEN NEW.name = '") + name
        + "' BEGIN SELECT RAISE(ABORT, 'injected fault'); END;";
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Has to run before the next install in the same home, or that one would fail at the same value.
void stopFailingWrites(const QString& hiveFile)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(hiveFile).constData(), &db), SQLITE_OK);
    sqlite3_exec(db, "DROP TRIGGER injected_fault", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

} // namespace

TEST_F(Engine, InstallsThePackageLaunchersUninstallerAndRecord)
{
    runAllSteps();
    ASSERT_EQ(InstallError, "");

    const QString folder = AppInfo.InstallPath;
    const QStringList installed{"Assets/Audio/beep.mp3", "Assets/Video/cameras/cam_1.mp4", "Reactorium", "Uninstall",
                                "libtavaudio.so"};
    QStringList withManifest = QStringList(installed) << "Uninstall.manifest";
    // Sorted by character code, capitals come before small letters, so the manifest moves from the
    // end to between "Uninstall" and "libtavaudio.so".
    withManifest.sort();
    EXPECT_EQ(TestSupport::FilesBelow(folder), withManifest);
    // The manifest lists every file with its size and CRC-32, the uninstaller too.
    const auto manifest = ReadInstallManifest(folder);
    // Fatal, because the optional is dereferenced in the loop below.
    ASSERT_TRUE(manifest);
    QStringList listed;
    for (const TManifestEntry& entry : *manifest) {
        listed << entry.Path;
        EXPECT_EQ(entry.Size, QFileInfo(folder + entry.Path).size()) << qPrintable(entry.Path);
        EXPECT_EQ(entry.Crc32, fileCrc(folder + entry.Path)) << qPrintable(entry.Path);
    }
    listed.sort();
    // The plain list is expected here, without "Uninstall.manifest": the manifest does not list
    // itself.
    EXPECT_EQ(listed, installed);
    EXPECT_TRUE(QFileInfo(folder + "Reactorium").isExecutable());
    EXPECT_TRUE(QFileInfo(folder + "Uninstall").isExecutable());
    EXPECT_EQ(QFileInfo(folder + "Uninstall").size(), QFileInfo(QStringLiteral(TAV_BIN_DIR "/Uninstall")).size());
    EXPECT_TRUE(TestSupport::FilesBelow(WorkFolder).isEmpty()) << "the payload is deleted once unpacked";

    for (const QString& launcher : {UserLauncher(), DesktopLauncher()}) {
        ASSERT_TRUE(QFile::exists(launcher)) << qPrintable(launcher);
        EXPECT_EQ(TestSupport::ValidateDesktopEntry(launcher), "") << qPrintable(launcher);
        const auto entry = ReadDesktopGroup(launcher);
        EXPECT_EQ(entry.value("Name"), "Reactorium 1986");
        EXPECT_EQ(entry.value("Comment"), "Zoriv Uzoderudu");
        // The folder name contains a space, so the command must be quoted well enough to split
        // back into one single argument.
        EXPECT_EQ(DesktopSplitExec(entry.value("Exec")), QStringList{folder + "Reactorium"});
        EXPECT_EQ(entry.value("Path"), folder);
    }
    // Only the menu launcher offers to uninstall; its action is named here and has its command in
    // a group of its own. The desktop launcher has none.
    EXPECT_EQ(ReadDesktopGroup(UserLauncher()).value("Actions"), "Uninstall;");
    EXPECT_EQ(DesktopSplitExec(ReadDesktopGroup(UserLauncher(), "Desktop Action Uninstall").value("Exec")),
              QStringList{folder + "Uninstall"});
    EXPECT_FALSE(ReadDesktopGroup(DesktopLauncher()).contains("Actions"));

    const auto record = Registry(RegistryHive::CurrentUser).openKey(UninstallKeyPath("Reactorium 1986"));
    ASSERT_TRUE(record.isOpen());
    EXPECT_EQ(record.readText("InstallLocation"), folder);
    EXPECT_EQ(record.readText("UninstallString"), folder + "Uninstall");
    EXPECT_EQ(record.readText("DisplayIcon"), folder + "Reactorium");
    // The recorded number must equal a fresh count over the finished folder. The lower bound after
    // it rules out that both are merely zero.
    EXPECT_EQ(record.readNumber("EstimatedSize"), EstimatedSize(folder));
    EXPECT_GT(*record.readNumber("EstimatedSize"), 100u);
    EXPECT_FALSE(recordExists(RegistryHive::LocalMachine));
}

TEST_F(Engine, ReplacesItsOwnInstallWhole)
{
    runAllSteps();
    ASSERT_EQ(InstallError, "");
    // This file is not in the manifest. Step 1 still removes it, because owning the folder means
    // replacing everything below it.
    TestSupport::WriteFile(AppInfo.InstallPath + "old/deep/stray.sav");

    InstallStep(1);
    EXPECT_EQ(InstallError, "");
    EXPECT_EQ(TestSupport::FilesBelow(AppInfo.InstallPath), QStringList{"Uninstall.manifest"});
    // An empty list differs from a missing manifest, which would be an empty optional and fail
    // this comparison. Step 1 writes the empty manifest so that an install broken off later can
    // still be recognised and replaced.
    EXPECT_EQ(ReadInstallManifest(AppInfo.InstallPath), QList<TManifestEntry>()) << "ours from the first step on";
}

TEST_F(Engine, AnInstallFromBeforeTheManifestIsOursOnlyAsTheRecordsFolder)
{
    // Looks like an install but has no manifest, so the files alone must not be enough to have it
    // deleted.
    for (const QString file : {"Reactorium", "Uninstall", "Assets/stray.sav"})
        TestSupport::WriteFile(AppInfo.InstallPath + file);
    InstallStep(1);
    EXPECT_EQ(InstallError, "CREATE_DIR") << "no record names it";
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Assets/stray.sav"));

    InstallError.clear();
    // Filled by hand, with no registry key behind it. Step 1 goes by this struct, and the matching
    // InstallPath is what makes the folder ours.
    PreviousInstall.Exists = true;
    PreviousInstall.Kind = TInstallSupport::ThisUser;
    PreviousInstall.InstallPath = AppInfo.InstallPath;
    InstallStep(1);
    EXPECT_EQ(InstallError, "");
    EXPECT_EQ(TestSupport::FilesBelow(AppInfo.InstallPath), QStringList{"Uninstall.manifest"});
}

TEST_F(Engine, AnEmptyFolderIsUsedAsItIs)
{
    // There is no manifest and no consent here, but nothing to lose either, so step 1 may take the
    // folder.
    QDir().mkpath(AppInfo.InstallPath);
    runAllSteps();
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium"));
}

TEST_F(Engine, NeverReplacesAFolderThatIsNotItsOwnUnlessTheUserAgreed)
{
    // Each folder is tried twice: first without consent, when it must survive all steps, then with
    // consent, when it is replaced unless it is guarded.
    for (const TestSupport::DangerousFolder& target : TestSupport::DangerousFolders(TestSupport::HermeticRoot())) {
        target.layOut();
        InstallError.clear();
        ReplaceConfirmedFolder.clear();
        AppInfo.InstallPath = target.folder + "/";
        runAllSteps();
        // The code of step 1 survives the final check here because a folder stands at the path.
        // Where there is none, step 5 overwrites it with its own code.
        EXPECT_EQ(InstallError, "CREATE_DIR") << qPrintable(target.label);
        EXPECT_TRUE(target.kept()) << qPrintable(target.label);
        EXPECT_FALSE(QFile::exists(target.folder + "/Reactorium")) << qPrintable(target.label);
        EXPECT_FALSE(QFile::exists(UserLauncher())) << qPrintable(target.label);

        // "No" on the wizard's question, or "--force" in a silent run.
        InstallError.clear();
        // Given without the trailing slash that InstallPath has, so the comparison must not depend
        // on it.
        ReplaceConfirmedFolder = target.folder;
        InstallStep(1);
        // Consent does not open a guarded folder: the same error comes back and the contents stay.
        EXPECT_EQ(InstallError, target.guarded ? "CREATE_DIR" : "") << qPrintable(target.label);
        EXPECT_EQ(target.kept(), target.guarded) << qPrintable(target.label);
    }
    TestSupport::RemoveDangerousFolders(TestSupport::HermeticRoot());
}

TEST_F(Engine, TheCleanUpAfterAFailureDeletesOnlyItsOwnFolder)
{
    TestSupport::WriteFile(AppInfo.InstallPath + "their.sav");
    runAllSteps();
    ASSERT_EQ(InstallError, "CREATE_DIR");
    DeleteOwnInstallFolder();
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "their.sav")) << "step 1 refused it, so must the clean-up";

    // Now the folder is empty, so step 1 accepts it and leaves its manifest there. The missing
    // payload then fails step 2, which gives the clean-up a folder it does own.
    QFile::remove(AppInfo.InstallPath + "their.sav");
    SetPackageResources(FPackages->NoPayload.get());
    InstallError.clear();
    runAllSteps();
    ASSERT_EQ(InstallError, "SAVE_INSTALLDIR");
    DeleteOwnInstallFolder();
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath)) << "step 1 made it";
}

TEST_F(Engine, AnUpdateRemovesTheOldRecordBeforeTheOldFolder)
{
    runAllSteps();
    ASSERT_EQ(InstallError, "");
    ASSERT_TRUE(recordExists(RegistryHive::CurrentUser));
    // Has to be read while the record still exists, since step 1 is about to remove it.
    PreviousInstall = GetPreviousInstall("Reactorium 1986", TInstallSupport::ThisUser);
    // A file that cannot go stands for a run that ends half way through the deletion.
    const QString held = AppInfo.InstallPath + "Assets/held.dat";
    TestSupport::WriteFile(held);
    if (!TestSupport::SetImmutable(held, true))
        GTEST_SKIP() << "no immutable files here (chattr)";
    InstallStep(1);
    // Lifted before the checks, so that the second run and TearDown can delete the file whatever
    // the checks find.
    TestSupport::SetImmutable(held, false);
    EXPECT_EQ(InstallError, "CREATE_DIR");
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser)) << "no record names a half-deleted folder";
    EXPECT_FALSE(QFile::exists(UserLauncher())) << "nor a launcher leads into it";
    EXPECT_FALSE(QFile::exists(DesktopLauncher()));
    EXPECT_EQ(TestSupport::FilesBelow(AppInfo.InstallPath), (QStringList{"Assets/held.dat", "Uninstall.manifest"}))
        << "the manifest goes last, so the folder stays ours";

    // Run again, as a fresh install now: whole, with a true record.
    PreviousInstall = TPreviousInstall();
    // Without this the second run would skip steps 1 to 4. The manifest that was left behind is
    // what lets step 1 take the folder again, now that no previous install is given.
    InstallError.clear();
    runAllSteps();
    EXPECT_EQ(InstallError, "");
    EXPECT_FALSE(QFile::exists(held));
    EXPECT_EQ(InstallManifestMismatch(AppInfo.InstallPath), "");
    EXPECT_TRUE(recordExists(RegistryHive::CurrentUser));
    EXPECT_TRUE(QFile::exists(UserLauncher()));
}

TEST_F(Engine, AnUpdateKeepsTheLaunchersTheInstallHad)
{
    runAllSteps();
    ASSERT_TRUE(QFile::exists(DesktopLauncher()));
    // An update offers no desktop launcher of its own, but keeps the one there is.
    PreviousInstall = GetPreviousInstall("Reactorium 1986", TInstallSupport::ThisUser);
    // Stays false for the third run too, so there the old launcher is the only thing that could
    // bring a new one about.
    AppInfo.CreateDesktop = false;
    runAllSteps();
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(DesktopLauncher()));
    EXPECT_TRUE(QFile::exists(UserLauncher()));

    QFile::remove(DesktopLauncher());
    // Read again after the launcher was removed, so that this run starts from what is on disk now.
    PreviousInstall = GetPreviousInstall("Reactorium 1986", TInstallSupport::ThisUser);
    runAllSteps();
    EXPECT_FALSE(QFile::exists(DesktopLauncher())) << "none was there";
}

TEST_F(Engine, AFileInTheWayFailsThePreparation)
{
    QDir().mkpath(TestSupport::HermeticRoot() + "/games");
    // Without its trailing slash the path can name a plain file, which then blocks the folder of
    // the same name.
    const QString path = ExcludeTrailingSlash(AppInfo.InstallPath);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    runAllSteps();
    EXPECT_EQ(InstallError, "FINAL_NOT_FOUND") << "step 5 still checks, and its code is the last";
    EXPECT_TRUE(QFileInfo(path).isFile()) << "a file is not a folder to delete";
    EXPECT_FALSE(QFile::exists(UserLauncher())) << "steps 2 to 4 did nothing";
}

TEST_F(Engine, AMissingOrUnreadablePayloadStopsAfterExportWithTheFolderEmpty)
{
    for (const auto* resources : {FPackages->NoPayload.get(), FPackages->CutPayload.get()}) {
        // Called by hand to give each payload a fresh start. SetUp puts the good package back, so
        // the resources under test have to be set after it.
        TearDown();
        SetUp();
        SetPackageResources(resources);
        runAllSteps();
        // Both fail in the export step: the cut payload exists as a resource, yet it is turned
        // down before anything is unpacked.
        EXPECT_EQ(InstallError, "SAVE_INSTALLDIR") << qPrintable(resources->path());
        EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
        EXPECT_EQ(TestSupport::FilesBelow(AppInfo.InstallPath), QStringList{"Uninstall.manifest"});
        EXPECT_FALSE(QFile::exists(UserLauncher()));
        EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
        EXPECT_EQ(InstallExitCode(), 2);
    }
}

TEST_F(Engine, ExtractWithoutAnExportedPayloadFails)
{
    InstallStep(1);
    // Step 2 is left out, so no payload lies in the work folder and the error has to be the one of
    // step 3 itself.
    InstallStep(3);
    EXPECT_EQ(InstallError, "UNZIP_INSTALLDIR");
    EXPECT_EQ(TestSupport::FilesBelow(AppInfo.InstallPath), QStringList{"Uninstall.manifest"});
}

TEST_F(Engine, AnEmptyPayloadFailsTheExtraction)
{
    SetPackageResources(FPackages->EmptyPayload.get());
    runAllSteps();
    // The zero-byte payload gets through the export and fails only when unpacked, so its code
    // differs from that of the cut one.
    EXPECT_EQ(InstallError, "UNZIP_INSTALLDIR");
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
    EXPECT_FALSE(QFile::exists(UserLauncher()));
}

TEST_F(Engine, TheWriteStepEndsAtItsFirstFailure)
{
    InstallStep(1);
    InstallStep(2);
    InstallStep(3);
    // A folder where the uninstaller goes: it cannot be written.
    QDir().mkpath(AppInfo.InstallPath + "Uninstall/inside");
    InstallStep(4);
    EXPECT_EQ(InstallError, "EXTRACT_UNINSTALLER");
    EXPECT_FALSE(QFile::exists(UserLauncher())) << "no launcher offers an uninstaller that is not there";
    EXPECT_FALSE(QFile::exists(DesktopLauncher()));
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
    // The full list is written only after the uninstaller. As that failed, the manifest from step
    // 1 is still there and marks the folder as ours.
    EXPECT_EQ(ReadInstallManifest(AppInfo.InstallPath), QList<TManifestEntry>()) << "only the first step's";
}

TEST_F(Engine, TheRecordIsWrittenWholeOrNotAtAll)
{
    const QString hive = Registry::hiveFileName(RegistryHive::CurrentUser);
    Registry(RegistryHive::CurrentUser).createKey("Software\\Tarvel Software"); // the hive file exists
    // One value in the record fails, so the key and the values written before it must be rolled
    // back with it.
    failWritesOf(hive, "NoRepair");
    runAllSteps();
    stopFailingWrites(hive);
    EXPECT_EQ(InstallError, "CREATE_REGISTRY");
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser)) << "neither the key nor the values before the fault";
    EXPECT_FALSE(QFile::exists(UserLauncher())) << "no launcher for an install without its record";

    InstallError.clear();
    runAllSteps();
    EXPECT_EQ(InstallError, "");
    // The number of values in a complete record; it has to change with the record's contents.
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(UninstallKeyPath("Reactorium 1986")).valueNames().size(), 12);
}

TEST_F(Engine, TheCheckFindsEveryFileOfTheManifestOrWithdrawsTheRecord)
{
    // The order matters, because the folder is not cleared between cases. After the first two the
    // manifest is still there, so step 1 may replace the folder. The case that removes the
    // manifest must stay last: step 1 would refuse the folder after it.
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
    } cases[] = {
        {"a file missing", [](const QString& folder) { QFile::remove(folder + "Assets/Audio/beep.mp3"); }},
        {"a file cut short", [](const QString& folder) { QFile::resize(folder + "libtavaudio.so", 100); }},
        {"the manifest missing", [](const QString& folder) { QFile::remove(folder + "Uninstall.manifest"); }},
    };
    for (const auto& c : cases) {
        InstallError.clear();
        // Stops before the check, so the damage falls between writing and checking.
        for (int step = 1; step <= 4; ++step)
            InstallStep(step);
        // Shows that the record was there after step 4, so its absence later is the work of step
        // 5.
        ASSERT_TRUE(recordExists(RegistryHive::CurrentUser)) << c.name;
        c.damage(AppInfo.InstallPath);
        InstallStep(5);
        EXPECT_EQ(InstallError, "FINAL_NOT_FOUND") << c.name;
        EXPECT_FALSE(recordExists(RegistryHive::CurrentUser)) << c.name;
    }
}

TEST_F(Engine, BypassesLeaveOutTheUninstallerAndTheRecord)
{
    AppInfo.EnableUninstaller = false;
    runAllSteps();
    ASSERT_EQ(InstallError, "");
    EXPECT_FALSE(QFile::exists(AppInfo.InstallPath + "Uninstall"));
    EXPECT_FALSE(ReadDesktopGroup(UserLauncher()).contains("Actions")) << "nothing to offer";
    // The record is still written, but with the install folder in place of an uninstaller.
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(UninstallKeyPath("Reactorium 1986")).readText("UninstallString"),
              AppInfo.InstallPath);

    TearDown();
    SetUp();
    AppInfo.EnableRegistry = false;
    runAllSteps();
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Uninstall"));
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
    EXPECT_EQ(InstallExitCode(), 0);
}

TEST_F(Engine, ShortcutChoices)
{
    // The first row asks for both launchers but allows none: the permission overrides the two
    // choices.
    const struct {
        const char* name;
        bool allow;
        bool startMenu;
        bool desktop;
    } cases[] = {
        {"none allowed", false, true, true},
        {"start menu only", true, true, false},
        {"desktop only", true, false, true},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        AppInfo.AllowCreateShortcut = c.allow;
        AppInfo.CreateStartMenu = c.startMenu;
        AppInfo.CreateDesktop = c.desktop;
        runAllSteps();
        EXPECT_EQ(InstallError, "") << c.name;
        EXPECT_EQ(QFile::exists(UserLauncher()), c.allow && c.startMenu) << c.name;
        EXPECT_EQ(QFile::exists(DesktopLauncher()), c.allow && c.desktop) << c.name;
    }
}

TEST_F(Engine, AnAllUsersInstallUsesTheMachinesFoldersAndRoot)
{
    AppInfo.InstallPick = TInstallPick::AllUser;
    // Choosing all users does not move the path by itself; FetchInstallPath would do it, and here
    // it is copied by hand.
    AppInfo.InstallPath = AppInfo.InstallPathAll;
    runAllSteps();
    ASSERT_EQ(InstallError, "");
    EXPECT_TRUE(AppInfo.InstallPath.startsWith(Platform::MachinePrefix() + "/opt/"));
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium"));
    const QString launcher = Platform::MachineApplicationsFolder() + "/Reactorium 1986.desktop";
    EXPECT_TRUE(QFile::exists(launcher));
    EXPECT_EQ(TestSupport::ValidateDesktopEntry(launcher), "");
    EXPECT_FALSE(QFile::exists(DesktopLauncher())) << "there is no desktop shared by all users";
    EXPECT_TRUE(recordExists(RegistryHive::LocalMachine));
    EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
    QDir(ExcludeTrailingSlash(AppInfo.InstallPath)).removeRecursively();
}

TEST_F(Engine, FailedStepsSkipTheRestButTheCheck)
{
    // An error from before the first step. Steps 1 to 4 respect it, so no folder is made, and step
    // 5 replaces the code because the folder is missing.
    InstallError = "SAVE_INSTALLDIR";
    runAllSteps();
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath)) << "steps 1 to 4 did nothing";
    EXPECT_EQ(InstallError, "FINAL_NOT_FOUND");

    InstallError.clear();
    AppInfo.InstallPath.clear();
    runAllSteps();
    EXPECT_EQ(InstallError, "UNZIP_INSTALLDIR") << "no folder to unpack into";
    // Numbers outside 1 to 5 must simply be ignored. Nothing is compared; the calls only have to
    // return.
    InstallStep(0);
    InstallStep(6);
}

TEST(Fonts, FontFamilyInstalledAsksFontconfig)
{
    EXPECT_FALSE(Platform::FontFamilyInstalled("No Such Family, Really-Not"));
    // The positive half runs only where this font is installed, as a test cannot count on it.
    if (QFile::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) {
        EXPECT_TRUE(Platform::FontFamilyInstalled("DejaVu Sans"));
    }
}

TEST_F(Engine, InstallsAFontOnceUnderItsRegistryName)
{
    // Any font resource serves; the installer carries only its icon font.
    const QString folder = TestSupport::HermeticRoot() + "/packages";
    const QString packed = folder + "/Setup-font";
    QProcess packer;
    // A picture stands in for the font and /bin/true for the program: the install copies the bytes
    // without needing a real font. The resource is packed as FONT_TEST and asked for as font_test,
    // so lookup ignores case.
    packer.start(QStringLiteral(TAV_TOOLS_DIR) + "/tav_rcembed",
                 {packed, "/bin/true", "FONT_TEST=" + QStringLiteral(TAV_SOURCE_DIR) + "/resources/wizard/applogo.png"});
    ASSERT_TRUE(packer.waitForFinished());
    Platform::ResourceFile resources(packed);
    SetPackageResources(&resources);

    const QString fontKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    const QString installed = Platform::UserFontsFolder() + "/TestFont.ttf";
    // The last argument chooses the place: false for this user, true for the whole machine.
    EXPECT_TRUE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_TRUE(QFile::exists(installed));
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(fontKey).readText("Test Font (TrueType)"), "TestFont.ttf");
    EXPECT_TRUE(TestSupport::FilesBelow(WorkFolder).isEmpty()) << "the exported copy is gone";

    // Present already (file or value): nothing is written.
    Registry(RegistryHive::CurrentUser).createKey(fontKey).deleteValue("Test Font (TrueType)");
    // The file is there and the value is gone. One of the two is enough to count as installed, and
    // the missing value is not repaired.
    EXPECT_FALSE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(fontKey).valueExists("Test Font (TrueType)"));
    // The reverse case: the value without the file also counts as installed.
    QFile::remove(installed);
    Registry(RegistryHive::CurrentUser).createKey(fontKey).writeText("Test Font (TrueType)", "TestFont.ttf");
    EXPECT_FALSE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_FALSE(QFile::exists(installed));

    // The user's value is still there, but it does not stop an install for the machine.
    EXPECT_TRUE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", true));
    EXPECT_TRUE(QFile::exists(Platform::MachineFontsFolder() + "/TestFont.ttf"));
    EXPECT_TRUE(Registry(RegistryHive::LocalMachine).openKey(fontKey).valueExists("Test Font (TrueType)"));

    // Whatever stands at a name in the temporary folder is no export of ours.
    TestSupport::WriteFile(Platform::PrivateTempFolder() + "/no_such_font_install.ttf", "someone else's file");
    // The planted file must not pass for an exported font: without a resource the call fails and
    // writes neither file nor value.
    EXPECT_FALSE(InstallFontResource("no_such_font", "X.ttf", "X (TrueType)", false)) << "no resource";
    EXPECT_FALSE(QFile::exists(Platform::UserFontsFolder() + "/X.ttf"));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(fontKey).valueExists("X (TrueType)"));
    QFile::remove(Platform::PrivateTempFolder() + "/no_such_font_install.ttf");
}

TEST_F(Engine, TheIconFontIsInstalledOnceAndSkippedWhenPresent)
{
    // PackSetup embeds the icon font under the same condition, so without the file there would be
    // nothing to install.
    if (!QFile::exists(QStringLiteral(TAV_SOURCE_DIR) + "/resources/fonts/SegoeIcons.ttf"))
        GTEST_SKIP() << "the icon font is not in the source tree yet";
    const QString font = Platform::UserFontsFolder() + "/SegoeIcons.ttf";
    const QString fontKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    // Start without it, whatever earlier installs in this home did.
    QFile::remove(font);
    Registry(RegistryHive::CurrentUser).createKey(fontKey).deleteValue("Segoe Fluent Icons (TrueType)");
    // Fontconfig may still know the deleted font, which would make the engine skip it, so its
    // cache is renewed first.
    Platform::RefreshFontCache(Platform::UserFontsFolder());
    ASSERT_FALSE(Platform::FontFamilyInstalled("Segoe Fluent Icons"));

    runAllSteps();
    ASSERT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(font));
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(fontKey).readText("Segoe Fluent Icons (TrueType)"),
              "SegoeIcons.ttf");
    EXPECT_TRUE(Platform::FontFamilyInstalled("Segoe Fluent Icons"));

    // Known to the system now: a second install writes nothing font-related.
    Registry(RegistryHive::CurrentUser).createKey(fontKey).deleteValue("Segoe Fluent Icons (TrueType)");
    // The font is still known, so the deleted value must not come back. If it did, the font would
    // have been installed a second time.
    runAllSteps();
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(fontKey).valueExists("Segoe Fluent Icons (TrueType)"));
}

// ---- The installing page's timer drive ----

namespace {

// Puts all three kinds of call into one list, so a test can check their order as well as their
// number.
class RecordingSink : public TInstallProgressSink {
public:
    void InstallWaiting() override { Events << "waiting"; }
    void InstallProgress(int percent) override { Events << QString::number(percent); }
    void InstallFinished() override { Events << "finished"; }
    QStringList Events;
};

} // namespace

TEST_F(Engine, TheDriveRunsOneStepPerTickAndFinishesOnTheSixth)
{
    RecordingSink sink;
    // The drive works through a pointer to the sink, so the sink is declared first and outlives
    // it.
    TInstallDrive drive(&sink);
    for (int tick = 1; tick <= 6; ++tick) {
        drive.Tick();
        EXPECT_EQ(drive.Counter(), tick);
        if (tick == 1)
            EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir()) << "step 1 ran on the first tick";
        if (tick == 3)
            EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium")) << "step 3 ran on the third tick";
    }
    // Each tick reports the steps done before it, 20 percent apiece, and then runs its own: tick 1
    // gives 0 and tick 5 gives 80. Tick 6 finds no step left and reports 100 and the end, hence
    // seven events from six ticks.
    EXPECT_EQ(sink.Events, (QStringList{"0", "20", "40", "60", "80", "100", "finished"}));
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(UserLauncher()));
}

TEST_F(Engine, TheDriveFinishesOnTheTickAfterAFailure)
{
    SetPackageResources(FPackages->NoPayload.get());
    RecordingSink sink;
    TInstallDrive drive(&sink);
    for (int tick = 1; tick <= 3; ++tick)
        drive.Tick();
    // Step 2 fails on the second tick, after 20 was reported. The third tick still reports 40,
    // then finishes instead of running step 3.
    EXPECT_EQ(sink.Events, (QStringList{"0", "20", "40", "finished"}));
    EXPECT_EQ(InstallError, "SAVE_INSTALLDIR");
}

TEST_F(Engine, TheDriveWaitsWhileTheGameRuns)
{
    // A copy of sleep under a name of its own plays the game. The name is what the drive looks
    // for, and the 30 seconds only have to outlast two ticks.
    const QString game = TestSupport::HermeticRoot() + "/TavDriveGame";
    QFile::copy("/bin/sleep", game);
    AppInfo.TerminateProcesses = {"TavDriveGame"};
    QProcess running;
    running.start(game, {"30"});
    ASSERT_TRUE(running.waitForStarted());

    RecordingSink sink;
    TInstallDrive drive(&sink);
    drive.Tick();
    drive.Tick();
    // Waiting ticks do not count, so the install later starts at step 1 and not in the middle.
    EXPECT_EQ(drive.Counter(), 0);
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath)) << "no step ran";
    running.kill();
    // Waits until the process is really gone; otherwise the next tick could still find it and
    // report waiting a third time.
    running.waitForFinished();
    drive.Tick();
    EXPECT_EQ(sink.Events, (QStringList{"waiting", "waiting", "0"}));
    EXPECT_EQ(drive.Counter(), 1);
}
