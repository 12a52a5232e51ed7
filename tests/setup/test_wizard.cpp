// Setup's wizard window driven through its own widgets, offscreen, in the
// hermetic home: the page flow of an install, its dialogs answered through
// the real dialog buttons, the processes page with a running game, the error
// page, the slide, the language menu and the package information window.
// Screenshots of every page go to build/test-output/setup_wizard/.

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
#include "support/WindowDriving.h"
#include "support/WizardDriving.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Paths.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Setup;
using namespace TestPackages;
using namespace TestSupport;
using Platform::Registry;
using Platform::RegistryHive;

namespace {

template <typename T>
T* part(const QObject* form, const char* name)
{
    T* found = form->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The installers the tests drive: one with a small game package, one
// without any (its install fails in the export step).
struct Installers {
    Installers()
    {
        const QString folder = HermeticRoot() + "/packages";
        WriteZip(folder + "/game.zip", {{"Reactorium", "#!/bin/sh\nexit 0\n"}, {"Assets\\Audio\\beep.mp3", Noise(3000, 7)}});
        Errors = PackSetup(folder + "/Setup-good", folder + "/game.zip") + PackSetup(folder + "/Setup-empty", {});
        Good = std::make_unique<Platform::ResourceFile>(folder + "/Setup-good");
        Empty = std::make_unique<Platform::ResourceFile>(folder + "/Setup-empty");
    }
    QString Errors;
    std::unique_ptr<Platform::ResourceFile> Good;
    std::unique_ptr<Platform::ResourceFile> Empty;
};

Installers* gInstallers = nullptr;

// The program the tests' installs wait for. Not the game's own name: copies
// of the game that other test runs on this machine start must neither hold
// these tests up nor be ended by them.
const QString GameName = QStringLiteral("ReactoriumWiz");

// The open dialog window, if any.
FXForm* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<FXForm*>(w);
        if (form && form->isVisible() && form->windowType() == Qt::Dialog)
            return form;
    }
    return nullptr;
}

// Acts on the next dialog that opens (inside its modal loop) once action
// takes it, that is returns true. A dialog that nothing takes for ten
// seconds is closed, so a test fails instead of hanging.
class OnDialog {
public:
    explicit OnDialog(std::function<bool(FXForm*)> action)
    {
        QObject::connect(&FPoll, &QTimer::timeout, [this, action] {
            FXForm* dialog = openDialog();
            if (!dialog) {
                FSeen.invalidate();
                return;
            }
            if (action(dialog)) {
                FPoll.stop();
                FTaken = true;
            } else if (!FSeen.isValid()) {
                FSeen.start();
            } else if (FSeen.elapsed() > 10000) {
                dialog->close();
            }
        });
        FPoll.start(5);
    }
    bool taken() const { return FTaken; }

private:
    QTimer FPoll;
    QElapsedTimer FSeen;
    bool FTaken = false;
};

// Answers the next message dialog that has a button with this caption by
// pressing it, and remembers what the dialog said.
class DialogAnswer {
public:
    explicit DialogAnswer(const QString& caption)
        : FOn([this, caption](FXForm* dialog) {
            for (FXButton* button : dialog->findChildren<FXButton*>()) {
                if (button->Text() != caption)
                    continue;
                for (FXTextBox* text : dialog->findChildren<FXTextBox*>())
                    FTexts << text->Text();
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
            return false;
        })
    {
    }
    bool answered() const { return FOn.taken(); }
    // Title and text of the dialog, joined.
    QString said() const { return FTexts.join(" | "); }

private:
    QStringList FTexts;
    OnDialog FOn;
};

class Wizard : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The windows come and go; only the exit procedure ends a run here.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gInstallers = new Installers();
        QFile font(QStringLiteral(TAV_SOURCE_DIR "/resources/fonts/SegoeIcons.ttf"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly) && LoadIconFontData(font.readAll()));
    }
    static void TearDownTestSuite() { delete std::exchange(gInstallers, nullptr); }

    void SetUp() override
    {
        ASSERT_EQ(gInstallers->Errors, "");
        SetPackageResources(gInstallers->Good.get());
        UseProgramLanguage(*gInstallers->Good, ISO_en);
        UseTheme(false);
        SetCommandLineArguments({});
        AppInfo = TAppInfo();
        SetDefaults(AppInfo);
        AppInfo.FetchInstallPath();
        AppInfo.TerminateProcesses = {GameName};
        PreviousInstall = TPreviousInstall();
        InstallError.clear();
        FinishAction = FinishNothing;
        IsAdmin = false;
        CaptionSuffix.clear();
        StartPage = PageWelcome;
        CurrentPage = PageNone;
        WorkFolder = HermeticRoot() + "/work/";
        QDir().mkpath(WorkFolder);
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

    // Opens the wizard the way start-up does and waits for its first page.
    void open()
    {
        FForm = ShowWizard();
        ASSERT_TRUE(WaitFor([this] { return FForm->isVisible(); }));
        settle();
    }

    FXIntAnim* slide() const { return FForm->findChild<FXIntAnim*>("PanelAnimate"); }
    // Waits until no page is sliding and the end of the slide has been
    // handled: the animation stops before its finish event arrives.
    void settle()
    {
        ASSERT_TRUE(WaitFor([this] {
            return !FForm || (!slide()->Running() && get<FXButton>("Navigation_Previous")->isEnabled());
        }));
    }
    template <typename T>
    T* get(const char* name) const
    {
        return part<T>(FForm.data(), name);
    }
    FXButton* next() const { return get<FXButton>("Navigation_Next"); }
    FXButton* previous() const { return get<FXButton>("Navigation_Previous"); }
    void press(FXButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        if (FForm)
            settle();
    }
    // Next, with the dialog it brings up answered by caption; what it said.
    QString nextAnswering(const QString& caption)
    {
        DialogAnswer answer(caption);
        press(next());
        EXPECT_TRUE(answer.answered()) << "no dialog with " << caption.toStdString();
        return answer.said();
    }
    void typeFolder(const QString& folder)
    {
        QLineEdit* editor = get<FXEdit>("Option_SetPath")->Editor();
        editor->selectAll();
        QTest::keyClicks(editor, folder);
    }
    QString folderTyped() const { return get<FXEdit>("Option_SetPath")->Text(); }

    QPointer<TFormMain> FForm;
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
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    giveUp.start(5000);
    EXPECT_EQ(QApplication::exec(), 2);
    EXPECT_TRUE(ProgramClosing());
    EXPECT_TRUE(WaitFor([this] { return FForm.isNull(); }));
}

TEST_F(Wizard, InstallsThroughEveryPageIntoTheHome)
{
    open();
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
    QTest::mouseClick(get<FXRadioButton>("License_Disagree"), Qt::LeftButton);
    EXPECT_TRUE(nextAnswering("Ok").contains("Please accept the license agreement"));
    EXPECT_EQ(CurrentPage, PageLicense);
    QTest::mouseClick(get<FXRadioButton>("License_Agree"), Qt::LeftButton);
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
    QTest::mouseClick(get<FXCheckBox>("Create_Desktop"), Qt::LeftButton);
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
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }, 10000));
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
    ASSERT_TRUE(game.process().waitForFinished(5000));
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
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageSuccess; }, 10000));
    EXPECT_TRUE(QFile::exists(AppInfo.InstallPath + "Reactorium"));
}

TEST_F(Wizard, ErrorPageShowsTheFailureAndCleansUp)
{
    SetPackageResources(gInstallers->Empty.get());
    StartPage = PageInstalling;
    open();
    ASSERT_TRUE(WaitFor([] { return CurrentPage == PageError; }, 10000));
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
        QTest::mouseClick(next(), Qt::LeftButton);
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
    for (const char* name : {"TitlePicture", "SidePicture"}) {
        const QPoint start = FForm->pos();
        // Without a window manager the window follows the mouse until release.
        DragBy(FForm, get<QWidget>(name), QPoint(30, 12));
        EXPECT_EQ(FForm->pos(), start + QPoint(30, 12)) << name;
    }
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
    QTest::mouseClick(allUsers, Qt::LeftButton);
    QTest::mouseClick(thisUser, Qt::LeftButton);
    EXPECT_TRUE(thisUser->Checked());
    EXPECT_FALSE(allUsers->Checked());
    EXPECT_EQ(AppInfo.InstallPick, TInstallPick::User);
    press(next());
    EXPECT_EQ(CurrentPage, PageWelcome);
    EXPECT_EQ(AppInfo.InstallPath, AppInfo.InstallPathUser);
    // No way back to the kind.
    EXPECT_FALSE(previous()->isVisible());
}

TEST_F(Wizard, LanguageMenuListsThePackageLanguagesInTheirOwnNames)
{
    UseProgramLanguage(*gInstallers->Good, ISO_ro);
    open();
    EXPECT_EQ(next()->Text(), "Înainte");
    auto* menu = FForm->findChild<FXPopupMenu*>("PickLang");
    QTest::mouseClick(get<FXButton>("FXButton2"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    const MenuTexts texts = ReadMenu(menu);
    EXPECT_EQ(texts.Items, QStringList({"Deutsch", "English", "Español", "Français", "日本語", "Português", "Română", "普通话"}));
    EXPECT_EQ(texts.Ticked, QStringList{"Română"});
    EXPECT_GE(menu->width(), get<FXButton>("FXButton2")->width());
    menu->hide();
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
        QTest::mouseClick(dialog->FXButton1, Qt::LeftButton);
        copied = QApplication::clipboard()->text();
        stateText = dialog->FXButton1->StateEnabled() ? dialog->FXButton1->StateText() : QString();
        QTest::mouseClick(dialog->Navigation_Close, Qt::LeftButton);
        ++closed;
        return true;
    });
    press(get<FXButton>("Navigation_Info"));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sheet, PackageSheetLines().join('\n'));
    EXPECT_EQ(copied, sheet);
    EXPECT_EQ(stateText, "Copied!");
    EXPECT_EQ(openDialog(), nullptr);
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
    FForm->grab().save(TestOutputDir("setup_wizard") + "/en_light_update_welcome.png");
    press(next());
    QTest::mouseClick(get<FXRadioButton>("License_Agree"), Qt::LeftButton);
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
// for looking at.
TEST_F(Wizard, Screenshots)
{
    const QString output = TestOutputDir("setup_wizard");
    const char* names[] = {"", "installpick", "welcome", "processes", "license", "settings",
                           "ready", "installing", "success", "error"};
    for (TLanguageISO639 language : {ISO_en, ISO_ja}) {
        for (bool dark : {false, true}) {
            UseProgramLanguage(*gInstallers->Good, language);
            UseTheme(dark);
            const QString prefix = output + QStringLiteral("/%1_%2_").arg(LanguageCodeText(language), dark ? "dark" : "light");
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
                settle();
                QTest::qWait(400); // the check marks and the bar finish their own animations
                const QString file = prefix + QStringLiteral("%1_%2.png").arg(page).arg(names[page]);
                EXPECT_TRUE(FForm->grab().save(file)) << file.toStdString();
            }
            OnDialog package([&prefix](FXForm* dialog) {
                QTest::qWait(300);
                EXPECT_TRUE(dialog->grab().save(prefix + "package.png"));
                dialog->close();
                return true;
            });
            press(get<FXButton>("Navigation_Info"));
            delete FForm.data();
        }
    }
}

} // namespace
