/*
 * Checks where SystemTheme takes dark mode and the accent colour from, and when it announces a
 * change. The Theme tests write registry values into the user's hive and expect the theme to
 * follow, either on refresh() or by itself. The PortalTheme tests add a private D-Bus daemon and a
 * portal process, and send that process commands that must reach the theme as signals. The last
 * test sets both sources against each other, and the registry wins.
 */
#include "platform/Theme.h"

#include "platform/Registry.h"
#include "support/HermeticEnvironment.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

// Both keys lie below "Software", so deleting that one key clears everything these tests write.
const QString kPersonalize = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const QString kDwm = "Software\\Microsoft\\Windows\\DWM";

class Theme : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The user's hive is shared by the tests in this process, so values left behind would
        // decide the theme of the next one. A missing key does no harm here, as the status is
        // ignored.
        Registry(RegistryHive::CurrentUser).deleteKey("Software");
    }
};

// The hermetic environment has no session bus and GNOME's setting at its
// default, so without registry values the theme is light with the default accent.
TEST_F(Theme, RegistryValuesDecideAndChangesAreAnnounced)
{
    SystemTheme theme;
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme.accentColor(), SystemTheme::DefaultAccentColor);
    QSignalSpy changed(&theme, &SystemTheme::changed);

    struct Case {
        const char* label;
        std::optional<quint32> appsUseLightTheme;
        std::optional<quint32> accent;
        bool dark;
        quint32 expectedAccent;
    };
    // For AppsUseLightTheme just 1 means light; 0 and 2 both give dark. The accent loses its top
    // byte, so 0xFF112233 becomes 0x112233. The last case shows that removing the values brings
    // the defaults back.
    const Case cases[] = {
        {"dark", 0, std::nullopt, true, SystemTheme::DefaultAccentColor},
        {"light", 1, std::nullopt, false, SystemTheme::DefaultAccentColor},
        {"any other number is dark", 2, std::nullopt, true, SystemTheme::DefaultAccentColor},
        {"accent drops its alpha byte", 1, 0xFF112233u, false, 0x112233},
        {"accent without alpha", std::nullopt, 0x00445566u, false, 0x445566},
        {"nothing", std::nullopt, std::nullopt, false, SystemTheme::DefaultAccentColor},
    };
    for (const Case& c : cases) {
        Registry registry(RegistryHive::CurrentUser);
        registry.deleteKey("Software");
        if (c.appsUseLightTheme)
            registry.createKey(kPersonalize).writeNumber("AppsUseLightTheme", *c.appsUseLightTheme);
        if (c.accent)
            registry.createKey(kDwm).writeNumber("AccentColor", *c.accent);
        // This has to be worked out before refresh(), which replaces the state it compares. The
        // step from dark to light with a new accent changes both properties and must still give a
        // single signal.
        const bool differs = theme.isDark() != c.dark || theme.accentColor() != c.expectedAccent;
        changed.clear();
        theme.refresh();
        EXPECT_EQ(theme.isDark(), c.dark) << c.label;
        EXPECT_EQ(theme.accentColor(), c.expectedAccent) << c.label;
        EXPECT_EQ(changed.size(), differs ? 1 : 0) << c.label;
    }
}

TEST_F(Theme, RegistryChangesAreNoticedWithoutBeingAsked)
{
    SystemTheme theme;
    QSignalSpy changed(&theme, &SystemTheme::changed);
    // The value is written after the theme was built and refresh() is not called, so the theme can
    // learn of it only by watching. The wait runs the event loop that such a notice needs.
    Registry(RegistryHive::CurrentUser).createKey(kPersonalize).writeNumber("AppsUseLightTheme", 0);
    EXPECT_TRUE(changed.wait(3000));
    EXPECT_TRUE(theme.isDark());
}

// A private bus with a stand-in portal that the test steers through its stdin.
class PortalTheme : public Theme {
protected:
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is needed (scripts/install-deps.sh)";
        const QString address = "unix:path=" + TestSupport::HermeticRoot() + "/run/test-bus";
        // Without forking, the daemon stays this QProcess's own child, so terminate() in TearDown
        // reaches it. Its first line of output is the address to connect to, and it also tells
        // that the bus is up.
        FBusDaemon.start(daemon, {"--session", "--nofork", "--print-address", "--address=" + address});
        ASSERT_TRUE(FBusDaemon.waitForReadyRead(10000));
        FAddress = QString::fromLatin1(FBusDaemon.readLine().trimmed());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Just the portal's process gets the new bus address. The test's own environment stays as
        // it is, and its theme connects through bus().
        env.insert("DBUS_SESSION_BUS_ADDRESS", FAddress);
        FPortal.setProcessEnvironment(env);
        FPortal.start(FAKE_PORTAL, {"1", "1", "0", "0"});
        ASSERT_TRUE(FPortal.waitForReadyRead(10000)) << FPortal.readAllStandardError().toStdString();
        // The portal must have reported ready before a theme is built, or the theme could ask for
        // settings that nobody answers yet.
        ASSERT_EQ(FPortal.readLine().trimmed(), "ready");
    }

    void TearDown() override
    {
        // Qt keeps connections by name, so without this the next test's connectToBus would get the
        // old connection to a daemon that has ended.
        QDBusConnection::disconnectFromBus("theme-test");
        FPortal.write("quit\n");
        FPortal.waitForFinished(5000);
        FBusDaemon.terminate();
        FBusDaemon.waitForFinished(5000);
        Theme::TearDown();
    }

    QDBusConnection bus() { return QDBusConnection::connectToBus(FAddress, "theme-test"); }
    // The newline ends the command. QProcess buffers the write and sends it once the event loop
    // runs, which changed.wait() sees to.
    void tell(const QByteArray& command) { FPortal.write(command + "\n"); }

    QProcess FBusDaemon;
    QProcess FPortal;
    QString FAddress;
};

TEST_F(PortalTheme, FollowsThePortalLive)
{
    SystemTheme theme(bus(), nullptr);
    EXPECT_TRUE(theme.isDark());
    EXPECT_EQ(theme.accentColor(), 0x0000FFu) << "pure red as 0x00BBGGRR";

    QSignalSpy changed(&theme, &SystemTheme::changed);
    // Each step differs from the state before it, as a step without a change would send no signal
    // and run into the timeout. Scheme 1 is dark, 2 and 0 are light. The accent's red, green and
    // blue parts run from 0 to 1: 0, 0.5 and 1 become 00, 80 and FF, stored with blue on top as
    // 0xFF8000. A part of 2 is out of range and gives the default accent.
    const std::tuple<const char*, bool, quint32> steps[] = {
        {"scheme 2", false, 0x0000FF},
        {"scheme 1", true, 0x0000FF},
        {"scheme 0", false, 0x0000FF},
        {"accent 0 0.5 1", false, 0xFF8000},
        {"accent 2 0 0", false, SystemTheme::DefaultAccentColor},
    };
    for (const auto& [command, dark, accent] : steps) {
        changed.clear();
        tell(command);
        EXPECT_TRUE(changed.wait(5000)) << command;
        EXPECT_EQ(theme.isDark(), dark) << command;
        EXPECT_EQ(theme.accentColor(), accent) << command;
    }
}

TEST_F(PortalTheme, RegistryValuesWinOverThePortal)
{
    // The portal starts out dark with a red accent, so light and green can come only from these
    // registry values.
    Registry(RegistryHive::CurrentUser).createKey(kPersonalize).writeNumber("AppsUseLightTheme", 1);
    Registry(RegistryHive::CurrentUser).createKey(kDwm).writeNumber("AccentColor", 0xFF00FF00);
    SystemTheme theme(bus(), nullptr);
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme.accentColor(), 0x00FF00u);
}

} // namespace
