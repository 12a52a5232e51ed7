// Setup's wizard window driven with the mouse, in the hermetic home: the
// page flow of an install, its dialogs answered through the real dialog
// buttons, the processes page with a running game, the error page, the
// slide, the language menu and the package information window. Offscreen by
// default; ClickThrough also runs on X11 with and without a window manager,
// on Wayland and at 200 % (tests/support/run-in-session.sh). Pictures of
// every page go to build/test-output/setup_wizard/<session>/.

#include "PackageFixtures.h"
#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Edit.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Memo.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.RadioButton.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "setup/InstallEngine.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/SetupWizard.h"
#include "setup/UIFormMain.h"
#include "setup/UIFormPackage.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/WindowDriving.h"
#include "support/SetupWizardState.h"
#include "support/WizardDriving.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Paths.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <memory>
#include <optional>

#include <sys/resource.h>

using namespace Setup;
using namespace TestPackages;
using namespace TestSupport;
using Platform::Registry;
using Platform::RegistryHive;

namespace {

// The installers the tests drive: one with a small game package, one
// without any (its install fails in the export step).
struct Installers {
    Installers()
    {
        const QString folder = HermeticRoot() + "/packages";
        // The game notes beside itself that it was started.
        WriteZip(folder + "/game.zip", {{"Reactorium", "#!/bin/sh\n: > \"$0.started\"\n"},
                                        {"Assets\\Audio\\beep.mp3", Noise(3000, 7)}});
        Errors = PackSetup(folder + "/Setup-good", folder + "/game.zip") + PackSetup(folder + "/Setup-empty", {})
            + PackSetup(folder + "/Setup-unlicensed", folder + "/game.zip", false);
        Good = std::make_unique<Platform::ResourceFile>(folder + "/Setup-good");
        Empty = std::make_unique<Platform::ResourceFile>(folder + "/Setup-empty");
        Unlicensed = std::make_unique<Platform::ResourceFile>(folder + "/Setup-unlicensed");
    }
    QString Errors;
    std::unique_ptr<Platform::ResourceFile> Good;
    std::unique_ptr<Platform::ResourceFile> Empty;
    std::unique_ptr<Platform::ResourceFile> Unlicensed; // the game without its licence
};

Installers* gInstallers = nullptr;

// The program the tests' installs wait for. Not the game's own name: copies
// of the game that other test runs on this machine start must neither hold
// these tests up nor be ended by them.
const QString GameName = QStringLiteral("ReactoriumWiz");

class Wizard : public WizardTest<TFormMain, &ShowWizard> {
protected:
    static void SetUpTestSuite()
    {
        // The windows come and go; only the exit procedure ends a run here.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gInstallers = new Installers();
        LoadWizardIconFont();
    }
    static void TearDownTestSuite() { delete std::exchange(gInstallers, nullptr); }

    void SetUp() override
    {
        ASSERT_EQ(gInstallers->Errors, "");
        SetPackageResources(gInstallers->Good.get());
        UseProgramLanguage(*gInstallers->Good, ISO_en);
        UseTheme(false);
        ResetSetupWizardState(GameName);
    }

    void TearDown() override
    {
        delete FForm.data();
        ClearQuitRequest();
        QFile::remove(Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop");
        QFile::remove(Platform::UserDesktopFolder() + "/Reactorium 1986.desktop");
        QDir(ExcludeTrailingSlash(AppInfo.InstallPathUser)).removeRecursively();
        QDir(HermeticRoot() + "/games").removeRecursively();
        Registry(RegistryHive::CurrentUser).deleteKey(UninstallKeyPath(AppName));
        SetPackageResources(nullptr);
        ResetCommandLineArguments();
    }

    FXButton* previous() const { return get<FXButton>("Navigation_Previous"); }
    void typeFolder(const QString& folder)
    {
        QLineEdit* editor = get<FXEdit>("Option_SetPath")->Editor();
        editor->selectAll();
        QTest::keyClicks(editor, folder);
    }
    QString folderTyped() const { return get<FXEdit>("Option_SetPath")->Text(); }
};

// Runs first: the exit procedure, once started, stays started for the process.
TEST_F(Wizard, ClosingTheWindowEndsTheProgramWithTheExitCodeOfTheRun)
{
    if (ProgramClosing())
        GTEST_SKIP() << "an earlier test has started the exit procedure";
    open();
    InstallError = "CREATE_DIR";
    // The system close button: the exit procedure ends the event loop with code 2.
    QTimer::singleShot(0, FForm.data(), [this] { FForm->close(); });
    EXPECT_EQ(RunEventLoop(), 2);
    EXPECT_TRUE(ProgramClosing());
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
}

TEST_F(Wizard, InstallsThroughEveryPageIntoTheHome)
{
    // Setup's window turns the error dialog's "Halt" off.
    ThemeManager()->SetExceptionDisplayHalt(true);
    open();
    EXPECT_FALSE(ThemeManager()->ExceptionDisplayHalt());
    EXPECT_EQ(FForm->windowTitle(), "Reactorium 1986 Installer");
    EXPECT_EQ(FForm->size(), QSize(734, 436));
    EXPECT_EQ(CurrentPage, PageWelcome);
    EXPECT_EQ(get<FXTextBox>("Program_Title")->Text(), "Welcome to the Reactorium 1986 installer");
    EXPECT_TRUE(get<FXTextBox>("Program_Install_Description")->Text().contains("help you install Reactorium 1986"));
    EXPECT_FALSE(get<QWidget>("Installer_NewUpdate")->isVisibleTo(FForm));
    EXPECT_FALSE(previous()->isVisible());
    EXPECT_TRUE(get<FXButton>("FXButton2")->isVisible());
    EXPECT_EQ(next()->Text(), "Next");

    // Nothing runs, so the licence follows the welcome page.
    press(next());
    ASSERT_EQ(CurrentPage, PageLicense);
    EXPECT_TRUE(get<FXMemo>("EULA")->Text().startsWith("REACTORIUM 1986"));
    EXPECT_FALSE(get<FXButton>("FXButton2")->isVisible());
    Click(get<FXRadioButton>("License_Disagree"));
    EXPECT_TRUE(nextAnswering("Ok").contains("Please accept the license agreement"));
    EXPECT_EQ(CurrentPage, PageLicense);
    Click(get<FXRadioButton>("License_Agree"));
    EXPECT_FALSE(get<FXRadioButton>("License_Disagree")->Checked());
    press(next());
    ASSERT_EQ(CurrentPage, PageSettings);
    EXPECT_EQ(folderTyped(), AppInfo.InstallPathUser);
    EXPECT_TRUE(get<FXCheckBox>("Create_Desktop")->Checked());
    EXPECT_TRUE(get<FXCheckBox>("Create_StartMenu")->Checked());

    // An existing folder: Cancel stays, Yes adds the product's folder inside it.
    const QString games = HermeticRoot() + "/games";
    QDir().mkpath(games);
    typeFolder(games);
    EXPECT_TRUE(nextAnswering("Cancel").contains("Would you like to create a sub-folder for the app called \"Reactorium 1986\"?"));
    EXPECT_EQ(CurrentPage, PageSettings);
    EXPECT_EQ(folderTyped(), games);
    nextAnswering("Yes");
    EXPECT_EQ(CurrentPage, PageSettings);
    EXPECT_EQ(folderTyped(), games + "/Reactorium 1986");
    Click(get<FXCheckBox>("Create_Desktop"));
    press(next());
    ASSERT_EQ(CurrentPage, PageReady);
    EXPECT_EQ(AppInfo.InstallPath, games + "/Reactorium 1986/");
    EXPECT_FALSE(AppInfo.CreateDesktop);
    EXPECT_EQ(next()->Text(), "Install");

    // Back on the settings page the folder exists now: No keeps it (the install replaces it).
    press(previous());
    ASSERT_EQ(CurrentPage, PageSettings);
    EXPECT_FALSE(get<FXCheckBox>("Create_Desktop")->Checked());
    QDir().mkpath(games + "/Reactorium 1986/old");
    nextAnswering("No");
    ASSERT_EQ(CurrentPage, PageReady);
    EXPECT_EQ(AppInfo.InstallPath, games + "/Reactorium 1986/");

    press(next());
    EXPECT_EQ(CurrentPage, PageInstalling);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(previous()->isVisible());
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }));
    settle();
    EXPECT_EQ(InstallError, "");
    EXPECT_EQ(get<FXProgress>("Install_Progress")->Value(), 100);
    EXPECT_TRUE(QFile::exists(games + "/Reactorium 1986/Reactorium"));
    EXPECT_FALSE(QFile::exists(games + "/Reactorium 1986/old"));
    EXPECT_TRUE(QFile::exists(Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop"));
    EXPECT_FALSE(QFile::exists(Platform::UserDesktopFolder() + "/Reactorium 1986.desktop"));
    EXPECT_TRUE(get<FXButton>("Navigation_Run")->isVisible());
    EXPECT_EQ(next()->Text(), "Close");

    // Close ends the program through the exit procedure.
    press(next());
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
    EXPECT_TRUE(ProgramClosing());
}

TEST_F(Wizard, RefusesFoldersItMustNotInstallInto)
{
    // The rules one by one; a missing parent folder is created on the way.
    const QString root = HermeticRoot();
    const QString programs = ExpandPath("%PROGRAMFILES%");
    struct Row {
        const char* name;
        QString typed;
        bool admin;
        QString refusal;
    } rows[] = {
        {"empty", "", false, "cantinstall_txt_invalid"},
        {"relative", "games/Reactorium", false, "cantinstall_txt_invalid"},
        {"parent cannot be made", "/proc/none/Reactorium", false, "cantinstall_txt_invalid"},
        {"new parent", root + "/games/deep/Reactorium/", false, ""},
        {"program files without rights", programs + "/Tarvel Software/Reactorium 1986", false, "cantinstall_txt_adminrequired"},
        {"program files as administrator", programs + "/Tarvel Software/Reactorium 1986", true, ""},
        {"a name that only begins alike", programs + "-games/Reactorium", false, ""},
        {"system folder", ExpandPath("%SYSTEMROOT%") + "/games/Reactorium", true, "cantinstall_txt_windowswillnotlikethat"},
        {"the home", QDir::homePath(), false, "cantinstall_txt_windowswillnotlikethat"},
        {"a folder holding the home", QDir::homePath() + "/..", false, "cantinstall_txt_windowswillnotlikethat"},
        {"the data folder", ExcludeTrailingSlash(ExpandPath("%LOCALAPPDATA%/")), false, "cantinstall_txt_windowswillnotlikethat"},
        {"the root", "/", true, "cantinstall_txt_windowswillnotlikethat"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(InstallFolderRefusal(row.typed, row.admin), row.refusal) << row.name;
    EXPECT_TRUE(QFileInfo(root + "/games/deep").isDir());

    // Through the page: the home exists, so the folder question comes first;
    // after No the refusal keeps the page, going back as well as forward.
    StartPage = PageSettings;
    open();
    typeFolder(QDir::homePath());
    DialogAnswer replace("No");
    const QString refusal = nextAnswering("Ok");
    EXPECT_TRUE(replace.answered());
    EXPECT_TRUE(refusal.contains("You can't install this app there.")) << refusal.toStdString();
    EXPECT_EQ(CurrentPage, PageSettings);
    typeFolder("relative/folder");
    DialogAnswer back("Ok");
    press(previous());
    EXPECT_TRUE(back.said().contains("The installation path of the application is invalid.")) << back.said().toStdString();
    EXPECT_EQ(CurrentPage, PageSettings);
    EXPECT_EQ(AppInfo.InstallPath, AppInfo.InstallPathUser);
}

TEST_F(Wizard, ProcessesPageWaitsForTheGameToEnd)
{
    GameStandIn game(GameName);
    ASSERT_TRUE(game.running());
    open();
    press(next());
    ASSERT_EQ(CurrentPage, PageProcesses);
    EXPECT_EQ(get<FXStringList>("Process_Names")->Items(), QStringList{GameName});
    EXPECT_TRUE(previous()->isVisible());
    // Still running: the page stays.
    press(next());
    EXPECT_EQ(CurrentPage, PageProcesses);

    press(get<FXButton>("Navigation_Terminate"));
    ASSERT_TRUE(game.ended());
    press(next());
    EXPECT_EQ(CurrentPage, PageLicense);
    // The processes page is never revisited.
    press(previous());
    EXPECT_EQ(CurrentPage, PageWelcome);
}

TEST_F(Wizard, StartSwitchInstallsAtOnceAfterTheGameHasEnded)
{
    GameStandIn game(GameName);
    StartPage = PageInstalling;
    open();
    EXPECT_EQ(CurrentPage, PageInstalling);
    auto* title = get<FXTextBox>("FXTextBox2");
    ASSERT_TRUE(WaitFor([title] { return title->Text() == "Waiting for program to exit..."; }));
    QTest::qWait(1100);
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath));
    game.process().kill();
    game.process().waitForFinished();
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }));
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium"));
}

TEST_F(Wizard, ErrorPageShowsTheFailureAndCleansUp)
{
    SetPackageResources(gInstallers->Empty.get());
    StartPage = PageInstalling;
    open();
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageError; }));
    settle();
    EXPECT_EQ(get<FXTextBox>("ctrl_text_error")->Text(), "SAVE_INSTALLDIR");
    EXPECT_EQ(next()->Text(), "Close");
    EXPECT_FALSE(previous()->isVisible());
    // Step 1 made the folder before the export failed.
    ASSERT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
    WriteUninstallRegistry(AppInfo);

    DialogAnswer keep("No");
    press(get<FXButton>("FXButton1"));
    EXPECT_TRUE(keep.said().contains("Are you sure you want to delete all installation files"));
    EXPECT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
    DialogAnswer clean("Yes");
    press(get<FXButton>("FXButton1"));
    EXPECT_TRUE(clean.answered());
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(UninstallKeyPath(AppName)));
    EXPECT_EQ(CurrentPage, PageError);
}

// While it lives, files of this process can grow to limit bytes at most;
// a write beyond fails (EFBIG) instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
        : FHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FHandler);
    }

private:
    void (*FHandler)(int);
    rlimit FOld {};
};

// Failures the install meets for real, each shown by its own code on the
// error page, with no record and no launcher left of the run.
TEST_F(Wizard, EachFailureOfTheWriteStepShowsItsOwnCode)
{
    const QString hive = Registry::hiveFileName(RegistryHive::CurrentUser);
    const struct {
        const char* code;
        std::function<bool()> cause; // false: cannot be caused here
        std::function<void()> undo;
    } cases[] = {
        // The licence cannot be loaded: the page stays empty and the steps
        // that follow do nothing, but the folder they find is the user's.
        {"SAVE_EULA",
         [] {
             SetPackageResources(gInstallers->Unlicensed.get());
             return QDir().mkpath(AppInfo.InstallPath);
         },
         [] { SetPackageResources(gInstallers->Good.get()); }},
        // The uninstaller (many megabytes, unlike this game) meets a full disk.
        {"EXTRACT_UNINSTALLER", [] { return true; }, [] {}},
        // The user's registry store cannot be written, not even by root.
        {"CREATE_REGISTRY",
         [&] {
             Registry(RegistryHive::CurrentUser).createKey("Software\\Tarvel Software");
             return SetImmutable(hive, true);
         },
         [&] { SetImmutable(hive, false); }},
    };
    for (const auto& c : cases) {
        InstallError.clear();
        if (!c.cause()) {
            c.undo();
            std::cout << "[ SKIPPED  ] " << c.code << ": no immutable files here (chattr)\n";
            continue;
        }
        StartPage = PageInstalling;
        {
            std::optional<FileSizeLimit> full;
            if (QLatin1String(c.code) == QLatin1String("EXTRACT_UNINSTALLER"))
                full.emplace(4 << 20);
            open();
            EXPECT_TRUE(WaitFor([] { return CurrentPage == PageError || CurrentPage == PageSuccess; }, 60000)) << c.code;
        }
        c.undo();
        EXPECT_EQ(get<FXTextBox>("ctrl_text_error")->Text(), c.code);
        if (QLatin1String(c.code) == QLatin1String("SAVE_EULA")) {
            EXPECT_EQ(get<FXMemo>("EULA")->Text(), "");
        }
        EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(UninstallKeyPath(AppName))) << c.code;
        EXPECT_FALSE(QFile::exists(Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop")) << c.code;
        delete FForm.data();
        QDir(ExcludeTrailingSlash(AppInfo.InstallPath)).removeRecursively();
    }
}

TEST_F(Wizard, NavigationDoesNotReactDuringASlide)
{
    open();
    FXLayout* licence = get<FXLayout>("Page_License");
    // Clicked while the licence page slides in, Next would ask about the
    // licence; it must do nothing at all.
    int startX = -1;
    bool nextEnabled = true;
    bool previousEnabled = true;
    DialogAnswer none("Ok");
    QObject::connect(slide(), &FXAnimationController::OnStart, FForm.data(), [&] {
        startX = licence->x();
        nextEnabled = next()->isEnabled();
        previousEnabled = previous()->isEnabled();
        Click(next());
    });
    press(next());
    EXPECT_GT(startX, 0);
    EXPECT_FALSE(nextEnabled);
    EXPECT_FALSE(previousEnabled);
    EXPECT_FALSE(none.answered());
    EXPECT_EQ(CurrentPage, PageLicense);
    EXPECT_TRUE(next()->isEnabled());
    EXPECT_EQ(licence->geometry(), get<FXLayout>("Panels_Container")->rect());
    EXPECT_FALSE(get<FXLayout>("Page_Welcome")->isVisible());
}

TEST_F(Wizard, BothSidePicturesDragTheWindow)
{
    open();
    expectPicturesDragTheWindow();
}

TEST_F(Wizard, InstallKindIsAskedWhenThePackageAllowsBoth)
{
    AppInfo.InstallSupport = TInstallSupport::Both;
    AppInfo.InstallPick = TInstallPick::Unset;
    AppInfo.InstallPath.clear();
    open();
    ASSERT_EQ(CurrentPage, PageInstallPick);
    EXPECT_TRUE(get<FXButton>("FXButton2")->isVisible());
    EXPECT_TRUE(nextAnswering("Ok").contains("Please choose a installation type"));
    EXPECT_EQ(CurrentPage, PageInstallPick);

    auto* allUsers = get<FXButton>("InstallType_AllUser");
    auto* thisUser = get<FXButton>("InstallType_ThisUser");
    Click(allUsers);
    Click(thisUser);
    EXPECT_TRUE(thisUser->Checked());
    EXPECT_FALSE(allUsers->Checked());
    EXPECT_EQ(AppInfo.InstallPick, TInstallPick::User);
    press(next());
    EXPECT_EQ(CurrentPage, PageWelcome);
    EXPECT_EQ(AppInfo.InstallPath, AppInfo.InstallPathUser);
    // No way back to the kind.
    EXPECT_FALSE(previous()->isVisible());
}

// An install for all users needs an administrator: an ordinary user's run
// restarts elevated and ends with 3, whether the user picked that kind or an
// update of an all-users install decided it. (Nothing elevates here: as root
// no elevated copy starts, and elsewhere there is no pkexec to ask.)
TEST_F(Wizard, AnAllUsersInstallRestartsElevatedAndEndsWithThree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AppInfo.InstallSupport = TInstallSupport::Both;
    AppInfo.InstallPick = TInstallPick::Unset;
    AppInfo.InstallPath.clear();
    const auto pickAllUsers = [this] {
        open();
        Click(get<FXButton>("InstallType_AllUser"));
        press(next());
    };
    EXPECT_EXIT(pickAllUsers(), ::testing::ExitedWithCode(3), "");

    const QString folder = Platform::ProgramFilesFolder() + "/Tarvel Software/Reactorium 1986/";
    Registry(RegistryHive::LocalMachine).createKey(UninstallKeyPath(AppName)).writeText("InstallLocation", folder);
    EXPECT_EXIT(ApplyPreviousInstall(), ::testing::ExitedWithCode(3), "");

    // An administrator goes on with it.
    IsAdmin = true;
    ApplyPreviousInstall();
    Registry(RegistryHive::LocalMachine).deleteKey(UninstallKeyPath(AppName));
    EXPECT_EQ(AppInfo.InstallPick, TInstallPick::AllUser);
    EXPECT_EQ(AppInfo.InstallPath, folder);
}

TEST_F(Wizard, LanguageMenuListsThePackageLanguagesInTheirOwnNames)
{
    UseProgramLanguage(*gInstallers->Good, ISO_ro);
    open();
    EXPECT_EQ(next()->Text(), "Înainte");
    expectLanguageMenu("FXButton2", "Română");
}

TEST_F(Wizard, ChoosingALanguageRestartsTheProgramInIt)
{
    if (!OnXServer())
        GTEST_SKIP() << "the pointer is moved through an X server";
    ProgramHome home("setup-language");
    expectLanguageChoiceRestarts(QStringLiteral(TAV_BIN_DIR "/Setup"), home, "FXButton2");
}

TEST_F(Wizard, PackageSheetOfAFirstInstallAndAnUpdate)
{
    const QString marker = QStringLiteral("\U0001F882 ");
    QStringList first = PackageSheetLines();
    EXPECT_EQ(first.first(), marker + "Program information");
    EXPECT_EQ(first.filter(marker).size(), 7);
    EXPECT_FALSE(first.contains(marker + "Previous installation (UPDATE)"));
    for (const char* line : {"Program name: Reactorium 1986", "Version: 1.0.0.0", "Add uninstaller: true",
                             "Install support: 2", "Version: 1.14.0.0", "Installer: Tarvel Software Installer"})
        EXPECT_TRUE(first.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(first.contains("Install path: " + AppInfo.InstallPath));
    EXPECT_TRUE(first.contains("Executable name: " + AppInfo.InstallPath + "Reactorium"));
    // Every section after the first has a blank line before it.
    for (qsizetype i = 1; i < first.size(); ++i) {
        if (first[i].startsWith(marker)) {
            EXPECT_EQ(first[i - 1], "") << first[i].toStdString();
        }
    }

    PreviousInstall.Exists = true;
    PreviousInstall.InstallPath = "/srv/games/Reactorium 1986/";
    PreviousInstall.Version = TVersion(0, 9, 0, 0);
    PreviousInstall.Kind = TInstallSupport::ThisUser;
    SetCommandLineArguments({"--bypass-uninstaller"});
    SetDefaults(AppInfo);
    const QStringList update = PackageSheetLines();
    const qsizetype at = update.indexOf(marker + "Previous installation (UPDATE)");
    ASSERT_GT(at, 0);
    EXPECT_EQ(update.mid(at + 1, 3),
              QStringList({"Install location: /srv/games/Reactorium 1986/", "Version: 0.9.0.0", "Kind: 2"}));
    EXPECT_TRUE(update.contains("Add uninstaller: false"));
}

TEST_F(Wizard, PackageWindowShowsTheSheetAndCopiesIt)
{
    open();
    QApplication::clipboard()->clear();
    QString sheet;
    QString copied;
    QString stateText;
    int closed = 0;
    OnDialog package([&](FXForm* form) {
        auto* dialog = qobject_cast<TPackageInfo*>(form);
        if (!dialog)
            return false;
        EXPECT_EQ(dialog->windowTitle(), "Installer Package");
        EXPECT_EQ(dialog->size(), QSize(584, 436));
        sheet = dialog->DataSheet->Text();
        Click(dialog->FXButton1);
        copied = QApplication::clipboard()->text();
        stateText = dialog->FXButton1->StateEnabled() ? dialog->FXButton1->StateText() : QString();
        Click(dialog->Navigation_Close);
        ++closed;
        return true;
    });
    press(get<FXButton>("Navigation_Info"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sheet, PackageSheetLines().join('\n'));
    EXPECT_EQ(copied, sheet);
    EXPECT_EQ(stateText, "Copied!");
    EXPECT_EQ(OpenDialog(), nullptr);
    EXPECT_EQ(CurrentPage, PageWelcome);
}

TEST_F(Wizard, UpdateMarksTheLogoAndKeepsTheExistingFolder)
{
    const QString folder = AppInfo.InstallPathUser;
    QDir().mkpath(folder);
    AppInfo.EnableRegistry = true;
    WriteUninstallRegistry(AppInfo);
    ApplyPreviousInstall();
    ASSERT_TRUE(PreviousInstall.Exists);
    open();
    EXPECT_EQ(FForm->windowTitle(), "Reactorium 1986 Installer - Update to new version");
    EXPECT_TRUE(get<QWidget>("Installer_NewUpdate")->isVisible());
    photograph(TestOutputDir("setup_wizard/" + TestSession()), "en_light_update_welcome");
    press(next());
    Click(get<FXRadioButton>("License_Agree"));
    press(next());
    ASSERT_EQ(CurrentPage, PageSettings);
    EXPECT_FALSE(get<FXLayout>("Option_Path")->isVisible());
    EXPECT_TRUE(get<FXLayout>("Option_Shortcut")->isVisible());
    EXPECT_FALSE(get<FXCheckBox>("Create_Desktop")->Checked());
    // No question about the existing folder on an update.
    press(next());
    EXPECT_EQ(CurrentPage, PageReady);
    EXPECT_EQ(AppInfo.InstallPath, folder);
}

// Every page in the light and the dark theme, in English and in Japanese,
// and the package window, each checked for what its picture must show.
TEST_F(Wizard, Screenshots)
{
    const QString output = TestOutputDir("setup_wizard/" + TestSession());
    const char* names[] = {"", "installpick", "welcome", "processes", "license", "settings",
                           "ready", "installing", "success", "error"};
    for (TLanguageISO639 language : {ISO_en, ISO_ja}) {
        for (bool dark : {false, true}) {
            UseProgramLanguage(*gInstallers->Good, language);
            UseTheme(dark);
            const QString prefix = QStringLiteral("%1_%2_").arg(LanguageCodeText(language), dark ? "dark" : "light");
            InstallError = "EXTRACT_UNINSTALLER";
            open();
            for (int page = PageInstallPick; page <= PageError; ++page) {
                FForm->SetPage(page);
                if (page == PageInstalling) {
                    FForm->findChild<QTimer*>("InstallTick")->stop();
                    get<FXProgress>("Install_Progress")->SetValue(60);
                }
                if (page == PageProcesses)
                    get<FXStringList>("Process_Names")->SetItems({"Reactorium"});
                photograph(output, prefix + QStringLiteral("%1_%2").arg(page).arg(names[page]));
            }
            EXPECT_EQ(get<FXTextBox>("ctrl_text_error")->Text(), "EXTRACT_UNINSTALLER");

            bool photographed = false;
            OnDialog package([&](FXForm* dialog) {
                auto* info = qobject_cast<TPackageInfo*>(dialog);
                if (!info || !WaitFor([info] { return info->windowHandle()->isExposed(); }))
                    return false;
                EXPECT_FALSE(info->DataSheet->Text().isEmpty());
                EXPECT_EQ(LayoutFaults(info), QStringList());
                const QImage picture = info->grab().toImage();
                EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(584, 436));
                photographed = picture.save(output + "/" + prefix + "package.png");
                info->close();
                return true;
            });
            press(get<FXButton>("Navigation_Info"));
            EXPECT_TRUE(photographed);
            delete FForm.data();
        }
    }
}

TEST_F(Wizard, OpenApplicationStartsTheInstalledGameAndEnds)
{
    StartPage = PageInstalling;
    open();
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }));
    settle();
    const QString started = AppInfo.InstallPath + "Reactorium.started";
    ASSERT_FALSE(QFileInfo::exists(started));
    QTimer::singleShot(0, FForm.data(), [this] { Click(get<FXButton>("Navigation_Run")); });
    EXPECT_EQ(RunEventLoop(), 0);
    EXPECT_EQ(FinishAction, FinishRunAndClose);
    EXPECT_TRUE(WaitFor([&] { return QFileInfo::exists(started); }));
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
}

// The whole install as a user clicks through it, on whatever desktop
// session the test runs: every page photographed, every dialog answered with
// the mouse, the window dragged by its strip, the close box ending the
// program. Last, as it may end the program.
TEST_F(Wizard, ClickThrough)
{
    const QString output = TestOutputDir("setup_wizard/" + TestSession());
    const bool exitProcedureUnused = !ProgramClosing();

    // An install that fails, and its clean-up.
    SetPackageResources(gInstallers->Empty.get());
    StartPage = PageInstalling;
    open();
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageError; }));
    photograph(output, "clickthrough_9_error");
    ASSERT_TRUE(QFileInfo(AppInfo.InstallPath).isDir());
    DialogAnswer clean("Yes");
    press(get<FXButton>("FXButton1"));
    EXPECT_TRUE(clean.answered());
    EXPECT_FALSE(QFileInfo::exists(AppInfo.InstallPath));
    delete FForm.data();

    // The install a user makes, with the game still running at first.
    SetPackageResources(gInstallers->Good.get());
    InstallError.clear();
    StartPage = PageWelcome;
    AppInfo.InstallSupport = TInstallSupport::Both;
    AppInfo.InstallPick = TInstallPick::Unset;
    AppInfo.InstallPath.clear();
    GameStandIn game(GameName);
    open();
    ASSERT_EQ(CurrentPage, PageInstallPick);
    photograph(output, "clickthrough_1_installpick");
    EXPECT_TRUE(nextAnswering("Ok").contains("Please choose a installation type"));
    Click(get<FXButton>("InstallType_ThisUser"));
    press(next());
    ASSERT_EQ(CurrentPage, PageWelcome);
    photograph(output, "clickthrough_2_welcome");
    expectPicturesDragTheWindow();
    press(next());
    ASSERT_EQ(CurrentPage, PageProcesses);
    photograph(output, "clickthrough_3_processes");
    press(get<FXButton>("Navigation_Terminate"));
    ASSERT_TRUE(game.ended());
    press(next());
    ASSERT_EQ(CurrentPage, PageLicense);
    Click(get<FXRadioButton>("License_Disagree"));
    EXPECT_TRUE(nextAnswering("Ok").contains("Please accept the license agreement"));
    Click(get<FXRadioButton>("License_Agree"));
    photograph(output, "clickthrough_4_license");
    press(next());
    ASSERT_EQ(CurrentPage, PageSettings);
    Click(get<FXCheckBox>("Create_Desktop"));
    photograph(output, "clickthrough_5_settings");
    press(next());
    ASSERT_EQ(CurrentPage, PageReady);
    photograph(output, "clickthrough_6_ready");
    press(next());
    EXPECT_EQ(CurrentPage, PageInstalling);
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }, 15000));
    photograph(output, "clickthrough_8_success");
    EXPECT_EQ(InstallError, "");
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPathUser + "Reactorium"));
    EXPECT_TRUE(QFile::exists(Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop"));
    EXPECT_FALSE(QFile::exists(Platform::UserDesktopFolder() + "/Reactorium 1986.desktop"));

    expectCloseBoxEnds(exitProcedureUnused, 0);
}

} // namespace
