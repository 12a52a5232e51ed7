/*
 * Describes one package in constants and turns the changeable settings record into concrete paths
 * and an uninstall record. SetDefaults fills the record, FetchInstallPath copies one of its two
 * candidate folders into InstallPath according to InstallPick, and the Calculate_ methods work out
 * their results from InstallPath afresh at each call. InstallPath therefore has to be settled
 * before their results are used, and a later change of folder shows in the next call.
 * UninstallRecordOf gathers those results, and the two registry functions choose the root from the
 * same InstallPick.
 */
#include "setup/InstallerConfig.h"

#include "util/Tav.CommandLine.h"
#include "util/Tav.Paths.h"

#include <QFileInfo>

namespace Setup {

const QString AppName = QStringLiteral("Reactorium 1986");
const QString AppDescription = QStringLiteral("Zoriv Uzoderudu");
const QString AppPublisher = QStringLiteral("Tarvel Software");
const TVersion AppVersion(1, 0, 0, 0);
const TVersion InstallerVersion(1, 14, 0, 0);
const QString InstallerName = QStringLiteral("Tarvel Software Installer");
// Addresses under a domain reserved for examples: no real site is pointed at.
const QString AppWebPage = QStringLiteral("https://www.tarvelsoft.example/reactorium-1986/");
const QString AppContactPage = QStringLiteral("https://www.tarvelsoft.example/contact/");
const QString InstallerHelpPage = QStringLiteral("https://www.tarvelsoft.example/docs/installer/");
const int PackageYear = 2026;
const QString AppModelID;
const TWinBoolean AppShowInSettings = TWinBoolean::WinTrue;
const bool UnregisterOnUninstall = true;

const QString PayloadResource = QStringLiteral("RC270A2F0E5C44820AB5E4419167B3486");
const QString UninstallerResource = QStringLiteral("R9E9F74891C904684B525D913031D94F1");
const QString LicenseResource = QStringLiteral("R58E33364847B4ED5A99F20273D25699A");
const QString LogoResource = QStringLiteral("APPLOGO");
const QString IconFontResource = QStringLiteral("FONT_SEGOE");

const QString IconFontFamily = QStringLiteral("Segoe Fluent Icons");
const QString IconFontFileName = QStringLiteral("SegoeIcons.ttf");
const QString IconFontValueName = QStringLiteral("Segoe Fluent Icons (TrueType)");

const QString UninstallerFileName = QStringLiteral("Uninstall");
const QString AppWindowClass = QStringLiteral("Reactorium");

const QList<TResourceMapEntry> ResourceMap;
QMap<QString, QString> OptionsTable;

namespace {

const QString IconPathTemplate;
const QString IconPathModelTemplate;
const QString RunTemplate = QStringLiteral("%installdir%/Reactorium");
const QString ProgramIconTemplate = QStringLiteral("%installdir%/Icons/reactorium-256.png");

} // namespace

TAppInfo AppInfo;

// Overwrites whatever InstallPath holds, so a folder chosen earlier would be lost;
// ProcessCommandLine calls it only while InstallPath is still empty.
void TAppInfo::FetchInstallPath()
{
    if (InstallPick == TInstallPick::AllUser)
        InstallPath = InstallPathAll;
    else if (InstallPick == TInstallPick::User)
        InstallPath = InstallPathUser;
}

QString TAppInfo::Calculate_IconPathString() const
{
    return ExpandInstallDir(IconPathTemplate, InstallPath);
}

QString TAppInfo::Calculate_IconPathString_Model() const
{
    return ExpandInstallDir(IconPathModelTemplate, InstallPath);
}

QString TAppInfo::Calculate_LauncherIconPath() const
{
    const QString icon = Calculate_IconPathString();
    return icon.isEmpty() ? ExpandInstallDir(ProgramIconTemplate, InstallPath) : icon;
}

QString TAppInfo::Calculate_RunURI() const
{
    return ExpandInstallDir(RunTemplate, InstallPath);
}

QString TAppInfo::Calculate_UninstallString() const
{
    // With InstallPath "/opt/app/" the result is "/opt/app/Uninstall" when the uninstaller is
    // enabled, and "/opt/app/" when it is not.
    QString result;
    if (EnableUninstaller)
        result = IncludeTrailingSlash(InstallPath) + UninstallerFileName;
    return result.isEmpty() ? InstallPath : result;
}

bool TAppInfo::HasAppModelID() const
{
    return !AppModelID.isEmpty();
}

void SetDefaults(TAppInfo& info)
{
    // The game's own settings-and-data folder, where it keeps its save file.
    info.AppDataPath = ExpandPath(QStringLiteral("%APPDATA%/Tarvel Software/Reactorium/"));
    info.InstallPathAll = IncludeTrailingSlash(ExpandPath(QStringLiteral("%PROGRAMFILES%/Tarvel Software/Reactorium 1986/")));
    info.InstallPathUser = IncludeTrailingSlash(ExpandPath(QStringLiteral("%LOCALAPPDATA%/Tarvel Software/Reactorium 1986/")));
    info.TerminateProcesses = GameProcessNames({QStringLiteral("Reactorium")});
    // While this is ThisUser, applyInstallKindSwitches answers "--user" and "--alluser" with a log
    // line and leaves the pick alone.
    info.InstallSupport = TInstallSupport::ThisUser;
    info.AllowCreateShortcut = true;
    info.AllowCustomPath = true;
    // Both bypass switches are read here and not in ProcessCommandLine's first-install branch, so
    // they also count on an update.
    info.EnableUninstaller = !HasSwitch(QStringLiteral("bypass-uninstaller"));
    info.EnableRegistry = !HasSwitch(QStringLiteral("bypass-registry"));
    info.HasEULA = true;
    // Without permission for shortcuts the two flags are not reset: they keep what info held,
    // which is false for a fresh TAppInfo.
    if (info.AllowCreateShortcut) {
        info.CreateDesktop = true;
        // An app registration brings its own Start-menu entry.
        info.CreateStartMenu = !info.HasAppModelID();
    }
    // Needs InstallSupport set above. Only Both leaves the pick open, for a switch, the wizard or
    // the unattended fallback to settle; the other two kinds allow a single answer.
    switch (info.InstallSupport) {
    case TInstallSupport::Both:
        info.InstallPick = TInstallPick::Unset;
        break;
    case TInstallSupport::AllUser:
        info.InstallPick = TInstallPick::AllUser;
        break;
    case TInstallSupport::ThisUser:
        info.InstallPick = TInstallPick::User;
        break;
    }
}

TUninstallRecord UninstallRecordOf(const TAppInfo& info)
{
    TUninstallRecord record;
    record.DisplayIcon = info.Calculate_IconPathString();
    // The program is looked up on disk, so a record built before the files are extracted gets no
    // icon from this fallback.
    if (record.DisplayIcon.isEmpty() && QFileInfo(info.Calculate_RunURI()).isFile())
        record.DisplayIcon = info.Calculate_RunURI();
    record.DisplayName = AppName;
    record.DisplayVersion = AppVersion.ToString();
    record.InstallLocation = info.InstallPath;
    record.Publisher = AppPublisher;
    record.UninstallString = info.Calculate_UninstallString();
    record.URLInfoAbout = AppWebPage;
    record.HelpLink = AppContactPage;
    record.URLUpdateInfo = AppWebPage;
    return record;
}

// Passes true for a User pick only. Unset is treated like AllUser, so the pick must be settled
// before this runs.
void WriteUninstallRegistry(const TAppInfo& info)
{
    WriteUninstallRecord(UninstallRecordOf(info), info.InstallPick == TInstallPick::User);
}

// Call it with the pick the record was written under; with the other one it looks in the wrong
// root and the record stays.
void RemoveUninstallRegistry(const TAppInfo& info)
{
    RemoveUninstallRecord(AppName, info.InstallPick == TInstallPick::User);
}

} // namespace Setup
