// Every caption of Setup's windows fits its place in each language of the
// installer's own translation package, light and dark: the wizard on each of
// its pages, the installing page while it waits for the game to end, the
// questions its pages ask, and the package information window with its copy
// button in both states. Screenshots of all of them go to
// build/test-output/setup_captions/.

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.Edit.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.RadioButton.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Resources.h"
#include "setup/InstallEngine.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/SetupWizard.h"
#include "setup/UIFormMain.h"
#include "setup/UIFormPackage.h"
#include "support/CaptionFit.h"
#include "support/HermeticEnvironment.h"
#include "support/WindowDriving.h"
#include "support/WizardDriving.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Paths.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Setup;
using namespace TestSupport;

namespace {

std::unique_ptr<Platform::ResourceFile> gSetup;
// What the installing page waits for: a name of the tests' own, so no game
// another test starts holds it up.
const QString GameName = QStringLiteral("ReactoriumCaptions");

const char* const PageNames[] = {"",      "installpick", "welcome", "processes", "license",
                                 "settings", "ready",    "installing", "success", "error"};

FXForm* openDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<FXForm*>(w);
        if (form && form->isVisible() && form->windowType() == Qt::Dialog)
            return form;
    }
    return nullptr;
}

// The settings of one run: a language of the package and a theme.
struct Look {
    TLanguageISO639 Language;
    bool Dark;
    QString Name() const { return LanguageCodeText(Language) + (Dark ? "_dark" : "_light"); }
};

class SetupCaptions : public testing::TestWithParam<Look> {
protected:
    static void SetUpTestSuite()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gSetup = std::make_unique<Platform::ResourceFile>(QStringLiteral(TAV_BIN_DIR "/Setup"));
        QFile font(QStringLiteral(TAV_SOURCE_DIR "/resources/fonts/SegoeIcons.ttf"));
        ASSERT_TRUE(font.open(QIODevice::ReadOnly) && LoadIconFontData(font.readAll()));
    }
    static void TearDownTestSuite() { gSetup.reset(); }

    void SetUp() override
    {
        SetPackageResources(gSetup.get());
        UseProgramLanguage(*gSetup, GetParam().Language);
        UseTheme(GetParam().Dark);
        SetCommandLineArguments({});
        AppInfo = TAppInfo();
        SetDefaults(AppInfo);
        AppInfo.FetchInstallPath();
        AppInfo.TerminateProcesses = {GameName};
        PreviousInstall = TPreviousInstall();
        InstallError = QStringLiteral("EXTRACT_UNINSTALLER");
        FinishAction = FinishNothing;
        IsAdmin = false;
        CaptionSuffix.clear();
        StartPage = PageWelcome;
        CurrentPage = PageNone;
        WorkFolder = HermeticRoot() + "/work/";
        QDir().mkpath(WorkFolder);
        FOutput = TestOutputDir("setup_captions") + "/" + GetParam().Name() + "_";

        FForm = ShowWizard();
        ASSERT_TRUE(WaitFor([this] { return FForm->isVisible(); }));
        // Where the pages end up is what is looked at here, not how they slide.
        FForm->findChild<FXIntAnim*>("PanelAnimate")->SetDuration(0.02f);
        settle();
    }

    void TearDown() override
    {
        delete FForm.data();
        SetPackageResources(nullptr);
        ResetCommandLineArguments();
    }

    template <typename T>
    T* get(const char* name) const
    {
        T* found = FForm->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTimer* installTick() const { return FForm->findChild<QTimer*>("InstallTick"); }

    // Until the slide has ended and the bar and the check marks have drawn
    // their last step.
    void settle()
    {
        ASSERT_TRUE(WaitFor([this] {
            if (FForm->findChild<FXIntAnim*>("PanelAnimate")->Running())
                return false;
            for (const FXProgress* bar : FForm->findChildren<FXProgress*>())
                if (bar->Glide().Running())
                    return false;
            for (const FXCheckBox* box : FForm->findChildren<FXCheckBox*>())
                if (box->AnimationRunning())
                    return false;
            return true;
        }));
    }

    // Measures window and saves its picture as name.
    void look(QWidget* window, const QString& name)
    {
        const QList<CaptionProblem> problems = CaptionProblems(window);
        EXPECT_TRUE(problems.isEmpty()) << name.toStdString() << Describe(problems);
        EXPECT_TRUE(window->grab().save(FOutput + name + ".png")) << name.toStdString();
    }

    void showPage(int page)
    {
        FForm->SetPage(page);
        // The install itself is not what is looked at here.
        if (page == PageInstalling)
            installTick()->stop();
        settle();
    }

    // Clicks button, which opens a dialog; measures the dialog as name, then
    // runs more on it (when given) and closes it.
    void lookAtDialog(const QString& name, FXButton* button, const std::function<void(FXForm*)>& more = {})
    {
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            FXForm* dialog = openDialog();
            if (!dialog || seen)
                return;
            seen = true;
            look(dialog, name);
            if (more)
                more(dialog);
            dialog->close();
        });
        poll.start(20);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(seen) << name.toStdString();
    }

    QString FOutput;
    QPointer<TFormMain> FForm;
};

TEST_P(SetupCaptions, EveryPageFitsItsCaptions)
{
    for (int page = PageInstallPick; page <= PageError; ++page) {
        if (page == PageProcesses)
            get<FXStringList>("Process_Names")->SetItems({"Reactorium"});
        showPage(page);
        look(FForm, QStringLiteral("%1_%2").arg(page).arg(PageNames[page]));
    }
}

TEST_P(SetupCaptions, TheInstallingPageFitsWhileItWaitsForTheGame)
{
    showPage(PageInstalling);
    FXTextBox* status = get<FXTextBox>("FXTextBox2");
    const QString installing = status->Text();
    const int rowTop = get<QWidget>("Install_Stages")->y();
    GameStandIn game(GameName);
    ASSERT_TRUE(game.running());
    installTick()->start();
    ASSERT_TRUE(WaitFor([&] { return status->Text() != installing; }));
    installTick()->stop();
    look(FForm, QStringLiteral("7_installing_waiting"));
    // The row under the status line stays where it was when the text changes.
    EXPECT_EQ(get<QWidget>("Install_Stages")->y(), rowTop);
}

TEST_P(SetupCaptions, TheQuestionsOfThePagesFit)
{
    if (GetParam().Dark)
        GTEST_SKIP() << "the questions measure the same in both themes";
    showPage(PageInstallPick);
    AppInfo.InstallPick = TInstallPick::Unset;
    lookAtDialog("question_installtype", get<FXButton>("Navigation_Next"));

    showPage(PageLicense);
    QTest::mouseClick(get<FXRadioButton>("License_Disagree"), Qt::LeftButton);
    lookAtDialog("question_license", get<FXButton>("Navigation_Next"));

    showPage(PageSettings);
    const QString games = HermeticRoot() + "/games";
    QDir().mkpath(games);
    QLineEdit* editor = get<FXEdit>("Option_SetPath")->Editor();
    editor->selectAll();
    QTest::keyClicks(editor, games);
    lookAtDialog("question_folderexists", get<FXButton>("Navigation_Next"));
    editor->selectAll();
    QTest::keyClicks(editor, ExpandPath("%SYSTEMROOT%") + "/Reactorium 1986");
    lookAtDialog("question_systemfolder", get<FXButton>("Navigation_Next"));
    // A folder the page accepts, so it can be left.
    editor->selectAll();
    QTest::keyClicks(editor, AppInfo.InstallPathUser);

    showPage(PageError);
    lookAtDialog("question_deletetemp", get<FXButton>("FXButton1"));
}

TEST_P(SetupCaptions, ThePackageInformationFitsInBothStatesOfItsCopyButton)
{
    lookAtDialog("package", get<FXButton>("Navigation_Info"), [this](FXForm* dialog) {
        auto* copy = dialog->findChild<FXButton*>("FXButton1");
        copy->SetStateDuration(0);
        QTest::mouseClick(copy, Qt::LeftButton);
        ASSERT_TRUE(copy->StateEnabled());
        ASSERT_TRUE(WaitFor([copy] { return !copy->FadeRunning(); }));
        look(dialog, "package_copied");
    });
}

// Every language the installer's package holds, in both themes.
std::vector<Look> everyLook()
{
    std::vector<Look> looks;
    const std::optional<QByteArray> package = Platform::ResourceFile(QStringLiteral(TAV_BIN_DIR "/Setup")).readAll("LOCALIZATIONS");
    if (!package)
        return looks;
    for (TLanguageISO639 language : TLanguageManagerZipReader(*package).GetLanguages())
        for (bool dark : {false, true})
            looks.push_back({language, dark});
    return looks;
}

INSTANTIATE_TEST_SUITE_P(, SetupCaptions, testing::ValuesIn(everyLook()),
                         [](const testing::TestParamInfo<Look>& info) { return info.param.Name().toStdString(); });

} // namespace
