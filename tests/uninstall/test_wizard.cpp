// The uninstaller's wizard window driven with the mouse, on an installation
// laid out in the hermetic home: the run to success, the data option, the
// processes page with a running game, the error page, closing during the run
// and the language menu. Offscreen by default; ClickThrough also runs on X11
// with and without a window manager, on Wayland and at 200 %
// (tests/support/run-in-session.sh). Pictures of every page go to
// build/test-output/uninstall_wizard/<session>/.

#include "components/QFX.Animation.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/Resources.h"
#include "support/FakeInstallation.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "support/WindowDriving.h"
#include "support/WizardDriving.h"
#include "uninstall/UIFormMain.h"
#include "uninstall/UninstallEngine.h"
#include "uninstall/UninstallMain.h"
#include "uninstall/UninstallWizard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Uninstall;
using namespace TestSupport;
using Platform::Registry;

namespace {

std::unique_ptr<Platform::ResourceFile> gUninstaller;

// The game's name in these tests: one of this process's own, so that a copy
// of the game that anything else on the machine runs is neither waited for
// nor ended here.
const QString GameName = QStringLiteral("ReactoriumUw%1").arg(QCoreApplication::applicationPid());

class UninstallWizard : public WizardTest<TFormMain, &ShowWizard> {
protected:
    static void SetUpTestSuite()
    {
        // The windows come and go; only the finish operation ends a run here.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gUninstaller = std::make_unique<Platform::ResourceFile>(QStringLiteral(TAV_BIN_DIR "/Uninstall"));
        LoadWizardIconFont();
    }
    static void TearDownTestSuite() { gUninstaller.reset(); }

    void SetUp() override
    {
        UseProgramLanguage(*gUninstaller, ISO_en);
        UseTheme(false);
        FInstall = std::make_unique<FakeInstallation>();
        UninstallError.clear();
        AutoClose = false;
        AutoDelete = false;
        StartPage = PageWelcome;
        TerminateProcesses = {GameName};
    }

    void TearDown() override
    {
        delete FForm.data();
        ClearQuitRequest();
        FInstall.reset();
    }

    FXCheckBox* dataOption() const { return get<FXCheckBox>("Option_RemoveProgramData"); }
    int page() const { return FForm->CurrentPage(); }
    bool waitForPage(int n) { return WaitFor([this, n] { return FForm && page() == n; }); }

    std::unique_ptr<FakeInstallation> FInstall;
};

// Runs first: once the finish operation has begun, a close request no longer starts it.
TEST_F(UninstallWizard, ClosingDuringTheRunEndsAtOnceWithoutTheRemainingSteps)
{
    if (Finishing())
        GTEST_SKIP() << "an earlier test has begun the finish operation";
    StartPage = PageUninstall;
    open();
    // Step 1 takes the launchers; the window is closed before the next tick.
    ASSERT_TRUE(WaitFor([this] { return !QFile::exists(FInstall->StartMenu); }));
    QTimer::singleShot(0, FForm.data(), [this] { FForm->close(); });
    EXPECT_EQ(RunEventLoop(), 0);
    EXPECT_TRUE(Finishing());
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
    EXPECT_TRUE(QFile::exists(FInstall->Folder + "Reactorium"));
    EXPECT_TRUE(FInstall->hasRecord());
}

TEST_F(UninstallWizard, UninstallsThroughItsPagesToSuccess)
{
    // Unlike Setup, the uninstaller leaves the error dialog's "Halt" on.
    ThemeManager()->SetExceptionDisplayHalt(true);
    open();
    EXPECT_TRUE(ThemeManager()->ExceptionDisplayHalt());
    EXPECT_EQ(FForm->windowTitle(), "Reactorium 1986 Uninstaller");
    EXPECT_EQ(FForm->size(), QSize(734, 436));
    EXPECT_EQ(get<QWidget>("Main_Container")->geometry(), QRect(205, 40, 529, 396));
    EXPECT_EQ(get<QWidget>("Panels_Container")->size(), QSize(523, 350));
    EXPECT_EQ(page(), PageWelcome);
    EXPECT_EQ(get<FXTextBox>("Program_title")->Text(), "Welcome to the Reactorium 1986 uninstaller");
    EXPECT_TRUE(dataOption()->isVisible());
    EXPECT_TRUE(dataOption()->Checked());
    EXPECT_TRUE(get<FXButton>("Navigation_Language")->isVisible());
    EXPECT_EQ(next()->Text(), "Uninstall");

    Click(next());
    EXPECT_EQ(page(), PageUninstall);
    EXPECT_FALSE(next()->isVisible());
    EXPECT_FALSE(get<FXButton>("Navigation_Language")->isVisible());
    ASSERT_TRUE(waitForPage(PageSuccess));
    settle();
    EXPECT_EQ(UninstallError, "");
    EXPECT_EQ(get<FXProgress>("Uninstall_Progress")->Value(), 100);
    for (const QString& gone : {FInstall->Folder, FInstall->Data, FInstall->StartMenu, FInstall->Desktop})
        EXPECT_FALSE(QFileInfo::exists(gone)) << qPrintable(gone);
    EXPECT_FALSE(FInstall->hasRecord());
    EXPECT_EQ(next()->Text(), "Close");

    // Close ends the program with the run's code.
    QTimer::singleShot(0, next(), [this] { Click(next()); });
    EXPECT_EQ(RunEventLoop(), 0);
    EXPECT_TRUE(AutoClose);
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
}

TEST_F(UninstallWizard, DataOptionFollowsTheFolderAndTheSwitch)
{
    const struct {
        const char* name;
        bool folder;
        bool removeData; // false: "--keep-app-data"
        bool visible;
        bool ticked;
    } rows[] = {
        {"folder present", true, true, true, true},
        {"--keep-app-data", true, false, true, false},
        {"folder absent", false, true, false, true},
    };
    for (const auto& row : rows) {
        if (!row.folder)
            QDir(FInstall->Data).removeRecursively();
        AppInfo.RemoveProgramData = row.removeData;
        open();
        EXPECT_EQ(dataOption()->isVisible(), row.visible) << row.name;
        EXPECT_EQ(dataOption()->Checked(), row.ticked) << row.name;
        delete FForm.data();
    }
}

TEST_F(UninstallWizard, UntickingTheDataOptionKeepsTheSaveFolder)
{
    open();
    Click(dataOption());
    EXPECT_FALSE(dataOption()->Checked());
    press(next());
    ASSERT_TRUE(waitForPage(PageSuccess));
    EXPECT_FALSE(AppInfo.RemoveProgramData);
    EXPECT_TRUE(QFile::exists(FInstall->Data + "savefile.dat"));
    EXPECT_FALSE(QFileInfo::exists(FInstall->Folder));
}

TEST_F(UninstallWizard, KeepAppDataWithStartKeepsTheSaveFolder)
{
    AppInfo.RemoveProgramData = false;
    StartPage = PageUninstall;
    open();
    EXPECT_FALSE(dataOption()->Checked());
    ASSERT_TRUE(waitForPage(PageSuccess));
    EXPECT_TRUE(QFile::exists(FInstall->Data + "savefile.dat"));
    EXPECT_FALSE(QFileInfo::exists(FInstall->Folder));
}

TEST_F(UninstallWizard, ProcessesPageHoldsTheRunUntilTheGameHasEnded)
{
    // Two copies: one click ends both.
    GameStandIn game(GameName), second(GameName);
    ASSERT_EQ(game.process().state(), QProcess::Running);
    ASSERT_EQ(second.process().state(), QProcess::Running);
    open();
    press(next());
    ASSERT_EQ(page(), PageProcesses);
    EXPECT_EQ(get<FXStringList>("Process_Names")->Items(), QStringList{GameName});
    EXPECT_EQ(next()->Text(), "Next");
    EXPECT_FALSE(get<FXButton>("Navigation_Language")->isVisible());
    // Still running: the page stays and nothing is removed.
    press(next());
    EXPECT_EQ(page(), PageProcesses);
    EXPECT_TRUE(QFile::exists(FInstall->StartMenu));

    press(get<FXButton>("Navigation_Terminate"));
    ASSERT_TRUE(game.ended());
    ASSERT_TRUE(second.ended());
    EXPECT_EQ(page(), PageProcesses);
    press(next());
    EXPECT_EQ(page(), PageUninstall);
    ASSERT_TRUE(waitForPage(PageSuccess));
    EXPECT_FALSE(QFileInfo::exists(FInstall->Folder));
}

TEST_F(UninstallWizard, StartSwitchWithTheGameRunningOpensOnTheProcessesPage)
{
    GameStandIn game(GameName);
    StartPage = PageUninstall;
    open();
    EXPECT_EQ(page(), PageProcesses);
    EXPECT_FALSE(FForm->findChild<QTimer*>("UninstallTick")->isActive());
    QTest::qWait(700);
    EXPECT_TRUE(QFile::exists(FInstall->StartMenu));
}

TEST_F(UninstallWizard, AFailedStepShowsItsCodeAndCloseEndsWithTwo)
{
    // A record that names the home: its folder is never deleted.
    AppInfo.InstallPath = QDir::homePath() + "/";
    StartPage = PageUninstall;
    open();
    ASSERT_TRUE(waitForPage(PageError));
    settle();
    EXPECT_EQ(get<FXTextBox>("ctrl_text_error")->Text(), "DELETE_FILES");
    EXPECT_TRUE(get<FXTextBox>("Page_Error_Title")->Text().startsWith("The uninstallation process has failed"));
    EXPECT_EQ(next()->Text(), "Close");
    EXPECT_TRUE(QDir::home().exists());
    // Step 3 still ran on the tick that ended the run; nothing after it did.
    EXPECT_FALSE(FInstall->hasRecord());
    QTimer::singleShot(0, next(), [this] { Click(next()); });
    EXPECT_EQ(RunEventLoop(), 2);
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
}

TEST_F(UninstallWizard, NextWaitsForTheSlideAndBothPicturesDragTheWindow)
{
    GameStandIn game(GameName);
    open();
    // Clicked while the processes page slides in, Next must do nothing.
    int clickedOn = -1;
    QObject::connect(slide(), &FXAnimationController::OnStart, FForm.data(), [&] {
        EXPECT_FALSE(next()->isEnabled());
        game.process().kill();
        game.process().waitForFinished();
        Click(next());
        clickedOn = page();
    });
    press(next());
    EXPECT_EQ(clickedOn, PageProcesses);
    EXPECT_EQ(page(), PageProcesses);
    EXPECT_EQ(get<FXLayout>("Page_Processes")->geometry(), get<FXLayout>("Panels_Container")->rect());
    EXPECT_FALSE(get<FXLayout>("Page_Welcome")->isVisible());

    expectPicturesDragTheWindow();
}

TEST_F(UninstallWizard, LanguageMenuListsThePackageLanguagesInTheirOwnNames)
{
    UseProgramLanguage(*gUninstaller, ISO_ro);
    open();
    EXPECT_EQ(FForm->windowTitle(), "Dezinstalatorul Reactorium 1986");
    EXPECT_EQ(next()->Text(), "Dezinstalare");
    expectLanguageMenu("Navigation_Language", "Română");
}

TEST_F(UninstallWizard, ChoosingALanguageRestartsTheProgramInIt)
{
    if (!OnXServer())
        GTEST_SKIP() << "the pointer is moved through an X server";
    ProgramHome home("uninstall-language");
    home.userHive().createKey(UninstallKeyPath(AppName)).writeText("InstallLocation", FInstall->Folder);
    expectLanguageChoiceRestarts(QStringLiteral(TAV_BIN_DIR "/Uninstall"), home, "Navigation_Language");
}

// Every page in the light and the dark theme, in English and in Japanese,
// each checked for what its picture must show.
TEST_F(UninstallWizard, Screenshots)
{
    const QString output = TestOutputDir("uninstall_wizard/" + TestSession());
    const char* names[] = {"", "welcome", "processes", "uninstall", "success", "error"};
    for (TLanguageISO639 language : {ISO_en, ISO_ja}) {
        for (bool dark : {false, true}) {
            UseProgramLanguage(*gUninstaller, language);
            UseTheme(dark);
            UninstallError = "DELETE_FILES";
            open();
            for (int n = PageWelcome; n <= PageError; ++n) {
                if (n == PageProcesses)
                    get<FXStringList>("Process_Names")->SetItems({"Reactorium"});
                FForm->SetPage(n);
                if (n == PageUninstall) {
                    FForm->findChild<QTimer*>("UninstallTick")->stop();
                    get<FXProgress>("Uninstall_Progress")->SetValue(50);
                }
                photograph(output, QStringLiteral("%1_%2_%3_%4")
                                       .arg(LanguageCodeText(language), dark ? "dark" : "light")
                                       .arg(n)
                                       .arg(names[n]));
            }
            EXPECT_EQ(get<FXTextBox>("ctrl_text_error")->Text(), "DELETE_FILES");
            delete FForm.data();
        }
    }
}

// The uninstall as a user clicks through it, on whatever desktop session the
// test runs: every page that stands still photographed, the window dragged
// by its strip, the close box ending the program. Last, as it may end the
// program.
TEST_F(UninstallWizard, ClickThrough)
{
    const QString output = TestOutputDir("uninstall_wizard/" + TestSession());
    const bool finishUnused = !Finishing();

    // A run that fails: a record that names the home.
    AppInfo.InstallPath = QDir::homePath() + "/";
    StartPage = PageUninstall;
    open();
    ASSERT_TRUE(waitForPage(PageError));
    photograph(output, "clickthrough_5_error");
    delete FForm.data();

    // The run a user makes, with the game still running at first; the
    // stand-in ends before the next click.
    FInstall.reset();
    FInstall = std::make_unique<FakeInstallation>();
    UninstallError.clear();
    StartPage = PageWelcome;
    open();
    photograph(output, "clickthrough_1_welcome");
    expectPicturesDragTheWindow();
    Click(dataOption());
    EXPECT_FALSE(dataOption()->Checked());
    Click(dataOption());
    EXPECT_TRUE(dataOption()->Checked());
    {
        GameStandIn game(GameName);
        press(next());
        ASSERT_EQ(page(), PageProcesses);
        photograph(output, "clickthrough_2_processes");
    }
    press(next());
    EXPECT_EQ(page(), PageUninstall);
    ASSERT_TRUE(waitForPage(PageSuccess));
    photograph(output, "clickthrough_4_success");
    for (const QString& gone : {FInstall->Folder, FInstall->Data, FInstall->StartMenu, FInstall->Desktop})
        EXPECT_FALSE(QFileInfo::exists(gone)) << qPrintable(gone);

    expectCloseBoxEnds(finishUnused, 0);
}

} // namespace
