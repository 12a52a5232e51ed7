/*
 * Checks that registering a program leaves a desktop launcher and a registry class key, and that
 * unregistering takes both away. The tests with a program to register get a prepared
 * TAppRegistration from makeRegistration, change a few settings, call RegisterApp and then read
 * the launcher and the key back with separate readers. They share one ID and one hermetic home, so
 * each has to unregister before it ends, or its leftovers would reach the next test. The last test
 * covers the single registration object of the running process, which shares its ID with Qt's
 * desktop file name.
 */
#include "installer_shared/Tav.WindowsRT.AppRegistration.h"

#include "platform/Folders.h"
#include "platform/Registry.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using Platform::Registry;
using Platform::RegistryHive;

namespace {

// The class key's path ends with this ID, so the tests using makeRegistration all work on the same
// key in a given hive.
const QString ID = QStringLiteral("TarvelSoftware.Reactorium1986");

// A registration of a program in the hermetic home.
TAppRegistration makeRegistration()
{
    // The space in the folder and in the name puts the quoting to the test: an unquoted Exec path
    // would split into two arguments.
    const QString folder = TestSupport::HermeticRoot() + "/apps/Reactorium 1986";
    QDir().mkpath(folder);
    // QFile::copy never overwrites, so when an earlier test has already made the copy, that one
    // stays in place.
    QFile::copy("/bin/true", folder + "/Reactorium");
    TAppRegistration registration;
    registration.SetAppUserModelID(ID);
    registration.SetAppExecutable(folder + "/Reactorium");
    registration.SetAppName("Reactorium 1986");
    registration.SetAppDescription("Zoriv Uzoderudu");
    registration.SetAppShowInSettings(TWinBoolean::WinTrue);
    return registration;
}

} // namespace

TEST(AppRegistration, RefusesAnEmptyID)
{
    TAppRegistration registration;
    registration.SetAppExecutable("/bin/true");
    // The ID is checked in both scopes, for registering and for unregistering alike.
    for (const bool global : {false, true}) {
        try {
            registration.RegisterApp(global);
            // Reached only when RegisterApp returns normally; the catch below also compares the
            // message, which EXPECT_THROW could not do.
            ADD_FAILURE() << "no exception";
        } catch (const EAppRegistrationError& error) {
            EXPECT_STREQ(error.what(), "App User Model ID is empty.");
        }
        EXPECT_THROW(registration.UnRegisterApp(global), EAppRegistrationError);
    }
}

TEST(AppRegistration, RegistersALauncherCarryingTheIDAndTheRegistryClass)
{
    TAppRegistration registration = makeRegistration();
    // With the icon path unwanted, the class key must hold no IconUri.
    registration.SetWantsAppIconPath(false);
    registration.RegisterApp(false);

    const QString launcher = Platform::UserApplicationsFolder() + "/Reactorium 1986.desktop";
    EXPECT_EQ(registration.StartMenuShortcutPath(false), launcher);
    ASSERT_TRUE(QFile::exists(launcher));
    EXPECT_EQ(TestSupport::ValidateDesktopEntry(launcher), "");
    const auto group = ReadDesktopGroup(launcher);
    // Desktops match a window to its launcher by StartupWMClass, so it has to be exactly the ID.
    EXPECT_EQ(group.value("StartupWMClass"), ID);
    EXPECT_EQ(group.value("X-Tarvel-AppUserModelID"), ID);
    EXPECT_EQ(DesktopSplitExec(group.value("Exec")), QStringList{registration.AppExecutable()});
    EXPECT_EQ(group.value("Path"), TestSupport::HermeticRoot() + "/apps/Reactorium 1986");
    EXPECT_EQ(group.value("Comment"), "Zoriv Uzoderudu");

    // The key path is spelled out here instead of taken from RegistryClassKey(), so a change in
    // that method's result cannot go unnoticed.
    const auto key = Registry(RegistryHive::CurrentUser).openKey("Software\\Classes\\AppUserModelId\\" + ID);
    ASSERT_TRUE(key.isOpen());
    EXPECT_EQ(key.readText("DisplayName"), "Reactorium 1986");
    EXPECT_EQ(key.readNumber("ShowInSettings"), 1u);
    EXPECT_FALSE(key.valueExists("IconUri"));

    EXPECT_TRUE(registration.Registered(false));
    EXPECT_FALSE(registration.Registered(true));
    EXPECT_TRUE(registration.RegisteredAny());

    // Takes no scope: whatever was registered, for the user or the machine, has to be gone
    // afterwards.
    registration.UnRegisterAll();
    EXPECT_FALSE(QFile::exists(launcher));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(registration.RegistryClassKey()));
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_NO_THROW(registration.UnRegisterAll()) << "nothing registered: nothing to do";
}

TEST(AppRegistration, GlobalScopeUsesTheMachineFoldersAndHive)
{
    TAppRegistration registration = makeRegistration();
    registration.SetWantsAppIconPath(false);
    // WinFalse is a value of its own and is written as 0, unlike WinDefault, which leaves
    // ShowInSettings out.
    registration.SetAppShowInSettings(TWinBoolean::WinFalse);
    registration.RegisterApp(true);

    EXPECT_TRUE(QFile::exists(Platform::MachineApplicationsFolder() + "/Reactorium 1986.desktop"));
    EXPECT_EQ(Registry(RegistryHive::LocalMachine).openKey(registration.RegistryClassKey()).readNumber("ShowInSettings"), 0u);
    EXPECT_TRUE(registration.Registered(true));
    EXPECT_FALSE(registration.Registered(false));

    registration.UnRegisterAll();
    EXPECT_FALSE(registration.RegisteredAny());
    EXPECT_FALSE(Registry(RegistryHive::LocalMachine).keyExists(registration.RegistryClassKey()));
}

TEST(AppRegistration, RegistryOnlyWritesNoLauncherAndTheNameIsMadeSafe)
{
    TAppRegistration registration = makeRegistration();
    registration.SetWantsAppIconPath(false);
    registration.SetAppName("Reactorium: 1986");
    registration.SetAppShowInSettings(TWinBoolean::WinDefault);
    registration.SetRegistrationOptions(TRegistrationOption::Registry);
    registration.RegisterApp(false);

    // The path is worked out even though no launcher is written. Only the colon is replaced:
    // "Reactorium: 1986" becomes "Reactorium_ 1986".
    EXPECT_EQ(QFileInfo(registration.StartMenuShortcutPath(false)).fileName(), "Reactorium_ 1986.desktop");
    EXPECT_FALSE(QFile::exists(registration.StartMenuShortcutPath(false)));
    const auto key = Registry(RegistryHive::CurrentUser).openKey(registration.RegistryClassKey());
    EXPECT_TRUE(key.isOpen());
    EXPECT_FALSE(key.valueExists("ShowInSettings")) << "WinDefault writes nothing";
    EXPECT_FALSE(registration.Registered(false)) << "the launcher is missing";

    registration.UnRegisterAll();
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(registration.RegistryClassKey()));
}

TEST(AppRegistration, AGivenIconPathIsKeptAsItIsAndAMissingFileDropsIconUri)
{
    TAppRegistration registration = makeRegistration();
    // Plants a value from an earlier registration, so the test shows that RegisterApp removes an
    // outdated IconUri and does not merely skip writing it.
    Registry(RegistryHive::CurrentUser).createKey(registration.RegistryClassKey()).writeText("IconUri", "/old/icon.png");
    // The ending ",-3" is the Windows way to pick an icon inside a file. The getter returns it
    // unchanged, while the launcher's Icon gets the path without it.
    registration.SetAppIconPath("/nowhere/icon.png,-3");
    EXPECT_EQ(registration.GetAppIconPath(), "/nowhere/icon.png,-3");
    registration.RegisterApp(false);

    const auto key = Registry(RegistryHive::CurrentUser).openKey(registration.RegistryClassKey());
    EXPECT_FALSE(key.valueExists("IconUri"));
    EXPECT_EQ(ReadDesktopGroup(registration.StartMenuShortcutPath(false)).value("Icon"), "/nowhere/icon.png");
    registration.UnRegisterAll();
}

TEST(AppRegistration, WritesThePictureOfTheProgramsIconAndRemovesItAgain)
{
    // A picture file is its own icon.
    const QString picture = TestSupport::HermeticRoot() + "/apps/logo.png";
    QDir().mkpath(QFileInfo(picture).path());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));

    TAppRegistration registration = makeRegistration();
    // Replaces the program by the picture, so the icon to be found is known and does not depend on
    // the desktop's icon theme.
    registration.SetAppExecutable(picture);
    registration.RegisterApp(false);

    const QString generated = registration.GeneratedIconPath();
    EXPECT_TRUE(generated.startsWith(Platform::UserDataHome() + "/"));
    ASSERT_TRUE(QFile::exists(generated));
    EXPECT_FALSE(QImage(generated).isNull());
    EXPECT_EQ(Registry(RegistryHive::CurrentUser).openKey(registration.RegistryClassKey()).readText("IconUri"), generated);

    // The generated picture belongs to the registration, so unregistering has to delete it
    // together with the launcher and the key.
    registration.UnRegisterApp(false);
    EXPECT_FALSE(QFile::exists(generated));
}

TEST(CurrentAppRegistration, DescribesTheRunningProgram)
{
    TCurrentAppRegistration& current = CurrentAppRegistration();
    EXPECT_EQ(&current, &CurrentAppRegistration());
    EXPECT_EQ(current.AppExecutable(), QCoreApplication::applicationFilePath());

    // With no desktop file name set, the ID falls back to the file name of the running program.
    QGuiApplication::setDesktopFileName({});
    EXPECT_EQ(current.AppUserModelID(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // Setting the ID also sets Qt's desktop file name, which is state of the whole process and is
    // therefore emptied again at the end.
    current.SetAppUserModelID(ID);
    EXPECT_EQ(QGuiApplication::desktopFileName(), ID);
    EXPECT_EQ(current.AppUserModelID(), ID);
    QGuiApplication::setDesktopFileName({});
}
