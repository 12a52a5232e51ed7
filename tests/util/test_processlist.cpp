#include "util/Tav.Processes.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "util/Tav.Shortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Copies of /bin/sleep with the game's name, started from the hermetic folder.
class Game {
public:
    explicit Game(const QString& name)
    {
        const QString folder = TestSupport::HermeticRoot() + "/games";
        QDir().mkpath(folder);
        FPath = folder + "/" + name;
        if (!QFile::exists(FPath))
            QFile::copy("/bin/sleep", FPath);
        FProcess.start(FPath, {"30"});
        FProcess.waitForStarted();
    }
    ~Game()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    qint32 pid() const { return qint32(FProcess.processId()); }
    const QString& path() const { return FPath; }
    QProcess& process() { return FProcess; }

private:
    QString FPath;
    QProcess FProcess;
};

// A game name of this test's own: copies of the game that other test runs
// on this machine start must not be found, nor ended, here.
QString UniqueGameName()
{
    return QStringLiteral("Reactorium%1").arg(QCoreApplication::applicationPid());
}

TEST(ProcessList, FindProcessComparesTheModuleExactly)
{
    const QString name = UniqueGameName();
    Game first(name);
    Game second(name);
    Game other(name.toLower());

    TProcess found;
    ASSERT_TRUE(FindProcess(name, found));
    EXPECT_EQ(found.PID, std::min(first.pid(), second.pid())) << "the first of the list";
    EXPECT_EQ(found.Module, name);
    EXPECT_EQ(found.FileName, first.path());
    EXPECT_EQ(found.Command, first.path() + " 30");
    EXPECT_GT(found.ParentPID, 0);
    EXPECT_EQ(found.Threads, 1);

    ASSERT_TRUE(FindProcess(name.toLower(), found));
    EXPECT_EQ(found.PID, other.pid());
    EXPECT_FALSE(FindProcess(name.toUpper(), found));
    EXPECT_TRUE(found.IsEmpty()) << "the record is cleared when nothing is found";
    found.PID = 5;
    EXPECT_FALSE(FindProcess("", found));
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_FALSE(FindProcess(name + ".exe", found));
}

TEST(ProcessList, CloseAndKill)
{
    Game polite("Reactorium-close");
    Game forced("Reactorium-kill");
    TProcess process;
    ASSERT_TRUE(FindProcess("Reactorium-close", process));
    process.CloseProcess();
    EXPECT_TRUE(polite.process().waitForFinished(10000));
    ASSERT_TRUE(FindProcess("Reactorium-kill", process));
    process.KillProcess();
    EXPECT_TRUE(forced.process().waitForFinished(10000));
    EXPECT_FALSE(FindProcess("Reactorium-kill", process));
}

TEST(ProcessList, IconComesFromTheProgramsDesktopEntry)
{
    Game game("Reactorium-icon");
    TProcess process;
    ASSERT_TRUE(FindProcess("Reactorium-icon", process));
    EXPECT_TRUE(process.GetIcon().isNull()) << "no launcher names it yet";

    const QString icon = TestSupport::HermeticRoot() + "/games/icon.png";
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(icon));
    ASSERT_TRUE(CreateShellShortcut(game.path(), Platform::UserApplicationsFolder() + "/Reactorium icon.desktop", "", "",
                                    {}, icon, 0));
    EXPECT_FALSE(process.GetIcon().isNull());
    EXPECT_TRUE(TProcess().GetIcon().isNull()) << "a process without a file has no icon";
    QFile::remove(Platform::UserApplicationsFolder() + "/Reactorium icon.desktop");
}

} // namespace
