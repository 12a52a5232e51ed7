/*
 * Builds a modal sheet of package facts as plain text and lets the user copy it. ShowPackageInfo
 * drives the sequence: the constructor lays out and translates the empty window, PackageSheetLines
 * turns the installer's shared settings into text, and the joined lines go into the memo before
 * the modal loop starts. Labels reach the screen by two routes: the window's own texts are
 * [[page@key]] marks resolved by TranslateForm, while the sheet's labels are looked up one at a
 * time as the lines are made.
 */
#include "setup/UIFormPackage.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.Memo.h"
#include "fluent_kit/QFX.TextBox.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "installer_shared/WizardParts.h"
#include "util/Tav.CommandLine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>

namespace Setup {

using namespace WizardParts;

namespace {

// Looks the label up at once, because the sheet is filled after the constructor has run
// TranslateForm, so a mark left in it would miss that pass.
QString pack(const char* key)
{
    return LanguageString(QLatin1String(key), QStringLiteral("pack"));
}

// Shows the enum's numeric value, not a name: an install for this user reads "2".
QString number(TInstallSupport kind)
{
    return QString::number(int(kind));
}

} // namespace

// Creates every control before FormCreate, since the recursive translation can only reach children
// that already exist.
TPackageInfo::TPackageInfo(QWidget* owner)
    : FXForm(owner, Qt::Dialog)
{
    setObjectName(QStringLiteral("PackageInfo"));
    setWindowTitle(QStringLiteral("[[packageui@caption]]"));
    setFixedSize(ClientWidth, ClientHeight);
    SetTitlebarHeight(TitleBarHeight);

    auto* body = new FXLayout(this);
    body->setObjectName(QStringLiteral("Body"));
    // The body starts below the title bar: 436 - 35 leaves it 401 pixels high.
    body->setGeometry(0, TitleBarHeight, ClientWidth, ClientHeight - TitleBarHeight);
    body->SetPaddingFill(Sides(12, 0, 12, 0));

    auto* top = Docked<FXLayout>(body, QStringLiteral("TopBand"), FXAlign::Top, 0, 40);
    auto* glyph = Docked<FXIconView>(top, QStringLiteral("TopBand_Icon"), FXAlign::Left, 28, 0);
    glyph->SetGlyph(0xF0E3);
    glyph->SetUseAccentColor(true);
    // In the 40 pixel band, margins of 6 above and below leave 28, the same as the icon's width,
    // so its area is square.
    glyph->SetMarginsFill(Sides(0, 6, 10, 6));
    auto* title = Docked<FXTextBox>(top, QStringLiteral("TopBand_Title"), FXAlign::Client);
    title->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 13));
    title->SetText(QStringLiteral("[[packageui@title]]"));

    auto* bottom = Docked<FXLayout>(body, QStringLiteral("BottomBand"), FXAlign::Bottom, 0, 41);
    // Padding of 3 above and below takes the 41 pixel band down to 35, exactly the buttons'
    // height.
    bottom->SetPaddingFill(Sides(0, 3, 0, 3));
    FXButton1 = Docked<FXButton>(bottom, QStringLiteral("FXButton1"), FXAlign::Left, 140, 35);
    FXButton1->SetText(QStringLiteral("[[packageui@btn_copy]]"));
    FXButton1->SetImage(FXIconSelect::Glyph(0xE16F));
    FXButton1->SetStateText(QStringLiteral("[[packageui@btn_copied]]"));
    FXButton1->SetStateImage(FXIconSelect::Glyph(0xE73E));
    // The button changes to its "copied" text and glyph by itself; the click handler only fills
    // the clipboard.
    FXButton1->SetAutoStateToggle(true);
    Navigation_Close = Docked<FXButton>(bottom, QStringLiteral("Navigation_Close"), FXAlign::Right, 140, 35);
    Navigation_Close->SetText(QStringLiteral("[[packageui@btn_close]]"));
    Navigation_Close->SetImage(FXIconSelect::Glyph(0xE10A));
    Navigation_Close->SetButtonKind(FXButtonKind::Accent);
    // No click handler is connected to this button; closing rests on its modal result.
    Navigation_Close->SetModalResult(FXModalResult::Close);
    Navigation_Close->SetCancel(true);

    // Takes the room between the two bands: 401 - 40 - 41 leaves 320 pixels, less its own margins
    // of 2 and 6.
    DataSheet = Docked<FXMemo>(body, QStringLiteral("DataSheet"), FXAlign::Client);
    DataSheet->SetReadOnly(true);
    DataSheet->SetMarginsFill(Sides(0, 2, 0, 6));
    FXAlignChildren(body, body->ContentRect());

    connect(FXButton1, &FXButton::OnClick, this, &TPackageInfo::Navigation_ExportClick);
    FormCreate();
    CenterOver(owner ? owner->window() : nullptr);
}

void TPackageInfo::FormCreate()
{
    TranslateForm(this, TTranslateOption::Recursive);
    // Must follow the translation, because the title still holds its mark until then.
    SetTitlebarText(windowTitle());
}

// Copies the memo's whole text, whatever part of it is selected.
void TPackageInfo::Navigation_ExportClick()
{
    QGuiApplication::clipboard()->setText(DataSheet->Text());
}

// Reads the shared package values at the moment of the call, so they must be filled in beforehand;
// later changes do not reach a sheet already shown.
QStringList PackageSheetLines()
{
    QStringList lines;
    // With blankBefore a section adds two entries, an empty one and the title, which become
    // separate lines when the caller joins the list.
    const auto section = [&lines](const char* key, bool blankBefore) {
        if (blankBefore)
            lines << QString();
        lines << QStringLiteral("\U0001F882 ") + pack(key);
    };
    const auto item = [&lines](const char* key, const QString& value) {
        lines << pack(key) + QStringLiteral(": ") + value;
    };

    section("t_programinfo", false);
    item("program_name", AppName);
    item("complete_name", AppName);
    item("install_path", AppInfo.InstallPath);
    item("version", AppVersion.ToString());

    section("t_pubinfo", true);
    item("publisher", AppPublisher);
    item("help_link", AppWebPage);
    item("support_link", AppContactPage);
    item("update_link", AppWebPage);

    section("t_appusermodelid", true);
    item("app_user_model_id", AppModelID);
    item("custom_icon", AppInfo.Calculate_IconPathString_Model());
    // Any value other than WinTrue counts as false here.
    item("show_settings", BoolToStrValue(AppShowInSettings == TWinBoolean::WinTrue));
    item("unregister_on_uninstall", BoolToStrValue(UnregisterOnUninstall));

    section("t_execinfo", true);
    item("appdata_dir", AppInfo.AppDataPath);
    item("exe_name", AppInfo.Calculate_RunURI());

    section("t_instoption", true);
    item("add_uninstaller", BoolToStrValue(AppInfo.EnableUninstaller));
    item("add_reg_record", BoolToStrValue(AppInfo.EnableRegistry));

    // Without an earlier install the whole section is left out, title and blank line included.
    if (PreviousInstall.Exists) {
        section("t_prevupdate", true);
        item("prev_location", PreviousInstall.InstallPath);
        item("prev_version", PreviousInstall.Version.ToString());
        // The kind as the package kinds count it: 1 all users, 2 this user.
        item("prev_kind", number(PreviousInstall.Kind));
    }

    section("t_inssettings", true);
    item("allow_shortcut", BoolToStrValue(AppInfo.AllowCreateShortcut));
    item("allow_custompath", BoolToStrValue(AppInfo.AllowCustomPath));
    item("install_support", number(AppInfo.InstallSupport));

    section("t_installerinfo", true);
    item("installer_name", InstallerName);
    item("version", InstallerVersion.ToString());
    item("publisher", AppPublisher);
    item("installer_support", InstallerHelpPage);

    // The year is filled in first, so a percent sign in the publisher's name is not taken for a
    // placeholder.
    lines << QString() << QStringLiteral("\u00A9 %1 %2").arg(PackageYear).arg(AppPublisher);
    return lines;
}

void ShowPackageInfo(QWidget* owner)
{
    // The owner is the dialog's parent and may destroy it while the modal loop runs; the QPointer
    // then turns null and the delete below does nothing instead of freeing it twice.
    QPointer<TPackageInfo> dialog = new TPackageInfo(owner);
    dialog->DataSheet->Clear();
    dialog->DataSheet->SetText(PackageSheetLines().join(QLatin1Char('\n')));
    // Puts the cursor at the first line so that a long sheet opens at its top.
    dialog->DataSheet->Editor()->moveCursor(QTextCursor::Start);
    dialog->ShowModal();
    delete dialog;
}

} // namespace Setup
