#pragma once
// An installation laid out where Setup lays it out, for the uninstaller's
// tests in this process: the install folder with the game and the
// uninstaller, the launchers, the game's save folder and the uninstall
// record, and the uninstaller's AppInfo describing it as its look-up would.
// All of it goes again with the object.

#include "installer_shared/InstallerShared.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/TestFiles.h"
#include "uninstall/UninstallMain.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace TestSupport {

struct FakeInstallation {
    // A current-user installation, or an all-users one in the machine's folders.
    explicit FakeInstallation(bool userInstall = true)
        : UserInstall(userInstall)
        , Folder((userInstall ? Platform::UserDataHome() : Platform::ProgramFilesFolder())
                 + "/Tarvel Software/Reactorium 1986/")
        , StartMenu((userInstall ? Platform::UserApplicationsFolder() : Platform::MachineApplicationsFolder())
                    + "/Reactorium 1986.desktop")
        , Desktop(Platform::UserDesktopFolder() + "/Reactorium 1986.desktop")
    {
        WriteFile(Folder + "Reactorium");
        WriteFile(Folder + "Uninstall");
        WriteFile(Folder + "Assets/Video/cameras/cam_1.mp4");
        WriteFile(StartMenu, "[Desktop Entry]\n");
        // There is no desktop shared by all users.
        if (userInstall)
            WriteFile(Desktop, "[Desktop Entry]\n");
        WriteFile(Data + "savefile.dat");
        record().createKey(UninstallKeyPath(Uninstall::AppName)).writeText("InstallLocation", Folder);

        Uninstall::AppInfo = Uninstall::TAppInfo();
        Uninstall::AppInfo.InstallPath = Folder;
        Uninstall::AppInfo.AppDataPath = Data;
        Uninstall::AppInfo.UserInstall = userInstall;
        Uninstall::AppInfo.RemoveProgramData = true;
    }

    ~FakeInstallation()
    {
        for (const QString& folder : {Folder, Data})
            QDir(folder).removeRecursively();
        QFile::remove(StartMenu);
        QFile::remove(Desktop);
        record().deleteKey(UninstallKeyPath(Uninstall::AppName));
    }

    FakeInstallation(const FakeInstallation&) = delete;
    FakeInstallation& operator=(const FakeInstallation&) = delete;

    Platform::Registry record() const { return Platform::Registry(UninstallRootKey(UserInstall)); }
    bool hasRecord() const { return record().keyExists(UninstallKeyPath(Uninstall::AppName)); }

    const bool UserInstall;
    const QString Folder;
    const QString StartMenu;
    const QString Desktop;
    const QString Data = Platform::UserDataHome() + "/Tarvel Software/Reactorium/";
};

} // namespace TestSupport
