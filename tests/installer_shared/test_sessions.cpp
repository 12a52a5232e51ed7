// Both packed installer programs started on sessions that are not what a
// window system normally offers: a DISPLAY with no server behind it, a
// Wayland socket that is not there, and a console reader that goes away
// before the program has said everything.
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace TestSupport;

namespace {

const QString SetupProgram = QStringLiteral(TAV_BIN_DIR "/Setup");
const QString UninstallProgram = QStringLiteral(TAV_BIN_DIR "/Uninstall");

TEST(OddSessions, AWindowSystemOutOfReachGetsTheProgramsOwnMessage)
{
    struct Row {
        const char* name;
        QString platform; // empty: Qt's own choice
        QString display;
        QString wayland;
    };
    const Row rows[] = {
        {"DISPLAY with no server", "", ":9999", ""},
        {"Wayland socket that is not there", "wayland", "", HermeticRoot() + "/no-such-wayland"},
    };
    for (const Row& row : rows) {
        for (const QString& program : {SetupProgram, UninstallProgram}) {
            ProgramHome home("unreachable");
            for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
                home.Environment.remove(variable);
            if (!row.platform.isEmpty())
                home.Environment.insert("QT_QPA_PLATFORM", row.platform);
            if (!row.display.isEmpty())
                home.Environment.insert("DISPLAY", row.display);
            if (!row.wayland.isEmpty())
                home.Environment.insert("WAYLAND_DISPLAY", row.wayland);
            const Outcome run = home.run({}, false, program);
            const QString what = QString("%1, %2").arg(row.name, QFileInfo(program).fileName());
            EXPECT_EQ(run.exitCode, 1) << qPrintable(what) << ": " << qPrintable(run.err);
            EXPECT_TRUE(run.err.contains("needs a display for its window. Use --silent"))
                << qPrintable(what) << ": " << qPrintable(run.err);
        }
    }
}

// "Setup --silent | head -2": the reader has its two lines and goes; the
// install goes on to its end regardless.
TEST(OddSessions, ASilentInstallWhoseReaderGoesAwayStillInstalls)
{
    ProgramHome home("pipe");
    const QString status = home.Root + "/status";
    QProcess shell;
    shell.setProcessEnvironment(home.Environment);
    shell.start("/bin/sh", {"-c", "{ \"$0\" --silent; echo $? > \"$1\"; } | head -n 2", SetupProgram, status});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), "\n(!) Installation type: silent\n");
    QFile exitCode(status);
    ASSERT_TRUE(exitCode.open(QIODevice::ReadOnly)) << "Setup never finished";
    EXPECT_EQ(exitCode.readAll().trimmed(), "0") << "Setup's exit status";
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Reactorium"));
    EXPECT_TRUE(QFile::exists(home.installFolder() + "Uninstall"));
}

} // namespace
