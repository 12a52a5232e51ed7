/*
 * Builds the uninstaller's pages in code and then moves between them as the user and the running
 * uninstall require. The constructor builds the widgets, connects them and ends in FormCreate,
 * which translates the texts and shows StartPage. A click on Next goes through NavClicker and
 * NextPage to SetPage. Entering the uninstall page starts a timer whose ticks drive FDrive, and
 * FDrive reports back through UninstallWaiting, UninstallProgress and UninstallFinished. The
 * window shares AppInfo, UninstallError and AutoClose with the uninstall engine, so the data
 * option has to be stored before the timer starts.
 */
#include "uninstall/UIFormMain.h"

#include "components/Tav.Visual.Image.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/InstallerShared.h"
#include "installer_shared/WizardParts.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "resources/wizard/WizardPictures.h"
#include "uninstall/UninstallMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

namespace Uninstall {

using namespace WizardParts;

namespace {

// Used from FormCreate on, for texts that are set while the window runs. The Build methods use
// MainUi instead, before TranslateForm has gone over the window.
QString mainui(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("mainui"));
}

} // namespace

// The order matters. BuildWindow creates the buttons that are connected below, and the timer must
// exist before FormCreate, because its SetPage(StartPage) starts the timer if that is the
// uninstall page. FDrive gets this object as the sink for its reports.
TFormMain::TFormMain(QWidget* parent)
    : TWizardForm(parent)
    , FDrive(this)
{
    BuildWindow();

    UninstallTick = new QTimer(this);
    UninstallTick->setObjectName(QStringLiteral("UninstallTick"));
    // A tick runs at most one step. With four steps and no waiting, the fifth tick ends the run,
    // about 2.5 seconds after the start.
    UninstallTick->setInterval(500);
    connect(UninstallTick, &QTimer::timeout, this, &TFormMain::UninstallTickTimer);

    connect(Navigation_Next, &FXButton::OnClick, this, [this] { NavClicker(Navigation_Next); });
    connect(Navigation_Terminate, &FXButton::OnClick, this, &TFormMain::Navigation_TerminateClick);

    FormCreate();
}

// FPages is indexed by page number and slot 0 stays empty. SetPage relies on the null result for
// PageNone: the first page shown has no outgoing page.
FXLayout* TFormMain::Page(int n) const
{
    return n >= 1 && n <= PageCount ? FPages[n] : nullptr;
}

// ---- The window's design ----

void TFormMain::BuildWindow()
{
    setWindowTitle(MainUi("caption"));

    // The pages and the button row in 523 x 390 at (208, 43).
    Main_Container = new FXLayout(this);
    Main_Container->setObjectName(QStringLiteral("Main_Container"));
    Main_Container->setGeometry(StripWidth + 5, TitlebarHeight(), ClientWidth - StripWidth - 5,
                                ClientHeight - TitlebarHeight());
    FXSideValues margin;
    margin.Around = 3;
    Main_Container->SetPaddingFill(margin);
    // The button row docks to the bottom first, so Panels_Container, docked as Client, gets the
    // height that is left.
    BuildNavigation();
    Panels_Container = Docked<FXLayout>(Main_Container, QStringLiteral("Panels_Container"), FXAlign::Client);

    BuildWelcomePage();
    BuildProcessesPage();
    BuildUninstallPage();
    BuildSuccessPage();
    BuildErrorPage();
    // Laid out now, so the first page slides in over the final geometry.
    FXAlignChildren(Main_Container, Main_Container->ContentRect());
    FXAlignChildren(Panels_Container, Panels_Container->ContentRect());
}

void TFormMain::BuildNavigation()
{
    Buttons_Container = Docked<FXLayout>(Main_Container, QStringLiteral("Buttons_Container"), FXAlign::Bottom, 0, 35);
    Buttons_Container->SetMarginsFill(Sides(0, 5, 0, 0));

    Navigation_Language = NavButton(Buttons_Container, "Navigation_Language", FXAlign::Left, 70, QString(), 0xF2B7);
    AttachLanguageMenu(Navigation_Language);

    Navigation_Next = NavButton(Buttons_Container, "Navigation_Next", FXAlign::Right, 140, QStringLiteral("<NXT>"), 0xE101);
    // NavClicker acts only on a button with this tag; it is not a page number. The caption given
    // above is a placeholder that SetPage replaces.
    Navigation_Next->SetTag(2);
    Navigation_Next->SetButtonKind(FXButtonKind::Accent);
    Navigation_Next->SetImageLayout(FXDrawLayout::Right);
}

// Creates a hidden page over the whole of Panels_Container and files it under its number, which
// must lie between 1 and PageCount to fit FPages. The page stays hidden until SetPage slides it
// in. PageTitle builds the title's object name from name.
FXLayout* TFormMain::NewPage(int number, const char* name)
{
    auto* page = Docked<FXLayout>(Panels_Container, QLatin1String(name), FXAlign::Client);
    page->SetTag(number);
    // The slide gives it again; the title pictures are placed against it now.
    FXSideValues padding;
    padding.Around = PagePadding;
    page->SetPaddingFill(padding);
    page->hide();
    FPages[number] = page;
    return page;
}

// A 24-point title at the top of page, wrapping under its own width, with
// picture beside its first line.
FXTextBox* TFormMain::PageTitle(FXLayout* page, QWidget* picture, const char* titleKey, const QString& family)
{
    auto* title = Docked<FXTextBox>(page, page->objectName() + QLatin1String("_Title"), FXAlign::Top);
    title->setFont(FXThemeManager::Font(family, 24));
    title->SetWordWrap(true);
    title->SetLayoutVertical(TLayout::Beginning);
    // The left margin keeps the text clear of the picture: the 50-pixel logo gives 62.
    title->SetMarginsFill(Sides(picture->width() + 12, 0, 0, 0));
    title->SetText(MainUi(titleKey));
    const int line = QFontMetrics(title->font()).height();
    // Centres the picture on the title's first line. A line of 40 and a picture of 36 move it down
    // by 2; a picture taller than the line would give a negative shift, so it stays at the
    // padding.
    picture->move(PagePadding, PagePadding + std::max(0, (line - picture->height()) / 2));
    return title;
}

void TFormMain::BuildWelcomePage()
{
    Page_Welcome = NewPage(PageWelcome, "Page_Welcome");
    Installer_Logo = new CImage(Page_Welcome);
    Installer_Logo->setObjectName(QStringLiteral("Installer_Logo"));
    Installer_Logo->resize(50, 50);
    Installer_Logo->GifSettings()->SetEnable(false);
    Installer_Logo->SetPicture(WizardPictures::Logo().toImage());
    // The logo is the uninstaller's face in the task bar too, on every
    // window it opens.
    QApplication::setWindowIcon(WizardPictures::Logo());
    Program_title = PageTitle(Page_Welcome, Installer_Logo, "welcome_title", QStringLiteral("Segoe UI"));
    Program_title->setObjectName(QStringLiteral("Program_title"));
    Program_Install_Description = Paragraph(Page_Welcome, "Program_Install_Description", MainUi("welcome_text"), 14);

    Option_RemoveProgramData = Docked<FXCheckBox>(Page_Welcome, QStringLiteral("Option_RemoveProgramData"), FXAlign::Top, 0, 30);
    Option_RemoveProgramData->SetMarginsFill(Sides(4, 25, 4, 0));
    Option_RemoveProgramData->SetImage(FXIconSelect::Glyph(0xE734));
    Option_RemoveProgramData->SetText(MainUi("remove_settings_data"));
    // Only a starting state: FormCreate and SetPage(PageWelcome) set the box from
    // AppInfo.RemoveProgramData.
    Option_RemoveProgramData->SetChecked(true);
}

void TFormMain::BuildProcessesPage()
{
    Page_Processes = NewPage(PageProcesses, "Page_Processes");
    FXLayout* glyph = GlyphIcon(Page_Processes, QStringLiteral("Page_Processes_Icon"), {0xF259}, 36);
    PageTitle(Page_Processes, glyph, "processes_title", QStringLiteral("Segoe UI Semibold"));
    Paragraph(Page_Processes, "Processes_Text", MainUi("processes_text"));
    // Docked before the list, so the list takes what is left above it.
    Navigation_Terminate = NavButton(Page_Processes, "Navigation_Terminate", FXAlign::Bottom, 0,
                                     MainUi("processes_killall"), 0xEA39);
    Navigation_Terminate->SetMarginsFill(Sides(100, 0, 100, 50));
    Process_Names = Docked<FXStringList>(Page_Processes, QStringLiteral("Process_Names"), FXAlign::Client);
    Process_Names->SetMarginsFill(Sides(4, 12, 4, 8));
    Process_Names->Clear();
}

void TFormMain::BuildUninstallPage()
{
    Page_Uninstall = NewPage(PageUninstall, "Page_Uninstall");
    BigGlyph(Page_Uninstall, QStringLiteral("Page_Uninstall_Icon"), 0xE107, 30);

    Uninstall_Status = Docked<FXTextBox>(Page_Uninstall, QStringLiteral("Uninstall_Status"), FXAlign::Top);
    Uninstall_Status->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI"), 24));
    Uninstall_Status->SetLayoutHorizontal(TLayout::Center);
    Uninstall_Status->SetWordWrap(true);
    Uninstall_Status->SetMarginsFill(Sides(0, 8, 0, 0));
    Uninstall_Status->SetText(MainUi("installing_title"));

    // Four 125-pixel labels and three dividers: 503 pixels, centred in the
    // page. 12 points: the fonts standing in for "Segoe UI" here run wider,
    // and at its 14 points "Remove config" would not fit its label.
    QList<FXTextBox*> labels;
    FXLayout* steps = StageRow(Page_Uninstall, QStringLiteral("Uninstall_"), UninstallStepCount, 125, 30, 12, labels);
    steps->SetMarginsFill(Sides(5, 50, 0, 0));
    // Uninstall_Step has room for UninstallStepCount pointers, and std::copy does not check that.
    // StageRow is asked for the same count, and the two must stay equal.
    std::copy(labels.begin(), labels.end(), Uninstall_Step);
    Uninstall_Progress = Docked<FXProgress>(Page_Uninstall, QStringLiteral("Uninstall_Progress"), FXAlign::Top, 0, 20);
}

void TFormMain::BuildSuccessPage()
{
    Page_Success = NewPage(PageSuccess, "Page_Success");
    FXLayout* glyph = GlyphIcon(Page_Success, QStringLiteral("Page_Success_Icon"), {0xEA3A, 0xE73E}, 36);
    PageTitle(Page_Success, glyph, "success_title", QStringLiteral("Segoe UI Semibold"));
    Paragraph(Page_Success, "Success_Text", MainUi("success_text"), 10);
}

void TFormMain::BuildErrorPage()
{
    Page_Error = NewPage(PageError, "Page_Error");
    FXLayout* glyph = GlyphIcon(Page_Error, QStringLiteral("Page_Error_Icon"), {0xEA39}, 36);
    PageTitle(Page_Error, glyph, "error_title", QStringLiteral("Segoe UI Semibold"));
    Paragraph(Page_Error, "Error_Text", MainUi("error_text"), 10);
    ctrl_text_error = Docked<FXTextBox>(Page_Error, QStringLiteral("ctrl_text_error"), FXAlign::Top);
    ctrl_text_error->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 18));
    ctrl_text_error->SetUseAccentAsForeground(true);
    ctrl_text_error->SetElipsis(true);
    ctrl_text_error->SetMarginsFill(Sides(40, 12, 4, 0));
    // A placeholder; SetPage puts the code from UninstallError here when it opens this page.
    ctrl_text_error->SetText(QStringLiteral("ERROR_CODE"));
}

// ---- Handlers ----

void TFormMain::FormCreate()
{
    connect(this, &FXForm::ThemeChange, this, &TFormMain::ThemeChange);

    // Translation comes before the FormatText calls, so the application's name is filled into the
    // translated title texts.
    TranslateForm(this, TTranslateOption::Recursive);
    setWindowTitle(FormatText(windowTitle(), AppName));
    Program_title->SetText(FormatText(Program_title->Text(), AppName));
    // Both texts that the status line switches between during a run are measured at the page's
    // inner width, which is the panel less the padding on either side.
    ReserveHeight(Uninstall_Status, Panels_Container->ContentRect().width() - 2 * PagePadding,
                  {mainui("installing_title"), mainui("installing_waitingforexit")});
    // These are the three captions SetPage gives to Next. A new caption there belongs in this list
    // too.
    FitToCaption(Navigation_Next, {mainui("btn_next"), mainui("btn_uninstall"), mainui("btn_close")});

    Option_RemoveProgramData->setVisible(QFileInfo(AppInfo.AppDataPath).isDir());
    // Needed before SetPage even when the box is hidden: if StartPage is the uninstall page,
    // SetPage copies the box into AppInfo, and the checked state from BuildWelcomePage would
    // override the stored choice.
    Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    SetPage(StartPage);
}

void TFormMain::NavClicker(FXButton* sender)
{
    if (sender->Tag() == 2)
        SetPage(NextPage(FCurrentPage));
}

// More than a lookup: on the result pages it sets AutoClose and finishes the uninstall. The
// welcome page names the uninstall page directly, since SetPage itself turns aside to the process
// list when programs are running. On the process page, Next stays put until none is left.
int TFormMain::NextPage(int n)
{
    switch (n) {
    case PageWelcome:
        return PageUninstall;
    case PageProcesses:
        return RunningProcesses(TerminateProcesses).isEmpty() ? PageUninstall : PageNone;
    case PageSuccess:
    case PageError:
        AutoClose = true;
        FinishUninstall();
        return PageNone;
    default:
        return n + 1;
    }
}

// Does not change the page. The user presses Next afterwards, and NextPage looks at the running
// programs again.
void TFormMain::Navigation_TerminateClick()
{
    KillRunningProcesses(TerminateProcesses);
}

void TFormMain::UninstallTickTimer()
{
    FDrive.Tick();
}

void TFormMain::PanelAnimateStart()
{
    // Next is off while a page slides, so a second click cannot start another page change in the
    // middle of it.
    Navigation_Next->setEnabled(false);
}

void TFormMain::PanelAnimateFinish()
{
    Navigation_Next->setEnabled(true);
    TWizardForm::PanelAnimateFinish();
}

void TFormMain::ThemeChange(FXThemeType)
{
}

bool TFormMain::FormCloseQuery()
{
    // Closing the window also has to finish the uninstall. When the program is already closing,
    // the check keeps FinishUninstall from being run again.
    if (!Finishing())
        FinishUninstall();
    return true;
}

// ---- Pages ----

void TFormMain::SetPage(int n)
{
    if (n == PageNone)
        return;
    if (n == PageUninstall) {
        // Checked before anything of the run is started, so turning aside to the process page
        // leaves the timer alone. If that page is already showing, the nested call just refreshes
        // its list.
        const QStringList running = RunningProcesses(TerminateProcesses);
        if (!running.isEmpty()) {
            Process_Names->SetItems(running);
            SetPage(PageProcesses);
            return;
        }
    }
    if (n == PageWelcome)
        Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    if (n == PageUninstall) {
        // Stored before the timer starts because step 2 reads it to decide whether the data folder
        // is deleted.
        AppInfo.RemoveProgramData = Option_RemoveProgramData->Checked();
        FDrive.Reset();
        UninstallTick->start();
    }

    // Repainting is held back until the pages, buttons and captions all match the new page. The
    // early returns above come before this line, so updates are not left switched off.
    setUpdatesEnabled(false);
    FXLayout* outgoing = Page(FCurrentPage);
    // Showing the current page again gives no incoming page: the texts are refreshed, but nothing
    // slides.
    FXLayout* incoming = n == FCurrentPage ? nullptr : Page(n);
    for (int i = 1; i <= PageCount; ++i) {
        if (FPages[i] != outgoing && FPages[i] != incoming)
            FPages[i]->hide();
    }
    FCurrentPage = n;

    Navigation_Language->setVisible(n == PageWelcome);
    // Without Next, the uninstall page is left through UninstallFinished, when the run ends.
    Navigation_Next->setVisible(n != PageUninstall);
    if (n == PageSuccess || n == PageError)
        Navigation_Next->SetText(mainui("btn_close"));
    else if (n == PageWelcome)
        Navigation_Next->SetText(mainui("btn_uninstall"));
    else
        Navigation_Next->SetText(mainui("btn_next"));
    if (n == PageError)
        ctrl_text_error->SetText(UninstallError);

    if (incoming)
        SlideIn(incoming, outgoing);
    setUpdatesEnabled(true);
}

// ---- The uninstall page ----

void TFormMain::UninstallWaiting()
{
    // Called on ticks before step 1 while programs are still running. The drive's counter stays at
    // 0, so the next tick checks again and the bar does not move.
    Uninstall_Status->SetText(mainui("installing_waitingforexit"));
}

// Called before each step with the share already done: four steps give 0, 25, 50 and 75, and the
// closing tick gives 100. Setting the title each time also replaces the waiting text.
void TFormMain::UninstallProgress(int percent)
{
    Uninstall_Status->SetText(mainui("installing_title"));
    Uninstall_Progress->SetValue(percent);
}

void TFormMain::UninstallFinished()
{
    // Stopped first, because another tick would go on counting and end the run a second time.
    // UninstallError then decides the result page; a window that is not visible changes no page.
    UninstallTick->stop();
    if (isVisible())
        SetPage(UninstallError.isEmpty() ? PageSuccess : PageError);
}

} // namespace Uninstall
