/*
 * Starts the console probe under different parents and compares what reaches its standard output.
 * Started directly, the probe has this test as its parent, which is no shell; started through
 * "-c", it has the shell. The argument "force" and an inherited environment variable each make it
 * write without a shell parent.
 */
#include "util/Tav.Console.h"

#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct Output {
    QString out;
    QString err;
};

// The two streams stay apart because the probe always writes its parent's path to stderr, which
// would spoil the comparison of stdout.
Output runProbe(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return {QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(Console, WritesOnlyWhenStartedFromAShell)
{
    const QString probe = CONSOLE_PROBE;
    // Under a shell the line after Disconnect appears as well; a forced connection lasts only
    // until Disconnect.
    const QString shellLine = "(!) Installation type: silent\nafter disconnect\n";
    // A copy of a shell under another name is no shell to the test.
    const QString notAShell = TestSupport::HermeticRoot() + "/notashell";
    QFile::copy("/bin/sh", notAShell);
    // Read, write and execute for the owner, so the copy can be started.
    QFile::setPermissions(notAShell, QFileDevice::Permissions(0x7700));

    struct Case {
        const char* label;
        QString program;
        QStringList arguments;
        QString expected;
    };
    // "; :" keeps each shell from replacing itself with the probe.
    QList<Case> cases = {
        {"no shell", probe, {}, ""},
        {"forced", probe, {"force"}, "(!) Installation type: silent\n"},
        {"sh", "/bin/sh", {"-c", "\"$0\"; :", probe}, shellLine},
        {"other name", notAShell, {"-c", "\"$0\"; :", probe}, ""},
    };
    for (const char* shell : {"bash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh", "pwsh"}) {
        const QString path = QStandardPaths::findExecutable(shell);
        if (path.isEmpty() || QString(shell).endsWith("csh") || QString(shell) == "fish" || QString(shell) == "pwsh")
            continue; // their -c syntax differs; sh, bash and dash cover the rule
        // The probe's path arrives as "$0", the first argument after the script, so it needs no
        // escaping inside the script.
        cases.append({shell, path, {"-c", "\"$0\"; :", probe}, shellLine});
    }
    for (const Case& c : cases) {
        const Output output = runProbe(c.program, c.arguments);
        // The probe's stderr shows which parent it saw when a row fails.
        EXPECT_EQ(output.out, c.expected) << c.label << "\n" << output.err.toStdString();
    }
}

TEST(Console, AConsoleHandedDownReachesAProgramWhoseParentIsNoShell)
{
    // What HandDownConsole leaves for the copy a program called from a shell starts.
    TestSupport::ScopedEnvironment environment;
    // The probe inherits this variable; otherwise the start equals the "no shell" row, which
    // prints nothing.
    environment.set("TAV_CONSOLE_CALLED", "1");
    EXPECT_EQ(runProbe(CONSOLE_PROBE, {}).out, "(!) Installation type: silent\nafter disconnect\n");
}

TEST(Console, ParentProcessNameIsTheFullPath)
{
    const Output output = runProbe(CONSOLE_PROBE, {});
    EXPECT_EQ(output.err, "parent=" + QCoreApplication::applicationFilePath() + "\n");
    // This test's own parent depends on who runs it, so only a non-empty name can be expected.
    EXPECT_EQ(sysconsole::GetParentProcessName().isEmpty(), false);
}

} // namespace
