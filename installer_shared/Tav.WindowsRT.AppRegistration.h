#pragma once
// An app registration ties an application ID to a program: a Start-menu
// launcher that carries the ID, plus a registry class under
// "Software\Classes\AppUserModelId\<ID>" with the name, icon and settings
// visibility the desktop shows for the program's notifications.
//
// On this desktop the launcher is a desktop entry in the applications folder
// whose StartupWMClass is the ID (the desktop groups the program's windows by
// it) and which names the ID again under X-Tarvel-AppUserModelID.

#include <QFlags>
#include <QIcon>
#include <QString>

#include <stdexcept>

class EAppRegistrationError : public std::runtime_error {
public:
    explicit EAppRegistrationError(const char* message)
        : std::runtime_error(message)
    {
    }
};

enum class TRegistrationOption : quint8 {
    StartMenu = 0x1,
    Registry = 0x2,
};
Q_DECLARE_FLAGS(TRegistrationOptions, TRegistrationOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRegistrationOptions)

// Stored as the number 1 (WinTrue) or 0 (WinFalse); WinDefault stores nothing.
enum class TWinBoolean : quint8 { WinDefault = 0, WinFalse = 1, WinTrue = 2 };

class TAppRegistration {
public:
    TAppRegistration() = default;
    virtual ~TAppRegistration() = default;

    QString AppUserModelID() const { return GetAppUserModelID(); }
    virtual void SetAppUserModelID(const QString& id);
    // The name set, else the file name of AppExecutable.
    QString AppName() const { return GetAppName(); }
    virtual void SetAppName(const QString& name);
    QString AppExecutable() const { return GetAppExecutable(); }
    virtual void SetAppExecutable(const QString& path);

    bool WantsAppIconPath() const { return FWantsAppIconPath; }
    void SetWantsAppIconPath(bool wants) { FWantsAppIconPath = wants; }
    // The icon path set; when none is set and WantsAppIconPath, a picture of
    // the application's icon written for the purpose (empty when it has none).
    QString AppIconPath() const { return GetAppIconPath(); }
    void SetAppIconPath(const QString& path) { FAppIconPath = path; }
    QString AppStartingDirectory() const { return FAppStartingDirectory; }
    void SetAppStartingDirectory(const QString& folder) { FAppStartingDirectory = folder; }
    QString AppDescription() const { return FAppDescription; }
    void SetAppDescription(const QString& description) { FAppDescription = description; }
    QString AppLaunchArguments() const { return FAppLaunchArguments; }
    void SetAppLaunchArguments(const QString& arguments) { FAppLaunchArguments = arguments; }
    TWinBoolean AppShowInSettings() const { return FAppShowInSettings; }
    void SetAppShowInSettings(TWinBoolean show) { FAppShowInSettings = show; }
    TRegistrationOptions RegistrationOptions() const { return FRegOptions; }
    void SetRegistrationOptions(TRegistrationOptions options) { FRegOptions = options; }

    // For all users when global, else for the current user. Register and
    // unregister raise EAppRegistrationError ("App User Model ID is empty.",
    // and the messages of the parts that fail).
    void RegisterApp(bool global);
    void UnRegisterApp(bool global);
    // The launcher file and the registry class both exist.
    bool Registered(bool global) const;
    bool RegisteredAny() const;
    // Unregisters in each scope (the user's, then all users') where the
    // launcher or the registry class exists.
    void UnRegisterAll();

    QString GetAppIconPath() const;

    // Where the launcher of a scope goes: the scope's "Programs" folder, the
    // app name made safe for a file name, ".desktop".
    QString StartMenuShortcutPath(bool global) const;
    // "Software\Classes\AppUserModelId\" followed by the ID.
    QString RegistryClassKey() const;
    // Where GetAppIconPath writes the icon picture for this ID.
    QString GeneratedIconPath() const;

protected:
    // The application's icon: the icon of AppExecutable when that file exists.
    virtual QIcon GetAppIcon() const;
    virtual QString GetAppName() const;
    virtual QString GetAppUserModelID() const;
    virtual QString GetAppExecutable() const;

private:
    void requireID() const;
    void writeStartMenuShortcut(bool global) const;
    void removeStartMenuShortcut(bool global) const;
    void writeRegistryClass(bool global) const;
    void removeRegistryClass(bool global) const;
    bool partlyRegistered(bool global) const;

    QString FAppUserModelID;
    QString FAppName;
    bool FWantsAppIconPath = true;
    QString FAppIconPath;
    QString FAppStartingDirectory;
    QString FAppDescription;
    QString FAppLaunchArguments;
    QString FAppExecutable;
    TWinBoolean FAppShowInSettings = TWinBoolean::WinDefault;
    TRegistrationOptions FRegOptions = TRegistrationOption::StartMenu | TRegistrationOption::Registry;
};

// The running program: its own file, its window icon and the application ID
// the desktop knows its windows by (QGuiApplication::desktopFileName).
class TCurrentAppRegistration : public TAppRegistration {
public:
    void SetAppUserModelID(const QString& id) override;

protected:
    QIcon GetAppIcon() const override;
    // The application ID set for this process, else the program's file name.
    QString GetAppUserModelID() const override;
    QString GetAppExecutable() const override;
};

// The registration of this process, made on first use.
TCurrentAppRegistration& CurrentAppRegistration();
