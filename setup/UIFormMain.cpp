/*
 * Runs the installer's window: it decides which page follows which, carries the user's choices
 * between the controls and AppInfo, and shows how the install goes. Next and Back ask NextPage or
 * PreviousPage for a page, step over those PageAvailable rules out, and end in SetPage, which
 * makes the change. Opening the installing page resets FDrive and starts InstallTick; each tick
 * drives FDrive, whose reports arrive in InstallWaiting, InstallProgress and InstallFinished.
 * CurrentPage, AppInfo and InstallError are shared with the rest of setup, and an empty
 * InstallError stands for success.
 */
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
#include "fluent_kit/QFX.StringList.h"
#include "fluent_kit/QFX.TextBox.h"
#include "installer_shared/WizardParts.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Resources.h"
#include "resources/wizard/WizardPictures.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/UIFormPackage.h"
#include "util/Tav.Files.h"
#include "util/Tav.Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

namespace Setup {

using WizardParts::FormatText;

namespace {

QString mainui(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("mainui"));
}

QString dialogs(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("DIALOGS"));
}

// Whether path is folder or lies below it; both are clean absolute paths.
// Paths here are compared as the file system does, letter case included.
bool atOrBelow(const QString& path, const QString& folder)
{
    const QString base = QDir::cleanPath(folder);
    // A base that is not absolute, such as a variable that did not expand to a full path, contains
    // nothing.
    if (!QDir::isAbsolutePath(base))
        return false;
    // The slash keeps a mere common beginning from matching: "/opt/app2" is not below "/opt/app".
    // The root already ends in a slash, and a second one would match no clean path.
    return path == base || path.startsWith(base == QLatin1String("/") ? base : base + QLatin1Char('/'));
}

QString licenceText()
{
    const std::optional<QByteArray> data = PackageResources().readAll(LicenseResource);
    if (!data)
        return QString();
    // UTF-16 with a byte-order mark, written on Windows: CR LF line ends.
    QStringDecoder decoder(QStringConverter::Utf16);
    QString text = decoder.decode(*data);
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// Says whether a page has anything to show for this package. The settings page stays as long as
// one of its three groups has a use; numbers outside 1 to PageCount are not available.
bool PageAvailable(int n, const TAppInfo& info)
{
    switch (n) {
    case PageLicense:
        return info.HasEULA;
    case PageSettings:
        return info.AllowCustomPath || !OptionsTable.isEmpty() || info.AllowCreateShortcut;
    default:
        return n >= 1 && n <= PageCount;
    }
}

// The licence page leads straight back to the welcome page, because the processes page between
// them is wanted only while programs are running. Going back from the welcome page gives PageNone,
// so the install-type page is not reached again this way.
int PreviousPage(int n)
{
    switch (n) {
    case PageNone:
    case PageWelcome:
        return PageNone;
    case PageLicense:
        return PageWelcome;
    default:
        return n - 1;
    }
}

// Returns the key of a text in the "DIALOGS" group, or an empty string when the folder is
// accepted; ApplySettings translates the key. The checks run in a fixed order, and the first that
// fails decides the message.
QString InstallFolderRefusal(const QString& typed, bool isAdmin)
{
    const QString invalid = QStringLiteral("cantinstall_txt_invalid");
    // A relative folder would land wherever the installer happens to run.
    const QString folder = QDir::cleanPath(ExcludeTrailingSlash(typed));
    if (typed.isEmpty() || !QDir::isAbsolutePath(folder))
        return invalid;

    const QString parent = QFileInfo(folder).path();
    // The folder itself need not exist, but its parent must be there or be creatable: for
    // "/opt/games/app" that is "/opt/games". The second isDir() decides rather than the result of
    // mkpath, so a parent that is a plain file is refused.
    if (!QFileInfo(parent).isDir()) {
        QDir().mkpath(parent);
        if (!QFileInfo(parent).isDir())
            return invalid;
    }
    if (atOrBelow(folder, ExpandPath(QStringLiteral("%PROGRAMFILES%"))) && !isAdmin)
        return QStringLiteral("cantinstall_txt_adminrequired");
    // The install replaces the whole folder: never a system folder, the
    // home or another folder the user keeps their own things in.
    if (atOrBelow(folder, ExpandPath(QStringLiteral("%SYSTEMROOT%"))) || IsProtectedFolder(folder))
        return QStringLiteral("cantinstall_txt_windowswillnotlikethat");
    return QString();
}

TFormMain::TFormMain(QWidget* parent)
    : TWizardForm(parent)
    , FDrive(this)
{
    // The order here is fixed. The connections need the buttons BuildWindow creates, and
    // FormCreate comes last because it opens the first page, which may be the installing page and
    // then starts InstallTick.
    BuildWindow();

    InstallTick = new QTimer(this);
    InstallTick->setObjectName(QStringLiteral("InstallTick"));
    InstallTick->setInterval(500);
    connect(InstallTick, &QTimer::timeout, this, &TFormMain::InstallTickTimer);

    for (FXButton* navigation : {Navigation_Previous, Navigation_Next})
        connect(navigation, &FXButton::OnClick, this, [this, navigation] { NavClicker(navigation); });
    for (FXButton* kind : {InstallType_AllUser, InstallType_ThisUser})
        connect(kind, &FXButton::OnCheck, this, [this, kind] { InstallType_AllUserCheck(kind); });
    connect(Navigation_Terminate, &FXButton::OnClick, this, &TFormMain::Navigation_TerminateClick);
    connect(Navigation_Run, &FXButton::OnClick, this, &TFormMain::Navigation_RunClick);
    connect(FXButton1, &FXButton::OnClick, this, &TFormMain::FXButton1Click);
    connect(Navigation_Info, &FXButton::OnClick, this, &TFormMain::Navigation_InfoClick);

    FormCreate();
}

// Gives nullptr for a number outside 1 to PageCount. SetPage relies on this when CurrentPage does
// not yet name a page.
FXLayout* TFormMain::Page(int n) const
{
    return n >= 1 && n <= PageCount ? FPages[n] : nullptr;
}

// ---- Handlers ----

void TFormMain::FormCreate()
{
    connect(this, &FXForm::ThemeChange, this, &TFormMain::ThemeChange);
    ThemeManager()->SetExceptionDisplayHalt(false);

    // Translation comes before the rest: the program's name goes into the translated texts, and
    // the button widths and the reserved height are measured from them.
    TranslateForm(this, TTranslateOption::Recursive);
    setWindowTitle(FormatText(windowTitle(), AppName) + CaptionSuffix);
    Program_Title->SetText(FormatText(Program_Title->Text(), AppName));
    Program_Install_Description->SetText(FormatText(Program_Install_Description->Text(), AppName));
    WizardParts::ReserveHeight(FXTextBox2, Panels_Container->ContentRect().width() - 2 * PagePadding,
                               {mainui("installing_title"), mainui("installing_waitingforexit")});
    // SetPage switches this button between three captions, so it is fitted to all of them at once
    // and does not change its width from page to page.
    WizardParts::FitToCaption(Navigation_Next, {mainui("btn_next"), mainui("btn_install"), mainui("btn_close")});
    for (FXButton* button : {Navigation_Previous, Navigation_Terminate, Navigation_Run, FXButton1})
        WizardParts::FitToCaption(button);

    // Only the choices this package offers.
    Option_Shortcut->setVisible(AppInfo.AllowCreateShortcut);
    Create_StartMenu->setVisible(!AppInfo.HasAppModelID());
    Option_Path->setVisible(AppInfo.AllowCustomPath);
    Option_Options->setVisible(!OptionsTable.isEmpty());
    if (AppInfo.AllowCreateShortcut) {
        Create_Desktop->SetChecked(true);
        Create_StartMenu->SetChecked(true);
    }
    // Has to follow the setVisible calls above, since FitOptionGroup leaves hidden controls out of
    // the height.
    for (FXLayout* group : {Option_Shortcut, Option_Path, Option_Options})
        FitOptionGroup(group);

    Navigation_Run->show();
    // The package's logo is the installer's face in the task bar too, on
    // every window it opens.
    QPixmap icon;
    if (const std::optional<QByteArray> logo = PackageResources().readAll(LogoResource)) {
        Installer_Logo->LoadFromData(*logo);
        icon.loadFromData(*logo);
    }
    // The icon is null both when the package has no logo and when its data cannot be decoded; the
    // built-in picture takes over in either case.
    QApplication::setWindowIcon(icon.isNull() ? WizardPictures::Logo() : icon);
    Installer_NewUpdate->setVisible(PreviousInstall.Exists);

    // A licence that cannot be read leaves its box empty, and the install fails on it.
    if (AppInfo.HasEULA) {
        const QString licence = licenceText();
        if (licence.isEmpty())
            InstallError = QStringLiteral("SAVE_EULA");
        EULA->SetText(licence);
    }

    // A package that allows both kinds asks for one first.
    if (StartPage == PageWelcome && AppInfo.InstallSupport == TInstallSupport::Both
        && AppInfo.InstallPick == TInstallPick::Unset)
        StartPage = PageInstallPick;
    // Comes last because it may start the install: with StartPage at 7 the timer begins to run
    // here, and the controls must be complete by then.
    SetPage(StartPage);
}

void TFormMain::NavClicker(FXButton* sender)
{
    if (sender->Tag() == 1)
        GoBack();
    else if (sender->Tag() == 2)
        GoForward();
}

void TFormMain::InstallType_AllUserCheck(FXButton* sender)
{
    // The buttons do not check themselves, so the handler clears both and checks the one clicked,
    // which keeps exactly one on. The pick is then read from the all-user button: checked means
    // AllUser, otherwise User.
    InstallType_AllUser->SetChecked(false);
    InstallType_ThisUser->SetChecked(false);
    sender->SetChecked(true);
    AppInfo.InstallPick = InstallType_AllUser->Checked() ? TInstallPick::AllUser : TInstallPick::User;
}

void TFormMain::Navigation_TerminateClick()
{
    KillRunningProcesses(AppInfo.TerminateProcesses);
}

void TFormMain::Navigation_RunClick()
{
    FinishAction = FinishRunAndClose;
    RunFinishAction();
}

void TFormMain::FXButton1Click()
{
    if (ShowMessageDialog(dialogs("areyousure"), dialogs("deletetemp_text"), TDialogButtons::YesNo) != TModalResult::Yes)
        return;
    // Each part is attempted on its own; the page stays whatever happens.
    DeleteOwnInstallFolder();
    try {
        RemoveUninstallRegistry(AppInfo);
    } catch (const EInstallerError&) {
        // Nothing more to do about a record that cannot be removed.
    }
}

void TFormMain::Navigation_InfoClick()
{
    ShowPackageInfo(this);
}

void TFormMain::InstallTickTimer()
{
    FDrive.Tick();
}

void TFormMain::PanelAnimateStart()
{
    // With both buttons off during the slide, a click cannot begin another page change before this
    // one is over.
    Navigation_Next->setEnabled(false);
    Navigation_Previous->setEnabled(false);
}

void TFormMain::PanelAnimateFinish()
{
    Navigation_Next->setEnabled(true);
    Navigation_Previous->setEnabled(true);
    TWizardForm::PanelAnimateFinish();
}

void TFormMain::ThemeChange(FXThemeType)
{
}

bool TFormMain::FormCloseQuery()
{
    // The test keeps a close that comes while the program is already ending from starting the exit
    // procedure again.
    if (!ProgramClosing())
        ExitProcedure(InstallExitCode(), AutoDelete);
    return true;
}

// ---- Navigation ----

void TFormMain::GoForward()
{
    // NextPage is also asked about pages that are stepped over, so its cases must let an
    // unavailable page pass. Without a licence and settings, the welcome page leads to the licence
    // page, that to the settings page and that to the ready page, where the loop stops. PageNone
    // ends the loop too, and SetPage then leaves the window as it is.
    int p = CurrentPage;
    do
        p = NextPage(p);
    while (p != PageNone && !PageAvailable(p, AppInfo));
    SetPage(p);
}

void TFormMain::GoBack()
{
    int p = CurrentPage;
    do
        p = PreviousPage(p);
    while (p != PageNone && !PageAvailable(p, AppInfo));
    SetPage(p);
}

// More than a lookup: it checks whether the user may leave page p, and may show a dialog, restart
// the installer or finish the program. PageNone means stay on the page.
int TFormMain::NextPage(int p)
{
    switch (p) {
    case PageInstallPick:
        if (AppInfo.InstallPick == TInstallPick::AllUser && !IsAdmin)
            RestartSelf(QStringLiteral("--alluser"), true);
        if (AppInfo.InstallPick != TInstallPick::Unset) {
            // A path that is already set is kept. Otherwise it is fetched only now, after the kind
            // of install has been picked.
            if (AppInfo.InstallPath.isEmpty())
                AppInfo.FetchInstallPath();
            return PageWelcome;
        }
        ShowMessageDialog(dialogs("installtype_title"), dialogs("installtype_text"), TDialogButtons::OK);
        return PageNone;

    case PageWelcome:
    case PageProcesses: {
        const QStringList running = RunningProcesses(AppInfo.TerminateProcesses);
        if (running.isEmpty())
            return PageLicense;
        // From the welcome page this opens the processes page. On the processes page itself only
        // the list is brought up to date, and the user stays until nothing is running.
        Process_Names->SetItems(running);
        return p == PageWelcome ? PageProcesses : PageNone;
    }

    case PageLicense:
        if (License_Agree->Checked() || !AppInfo.HasEULA)
            return PageSettings;
        ShowMessageDialog(dialogs("licenseagree_title"), dialogs("licenseagree_text"), TDialogButtons::OK);
        return PageNone;

    case PageSettings: {
        const QString typed = Option_SetPath->Text();
        // No question is asked when the folder does not exist yet or an earlier install is being
        // replaced. Whether the path is acceptable at all is checked later, by ApplySettings.
        if (!QFileInfo(typed).isDir() || PreviousInstall.Exists)
            return PageReady;
        const QString name = SafeFileName(AppName);
        const int answer = ShowMessageDialog(dialogs("direxists_title"), FormatText(dialogs("direxists_text"), name),
                                             TDialogButtons::YesNoCancel);
        // Yes means a subfolder: with "/opt" typed and the name "Game", the box then reads
        // "/opt/Game".
        if (answer == TModalResult::Yes) {
            // The user sees the new folder and presses Next again.
            Option_SetPath->SetText(IncludeTrailingSlash(typed) + name);
            return PageNone;
        }
        // No: the existing folder is replaced by the install, and the user said so.
        if (answer != TModalResult::No)
            return PageNone;
        // Stored in clean form, so "/opt/app/" is kept as "/opt/app".
        ReplaceConfirmedFolder = QDir::cleanPath(typed);
        return PageReady;
    }

    case PageReady:
        return PageInstalling;
    case PageInstalling:
        return PageSuccess;
    case PageSuccess:
    case PageError:
        FinishAction = FinishClose;
        RunFinishAction();
        return PageNone;
    default:
        return PageNone;
    }
}

void TFormMain::LoadSettings()
{
    Create_Desktop->SetChecked(AppInfo.CreateDesktop);
    Create_StartMenu->SetChecked(AppInfo.CreateStartMenu);
    Option_SetPath->SetText(AppInfo.InstallPath);
}

// Returns false when the folder is refused, and SetPage then stays on the settings page. The two
// launcher choices are stored even so, while InstallPath changes only for an accepted folder.
bool TFormMain::ApplySettings()
{
    AppInfo.CreateDesktop = Create_Desktop->Checked();
    AppInfo.CreateStartMenu = Create_StartMenu->Checked();
    const QString typed = Option_SetPath->Text();
    const QString refusal = InstallFolderRefusal(typed, IsAdmin);
    if (!refusal.isEmpty()) {
        ShowMessageDialog(dialogs("cantinstall_title"), LanguageString(refusal, QStringLiteral("DIALOGS")),
                          TDialogButtons::OK);
        return false;
    }
    // InstallPath is kept with a slash at its end: "/opt/app" becomes "/opt/app/".
    AppInfo.InstallPath = IncludeTrailingSlash(typed);
    return true;
}

void TFormMain::SetPage(int n)
{
    if (n == PageNone)
        return;
    if (n == PageInstalling) {
        // The drive is reset before the timer starts, so that no tick works on the state of an
        // earlier run.
        FDrive.Reset();
        InstallTick->start();
    }
    if (n == PageSettings)
        LoadSettings();
    // Applies to leaving the settings page in either direction, Back included. The return comes
    // before CurrentPage changes, so a refused folder leaves the window on the same page.
    if (CurrentPage == PageSettings && !ApplySettings())
        return;

    // Painting is off until the last line, so that no half-changed page is seen. A return put in
    // between would leave the window without repainting.
    setUpdatesEnabled(false);
    // Must be read before CurrentPage takes the new number. It is nullptr when no page has been
    // shown yet.
    FXLayout* outgoing = Page(CurrentPage);
    FXLayout* incoming = Page(n);
    for (int i = 1; i <= PageCount; ++i) {
        if (FPages[i] != outgoing && FPages[i] != incoming)
            FPages[i]->hide();
    }
    CurrentPage = n;

    FXButton2->setVisible(n == PageInstallPick || n == PageWelcome);
    Navigation_Previous->setVisible(n >= PageProcesses && n <= PageReady);
    Navigation_Next->setVisible(n != PageInstalling);
    if (n == PageSuccess || n == PageError)
        Navigation_Next->SetText(mainui("btn_close"));
    else if (n == PageReady)
        Navigation_Next->SetText(mainui("btn_install"));
    else
        Navigation_Next->SetText(mainui("btn_next"));
    if (n == PageError)
        ctrl_text_error->SetText(InstallError);

    if (incoming)
        SlideIn(incoming, outgoing);
    setUpdatesEnabled(true);
}

// A group is as high as what is shown in it.
void TFormMain::FitOptionGroup(FXLayout* group)
{
    int height = group->PaddingFill().EffectiveTop() + group->PaddingFill().EffectiveBottom();
    for (QObject* child : group->children()) {
        auto* control = qobject_cast<FXCustomControl*>(child);
        // isHidden() is used because isVisible() is false for every child while the window itself
        // is not shown, as when FormCreate calls this. The path group, for example, adds 10 + 10
        // for padding and 32 + 6 for the edit box to its title's height.
        if (control && !control->isHidden() && control->Align() == FXAlign::Top)
            height += control->height() + control->MarginsFill().EffectiveTop() + control->MarginsFill().EffectiveBottom();
    }
    group->resize(group->width(), height);
}

// ---- The installing page ----

void TFormMain::InstallWaiting()
{
    FXTextBox2->SetText(mainui("installing_waitingforexit"));
}

void TFormMain::InstallProgress(int percent)
{
    // Written at each report, because the waiting text may still stand there.
    FXTextBox2->SetText(mainui("installing_title"));
    Install_Progress->SetValue(percent);
}

void TFormMain::InstallFinished()
{
    // The timer stops first, so no further tick reaches a finished drive. A window that is no
    // longer visible keeps its page, and the result stays in InstallError.
    InstallTick->stop();
    if (isVisible())
        SetPage(InstallError.isEmpty() ? PageSuccess : PageError);
}

} // namespace Setup
