// Both packed installer programs started on sessions that are not what a
// window system normally offers: a DISPLAY with no server behind it, a
// Wayland socket that is not there, and a console reader that goes away
// before the program has said everything; and, on an X server whose screen
// the test can look at, an error shown before the window opens.
#include "support/HermeticEnvironment.h"
#include "support/ProgramHome.h"
#include "support/WindowDriving.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTest>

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

// An error raised before the window opens (here: the uninstaller cannot
// move itself out of the install folder, its temporary folder being a file)
// shows the error dialog with its icon drawn, so the program's own icon font
// is there before anything can show a dialog.
TEST(OddSessions, AnErrorBeforeTheWindowDrawsItsIcon)
{
    if (!OnXServer())
        GTEST_SKIP() << "looks at the screen of an X server (run-in-session.sh)";
    ProgramHome home("early-error");
    const QString folder = home.installFolder();
    QDir().mkpath(folder);
    ASSERT_TRUE(QFile::copy(UninstallProgram, folder + "Uninstall"));
    home.userHive().createKey(UninstallKeyPath("Reactorium 1986")).writeText("InstallLocation", folder);
    const QString notAFolder = home.Root + "/temp-file";
    QFile(notAFolder).open(QIODevice::WriteOnly);
    home.Environment.insert("TMPDIR", notAFolder);
    std::unique_ptr<QProcess> uninstall(home.start({}, false, folder + "Uninstall"));

    QProcess search;
    search.start("xdotool", {"search", "--sync", "--all", "--onlyvisible", "--pid", QString::number(uninstall->processId()),
                             "--name", "", "getwindowgeometry", "--shell"});
    ASSERT_TRUE(search.waitForFinished(20000)) << "no error dialog showed";
    QRect dialog;
    for (const QString& line : QString::fromUtf8(search.readAllStandardOutput()).split('\n')) {
        const QString value = line.section('=', 1);
        if (line.startsWith("X="))
            dialog.moveLeft(value.toInt());
        else if (line.startsWith("Y="))
            dialog.moveTop(value.toInt());
        else if (line.startsWith("WIDTH="))
            dialog.setWidth(value.toInt());
        else if (line.startsWith("HEIGHT="))
            dialog.setHeight(value.toInt());
    }
    QTest::qWait(300); // drawn once shown
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, dialog.x(), dialog.y(), dialog.width(),
                                                                      dialog.height()).toImage();
    ASSERT_FALSE(shot.isNull()) << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x" << dialog.height();
    EXPECT_TRUE(shot.save(TestOutputDir("installer_sessions") + "/early-error-dialog.png"));
    uninstall->kill();
    uninstall->waitForFinished();

    // The error glyph is a ring crossed by an X, in the error red: its
    // middle is red. An empty box, or nothing, leaves the middle background.
    const QPoint middle(20 + 25, 35 + 5 + 25); // the 50-pixel icon at the contents' top left
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor c = shot.pixelColor(middle + QPoint(dx, dy));
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    }
    EXPECT_GT(red, 3) << "no icon in the middle of the icon's place";
}

} // namespace
