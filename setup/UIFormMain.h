#pragma once
// The installer's wizard window: nine pages that slide in from the right,
// the navigation row under them, the language menu and the package
// information button. Pages change only through SetPage; Next and Previous
// walk the page tables below, skipping pages this package does not offer.

#include "installer_shared/WizardForm.h"
#include "setup/InstallEngine.h"

#include <QString>

class CImage;
class FXButton;
class FXCheckBox;
class FXEdit;
class FXIconView;
class FXLayout;
class FXMemo;
class FXProgress;
class FXRadioButton;
class FXScrollBox;
class FXStringList;
class FXTextBox;
class QTimer;

namespace Setup {

struct TAppInfo;

// The page numbers; each page's Tag is its number.
enum TWizardPage : int {
    PageNone = 0,
    PageInstallPick = 1,
    PageWelcome = 2,
    PageProcesses = 3,
    PageLicense = 4,
    PageSettings = 5,
    PageReady = 6,
    PageInstalling = 7,
    PageSuccess = 8,
    PageError = 9,
};
constexpr int PageCount = 9;

// Whether the package offers page n; pages it does not offer are skipped in
// both directions.
bool PageAvailable(int n, const TAppInfo& info);
// Where Previous leads from page n before availability is checked: nowhere
// from the welcome page, and the processes page is never revisited.
int PreviousPage(int n);

// Why the folder typed on the settings page is refused, as the key of its
// text on the "DIALOGS" page; empty when it is accepted. A missing parent
// folder is created on the way. Refused: a relative or empty path, a parent
// that cannot be created, the program-files folder (without administrator
// rights), the system folder, and any folder the programs must never delete
// (the root, the home, the XDG base folders ...), since an install replaces
// the whole folder.
QString InstallFolderRefusal(const QString& typed, bool isAdmin);

class TFormMain : public TWizardForm, private TInstallProgressSink {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);

    // The only way pages change.
    void SetPage(int n);
    FXLayout* Page(int n) const override;

protected:
    bool FormCloseQuery() override;

private:
    // Building the window (UIFormMain.Pages.cpp).
    void BuildWindow();
    void BuildNavigation();
    FXLayout* NewPage(int number, const char* name);
    void BuildInstallPickPage();
    void BuildWelcomePage();
    void BuildProcessesPage();
    void BuildLicensePage();
    void BuildSettingsPage();
    void BuildReadyPage();
    void BuildInstallingPage();
    void BuildSuccessPage();
    void BuildErrorPage();

    // Event handlers.
    void FormCreate();
    void NavClicker(FXButton* sender);
    void InstallType_AllUserCheck(FXButton* sender);
    void Navigation_TerminateClick();
    void Navigation_RunClick();
    void FXButton1Click();
    void Navigation_InfoClick();
    void InstallTickTimer();
    void PanelAnimateStart() override;
    void PanelAnimateFinish() override;
    void ThemeChange(FXThemeType change);

    // Navigation.
    void GoForward();
    void GoBack();
    // Validates page p and gives the page to go to, 0 to stay.
    int NextPage(int p);
    // Takes the settings page's choices; false (after saying why) when the folder is refused.
    bool ApplySettings();
    void LoadSettings();
    void FitOptionGroup(FXLayout* group);

    // The installing page's drive.
    void InstallWaiting() override;
    void InstallProgress(int percent) override;
    void InstallFinished() override;

    // The window's parts, named as in its design (also their object names).
    FXLayout* Main_Container = nullptr;
    FXLayout* Buttons_Container = nullptr;
    FXButton* Navigation_Info = nullptr;
    FXButton* FXButton2 = nullptr;
    FXButton* Navigation_Previous = nullptr;
    FXButton* Navigation_Next = nullptr;

    FXLayout* Page_InstallPick = nullptr;
    FXButton* InstallType_AllUser = nullptr;
    FXButton* InstallType_ThisUser = nullptr;

    FXLayout* Page_Welcome = nullptr;
    CImage* Installer_Logo = nullptr;
    FXIconView* Installer_NewUpdate = nullptr;
    FXTextBox* Program_Title = nullptr;
    FXTextBox* Program_Install_Description = nullptr;

    FXLayout* Page_Processes = nullptr;
    FXStringList* Process_Names = nullptr;
    FXButton* Navigation_Terminate = nullptr;

    FXLayout* Page_License = nullptr;
    FXMemo* EULA = nullptr;
    FXRadioButton* License_Agree = nullptr;
    FXRadioButton* License_Disagree = nullptr;

    FXLayout* Page_Settings = nullptr;
    FXScrollBox* Option_Scroll = nullptr;
    FXLayout* Option_Shortcut = nullptr;
    FXCheckBox* Create_Desktop = nullptr;
    FXCheckBox* Create_StartMenu = nullptr;
    FXLayout* Option_Path = nullptr;
    FXEdit* Option_SetPath = nullptr;
    FXLayout* Option_Options = nullptr;

    FXLayout* Page_Ready = nullptr;

    FXLayout* Page_Installing = nullptr;
    FXTextBox* FXTextBox2 = nullptr;
    FXTextBox* Install_Stage[5] = {};
    FXProgress* Install_Progress = nullptr;

    FXLayout* Page_Success = nullptr;
    FXButton* Navigation_Run = nullptr;

    FXLayout* Page_Error = nullptr;
    FXTextBox* ctrl_text_error = nullptr;
    FXButton* FXButton1 = nullptr;

    QTimer* InstallTick = nullptr;

    TInstallDrive FDrive;
    FXLayout* FPages[PageCount + 1] = {};
};

} // namespace Setup
