#include "uninstall/UninstallMain.h"

#include "fluent_kit/QFX.Application.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Folders.h"
#include "platform/Launch.h"
#include "platform/ProgramFile.h"
#include "platform/Processes.h"
#include "platform/Signals.h"
#include "uninstall/UninstallEngine.h"
#include "uninstall/UninstallWizard.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Console.h"
#include "util/Tav.Files.h"
#include "util/Tav.Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <memory>

namespace Uninstall {

const QString AppName = QStringLiteral("Reactorium 1986");
const QString AppDataFolder = QStringLiteral("%APPDATA%/Tarvel Software/Reactorium/");
QStringList TerminateProcesses = GameProcessNames({QStringLiteral("Reactorium")});
const QString AppModelID;
const QString RelocatedFileName = QStringLiteral("uninstaller_temp");
const QString RelocationFolderPrefix = QStringLiteral("tarvelsoft-uninstall-");
const QString LauncherSuffix = QStringLiteral(".desktop");

TAppInfo AppInfo;
bool AutoClose = false;
bool AutoDelete = false;
bool IsAdmin = false;
int StartPage = 1;

// ---- The command line ----

QString HelpText()
{
    const QStringList lines{
        QStringLiteral("Avalabile Parameters:"),
        QString(),
        QStringLiteral("------------------------"),
        QStringLiteral("--help -> Shows this information"),
        QStringLiteral("--language <id> -- Select language"),
        QStringLiteral("--silent -> Installs the program in the background with no GUI"),
        QStringLiteral("--start -> Starts the instalation process after opening the program"),
        QStringLiteral("--auto-close -> Close the uninstaller after the operation completed"),
        QStringLiteral("--keep-app-data -> Keep the program's settings and data on this computer"),
        QStringLiteral("--auto-delete -> Auto-delete installer when closed"),
    };
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\r');
    return text;
}

// ---- Start-up ----

namespace {

const QString NoDisplayMessage =
    QStringLiteral("Uninstall needs a display for its window. Use --silent to uninstall without one.");

} // namespace

void ModuleStart()
{
    ChooseStartupLanguage();
}

namespace {

// The relocated copy and the folder it was made in. Not on a restart (3, 4):
// the new process starts from this file, the elevated one only once the user
// has agreed, which may be long after this process ended; it deletes the
// file itself when it ends.
void removeRelocatedCopy(int exitCode)
{
    if (exitCode == 3 || exitCode == 4)
        return;
    const QFileInfo self(Platform::ProgramFile());
    QFile::remove(self.filePath());
    QDir().rmdir(self.path());
}

} // namespace

void MainSequence()
{
    LoadDialogButtonCaptions();
    IsAdmin = Platform::IsAdministrator();
    // The copy in the temporary folder goes whenever it ends, whatever way
    // it was started and however it ends. Unlike Windows, Linux lets a
    // running program's file be deleted, so no later helper is needed.
    if (RunsFromRelocationFolder()) {
        SetModuleEndProcedure(removeRelocatedCopy);
        Platform::EndOnTerminationSignals([] { removeRelocatedCopy(0); });
    }
    LookupInstallation();
    RelocateToTemp();
    ParseCommandLine();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw EUninstallError(NoDisplayMessage);
    ShowWizard();
}

void LookupInstallation()
{
    const TPreviousInstall previous = GetPreviousInstall(AppName, TInstallSupport::Both);
    if (!previous.Exists)
        FatalExit(LanguageString(QStringLiteral("noversioninstalled_text"), QStringLiteral("DIALOGS")), 10);
    AppInfo.InstallPath = previous.InstallPath;
    AppInfo.AppDataPath = ExpandPath(AppDataFolder);
    AppInfo.UserInstall = previous.UserInstall();
    AppInfo.RemoveProgramData = true;
}

namespace {

QString comparableFolder(const QString& folder)
{
    // The program's own folder comes with symbolic links resolved; the record's
    // may name the same folder through one.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return IncludeTrailingSlash(canonical.isEmpty() ? folder : canonical).toLower();
}

} // namespace

bool RunsFromRelocationFolder()
{
    const QFileInfo self(Platform::ProgramFile());
    return self.fileName() == RelocatedFileName && QFileInfo(self.path()).fileName().startsWith(RelocationFolderPrefix);
}

bool RunsFromInstallFolder()
{
    if (AppInfo.InstallPath.isEmpty())
        return false;
    return comparableFolder(Platform::ProgramFolder()) == comparableFolder(AppInfo.InstallPath);
}

void RelocateToTemp()
{
    if (!RunsFromInstallFolder())
        return;
    const QString temp = ExpandPath(QStringLiteral("%TEMP%/"));
    // A fresh folder of this run's own: at a fixed name in a shared temporary
    // folder someone else's file could stand, or be swapped in.
    const QString folder = CreatePrivateFolder(RelocationFolderPrefix);
    if (folder.isEmpty())
        throw EUninstallError(QStringLiteral("Cannot make a folder for the uninstaller copy in \"%1\".").arg(temp));
    const QString target = folder + QLatin1Char('/') + RelocatedFileName;
    QFile self(Platform::ProgramFile());
    if (!self.copy(target)) {
        QDir().rmdir(folder);
        throw EUninstallError(QStringLiteral("Cannot copy the uninstaller to \"%1\": %2").arg(target, self.errorString()));
    }

    // The copy writes to the console this process was called from.
    sysconsole::HandDownConsole();
    const QStringList arguments = QStringList{QStringLiteral("--auto-delete")} + CommandLineArguments();
    const Platform::StartResult started =
        Platform::StartDetached(target, arguments, ExcludeTrailingSlash(temp), Platform::StartAs::CurrentUser);
    // Ending with 0 would tell the caller the uninstall is under way.
    if (!started.started()) {
        QFile::remove(target);
        QDir().rmdir(folder);
        throw EUninstallError(QStringLiteral("Cannot start the uninstaller copy \"%1\".").arg(target));
    }
    // The copy removes the run time this process runs from once it is done,
    // which it may be before this process has ended.
    Platform::LeaveProgramRuntime();
    QThread::msleep(500);
    EndProcess(0);
}

void ParseCommandLine()
{
    if (HasSwitch(QStringLiteral("help")))
        ShowHelpAndEnd(HelpText());
    Log(QString());

    AutoDelete = HasSwitch(QStringLiteral("auto-delete")) || HasSwitch(QStringLiteral("ad"));
    if (HasSwitch(QStringLiteral("auto-close")) || HasSwitch(QStringLiteral("closeafterfinish")))
        AutoClose = true;
    const TRunMode mode = CommandLineMode();
    AppInfo.RemoveProgramData = !HasSwitch(QStringLiteral("keep-app-data"));

    if (!AppInfo.UserInstall && !IsAdmin)
        RestartSelf(QStringLiteral("--alluser"), true);
    if (mode == TRunMode::Normal)
        return;
    if (AppInfo.UserInstall && !IsAdmin)
        Log(QStringLiteral("(!) User Install Type: ") + BoolToStrValue(IsAdmin));
    if (mode == TRunMode::Start) {
        Log(QStringLiteral("(!) Uninstall type: normal"));
        StartPage = 3;
        return;
    }
    RunSilentUninstall();
}

void RunSilentUninstall()
{
    Log(QStringLiteral("(!) Uninstall type: silent"));
    // The game is not waited for: files it holds open stay behind.
    for (int step = 1; step <= UninstallStepCount; ++step)
        DoUninstallStep(step);
    Log(UninstallError.isEmpty() ? QStringLiteral("(!) Successfully uninstalled!")
                                 : QStringLiteral("<!> Error: an error occured"));
    AutoClose = true;
    FinishUninstall();
    // Without a window the finish operation has ended the process already.
    EndProcess(UninstallExitCode());
}

// ---- The program ----

namespace {

// A console-only run, or any run without a display, gets a QCoreApplication,
// chosen before anything else exists: a QApplication would abort on a
// machine without a display. Such a run can still say that nothing is
// installed or show its help; only the window itself then refuses.
std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv)
{
    if (ConsoleOnlyRun(argc, argv) || !HasDisplay())
        return std::make_unique<QCoreApplication>(argc, argv);
    return FXApplication::CreateForProgram(argc, argv, NoDisplayMessage);
}

void reportFailure(const QString& message)
{
    // The message may separate its lines with a lone CR, which a terminal would overprint.
    std::fprintf(stderr, "%s\n", qPrintable(QString(message).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        FXApplication::ShowUnhandled(message);
}

} // namespace

int RunUninstall(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> application = createApplication(argc, argv);
    try {
        ModuleStart();
    } catch (const ELanguageError& error) {
        reportFailure(error.Message());
        return 1;
    }
    int exitCode = 0;
    try {
        MainSequence();
        exitCode = application->exec();
    } catch (const std::exception& error) {
        // A relocation that failed, a launcher that could not be deleted in
        // the silent run, no display for the window: the program ends with
        // the error rather than vanish.
        reportFailure(QString::fromUtf8(error.what()));
        exitCode = 1;
    }
    RunModuleEndProcedure(exitCode);
    return exitCode;
}

} // namespace Uninstall
