// Every caption of the uninstaller's wizard fits its place in each language
// of its own translation package, light and dark: each of its pages, and the
// uninstall page while it waits for the game to end. Screenshots of all of
// them go to build/test-output/uninstall_captions/.

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Folders.h"
#include "platform/Resources.h"
#include "support/CaptionLooks.h"
#include "support/HermeticEnvironment.h"
#include "support/WindowDriving.h"
#include "support/WizardDriving.h"
#include "uninstall/UIFormMain.h"
#include "uninstall/UninstallEngine.h"
#include "uninstall/UninstallMain.h"
#include "uninstall/UninstallWizard.h"

#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QPointer>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Uninstall;
using namespace TestSupport;

namespace {

std::unique_ptr<Platform::ResourceFile> gUninstaller;

const char* const PageNames[] = {"", "welcome", "processes", "uninstall", "success", "error"};

class UninstallCaptions : public testing::TestWithParam<CaptionLook> {
protected:
    static void SetUpTestSuite()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        gUninstaller = std::make_unique<Platform::ResourceFile>(QStringLiteral(TAV_BIN_DIR "/Uninstall"));
        LoadWizardIconFont();
    }
    static void TearDownTestSuite() { gUninstaller.reset(); }

    void SetUp() override
    {
        UseProgramLanguage(*gUninstaller, GetParam().Language);
        UseTheme(GetParam().Dark);
        // The data option shows only while the game's data folder exists.
        AppInfo = TAppInfo();
        AppInfo.AppDataPath = Platform::UserDataHome() + "/Tarvel Software/Reactorium/";
        QDir().mkpath(AppInfo.AppDataPath);
        AppInfo.InstallPath = HermeticRoot() + "/no-install/";
        AppInfo.RemoveProgramData = true;
        UninstallError = QStringLiteral("DELETE_FILES");
        StartPage = PageWelcome;
        // A name of its own: a game someone else runs on this machine is not this test's to wait for.
        TerminateProcesses = {QStringLiteral("ReactoriumUc%1").arg(QCoreApplication::applicationPid())};
        FOutput = TestOutputDir("uninstall_captions") + "/" + GetParam().Name() + "_";

        FForm = ShowWizard();
        ASSERT_TRUE(WaitFor([this] { return FForm->isVisible(); }));
        // Where the pages end up is what is looked at here, not how they slide.
        FForm->findChild<FXIntAnim*>("PanelAnimate")->SetDuration(0.02f);
        settle();
    }

    void TearDown() override { delete FForm.data(); }

    template <typename T>
    T* get(const char* name) const
    {
        T* found = FForm->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QTimer* uninstallTick() const { return FForm->findChild<QTimer*>("UninstallTick"); }

    void settle() { SettleWizard(FForm); }

    void look(const QString& name) { LookAt(FForm, FOutput + name + ".png"); }

    void showPage(int page)
    {
        FForm->SetPage(page);
        // The run itself is not what is looked at here.
        if (page == PageUninstall)
            uninstallTick()->stop();
        settle();
    }

    QString FOutput;
    QPointer<TFormMain> FForm;
};

TEST_P(UninstallCaptions, EveryPageFitsItsCaptions)
{
    for (int page = PageWelcome; page <= PageError; ++page) {
        if (page == PageProcesses)
            get<FXStringList>("Process_Names")->SetItems({"Reactorium"});
        showPage(page);
        ASSERT_EQ(FForm->CurrentPage(), page);
        look(QStringLiteral("%1_%2").arg(page).arg(PageNames[page]));
    }
}

TEST_P(UninstallCaptions, TheUninstallPageFitsWhileItWaitsForTheGame)
{
    showPage(PageUninstall);
    ASSERT_EQ(FForm->CurrentPage(), PageUninstall);
    FXTextBox* status = get<FXTextBox>("Uninstall_Status");
    const QString uninstalling = status->Text();
    const int rowTop = get<QWidget>("Uninstall_Stages")->y();
    // The game starts once the page shows, so the run waits for it.
    GameStandIn game(TerminateProcesses.first());
    ASSERT_TRUE(game.running());
    uninstallTick()->start();
    ASSERT_TRUE(WaitFor([&] { return status->Text() != uninstalling; }));
    uninstallTick()->stop();
    look(QStringLiteral("3_uninstall_waiting"));
    // The row under the status line stays where it was when the text changes.
    EXPECT_EQ(get<QWidget>("Uninstall_Stages")->y(), rowTop);
}

// The family of every face text is drawn with in font.
QStringList facesOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces << run.rawFont().familyName();
    faces.removeDuplicates();
    return faces;
}

TEST_P(UninstallCaptions, TheLanguageMenuNamesEachLanguageInItsOwnLetters)
{
    auto* menu = FForm->findChild<FXPopupMenu*>("PickLang");
    QTest::mouseClick(get<FXButton>("Navigation_Language"), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->grab().save(FOutput + "language_menu.png"));
    for (int i = 0; i < menu->ItemCount(); ++i) {
        const FXPopupItem* item = menu->Item(i);
        const QFont font = menu->ItemFont(i);
        EXPECT_LE(FXTextWidth(font, item->Text()), menu->ItemRect(i).width() - FXPopupMenu::CheckColumn - 12)
            << item->Text().toStdString();
        if (item->Tag() == ISO_ja)
            EXPECT_EQ(facesOf(item->Text(), font), QStringList{"Noto Sans CJK JP"});
        if (item->Tag() == ISO_zh)
            EXPECT_EQ(facesOf(item->Text(), font), QStringList{"Noto Sans CJK SC"});
    }
    menu->hide();
}

INSTANTIATE_TEST_SUITE_P(, UninstallCaptions, testing::ValuesIn(EveryLook(QStringLiteral(TAV_BIN_DIR "/Uninstall"))), LookName);

} // namespace
