/*
 * Checks how Setup fills its package record, works out paths from it and reads its command line,
 * all without installing anything. The arguments are shared by the whole process, so the tests
 * replace them through a scope object and give them back at its end. Tests of defaults set the
 * arguments first and call SetDefaults after, because the bypass switches are read there. The path
 * tests fill a record by hand instead, and the uninstall record is checked before and after the
 * program file exists on disk.
 */
#include "setup/InstallerConfig.h"

#include "platform/Folders.h"
#include "setup/SetupMain.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "util/Tav.CommandLine.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace Setup;

namespace {

// Holds replaced arguments for one scope. The destructor resets them even when a failed ASSERT
// leaves the test early, so the next test does not inherit them.
class CommandLine {
public:
    explicit CommandLine(const QStringList& arguments) { SetCommandLineArguments(arguments); }
    ~CommandLine() { ResetCommandLineArguments(); }
};

} // namespace

TEST(PackageDefaults, FillTheRecordForThisPackage)
{
    // An empty list keeps the switches given to the test program itself from changing the
    // defaults.
    CommandLine none({});
    TAppInfo info;
    // Set beforehand to show that SetDefaults does not touch the chosen folder; callers have to
    // pick it themselves, as FetchInstallPath does.
    info.InstallPath = "/kept/as/it/was/";
    SetDefaults(info);

    // The game's own save folder, not one fixed user's.
    EXPECT_EQ(info.AppDataPath, Platform::UserDataHome() + "/Tarvel Software/Reactorium/");
    EXPECT_EQ(info.InstallPathAll, Platform::ProgramFilesFolder() + "/Tarvel Software/Reactorium 1986/");
    EXPECT_EQ(info.InstallPathUser, Platform::UserDataHome() + "/Tarvel Software/Reactorium 1986/");
    EXPECT_EQ(info.InstallPath, "/kept/as/it/was/");
    EXPECT_EQ(info.TerminateProcesses, QStringList{"Reactorium"});
    EXPECT_EQ(info.InstallSupport, TInstallSupport::ThisUser);
    EXPECT_EQ(info.InstallPick, TInstallPick::User);
    EXPECT_TRUE(info.AllowCreateShortcut);
    EXPECT_TRUE(info.AllowCustomPath);
    EXPECT_TRUE(info.EnableUninstaller);
    EXPECT_TRUE(info.EnableRegistry);
    EXPECT_TRUE(info.HasEULA);
    EXPECT_FALSE(info.HasAppModelID());
    EXPECT_TRUE(info.CreateDesktop) << "no app registration: both shortcut choices start ticked";
    EXPECT_TRUE(info.CreateStartMenu);
    EXPECT_FALSE(info.Option1 || info.Option2 || info.Option3 || info.Extension1 || info.Extension2 || info.Extension3);
}

TEST(PackageDefaults, BypassSwitchesTurnOffUninstallerAndRecord)
{
    // A switch starts with "--" or "/-" and its case does not matter. The last row has a single
    // dash, so it is no switch and both features stay on.
    const struct {
        QStringList arguments;
        bool uninstaller;
        bool registry;
    } cases[] = {
        {{"--bypass-uninstaller"}, false, true},
        {{"--bypass-registry"}, true, false},
        {{"/-BYPASS-REGISTRY", "--bypass-uninstaller"}, false, false},
        {{"-bypass-registry"}, true, true},
    };
    for (const auto& c : cases) {
        CommandLine line(c.arguments);
        TAppInfo info;
        SetDefaults(info);
        EXPECT_EQ(info.EnableUninstaller, c.uninstaller) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(info.EnableRegistry, c.registry) << c.arguments.join(' ').toStdString();
    }
}

TEST(PackageConfig, PathsFollowTheInstallFolder)
{
    TAppInfo info;
    info.InstallPathAll = "/opt/Tarvel Software/Reactorium 1986/";
    info.InstallPathUser = "/home/a b/.local/share/Tarvel Software/Reactorium 1986/";

    info.FetchInstallPath();
    EXPECT_TRUE(info.InstallPath.isEmpty()) << "Unset changes nothing";
    // The join adds exactly one slash: an empty folder gives "/Reactorium", and the folder below,
    // which already ends in a slash, gets no second one.
    EXPECT_EQ(info.Calculate_RunURI(), "/Reactorium");
    info.InstallPick = TInstallPick::AllUser;
    info.FetchInstallPath();
    EXPECT_EQ(info.InstallPath, info.InstallPathAll);
    info.InstallPick = TInstallPick::User;
    info.FetchInstallPath();
    EXPECT_EQ(info.InstallPath, info.InstallPathUser);

    EXPECT_EQ(info.Calculate_RunURI(), "/home/a b/.local/share/Tarvel Software/Reactorium 1986/Reactorium");
    EXPECT_TRUE(info.Calculate_IconPathString().isEmpty());
    EXPECT_TRUE(info.Calculate_IconPathString_Model().isEmpty());
    // With no icon of the package's own, launchers show the program's, installed beside it.
    EXPECT_EQ(info.Calculate_LauncherIconPath(),
              "/home/a b/.local/share/Tarvel Software/Reactorium 1986/Icons/reactorium-256.png");
    info.EnableUninstaller = true;
    EXPECT_EQ(info.Calculate_UninstallString(), "/home/a b/.local/share/Tarvel Software/Reactorium 1986/Uninstall")
        << "not quoted";
    info.EnableUninstaller = false;
    // With no uninstaller to name, the string falls back to the install folder itself.
    EXPECT_EQ(info.Calculate_UninstallString(), info.InstallPath);
}

TEST(PackageConfig, TheUninstallRecordDescribesTheInstall)
{
    TAppInfo info;
    // Nothing has created this folder yet, which the empty DisplayIcon below depends on.
    info.InstallPath = TestSupport::HermeticRoot() + "/record-install/";
    info.EnableUninstaller = true;

    TUninstallRecord record = UninstallRecordOf(info);
    EXPECT_TRUE(record.DisplayIcon.isEmpty()) << "no program there yet";
    EXPECT_EQ(record.DisplayName, "Reactorium 1986");
    EXPECT_EQ(record.DisplayVersion, "1.0.0.0");
    EXPECT_EQ(record.InstallLocation, info.InstallPath);
    EXPECT_EQ(record.Publisher, "Tarvel Software");
    EXPECT_EQ(record.UninstallString, info.InstallPath + "Uninstall");
    EXPECT_TRUE(record.URLInfoAbout.startsWith("https://www.tarvelsoft.example/"));
    EXPECT_EQ(record.URLUpdateInfo, record.URLInfoAbout);
    EXPECT_TRUE(record.HelpLink.startsWith("https://www.tarvelsoft.example/"));

    // An empty file is enough, since the icon entry depends on the program being there and not on
    // what it contains.
    QDir().mkpath(info.InstallPath);
    QFile program(info.InstallPath + "Reactorium");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    EXPECT_EQ(UninstallRecordOf(info).DisplayIcon, info.InstallPath + "Reactorium");
}

TEST(CommandLine, ModeSwitches)
{
    // Silent wins over start in either order. In the last row "--silent" still counts as a switch
    // and is not swallowed as the value of "--installpath".
    const struct {
        QStringList arguments;
        TRunMode mode;
    } cases[] = {
        {{}, TRunMode::Normal},
        {{"--silent"}, TRunMode::Silent},
        {{"/-silent"}, TRunMode::Silent},
        {{"/silent"}, TRunMode::Normal},
        {{"-silent"}, TRunMode::Normal},
        {{"--SILENT"}, TRunMode::Silent},
        {{"--start"}, TRunMode::Start},
        {{"--start", "--silent"}, TRunMode::Silent},
        {{"--silent", "--start"}, TRunMode::Silent},
        {{"--installpath", "--silent"}, TRunMode::Silent},
    };
    for (const auto& c : cases) {
        CommandLine line(c.arguments);
        // Compared as int so that a failure prints readable numbers for the enum.
        EXPECT_EQ(int(CommandLineMode()), int(c.mode)) << c.arguments.join(' ').toStdString();
    }
}
