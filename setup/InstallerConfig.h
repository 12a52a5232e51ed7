#pragma once
// The package this installer carries: what the application is called, its
// version, where it goes, what the wizard offers and which artefacts the
// install produces. The constants describe this build; AppInfo is filled
// with the defaults at start-up and then changed by the command line and the
// wizard.

#include "installer_shared/InstallerShared.h"
#include "installer_shared/Tav.WindowsRT.AppRegistration.h"
#include "util/Tav.Version.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Setup {

// ---- Package constants ----

extern const QString AppName;            // "Reactorium 1986"
extern const QString AppDescription;     // "Zoriv Uzoderudu"
extern const QString AppPublisher;       // "Tarvel Software"
extern const TVersion AppVersion;        // 1.0.0.0
extern const TVersion InstallerVersion;  // 1.14.0.0
extern const QString InstallerName;      // "Tarvel Software Installer"
extern const QString AppWebPage;         // product page: "URLInfoAbout", "URLUpdateInfo", package links
extern const QString AppContactPage;     // "HelpLink", package support link
extern const QString InstallerHelpPage;  // the installer's documentation
extern const int PackageYear;            // closing line of the package information
extern const QString AppModelID;         // empty: this package registers no application ID
extern const TWinBoolean AppShowInSettings;
extern const bool UnregisterOnUninstall;

// Named resources of the installer's own file.
extern const QString PayloadResource;     // the game package, a ZIP
extern const QString UninstallerResource; // the Uninstall program
extern const QString LicenseResource;     // UTF-16 text with byte-order mark
extern const QString LogoResource;        // "APPLOGO", a picture
extern const QString IconFontResource;    // "FONT_SEGOE", a TrueType font

// The icon font the wizard draws its glyphs with, and how it is installed.
extern const QString IconFontFamily;    // "Segoe Fluent Icons"
extern const QString IconFontFileName;  // "SegoeIcons.ttf"
extern const QString IconFontValueName; // "Segoe Fluent Icons (TrueType)"

// The file names of the installed program and uninstaller.
extern const QString UninstallerFileName; // "Uninstall"
// The class the game gives its windows under X11, which its launchers name
// so that a desktop shows the running game under them.
extern const QString AppWindowClass; // "Reactorium"

// A resource copied to a folder of its own during the install.
struct TResourceMapEntry {
    QString ResourceName;
    QString Destination; // path template, "%installdir%" and the rest of ExpandInstallDir
};
// Empty in this package.
extern const QList<TResourceMapEntry> ResourceMap;

// Free texts the wizard shows as extra options; empty in this package.
extern QMap<QString, QString> OptionsTable;

// ---- The package configuration record ----

struct TAppInfo {
    QString AppDataPath;
    QString InstallPath; // always with a trailing "/" once set
    QString InstallPathAll;
    QString InstallPathUser;
    TInstallSupport InstallSupport = TInstallSupport::Both;
    TInstallPick InstallPick = TInstallPick::Unset;
    QStringList TerminateProcesses;
    bool CreateStartMenu = false;
    bool CreateDesktop = false;
    bool Option1 = false;
    bool Option2 = false;
    bool Option3 = false;
    bool Extension1 = false;
    bool Extension2 = false;
    bool Extension3 = false;
    bool HasEULA = false;
    bool AllowCreateShortcut = false;
    bool AllowCustomPath = false;
    bool EnableUninstaller = false;
    bool EnableRegistry = false;

    // InstallPathAll or InstallPathUser after InstallPick; Unset changes nothing.
    void FetchInstallPath();
    // The package's icon path with the install folder filled in: empty here.
    QString Calculate_IconPathString() const;
    QString Calculate_IconPathString_Model() const;
    // The icon the launchers show: the package's icon path, or when that is
    // empty the program's own icon, which on Linux is a picture installed
    // beside it rather than one inside the program file.
    QString Calculate_LauncherIconPath() const;
    // The installed program.
    QString Calculate_RunURI() const;
    // The uninstaller in the install folder, or the install folder itself
    // when no uninstaller is written.
    QString Calculate_UninstallString() const;
    bool HasAppModelID() const;
};

extern TAppInfo AppInfo;

// The defaults of this package, in their fixed order (the two "bypass"
// switches of the command line included). InstallPath stays as it is.
void SetDefaults(TAppInfo& info);

// The uninstall record of an install described by info.
TUninstallRecord UninstallRecordOf(const TAppInfo& info);
// Writes it under the root of info's kind of install. Raises EInstallerError.
void WriteUninstallRegistry(const TAppInfo& info);
// Removes it from the root of info's kind of install, when it is there.
void RemoveUninstallRegistry(const TAppInfo& info);

} // namespace Setup
