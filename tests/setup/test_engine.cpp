#include "setup/InstallEngine.h"

#include "PackageFixtures.h"
#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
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

#include <memory>

using namespace Setup;
using namespace TestPackages;
using Platform::Registry;
using Platform::RegistryHive;

namespace {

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
    Packages()
    {
        const QString folder = TestSupport::HermeticRoot() + "/packages";
        const QString zip = folder + "/game.zip";
        WriteZip(zip, {{"Reactorium", "#!/bin/sh\nexit 0\n"},
                       {"libtavaudio.so", QByteArray("\x7f" "ELF", 4) + Noise(5000, 1)},
                       {"Assets\\Audio\\beep.mp3", Noise(3000, 2)},
                       {"Assets\\Video\\cameras\\cam_1.mp4", Noise(100000, 3)}});
        FGoodError = PackSetup(folder + "/Setup-good", zip);
        FNoPayloadError = PackSetup(folder + "/Setup-no-payload", {});
        // Its directory cut off: a payload that cannot be read as a whole.
        QFile whole(zip);
        whole.open(QIODevice::ReadOnly);
        TestSupport::WriteFile(folder + "/cut.zip", whole.readAll().chopped(30));
        FCutError = PackSetup(folder + "/Setup-cut-payload", folder + "/cut.zip");
        Good = std::make_unique<Platform::ResourceFile>(folder + "/Setup-good");
        NoPayload = std::make_unique<Platform::ResourceFile>(folder + "/Setup-no-payload");
        CutPayload = std::make_unique<Platform::ResourceFile>(folder + "/Setup-cut-payload");
    }
    QString errors() const { return FGoodError + FNoPayloadError + FCutError; }

    std::unique_ptr<Platform::ResourceFile> Good;
    std::unique_ptr<Platform::ResourceFile> NoPayload;
    std::unique_ptr<Platform::ResourceFile> CutPayload;

private:
    QString FGoodError;
    QString FNoPayloadError;
    QString FCutError;
};

class Engine : public testing::Test {
protected:
    static void SetUpTestSuite() { FPackages = new Packages(); }
    static void TearDownTestSuite() { delete FPackages; }

    void SetUp() override
    {
        ASSERT_EQ(FPackages->errors(), "");
        SetPackageResources(FPackages->Good.get());
        SetCommandLineArguments({});
        AppInfo = TAppInfo();
        SetDefaults(AppInfo);
        AppInfo.InstallPath = TestSupport::HermeticRoot() + "/games/Reactorium 1986/";
        // Games named "Reactorium" may run anywhere on this machine (other
        // tests start some); the drive must not wait for them.
        AppInfo.TerminateProcesses = {"TavEngineTestGame"};
        WorkFolder = TestSupport::HermeticRoot() + "/work/";
        QDir().mkpath(WorkFolder);
        InstallError.clear();
        FinishAction = FinishNothing;
    }

    void TearDown() override
    {
        SetPackageResources(nullptr);
        ResetCommandLineArguments();
        QDir(TestSupport::HermeticRoot() + "/games").removeRecursively();
        QFile::remove(UserLauncher());
        QFile::remove(DesktopLauncher());
        QFile::remove(Platform::MachineApplicationsFolder() + "/Reactorium 1986.desktop");
        Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath("Reactorium 1986"));
        Registry(RegistryHive::LocalMachine).deleteKey(UninstallKeyPath("Reactorium 1986"));
    }

    static void runAllSteps()
    {
        for (int step = 1; step <= InstallStepCount; ++step)
            InstallStep(step);
    }

    static Packages* FPackages;
};

Packages* Engine::FPackages = nullptr;

} // namespace

TEST_F(Engine, InstallsThePackageLaunchersUninstallerAndRecord)
{
    runAllSteps();
    ASSERT_EQ(InstallError, "");

    const QString folder = AppInfo.InstallPath;
    EXPECT_EQ(TestSupport::FilesBelow(folder),
              (QStringList{"Assets/Audio/beep.mp3", "Assets/Video/cameras/cam_1.mp4", "Reactorium", "Uninstall",
                           "libtavaudio.so"}));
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
        EXPECT_EQ(DesktopSplitExec(entry.value("Exec")), QStringList{folder + "Reactorium"});
        EXPECT_EQ(entry.value("Path"), folder);
    }
    EXPECT_EQ(ReadDesktopGroup(UserLauncher()).value("Actions"), "Uninstall;");
    EXPECT_EQ(DesktopSplitExec(ReadDesktopGroup(UserLauncher(), "Desktop Action Uninstall").value("Exec")),
              QStringList{folder + "Uninstall"});
    EXPECT_FALSE(ReadDesktopGroup(DesktopLauncher()).contains("Actions"));

    const auto record = Registry(RegistryHive::CurrentUser).openKey(UninstallKeyPath("Reactorium 1986"));
    ASSERT_TRUE(record.isOpen());
    EXPECT_EQ(record.readText("InstallLocation"), folder);
    EXPECT_EQ(record.readText("UninstallString"), folder + "Uninstall");
    EXPECT_EQ(record.readText("DisplayIcon"), folder + "Reactorium");
    EXPECT_EQ(record.readNumber("EstimatedSize"), EstimatedSize(folder));
    EXPECT_GT(*record.readNumber("EstimatedSize"), 100u);
    EXPECT_FALSE(recordExists(RegistryHive::LocalMachine));
}

TEST_F(Engine, ReplacesAnExistingFolderWhole)
{
    QDir().mkpath(AppInfo.InstallPath + "old/deep");
    QFile stray(AppInfo.InstallPath + "old/deep/stray.sav");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    InstallStep(1);
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
    EXPECT_TRUE(TestSupport::FilesBelow(AppInfo.InstallPath).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath + "old"));
}

TEST_F(Engine, NeverDeletesTheUsersOrTheSystemsOwnFolders)
{
    const QString folders[] = {
        Platform::HomeFolder(),
        Platform::UserDataHome(),
        Platform::UserConfigHome(),
        Platform::PrivateTempFolder(),
        Platform::UserDesktopFolder(),
        Platform::ProgramFilesFolder(),
        TestSupport::HermeticRoot(), // holds the home
    };
    for (const QString& folder : folders) {
        QDir().mkpath(folder);
        const QString sentinel = folder + "/sentinel-do-not-delete";
        QFile file(sentinel);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        InstallError.clear();
        AppInfo.InstallPath = folder + "/";
        InstallStep(1);
        EXPECT_EQ(InstallError, "CREATE_DIR") << qPrintable(folder);
        EXPECT_TRUE(QFile::exists(sentinel)) << qPrintable(folder);
        QFile::remove(sentinel);
    }
}

TEST_F(Engine, AFileInTheWayFailsThePreparation)
{
    QDir().mkpath(TestSupport::HermeticRoot() + "/games");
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
        TearDown();
        SetUp();
        SetPackageResources(resources);
        runAllSteps();
        EXPECT_EQ(InstallError, "SAVE_INSTALLDIR") << qPrintable(resources->path());
        EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
        EXPECT_TRUE(TestSupport::FilesBelow(AppInfo.InstallPath).isEmpty());
        EXPECT_FALSE(QFile::exists(UserLauncher()));
        EXPECT_FALSE(recordExists(RegistryHive::CurrentUser));
        EXPECT_EQ(InstallExitCode(), 2);
    }
}

TEST_F(Engine, ExtractWithoutAnExportedPayloadFails)
{
    InstallStep(1);
    InstallStep(3);
    EXPECT_EQ(InstallError, "UNZIP_INSTALLDIR");
    EXPECT_TRUE(TestSupport::FilesBelow(AppInfo.InstallPath).isEmpty());
}

TEST_F(Engine, BypassesLeaveOutTheUninstallerAndTheRecord)
{
    AppInfo.EnableUninstaller = false;
    runAllSteps();
    ASSERT_EQ(InstallError, "");
    EXPECT_FALSE(QFile::exists(AppInfo.InstallPath + "Uninstall"));
    EXPECT_FALSE(ReadDesktopGroup(UserLauncher()).contains("Actions")) << "nothing to offer";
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
    InstallError = "SAVE_INSTALLDIR";
    runAllSteps();
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath)) << "steps 1 to 4 did nothing";
    EXPECT_EQ(InstallError, "FINAL_NOT_FOUND");

    InstallError.clear();
    AppInfo.InstallPath.clear();
    runAllSteps();
    EXPECT_EQ(InstallError, "UNZIP_INSTALLDIR") << "no folder to unpack into";
    InstallStep(0);
    InstallStep(6);
}

TEST(Fonts, FontFamilyInstalledAsksFontconfig)
{
    EXPECT_FALSE(Platform::FontFamilyInstalled("No Such Family, Really-Not"));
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
    packer.start(QStringLiteral(TAV_TOOLS_DIR) + "/tav_rcembed",
                 {packed, "/bin/true", "FONT_TEST=" + QStringLiteral(TAV_SOURCE_DIR) + "/resources/wizard/applogo.png"});
    ASSERT_TRUE(packer.waitForFinished());
    Platform::ResourceFile resources(packed);
    SetPackageResources(&resources);

    const QString fontKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    const QString installed = Platform::UserFontsFolder() + "/TestFont.ttf";
    EXPECT_TRUE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_TRUE(QFile::exists(installed));
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(fontKey).readText("Test Font (TrueType)"), "TestFont.ttf");
    EXPECT_FALSE(QFile::exists(Platform::PrivateTempFolder() + "/font_test_install.ttf"));

    // Present already (file or value): nothing is written.
    Registry(RegistryHive::CurrentUser).createKey(fontKey).deleteValue("Test Font (TrueType)");
    EXPECT_FALSE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(fontKey).valueExists("Test Font (TrueType)"));
    QFile::remove(installed);
    Registry(RegistryHive::CurrentUser).createKey(fontKey).writeText("Test Font (TrueType)", "TestFont.ttf");
    EXPECT_FALSE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", false));
    EXPECT_FALSE(QFile::exists(installed));

    EXPECT_TRUE(InstallFontResource("font_test", "TestFont.ttf", "Test Font (TrueType)", true));
    EXPECT_TRUE(QFile::exists(Platform::MachineFontsFolder() + "/TestFont.ttf"));
    EXPECT_TRUE(Registry(RegistryHive::LocalMachine).openKey(fontKey).valueExists("Test Font (TrueType)"));

    EXPECT_FALSE(InstallFontResource("no_such_font", "X.ttf", "X (TrueType)", false)) << "no resource";
    EXPECT_FALSE(QFile::exists(Platform::UserFontsFolder() + "/X.ttf"));
}

TEST_F(Engine, TheIconFontIsInstalledOnceAndSkippedWhenPresent)
{
    if (!QFile::exists(QStringLiteral(TAV_SOURCE_DIR) + "/resources/fonts/SegoeIcons.ttf"))
        GTEST_SKIP() << "the icon font is not in the source tree yet";
    const QString font = Platform::UserFontsFolder() + "/SegoeIcons.ttf";
    const QString fontKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    // Start without it, whatever earlier installs in this home did.
    QFile::remove(font);
    Registry(RegistryHive::CurrentUser).createKey(fontKey).deleteValue("Segoe Fluent Icons (TrueType)");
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
    runAllSteps();
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(fontKey).valueExists("Segoe Fluent Icons (TrueType)"));
}

// ---- The installing page's timer drive ----

namespace {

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
    TInstallDrive drive(&sink);
    for (int tick = 1; tick <= 6; ++tick) {
        drive.Tick();
        EXPECT_EQ(drive.Counter(), tick);
        if (tick == 1)
            EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir()) << "step 1 ran on the first tick";
        if (tick == 3)
            EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium")) << "step 3 ran on the third tick";
    }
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
    EXPECT_EQ(sink.Events, (QStringList{"0", "20", "40", "finished"}));
    EXPECT_EQ(InstallError, "SAVE_INSTALLDIR");
}

TEST_F(Engine, TheDriveWaitsWhileTheGameRuns)
{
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
    EXPECT_EQ(drive.Counter(), 0);
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath)) << "no step ran";
    running.kill();
    running.waitForFinished();
    drive.Tick();
    EXPECT_EQ(sink.Events, (QStringList{"waiting", "waiting", "0"}));
    EXPECT_EQ(drive.Counter(), 1);
}
