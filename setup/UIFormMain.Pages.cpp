// The wizard window's design: the picture strip, the containers, the
// navigation row and the nine pages. Every text is written in translation
// markup; FormCreate translates them all at once.

#include "setup/UIFormMain.h"

#include "components/Tav.Visual.Image.h"
#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Checkbox.h"
#include "fluent_kit/QFX.Edit.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Memo.h"
#include "fluent_kit/QFX.Progress.h"
#include "fluent_kit/QFX.RadioButton.h"
#include "fluent_kit/QFX.ScrollBox.h"
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/WizardParts.h"

#include <algorithm>

namespace Setup {

namespace {

using namespace WizardParts;

// A row that holds buttons at their own widths.
FXLayout* buttonRow(FXLayout* page, FXAlign align, int topMargin)
{
    // The row takes its name from the page's object name: a page called "Page_Error" gets
    // "Page_Error_Buttons". A second row on the same page would get the same name.
    auto* row = Docked<FXLayout>(page, page->objectName() + QLatin1String("_Buttons"), align, 0, 35);
    row->SetMarginsFill(Sides(4, topMargin, 0, 0));
    return row;
}

// A titled group of the settings page: a lighter panel that stands out.
FXLayout* optionGroup(FXScrollBox* scroll, const char* name, const char* titleKey)
{
    // The height of 60 is a starting value. FitOptionGroup replaces it once FormCreate has settled
    // which controls are shown.
    auto* group = Docked<FXLayout>(scroll->Contents(), QLatin1String(name), FXAlign::Top, 0, 60);
    group->SetBackgroundColor(FXBackgroundColor::Content);
    FXSideValues padding;
    padding.Around = 10;
    group->SetPaddingFill(padding);
    group->SetMarginsFill(Sides(0, 0, 6, 8));
    auto* title = Docked<FXTextBox>(group, QLatin1String(name) + QLatin1String("_Title"), FXAlign::Top);
    title->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 10));
    title->SetText(MainUi(titleKey));
    return group;
}

} // namespace

// Creates the controls and nothing else: the constructor connects their signals afterwards, and
// FormCreate then translates and fills them. Code that needs final texts or package data therefore
// belongs in FormCreate, not here.
void TFormMain::BuildWindow()
{
    setWindowTitle(MainUi("caption"));

    Main_Container = new FXLayout(this);
    Main_Container->setObjectName(QStringLiteral("Main_Container"));
    // Starts right of the picture strip and below the title bar. Both offsets are taken off the
    // size again, so the container ends exactly at the right and bottom edges of the client area.
    Main_Container->setGeometry(StripWidth, TitlebarHeight(), ClientWidth - StripWidth, ClientHeight - TitlebarHeight());
    Main_Container->SetPaddingFill(Sides(10, 5, 10, 10));
    BuildNavigation();
    Panels_Container = Docked<FXLayout>(Main_Container, QStringLiteral("Panels_Container"), FXAlign::Client);

    BuildInstallPickPage();
    BuildWelcomePage();
    BuildProcessesPage();
    BuildLicensePage();
    BuildSettingsPage();
    BuildReadyPage();
    BuildInstallingPage();
    BuildSuccessPage();
    BuildErrorPage();
    // Laid out now, so the first page slides in over the final geometry.
    FXAlignChildren(Main_Container, Main_Container->ContentRect());
    // The order of the two passes matters: the first gives Panels_Container its size, and the
    // second lays the pages out inside that size. FormCreate also reads this width when it
    // reserves the height of the installing text.
    FXAlignChildren(Panels_Container, Panels_Container->ContentRect());
}

void TFormMain::BuildNavigation()
{
    Buttons_Container = Docked<FXLayout>(Main_Container, QStringLiteral("Buttons_Container"), FXAlign::Bottom, 0, 35);
    Buttons_Container->SetMarginsFill(Sides(0, 8, 0, 0));

    Navigation_Info = NavButton(Buttons_Container, "Navigation_Info", FXAlign::Left, 40, QString(), 0xE946);
    Navigation_Info->setToolTip(MainUi("hint_about_package"));

    FXButton2 = NavButton(Buttons_Container, "FXButton2", FXAlign::Left, 70, QString(), 0xF2B7);
    // SetPage shows this button on the install-type and welcome pages and hides it on the others.
    AttachLanguageMenu(FXButton2);
    FXButton2->SetMarginsFill(Sides(6, 0, 0, 0));

    // Docked from the right edge in this order: Next outermost.
    Navigation_Next = NavButton(Buttons_Container, "Navigation_Next", FXAlign::Right, 140, QString(), 0xE101);
    // NavClicker tells the two buttons apart by tag alone: 2 goes forward, 1 goes back. The
    // caption is left empty because SetPage writes it to suit the page: next, install or close.
    Navigation_Next->SetTag(2);
    Navigation_Next->SetButtonKind(FXButtonKind::Accent);
    Navigation_Next->SetImageLayout(FXDrawLayout::Right);
    Navigation_Previous = NavButton(Buttons_Container, "Navigation_Previous", FXAlign::Right, 140, MainUi("btn_previous"), 0xE100);
    Navigation_Previous->SetTag(1);
    Navigation_Previous->SetMarginsFill(Sides(0, 0, 6, 0));
}

// Files the page in FPages under its number, which is how Page() and SetPage find it, so the
// number must lie between 1 and PageCount. The pages share one client area and start hidden;
// SetPage hides the pages that take no part in a change and slides the new one in.
FXLayout* TFormMain::NewPage(int number, const char* name)
{
    auto* page = Docked<FXLayout>(Panels_Container, QLatin1String(name), FXAlign::Client);
    page->SetTag(number);
    page->hide();
    FPages[number] = page;
    return page;
}

void TFormMain::BuildInstallPickPage()
{
    Page_InstallPick = NewPage(PageInstallPick, "Page_InstallPick");
    PageHeader(Page_InstallPick, {0xE97C}, "installtype_title");
    Paragraph(Page_InstallPick, "InstallType_Text", MainUi("installtype_text"));
    auto* row = Docked<FXLayout>(Page_InstallPick, QStringLiteral("InstallType_Row"), FXAlign::Top, 0, 145);
    row->SetMarginsFill(Sides(4, 16, 0, 0));
    // Each entry holds the address of the member that is to receive the button, so one loop can
    // build both buttons and still fill the two named fields that the constructor connects.
    const struct {
        FXButton** field;
        const char* name;
        const char* key;
    } kinds[] = {{&InstallType_AllUser, "InstallType_AllUser", "type_alluser"},
                 {&InstallType_ThisUser, "InstallType_ThisUser", "type_currentuser"}};
    for (const auto& kind : kinds) {
        FXButton* toggle = NavButton(row, kind.name, FXAlign::Left, 200, MainUi(kind.key), 0xE977);
        // NavButton is given a width only; the resize sets the height too, to the same 145 pixels
        // as the row.
        toggle->resize(200, 145);
        toggle->SetButtonKind(FXButtonKind::Toggle);
        // The page decides which one is checked.
        toggle->SetAutomaticCheck(false);
        toggle->SetImageLayout(FXDrawLayout::Top);
        toggle->SetWordWrap(true);
        toggle->SetImageScale(2);
        toggle->SetMarginsFill(Sides(0, 0, 16, 0));
        *kind.field = toggle;
    }
}

void TFormMain::BuildWelcomePage()
{
    Page_Welcome = NewPage(PageWelcome, "Page_Welcome");
    auto* row = Docked<FXLayout>(Page_Welcome, QStringLiteral("Welcome_Row"), FXAlign::Top, 0, 72);
    auto* logoBox = Docked<FXLayout>(row, QStringLiteral("Installer_LogoBox"), FXAlign::Left, 72, 0);
    // Only the place for the picture is made here. FormCreate loads the package's logo into it, if
    // the package has one.
    Installer_Logo = new CImage(logoBox);
    Installer_Logo->setObjectName(QStringLiteral("Installer_Logo"));
    Installer_Logo->setGeometry(6, 12, 50, 50);
    // Created after the logo in the same box, so it is drawn on top of it. The logo covers x 6 to
    // 56 and y 12 to 62, the mark x 44 to 60 and y 6 to 22: they overlap by 12 by 10 pixels at the
    // logo's upper right corner. FormCreate hides the mark when there is no previous install.
    Installer_NewUpdate = new FXIconView(logoBox);
    Installer_NewUpdate->setObjectName(QStringLiteral("Installer_NewUpdate"));
    // The filled circle of the icon font: no font here draws the text mark "⬤".
    Installer_NewUpdate->SetGlyph(0xE91F);
    Installer_NewUpdate->SetUseAccentColor(true);
    Installer_NewUpdate->setGeometry(44, 6, 16, 16);
    Installer_NewUpdate->setToolTip(MainUi("hint_update_version"));

    Program_Title = Docked<FXTextBox>(row, QStringLiteral("Program_Title"), FXAlign::Client);
    Program_Title->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 16));
    Program_Title->SetWordWrap(true);
    // This text and the description below still lack the program's name. FormCreate puts it in
    // after the translation, since the place for it is part of the translated text.
    Program_Title->SetText(MainUi("welcome_title"));
    Program_Install_Description = Paragraph(Page_Welcome, "Program_Install_Description", MainUi("welcome_text"), 14);
}

void TFormMain::BuildProcessesPage()
{
    Page_Processes = NewPage(PageProcesses, "Page_Processes");
    PageHeader(Page_Processes, {0xF259}, "processes_title");
    Paragraph(Page_Processes, "Processes_Text", MainUi("processes_text"));
    // The button row holds the bottom edge, and the list, docked as client, takes the height left
    // between it and the text.
    FXLayout* row = buttonRow(Page_Processes, FXAlign::Bottom, 0);
    Navigation_Terminate = NavButton(row, "Navigation_Terminate", FXAlign::Left, 180, MainUi("processes_killall"), 0xEA39);
    Process_Names = Docked<FXStringList>(Page_Processes, QStringLiteral("Process_Names"), FXAlign::Client);
    Process_Names->SetMarginsFill(Sides(4, 12, 4, 8));
    // Stays empty until NextPage finds programs running and lists them here; it fills the list
    // again at each Next while some are still running.
    Process_Names->Clear();
}

void TFormMain::BuildLicensePage()
{
    Page_License = NewPage(PageLicense, "Page_License");
    PageHeader(Page_License, {0xE8A6}, "license_title");
    auto* choice = Docked<FXLayout>(Page_License, QStringLiteral("License_Choice"), FXAlign::Bottom, 0, 30);
    choice->SetMarginsFill(Sides(4, 6, 0, 0));
    // Neither choice is checked here. For a package with a licence, NextPage lets the user past
    // this page only when License_Agree is checked.
    License_Agree = Docked<FXRadioButton>(choice, QStringLiteral("License_Agree"), FXAlign::Left, 180, 30);
    License_Agree->SetText(MainUi("license_agree"));
    License_Disagree = Docked<FXRadioButton>(choice, QStringLiteral("License_Disagree"), FXAlign::Left, 180, 30);
    License_Disagree->SetText(MainUi("license_disagree"));
    EULA = Docked<FXMemo>(Page_License, QStringLiteral("EULA"), FXAlign::Client);
    // The user can scroll and read but not change the text, which FormCreate loads from the
    // package.
    EULA->SetReadOnly(true);
    EULA->SetMarginsFill(Sides(4, 2, 4, 0));
}

void TFormMain::BuildSettingsPage()
{
    Page_Settings = NewPage(PageSettings, "Page_Settings");
    auto* text = Paragraph(Page_Settings, "Settings_Text", MainUi("settings_text"), 4);
    text->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 12));
    Option_Scroll = Docked<FXScrollBox>(Page_Settings, QStringLiteral("Option_Scroll"), FXAlign::Client);
    Option_Scroll->SetMarginsFill(Sides(4, 10, 0, 0));

    // FormCreate hides a group the package does not offer. A control added to a group must be
    // docked to the top, because FitOptionGroup adds up only such children; one docked otherwise
    // would not count towards the group's height.
    Option_Shortcut = optionGroup(Option_Scroll, "Option_Shortcut", "settings_createshortcut");
    Create_Desktop = Docked<FXCheckBox>(Option_Shortcut, QStringLiteral("Create_Desktop"), FXAlign::Top, 0, 30);
    Create_Desktop->SetText(MainUi("settings_createshortcut_desktop"));
    Create_StartMenu = Docked<FXCheckBox>(Option_Shortcut, QStringLiteral("Create_StartMenu"), FXAlign::Top, 0, 30);
    Create_StartMenu->SetText(MainUi("settings_createshortcut_startmenu"));

    Option_Path = optionGroup(Option_Scroll, "Option_Path", "settings_installpath");
    Option_SetPath = Docked<FXEdit>(Option_Path, QStringLiteral("Option_SetPath"), FXAlign::Top, 0, 32);
    Option_SetPath->SetMarginsFill(Sides(0, 6, 0, 0));
    // LoadSettings writes the current install path here whenever the page is about to open. When
    // the page is skipped the box stays empty, and NextPage then asks no question about an
    // existing folder.
    Option_SetPath->SetText(QString());

    Option_Options = optionGroup(Option_Scroll, "Option_Options", "settings_options");
}

void TFormMain::BuildReadyPage()
{
    Page_Ready = NewPage(PageReady, "Page_Ready");
    PageHeader(Page_Ready, {0xEA3A, 0xE73E}, "ready_title");
    Paragraph(Page_Ready, "Ready_Text", MainUi("ready_text"));
}

void TFormMain::BuildInstallingPage()
{
    Page_Installing = NewPage(PageInstalling, "Page_Installing");
    BigGlyph(Page_Installing, QStringLiteral("Installing_Icon"), 0xE118, 40);

    // InstallWaiting and InstallProgress swap the text of this box while the install runs.
    // FormCreate reserves height for both texts, so that the stage labels and the bar below keep
    // their place.
    FXTextBox2 = Docked<FXTextBox>(Page_Installing, QStringLiteral("FXTextBox2"), FXAlign::Top);
    FXTextBox2->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 14));
    FXTextBox2->SetLayoutHorizontal(TLayout::Center);
    FXTextBox2->SetWordWrap(true);
    FXTextBox2->SetMarginsFill(Sides(0, 12, 0, 0));
    FXTextBox2->SetText(MainUi("installing_title"));

    // Five 100-pixel stage labels with 1-pixel dividers: 504 pixels, the
    // page's width inside its padding, with the bar under them.
    QList<FXTextBox*> labels;
    // The width comes from 5 x 100 pixels for the labels plus 4 x 1 for the dividers between them.
    // A different count or width has to be checked against the page's width again.
    FXLayout* stages = StageRow(Page_Installing, QStringLiteral("Install_"), 5, 100, 28, 10, labels);
    stages->SetMarginsFill(Sides(0, 18, 0, 0));
    // The copy does not check the size of Install_Stage, so the array must have room for as many
    // labels as StageRow is asked for.
    std::copy(labels.begin(), labels.end(), Install_Stage);
    Install_Progress = Docked<FXProgress>(Page_Installing, QStringLiteral("Install_Progress"), FXAlign::Top, 0, 20);
    Install_Progress->SetMarginsFill(Sides(0, 4, 0, 0));
}

void TFormMain::BuildSuccessPage()
{
    Page_Success = NewPage(PageSuccess, "Page_Success");
    PageHeader(Page_Success, {0xEA3A, 0xE73E}, "success_title");
    Paragraph(Page_Success, "Success_Text", MainUi("success_text"));
    FXLayout* row = buttonRow(Page_Success, FXAlign::Top, 16);
    // Starts the program and closes the installer, where the Next button on this page, then
    // captioned as close, only closes it.
    Navigation_Run = NavButton(row, "Navigation_Run", FXAlign::Left, 200, MainUi("success_openapp"), 0xE102);
}

void TFormMain::BuildErrorPage()
{
    Page_Error = NewPage(PageError, "Page_Error");
    PageHeader(Page_Error, {0xEA39}, "error_title");
    Paragraph(Page_Error, "Error_Text", MainUi("error_text"));
    ctrl_text_error = Docked<FXTextBox>(Page_Error, QStringLiteral("ctrl_text_error"), FXAlign::Top);
    ctrl_text_error->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 11));
    ctrl_text_error->SetUseAccentAsForeground(true);
    ctrl_text_error->SetElipsis(true);
    ctrl_text_error->SetMarginsFill(Sides(4, 12, 4, 0));
    // Filled by SetPage from InstallError at the moment the error page is opened.
    ctrl_text_error->SetText(QString());
    FXLayout* row = buttonRow(Page_Error, FXAlign::Top, 16);
    // After a confirming question, FXButton1Click removes the installer's own install folder and
    // the uninstall record. The error page stays open afterwards.
    FXButton1 = NavButton(row, "FXButton1", FXAlign::Left, 220, MainUi("success_deletetemp"), 0xE107);
}

} // namespace Setup
