#include "util/Tav.Processes.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/OtherUsers.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.Shortcuts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TestSupport::AsUser;
using TestSupport::kOtherUser;
using TestSupport::kThirdUser;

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

// What process_probe find prints when run as uid (as this process when uid is 0).
QString findAs(uid_t uid, const QString& name)
{
    QProcess probe;
    const QStringList command{PROCESS_PROBE, "find", name};
    if (uid == 0)
        probe.start(command.first(), command.mid(1));
    else
        probe.start(AsUser(uid, command).first(), AsUser(uid, command).mid(1));
    probe.waitForFinished(30000);
    return QString::fromLatin1(probe.readAllStandardOutput().trimmed());
}

// A process started as another user, ended with the test.
std::unique_ptr<QProcess> startAs(uid_t uid, const QStringList& command)
{
    auto process = std::make_unique<QProcess>();
    const QStringList full = AsUser(uid, command);
    process->start(full.first(), full.mid(1));
    process->waitForStarted();
    return process;
}

TEST(ProcessList, AUserLooksOnlyAtTheirOwnProcessesAndOnlyByTheirExecutable)
{
    if (const QString why = TestSupport::WhyNoOtherUsers(); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    // Names within the kernel's 15 characters of "comm", where a name a
    // process gives itself could pass for the executable's.
    const QString game = QStringLiteral("RxGame%1").arg(QCoreApplication::applicationPid());
    const QString chosen = QStringLiteral("RxName%1").arg(QCoreApplication::applicationPid());
    const QString folder = TestSupport::FolderOf(0, "other-user-games", 0755);
    ASSERT_TRUE(QFile::copy("/bin/sleep", folder + "/" + game));

    // The other user runs the game, and a shell that calls itself by a game's name.
    const auto running = startAs(kOtherUser, {folder + "/" + game, "60"});
    const auto named = startAs(kOtherUser, {"/bin/sh", "-c", "printf %s \"$0\" > /proc/$$/comm; sleep 60; exit 0", chosen});
    ASSERT_EQ(running->state(), QProcess::Running);
    // Wait until the shell has taken its name.
    const QString comm = QStringLiteral("/proc/%1/comm").arg(named->processId());
    ASSERT_TRUE(TestSupport::WaitFor([&] { return TestSupport::ReadFile(comm).trimmed() == chosen.toLatin1(); }));

    const QString gamePid = QString::number(running->processId());
    EXPECT_EQ(findAs(kThirdUser, game), "none") << "another user's game";
    EXPECT_EQ(findAs(kOtherUser, game), gamePid) << "the user's own game";
    EXPECT_EQ(findAs(0, game), gamePid) << "root looks at every user's";
    for (uid_t uid : {kThirdUser, kOtherUser, uid_t(0)})
        EXPECT_EQ(findAs(uid, chosen), "none") << "a name the process chose, seen by " << uid;

    running->kill();
    named->kill();
    running->waitForFinished();
    named->waitForFinished();
}

TEST(ProcessList, AKilledRecordNeverReachesTheProcessThatGotItsId)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root for a PID namespace of its own";
    const QString folder = TestSupport::FolderOf(0, "reused-id", 0755);
    const QString game = folder + "/" + UniqueGameName();
    ASSERT_TRUE(QFile::copy("/bin/sleep", game));
    // In a namespace of its own nothing else takes the id between the end of
    // the game and the start of the process meant to get it.
    QProcess probe;
    probe.start("/usr/bin/unshare", {"--pid", "--fork", "--mount-proc", PROCESS_PROBE, "reuse", game});
    ASSERT_TRUE(probe.waitForFinished(30000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed(), "survived") << probe.readAllStandardError().toStdString();
}

} // namespace
