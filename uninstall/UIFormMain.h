#pragma once
// The uninstaller's wizard window: five pages that slide in from the right
// (welcome with the data option, running programs, uninstalling, success,
// error), Next under them and the language menu beside it. There is no way
// back: pages change only forward, through SetPage.

#include "installer_shared/WizardForm.h"
#include "uninstall/UninstallEngine.h"

class CImage;
class FXButton;
class FXCheckBox;
class FXLayout;
class FXProgress;
class FXStringList;
class FXTextBox;
class QTimer;

namespace Uninstall {

// The page numbers; each page's Tag is its number.
enum TWizardPage : int {
    PageNone = 0,
    PageWelcome = 1,
    PageProcesses = 2,
    PageUninstall = 3,
    PageSuccess = 4,
    PageError = 5,
};
constexpr int PageCount = 5;

class TFormMain : public TWizardForm, private TUninstallProgressSink {
    Q_OBJECT

public:
    explicit TFormMain(QWidget* parent = nullptr);

    // The only way pages change; 0 does nothing.
    void SetPage(int n);
    // The page Next leads to from page n, 0 to stay. From the result pages
    // it runs the finish operation, which closes the window.
    int NextPage(int n);
    int CurrentPage() const { return FCurrentPage; }
    FXLayout* Page(int n) const override;

protected:
    bool FormCloseQuery() override;

private:
    // Building the window.
    void BuildWindow();
    void BuildNavigation();
    FXLayout* NewPage(int number, const char* name);
    FXTextBox* PageTitle(FXLayout* page, QWidget* picture, const char* titleKey, const QString& family);
    void BuildWelcomePage();
    void BuildProcessesPage();
    void BuildUninstallPage();
    void BuildSuccessPage();
    void BuildErrorPage();

    // Event handlers.
    void FormCreate();
    void NavClicker(FXButton* sender);
    void Navigation_TerminateClick();
    void UninstallTickTimer();
    void PanelAnimateStart() override;
    void PanelAnimateFinish() override;
    void ThemeChange(FXThemeType change);

    // The uninstall page's drive.
    void UninstallWaiting() override;
    void UninstallProgress(int percent) override;
    void UninstallFinished() override;

    // The window's parts, named as in its design (also their object names).
    FXLayout* Main_Container = nullptr;
    FXLayout* Buttons_Container = nullptr;
    FXButton* Navigation_Next = nullptr;
    FXButton* Navigation_Language = nullptr;

    FXLayout* Page_Welcome = nullptr;
    CImage* Installer_Logo = nullptr;
    FXTextBox* Program_title = nullptr;
    FXTextBox* Program_Install_Description = nullptr;
    FXCheckBox* Option_RemoveProgramData = nullptr;

    FXLayout* Page_Processes = nullptr;
    FXStringList* Process_Names = nullptr;
    FXButton* Navigation_Terminate = nullptr;

    FXLayout* Page_Uninstall = nullptr;
    FXTextBox* Uninstall_Status = nullptr;
    FXTextBox* Uninstall_Step[UninstallStepCount] = {};
    FXProgress* Uninstall_Progress = nullptr;

    FXLayout* Page_Success = nullptr;
    FXLayout* Page_Error = nullptr;
    FXTextBox* ctrl_text_error = nullptr;

    QTimer* UninstallTick = nullptr;

    TUninstallDrive FDrive;
    FXLayout* FPages[PageCount + 1] = {};
    int FCurrentPage = PageNone;
};

} // namespace Uninstall
