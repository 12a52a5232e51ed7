// The game's identity on the desktop, looked at as a desktop looks at it: after
// a silent install its launchers name its installed icon and the class of its
// windows; under X11 (a private Xvfb) the windows of Setup, Uninstall and the
// game carry icons and the game's class is its launchers'; under Wayland (a
// headless weston) the game's application id is its launchers' file name.
// Uninstall leaves nothing of the icon behind.
#include "installer_shared/InstallerShared.h"
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.DesktopEntry.h"

#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace TestSupport;

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << "x" << size.height();
}

namespace {

const QString SetupProgram = QStringLiteral(TAV_BIN_DIR "/Setup");
const QString UninstallProgram = QStringLiteral(TAV_BIN_DIR "/Uninstall");
const QString App = QStringLiteral("Reactorium 1986");

// What a short tool run printed on its standard output; empty when it failed.
QString toolOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Ends a program the test started: politely, then for good.
void endProgram(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

// A program the test started, ended with the test whatever its outcome.
struct EndProcess {
    void operator()(QProcess* process) const
    {
        endProgram(*process);
        delete process;
    }
};
using Started = std::unique_ptr<QProcess, EndProcess>;

class Home : public ProgramHome {
public:
    using ProgramHome::ProgramHome;

    void install() const
    {
        const Outcome setup = run({"--silent"}, false, SetupProgram);
        ASSERT_EQ(setup.exitCode, 0) << qPrintable(setup.err);
    }

    Started startProgram(const QString& program, const QProcessEnvironment& environment) const
    {
        Started process(new QProcess());
        process->setProcessEnvironment(environment);
        process->start(program, QStringList{});
        process->waitForStarted();
        return process;
    }
};

// ---- X11 ----

// A private X server on a display number of its own choosing.
class XServer {
public:
    XServer()
    {
        FServer.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
        FServer.waitForStarted();
        QByteArray out;
        WaitFor([&] {
            FServer.waitForReadyRead(100);
            out += FServer.readAllStandardOutput();
            return out.contains('\n') || FServer.state() == QProcess::NotRunning;
        }, 60000);
        if (out.contains('\n'))
            Display = ":" + QString::fromLatin1(out).trimmed();
    }
    ~XServer() { endProgram(FServer); }

    QString property(const QString& window, const QString& name) const
    {
        return toolOutput("xprop", {"-display", Display, "-id", window, "-notype", name}).trimmed();
    }

    // The windows on the screen (viewable children of the root) of process pid.
    QStringList windowsOf(qint64 pid) const
    {
        QStringList windows;
        static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "));
        const QString tree = toolOutput("xwininfo", {"-display", Display, "-root", "-children"});
        for (const QString& line : tree.split('\n')) {
            const QRegularExpressionMatch match = child.match(line);
            if (!match.hasMatch())
                continue;
            const QString window = match.captured(1);
            if (property(window, "_NET_WM_PID") != QStringLiteral("_NET_WM_PID = %1").arg(pid))
                continue;
            if (toolOutput("xwininfo", {"-display", Display, "-id", window}).contains("Map State: IsViewable"))
                windows << window;
        }
        return windows;
    }

    QStringList waitForWindowsOf(const QProcess& process) const
    {
        QStringList windows;
        WaitFor([&] {
            windows = windowsOf(process.processId());
            return !windows.isEmpty() || process.state() == QProcess::NotRunning;
        }, 60000);
        return windows;
    }

    // The sizes of the pictures in the window's icon (_NET_WM_ICON: width,
    // height and the pixels, for each picture in turn).
    QList<QSize> iconSizes(const QString& window) const
    {
        const QString text = toolOutput("xprop", {"-display", Display, "-id", window, "-notype", "-f", "_NET_WM_ICON",
                                                  "32c", "=$0+", "_NET_WM_ICON"});
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            return {};
        QList<qint64> values;
        for (const QString& value : text.mid(equals + 1).split(',', Qt::SkipEmptyParts))
            values << value.trimmed().toLongLong();
        QList<QSize> sizes;
        for (qsizetype i = 0; i + 1 < values.size();) {
            const QSize size(int(values[i]), int(values[i + 1]));
            sizes << size;
            i += 2 + qint64(size.width()) * size.height();
        }
        return sizes;
    }

    QString Display;

private:
    QProcess FServer;
};

QProcessEnvironment onX11(QProcessEnvironment environment, const XServer& server)
{
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("DISPLAY", server.Display);
    environment.remove("WAYLAND_DISPLAY");
    return environment;
}

// ---- Wayland ----

// A headless weston that records every request of its clients in its log.
class Compositor {
public:
    explicit Compositor(const Home& home)
        : Runtime(home.Root + "/run")
        , Log(home.Root + "/weston.log")
    {
        QProcessEnvironment environment = home.Environment;
        environment.insert("XDG_RUNTIME_DIR", Runtime);
        FWeston.setProcessEnvironment(environment);
        FWeston.start("weston", {"--backend=headless-backend.so", "--no-config", "--idle-time=0", "--socket=" + Socket,
                                 "--log=" + Log, "--logger-scopes=proto"});
        FWeston.waitForStarted();
        WaitFor([&] { return QFileInfo::exists(Runtime + "/" + Socket) || FWeston.state() == QProcess::NotRunning; },
                60000);
    }
    ~Compositor() { endProgram(FWeston); }

    bool running() const { return FWeston.state() == QProcess::Running && QFileInfo::exists(Runtime + "/" + Socket); }
    QString errors() { return QString::fromUtf8(FWeston.readAllStandardError()); }

    // Every application id a client gave one of its windows, in order.
    QStringList applicationIds() const
    {
        QFile file(Log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        static const QRegularExpression request(QStringLiteral("xdg_toplevel@\\d+\\.set_app_id\\(\"([^\"]*)\"\\)"));
        QStringList ids;
        for (auto it = request.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext();)
            ids << it.next().captured(1);
        return ids;
    }

    const QString Socket = QStringLiteral("tav-identity");
    const QString Runtime;
    const QString Log;

private:
    QProcess FWeston;
};

// ---- The launchers ----

QString launcherName(const QString& launcher)
{
    return QFileInfo(launcher).completeBaseName();
}

} // namespace

TEST(AppIdentity, LaunchersNameTheInstalledIconAndUninstallLeavesNoneOfIt)
{
    Home home("launchers");
    ASSERT_NO_FATAL_FAILURE(home.install());
    const QString folder = home.installFolder();

    for (const QString& launcher : {home.startMenuLauncher(), home.desktopLauncher()}) {
        SCOPED_TRACE(qPrintable(launcher));
        EXPECT_EQ(ValidateDesktopEntry(launcher), "");
        const QHash<QString, QString> entry = ReadDesktopGroup(launcher);
        const QString icon = DesktopUnescapeValue(entry.value("Icon"));
        EXPECT_TRUE(icon.startsWith(folder)) << qPrintable(icon);
        // Our own picture, whole, at the size drawn for launchers.
        EXPECT_EQ(FileHash(icon), FileHash(TAV_SOURCE_DIR "/resources/icon/reactorium-256.png"));
        EXPECT_EQ(QImageReader(icon).size(), QSize(256, 256));
        EXPECT_EQ(entry.value("StartupWMClass"), QString("Reactorium"));
    }
    // The record keeps naming the program, as the shell's list did.
    EXPECT_EQ(home.userHive().openKey(UninstallKeyPath(App)).readText("DisplayIcon"), folder + "Reactorium");
    // Every size and the drawing travel with the game.
    for (const char* name : {"reactorium.svg", "reactorium-16.png", "reactorium-24.png", "reactorium-32.png",
                             "reactorium-48.png", "reactorium-64.png", "reactorium-128.png", "reactorium-256.png"})
        EXPECT_TRUE(QFile::exists(folder + "Icons/" + name)) << name;

    const Outcome uninstall = home.run({"--silent"}, false, UninstallProgram);
    ASSERT_EQ(uninstall.exitCode, 0) << qPrintable(uninstall.err);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(home.startMenuLauncher()));
    EXPECT_FALSE(QFileInfo::exists(home.desktopLauncher()));
    QStringList icons = FilesBelow(home.Root);
    icons.removeIf([](const QString& file) { return !QFileInfo(file).fileName().startsWith("reactorium"); });
    EXPECT_EQ(icons, QStringList{});
}

TEST(AppIdentity, OnX11EveryProgramsWindowCarriesAnIconAndTheGameItsLaunchersClass)
{
    Home home("x11");
    ASSERT_NO_FATAL_FAILURE(home.install());
    const XServer server;
    ASSERT_FALSE(server.Display.isEmpty()) << "Xvfb did not start (scripts/install-deps.sh installs it)";
    const QProcessEnvironment environment = onX11(home.Environment, server);

    const QString windowClass = ReadDesktopGroup(home.startMenuLauncher()).value("StartupWMClass");
    ASSERT_EQ(ReadDesktopGroup(home.desktopLauncher()).value("StartupWMClass"), windowClass);
    {
        const Started game = home.startProgram(home.installFolder() + "Reactorium", environment);
        const QStringList windows = server.waitForWindowsOf(*game);
        ASSERT_FALSE(windows.isEmpty()) << qPrintable(game->readAllStandardError());
        for (const QString& window : windows) {
            // WM_CLASS is the instance name, then the class a launcher's StartupWMClass names.
            EXPECT_EQ(server.property(window, "WM_CLASS"), QStringLiteral("WM_CLASS = \"Reactorium\", \"%1\"").arg(windowClass));
            // Every size as drawn, so that each place shows the one made for it.
            EXPECT_EQ(server.iconSizes(window), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64},
                                                               {128, 128}, {256, 256}}));
        }
    }
    // The wizards show their 50 x 50 logo.
    for (const QString& program : {SetupProgram, UninstallProgram}) {
        SCOPED_TRACE(qPrintable(program));
        const Started wizard = home.startProgram(program, environment);
        const QStringList windows = server.waitForWindowsOf(*wizard);
        ASSERT_FALSE(windows.isEmpty()) << qPrintable(wizard->readAllStandardError());
        for (const QString& window : windows)
            EXPECT_EQ(server.iconSizes(window), QList<QSize>{QSize(50, 50)});
    }
}

TEST(AppIdentity, OnWaylandTheGamesApplicationIdIsItsLaunchersName)
{
    Home home("wayland");
    ASSERT_NO_FATAL_FAILURE(home.install());
    Compositor compositor(home);
    ASSERT_TRUE(compositor.running()) << "weston did not start (scripts/install-deps.sh installs it): "
                                      << qPrintable(compositor.errors());

    QProcessEnvironment environment = home.Environment;
    environment.insert("QT_QPA_PLATFORM", "wayland");
    environment.insert("WAYLAND_DISPLAY", compositor.Socket);
    environment.insert("XDG_RUNTIME_DIR", compositor.Runtime);
    environment.remove("DISPLAY");
    const Started game = home.startProgram(home.installFolder() + "Reactorium", environment);
    QStringList ids;
    WaitFor([&] {
        ids = compositor.applicationIds();
        return !ids.isEmpty() || game->state() == QProcess::NotRunning;
    }, 60000);
    ASSERT_FALSE(ids.isEmpty()) << qPrintable(game->readAllStandardError());
    ids.removeDuplicates();
    EXPECT_EQ(ids, QStringList{launcherName(home.startMenuLauncher())});
    EXPECT_EQ(launcherName(home.desktopLauncher()), launcherName(home.startMenuLauncher()));
}
