/*
 * Exercises process listing, signalling and program launching on real processes, mostly sleep and
 * small shell scripts. The Processes tests compare what the snapshot and ProcessHold say with
 * children whose state is known. The Launch tests start programs that write down what they were
 * given, then wait for that file, which the scripts rename into place so that it is never read
 * half written. Several tests need root and skip without it; those open the hermetic root to other
 * users for a while and set it back to 0700 at the end.
 */
#include "platform/Launch.h"
#include "platform/Processes.h"

#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Platform;
using TestSupport::HermeticRoot;
using TestSupport::ScopedEnvironment;
using namespace TestSupport;

namespace {

// TAV_NOT_ADMIN can take administrator status away but never grant it. Only the value "1" counts;
// "0", an empty value and "yes" leave the answer to the effective user id.
TEST(Processes, AdministratorTestCanOnlyBeForcedDown)
{
    const bool root = ::geteuid() == 0;
    const std::pair<const char*, bool> cases[] = {{nullptr, root}, {"1", false}, {"0", root}, {"", root}, {"yes", root}};
    for (const auto& [value, expected] : cases) {
        ScopedEnvironment env;
        if (value)
            env.set("TAV_NOT_ADMIN", value);
        else
            env.unset("TAV_NOT_ADMIN");
        EXPECT_EQ(IsAdministrator(), expected) << (value ? value : "(unset)");
    }
}

TEST(Processes, SnapshotDescribesEachProcess)
{
    // A program whose name is longer than the kernel's 15-character "comm"
    // and holds spaces and parentheses, which the stat line does not quote.
    const QString folder = FreshFolder("snapshot");
    // 23 characters long, so the kernel's short name stops after "odd (name) with". The full name
    // has to come from somewhere else, and the closing parenthesis at the end catches a parser
    // that stops at the first one.
    const QString program = folder + "/odd (name) with spaces)";
    ASSERT_TRUE(QFile::copy("/bin/sleep", program));
    QProcess child;
    child.start(program, {"30"});
    ASSERT_TRUE(child.waitForStarted());

    // Has to stay alive and unchanged to the end of the test, because self and started point into
    // it.
    const QList<ProcessInfo> snapshot = ProcessSnapshot();
    const ProcessInfo* self = nullptr;
    const ProcessInfo* started = nullptr;
    for (const ProcessInfo& info : snapshot) {
        if (info.pid == CurrentProcessId())
            self = &info;
        if (info.pid == child.processId())
            started = &info;
    }
    ASSERT_TRUE(self && started);
    EXPECT_EQ(self->fileName, QCoreApplication::applicationFilePath());
    EXPECT_EQ(self->module, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_EQ(self->parentPid, qint32(::getppid()));
    // Only a lower bound, since the test program may have threads of its own; the sleep child
    // below has exactly one.
    EXPECT_GE(self->threads, 1);

    EXPECT_EQ(started->module, "odd (name) with spaces)");
    EXPECT_EQ(started->fileName, program);
    // The command is the argument list joined by spaces without quoting, so the spaces in the
    // program's own path can't be told from separators.
    EXPECT_EQ(started->command, program + " 30");
    EXPECT_EQ(started->parentPid, CurrentProcessId());
    EXPECT_EQ(started->threads, 1);

    EXPECT_TRUE(std::is_sorted(snapshot.begin(), snapshot.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; }));
    child.kill();
    child.waitForFinished();
    EXPECT_EQ(ProcessById(qint32(child.processId())), std::nullopt);
}

// A child that has exited keeps its id and its /proc entry until its parent collects it. Both
// lookups must leave it out, or a caller waiting for a program to end would wait for its parent
// instead.
TEST(Processes, AnEndedButUnreapedChildIsNotRunning)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit skips exit handlers and the flushing of output buffers copied from the parent, which
    // would otherwise print the test output twice.
    if (child == 0)
        ::_exit(0);
    // Wait until the kernel shows the child as a zombie, without reaping it.
    QByteArray state;
    // At most 500 rounds of 2 ms, about one second, before the assertion below gives up.
    for (int i = 0; i < 500 && state != "Z"; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(child));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray text = stat.readAll();
            // The name in parentheses may itself hold a parenthesis, so the search runs from the
            // end. Two characters on, past ")" and the space, stands the one-letter state.
            state = text.mid(text.lastIndexOf(')') + 2, 1);
        }
        if (state != "Z")
            ::usleep(2000);
    }
    ASSERT_EQ(state, "Z");
    EXPECT_EQ(ProcessById(child), std::nullopt);
    // Runs before waitpid on purpose: once the child is collected its id is gone and the check
    // would prove nothing.
    for (const ProcessInfo& info : ProcessSnapshot())
        EXPECT_NE(info.pid, child);
    ::waitpid(child, nullptr, 0);
}

// A hold ties a process id to a start time, so a signal reaches only the process that was meant.
// One child ends when asked, the other ignores SIGTERM and has to be killed.
TEST(Processes, TerminateAsksAndKillForces)
{
    QProcess polite, stubborn;
    polite.start("/bin/sleep", {"30"});
    // Ignores SIGTERM; reports that it is ready so the trap is in place.
    stubborn.start("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do sleep 0.05; done"});
    ASSERT_TRUE(polite.waitForStarted());
    // Waits for the "ready" line and not just for the start; before the trap is set, SIGTERM would
    // still end the shell.
    ASSERT_TRUE(stubborn.waitForReadyRead(10000));

    const auto hold = [](const QProcess& process, quint64 shift = 0) {
        const qint32 pid = qint32(process.processId());
        // Reads the start time afresh and adds the shift, so 1 stands for a process id that has
        // been used again. The optional is opened unchecked, so the process must still be running.
        return ProcessHold::take(pid, ProcessById(pid)->startTime + shift);
    };
    // A start time that is not the process's: another process under its id.
    EXPECT_FALSE(hold(polite, 1).isHeld());
    EXPECT_FALSE(hold(polite, 1).kill());
    EXPECT_FALSE(ProcessHold::take(qint32(polite.processId()), 0).isHeld());
    // Neither the wrong start times nor the kill on an empty hold may have sent anything, so the
    // sleep must still be running.
    EXPECT_FALSE(polite.waitForFinished(300)) << "signalled a process other than the one meant";

    const ProcessHold politeHold = hold(polite);
    ASSERT_TRUE(politeHold.isHeld());
    EXPECT_TRUE(politeHold.terminate());
    ASSERT_TRUE(polite.waitForFinished(10000));
    // QProcess reports death by a signal as CrashExit, which shows that SIGTERM ended the program
    // and not its own 30 seconds.
    EXPECT_EQ(polite.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(politeHold.kill()) << "the process has ended";

    const ProcessHold stubbornHold = hold(stubborn);
    // True although the shell ignores the signal: the result says that it was sent, not that the
    // process ended.
    EXPECT_TRUE(stubbornHold.terminate());
    EXPECT_FALSE(stubborn.waitForFinished(300));
    EXPECT_TRUE(stubbornHold.kill());
    EXPECT_TRUE(stubborn.waitForFinished(10000));

    // To kill(), 0 means the caller's own process group and -1 every process it may signal, so
    // neither may ever be held. The last id lies above the highest one Linux gives out.
    for (qint32 pid : {0, -1, 0x7ffffff0})
        EXPECT_FALSE(ProcessHold::take(pid, 1).isHeld()) << pid;
    EXPECT_FALSE(ProcessHold().kill());
}

TEST(Launch, DetachedProgramsGetTheirArgumentsIntactAndAreNotOurChildren)
{
    const QString folder = FreshFolder("detached");
    // Each of these would change if a shell read it again: split at the space, expanded, run as a
    // command, or dropped for being empty.
    const QStringList arguments = {"a b", "$HOME", "`touch pwned`", "'q'", "\"dq\"", "back\\slash", "100%", ""};
    // The "sh" after the script becomes $0, so the arguments start at $1. The relative output name
    // also depends on the working folder being applied.
    const StartResult result = StartDetached(
        "/bin/sh", QStringList{"-c", "{ printf '[%s]\\n' \"$@\"; pwd; echo $PPID; } > out.tmp; mv out.tmp out", "sh"} + arguments,
        folder);
    ASSERT_TRUE(result.started());
    EXPECT_GT(result.pid, 0);

    const QList<QByteArray> lines = AwaitFile(folder + "/out").split('\n');
    // Three pieces follow the arguments: the working folder, the parent's id, and the empty piece
    // after the last newline. Eight arguments make eleven.
    ASSERT_EQ(lines.size(), arguments.size() + 3);
    for (qsizetype i = 0; i < arguments.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(lines[i]), "[" + arguments[i] + "]");
    EXPECT_EQ(QString::fromUtf8(lines[arguments.size()]), folder);
    // The parent is some other process, so the caller has no child to collect once the program
    // ends.
    EXPECT_NE(lines[arguments.size() + 1].toInt(), CurrentProcessId());
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned"));
}

TEST(Launch, StartFailuresAreNamed)
{
    // A file that exists but can't be executed counts as not found, the same as a missing path or
    // a name that PATH doesn't have.
    const std::tuple<const char*, QString, StartStatus> cases[] = {
        {"missing path", "/nonexistent/program", StartStatus::ProgramNotFound},
        {"missing name", "tav-no-such-program", StartStatus::ProgramNotFound},
        {"not executable", TAV_SOURCE_DIR "/README.md", StartStatus::ProgramNotFound},
    };
    for (const auto& [label, program, status] : cases) {
        const StartResult result = StartDetached(program, {});
        EXPECT_EQ(result.status, status) << label;
        EXPECT_EQ(result.pid, 0) << label;
    }
    // The program exists here and only the working folder is missing, so the status is Failed and
    // not ProgramNotFound.
    EXPECT_EQ(StartDetached("/bin/true", {}, HermeticRoot() + "/no/such/folder").status, StartStatus::Failed);
}

// When root was reached through pkexec or sudo, programs start as the user named in PKEXEC_UID or
// SUDO_UID, with that user's home folder. Root stays root if the caller asks for it, if neither
// variable is set, or if the id is 0.
TEST(Launch, RootStartsRunAsTheInvokingUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The other user must be able to reach the folder it writes to.
    ::chmod(QFile::encodeName(HermeticRoot()).constData(), 0711);
    const QString folder = FreshFolder("invoking-user");
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    // The output path comes in as $1, so it needs no quoting inside the script.
    const QString script = "id -u > \"$1.tmp\"; echo \"$HOME\" >> \"$1.tmp\"; mv \"$1.tmp\" \"$1\"";

    struct Case {
        const char* label;
        const char* pkexecUid;
        const char* sudoUid;
        StartAs as;
        QByteArray expected;
    };
    // Two lines, the user id and the home folder, taken from the account database. The rows pass
    // 65534, so the account must have that id on the test machine.
    const QByteArray nobodyId = QByteArray::number(nobody->pw_uid) + "\n" + nobody->pw_dir + "\n";
    const QByteArray rootId = "0\n" + qgetenv("HOME") + "\n";
    const Case cases[] = {
        {"pkexec", "65534", nullptr, StartAs::InvokingUser, nobodyId},
        {"sudo", nullptr, "65534", StartAs::InvokingUser, nobodyId},
        {"asked to stay", "65534", nullptr, StartAs::CurrentUser, rootId},
        {"nobody invoked", nullptr, nullptr, StartAs::InvokingUser, rootId},
        {"invoked by root", "0", nullptr, StartAs::InvokingUser, rootId},
    };
    int n = 0;
    for (const Case& c : cases) {
        ScopedEnvironment env;
        // Both variables are set or cleared in every row; otherwise a test run that was itself
        // started through sudo would bring its own SUDO_UID along.
        c.pkexecUid ? env.set("PKEXEC_UID", c.pkexecUid) : env.unset("PKEXEC_UID");
        c.sudoUid ? env.set("SUDO_UID", c.sudoUid) : env.unset("SUDO_UID");
        // A file of its own for each row, so AwaitFile can't return the result of the row before.
        const QString out = folder + "/out" + QString::number(n++);
        ASSERT_TRUE(StartDetached("/bin/sh", {"-c", script, "sh", out}, folder, c.as).started()) << c.label;
        EXPECT_EQ(AwaitFile(out), c.expected) << c.label;
    }
    ScopedEnvironment env;
    env.set("PKEXEC_UID", "4000000");
    EXPECT_EQ(StartDetached("/bin/true", {}).status, StartStatus::Failed) << "an unknown user must not run it as root";
    ::chmod(QFile::encodeName(HermeticRoot()).constData(), 0700);
}

TEST(Launch, ElevatedStart)
{
    // Tools of the same names earlier in PATH, where the user may put anything.
    const QString bin = FreshFolder("elevation-bin");
    for (const char* tool : {"env", "sh", "pkexec"})
        WriteProgram(bin + "/" + tool, "#!/bin/sh\ntouch \"$0.ran\"\n");
    ScopedEnvironment env;
    env.set("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    env.set("DISPLAY", ":7").set("XAUTHORITY", "/x/auth").unset("WAYLAND_DISPLAY").set("XDG_RUNTIME_DIR", "/run/user/5");
    env.set("LANG", "de_DE.UTF-8").unset("LC_ALL").unset("LC_MESSAGES");
    // The whole command is absolute paths, so the folder placed first in PATH has no say in it.
    // Only variables that are set are passed on: WAYLAND_DISPLAY, LC_ALL and LC_MESSAGES leave no
    // entry. The program follows the script as $0 and its arguments as $@, so the shell never
    // parses them as code.
    const QStringList expected = {"/usr/bin/env",
                                  "DISPLAY=:7", "XAUTHORITY=/x/auth", "XDG_RUNTIME_DIR=/run/user/5", "LANG=de_DE.UTF-8",
                                  "/bin/sh", "-c", "exec \"$0\" \"$@\"",
                                  "/bin/true", "--alluser", "--force", "a b"};
    EXPECT_EQ(ElevationArguments("/bin/true", {"--alluser", "--force", "a b"}), expected);

    // Being root is checked ahead of the tool, so root gets AlreadyAdministrator even where pkexec
    // is not installed.
    const StartStatus expectedStatus = ::geteuid() == 0 ? StartStatus::AlreadyAdministrator
        : !QFileInfo("/usr/bin/pkexec").isExecutable() ? StartStatus::NoElevationTool
                                                        : StartStatus::Started;
    if (expectedStatus == StartStatus::Started)
        GTEST_SKIP() << "pkexec would prompt a real user";
    const StartResult result = StartElevated("/bin/true", {});
    EXPECT_EQ(result.status, expectedStatus);
    EXPECT_EQ(result.pid, 0);
}

TEST(Launch, TheElevatedCommandRunsTheProgramWhateverItsPath)
{
    // What pkexec would run as root, run here as it is: env must neither take
    // the program for a variable ("=") nor let any other character of its
    // path or arguments change what runs.
    const QString folder = FreshFolder("elevation-odd path =x");
    // The "=" matters most: given straight to env, this path would be taken as a variable
    // assignment and not as the program to run.
    const QString program = folder + "/Set=up $HOME `touch pwned` 'q' \"d\"; x";
    const QString out = folder + "/out";
    // Prints its own path and then each argument in brackets, so a split, joined or lost argument
    // changes the text, and the empty one shows as [].
    WriteProgram(program, "#!/bin/sh\nprintf '[%s]' \"$0\" \"$@\" > \"" + QFile::encodeName(out) + "\"\n");
    const QStringList arguments = {"--alluser", "a=b", "$HOME", ""};
    const QStringList command = ElevationArguments(program, arguments);
    QProcess run;
    run.start(command.first(), command.mid(1));
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(ReadFile(out)), "[" + program + "][--alluser][a=b][$HOME][]");
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned"));
}

// A program started for the invoking user gets an environment built anew, /dev/null as its three
// standard streams, and no other descriptor. All of it is read from /proc while the program runs,
// so the program needs no part in the check.
TEST(Launch, TheUsersProgramGetsNoneOfRootsEnvironmentOutputOrDescriptors)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start a program as another user";
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ::chmod(QFile::encodeName(HermeticRoot()).constData(), 0711);
    const QString theirRuntime = FreshFolder("as-user-runtime");
    // The runtime folder is accepted for the user only if it is theirs, so the first case needs
    // one that nobody owns.
    ASSERT_EQ(::chown(QFile::encodeName(theirRuntime).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    // Root's log, where its standard output and error go; and a descriptor
    // root opened without close-on-exec.
    const QString log = HermeticRoot() + "/root.log";
    const int logFd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // Left inheritable on purpose, unlike logFd: it would show up in the program if descriptors
    // were not closed on the way.
    const int leaked = ::open(QFile::encodeName(log).constData(), O_RDONLY);
    ASSERT_GE(logFd, 0);
    ASSERT_GE(leaked, 0);
    // Kept to put the test's own output back later. dup makes copies without close-on-exec, so
    // these two must not reach the program either.
    const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);

    struct Case {
        const char* label;
        QString runtime;
        std::optional<QString> expected; // the XDG_RUNTIME_DIR the program gets
    };
    const QString usual = "/run/user/" + QString::number(nobody->pw_uid);
    // When XDG_RUNTIME_DIR names root's folder, the user's usual one takes its place if it exists;
    // if not, the variable is left out altogether.
    const std::optional<QString> fallback = QFileInfo(usual).isDir() ? std::optional<QString>(usual) : std::nullopt;
    const Case cases[] = {
        {"the user's runtime folder", theirRuntime, theirRuntime},
        {"root's runtime folder", qEnvironmentVariable("XDG_RUNTIME_DIR"), fallback},
    };
    for (const Case& c : cases) {
        ScopedEnvironment env;
        // The caller's sudo and pkexec variables, TAV_SECRET and root's PATH must not come
        // through, while LANG and DISPLAY must.
        env.set("PKEXEC_UID", QByteArray::number(nobody->pw_uid)).set("SUDO_USER", "someone").set("SUDO_COMMAND", "/x");
        env.set("TAV_SECRET", "1").set("PATH", "/root/bin:/usr/bin:/bin").set("LANG", "de_DE.UTF-8").set("DISPLAY", ":9");
        env.set("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime)).unset("TERM");
        // Text still buffered would otherwise be flushed into the log after the switch, and the
        // log has to be empty at the end.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(logFd, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        const StartResult result = StartDetached("/bin/sleep", {"10"}, HermeticRoot(), StartAs::InvokingUser);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        ASSERT_TRUE(result.started()) << c.label;

        // Looked at from outside once the program runs.
        const QString proc = "/proc/" + QString::number(result.pid);
        // Until the new program is loaded, /proc still describes the process that launches it. The
        // canonical path is needed because the exe link has symbolic links such as /bin resolved.
        WaitFor([&] { return QFile::symLinkTarget(proc + "/exe") == QFileInfo("/bin/sleep").canonicalFilePath(); }, 10000);
        // Entries in environ are separated by zero bytes and their order doesn't matter, so both
        // lists are sorted before they are compared.
        QStringList environment = QString::fromLocal8Bit(ReadFile(proc + "/environ")).split(QChar(0), Qt::SkipEmptyParts);
        environment.sort();
        QStringList expected = {"DISPLAY=:9", "HOME=" + QString::fromLocal8Bit(nobody->pw_dir), "LANG=de_DE.UTF-8",
                                "LOGNAME=" + QString::fromLocal8Bit(nobody->pw_name), "PATH=/usr/local/bin:/usr/bin:/bin",
                                "SHELL=" + QString::fromLocal8Bit(nobody->pw_shell),
                                "USER=" + QString::fromLocal8Bit(nobody->pw_name)};
        if (c.expected)
            expected << "XDG_RUNTIME_DIR=" + *c.expected;
        expected.sort();
        EXPECT_EQ(environment, expected) << c.label;

        const auto descriptors = [&] {
            QStringList open;
            // QDir::System is needed because descriptors of pipes and sockets are links without a
            // real target, which the listing would otherwise leave out.
            for (const QString& fd : QDir(proc + "/fd").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
                open << fd + " -> " + QFile::symLinkTarget(proc + "/fd/" + fd);
            return open;
        };
        const QStringList standard = {"0 -> /dev/null", "1 -> /dev/null", "2 -> /dev/null"};
        // The program opens files of its own while it starts (the locale's
        // tables); a descriptor handed down stays open for good.
        WaitFor([&] { return descriptors() == standard; }, 5000);
        EXPECT_EQ(descriptors(), standard) << c.label;
        ::kill(result.pid, SIGKILL);
    }
    ::close(savedOut);
    ::close(savedErr);
    ::close(leaked);
    ::close(logFd);
    // Covers both cases: neither the launch nor the program wrote to root's output while it
    // pointed here.
    EXPECT_EQ(ReadFile(log), QByteArray());
    ::chmod(QFile::encodeName(HermeticRoot()).constData(), 0700);
}

TEST(Launch, WebAddressesGoToXdgOpen)
{
    const QString bin = FreshFolder("fake-bin");
    const QString out = bin + "/opened";
    // Prints the argument count ahead of the arguments, so "1|" shows that the address arrived as
    // one piece, with its & and ; intact.
    WriteProgram(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + QFile::encodeName(out) + ".tmp\"; mv \"" +
                                       QFile::encodeName(out) + ".tmp\" \"" + QFile::encodeName(out) + "\"\n");
    ScopedEnvironment env;
    // Unlike the elevated start, the handler is looked up through PATH, which lets the script
    // stand in for the real one.
    env.set("PATH", QFile::encodeName(bin) + ":" + qgetenv("PATH"));
    const QString address = "https://example.invalid/page?a=1&b=$x;`y`";
    ASSERT_TRUE(OpenWebAddress(address).started());
    EXPECT_EQ(QString::fromUtf8(AwaitFile(out)), "1|" + address + "|");
}

TEST(Launch, DelayedDeletionTakesThePathAsAnArgument)
{
    const QString folder = FreshFolder("self-delete");
    // Pasted into a shell command, this name would end the quoting, run touch and remove the
    // neighbouring file "x". Only as a plain argument does it name one file.
    const QString victim = folder + "/uninstaller \"temp\" $(touch pwned); rm -rf x `touch pwned2`";
    const QString neighbour = folder + "/x";
    for (const QString& path : {victim, neighbour})
        WriteProgram(path, "data");

    ASSERT_TRUE(ScheduleFileDeletion(victim, 1).started());
    // Has to come straight after scheduling, while the delay is still running.
    EXPECT_TRUE(QFileInfo::exists(victim)) << "deleted at once instead of after the delay";
    EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(victim); }, 10000));
    EXPECT_TRUE(QFileInfo::exists(neighbour));
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/pwned2"));
}

} // namespace
