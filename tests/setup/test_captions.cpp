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
#include "support/CaptionLooks.h"
#include "support/HermeticEnvironment.h"
#include "support/WindowDriving.h"
#include "support/SetupWizardState.h"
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

class SetupCaptions : public testing::TestWithParam<CaptionLook> {
protected:
    static void SetUpTestSuite()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gSetup = std::make_unique<Platform::ResourceFile>(QStringLiteral(TAV_BIN_DIR "/Setup"));
        LoadWizardIconFont();
    }
    static void TearDownTestSuite() { gSetup.reset(); }

    void SetUp() override
    {
        SetPackageResources(gSetup.get());
        UseProgramLanguage(*gSetup, GetParam().Language);
        UseTheme(GetParam().Dark);
        ResetSetupWizardState(GameName);
        InstallError = QStringLiteral("EXTRACT_UNINSTALLER");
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

    void settle() { SettleWizard(FForm); }

    void look(QWidget* window, const QString& name) { LookAt(window, FOutput + name + ".png"); }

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
        OnDialog dialog([&](FXForm* shown) {
            look(shown, name);
            if (more)
                more(shown);
            shown->close();
            return true;
        });
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(dialog.taken()) << name.toStdString();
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

INSTANTIATE_TEST_SUITE_P(, SetupCaptions, testing::ValuesIn(EveryLook(QStringLiteral(TAV_BIN_DIR "/Setup"))), LookName);

} // namespace
