/*
 * Takes the installer from process start to exit code. RunSetup chooses the application object,
 * ModuleStart prepares the language and work folder, and MainSequence takes the instance guard and
 * then settles AppInfo in layers: package defaults, the previous install, the command line. That
 * order matters, because a previous install decides which switches still count. A silent run
 * carries out the engine's steps and ends the process inside ProcessCommandLine, while the other
 * modes go on to the wizard and the event loop. ModuleEnd, registered once ModuleStart has
 * succeeded, removes the work folder and releases the guard.
 */
#include "setup/SetupMain.h"

#include "fluent_kit/QFX.Application.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Processes.h"
#include "platform/Signals.h"
#include "setup/InstallEngine.h"
#include "setup/InstallerConfig.h"
#include "setup/SetupWizard.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Files.h"
#include "util/Tav.Instances.h"
#include "util/Tav.Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <memory>

namespace Setup {

TPreviousInstall PreviousInstall;
bool AutoDelete = false;
bool Force = false;
bool IsAdmin = false;
QString CaptionSuffix;
int StartPage = 2;
int CurrentPage = 0;
// Ends in "/" once set; empty when no work folder could be created.
QString WorkFolder;
// Kept without a trailing slash, unlike AppInfo.InstallPath, so the two cannot be compared as they
// stand.
QString ReplaceConfirmedFolder;

namespace {

// Work folders are "tarvelsoft-installer-<pid>-XXXXXX" in the private
// temporary folder (see CreateWorkFolder: a later run tells by them whether
// the run that made one is gone).
const QString WorkFolderPrefix = QStringLiteral("tarvelsoft-installer-");

// Held from the main sequence to the end of the process.
std::unique_ptr<TInstanceGuard> gInstanceGuard;

} // namespace

// ---- The command line ----

QString HelpText()
{
    const QStringList lines{
        QStringLiteral("Avalabile Parameters:"),
        QString(),
        QStringLiteral("------------------------"),
        QStringLiteral("--help -- Shows this information"),
        QStringLiteral("--language <id> -- Select language"),
        QStringLiteral("--silent -- Installs the program in the background with no GUI"),
        QStringLiteral("--start -- Starts the GUI install immediately"),
        QStringLiteral("--force -- Permit multiple instances of the installer and bypass dialog confirmations"),
        QStringLiteral("--auto-delete -- Auto-delete installer when closed"),
        QString(),
        QStringLiteral("--auto-execute -- Close installer and execute the app after installation"),
        QStringLiteral("--auto-close -- Close the installer after installation"),
        QString(),
        QStringLiteral("--user -- Install application for this user"),
        QStringLiteral("--alluser -- Install application for all users"),
        QStringLiteral("--installpath <PATH> -- Set the install path"),
        QStringLiteral("--option-<ID> <BOOLEAN> --  Set one of the 3 options to a specified boolean value"),
        QString(),
        QStringLiteral("--bypass-registry -- Force bypass registry"),
        QStringLiteral("--bypass-uninstaller -- Force bypass uninstaller"),
    };
    QString text;
    // Each line, blank ones included, ends in a lone CR and not in LF, so code that prints the
    // text to a terminal has to convert it.
    for (const QString& line : lines)
        text += line + QLatin1Char('\r');
    return text;
}

// ---- Module start and end ----

namespace {

// Accepts the folder with or without its trailing slash: ModuleEnd passes WorkFolder, which has
// one, and the termination handler a path without. An empty or already deleted folder is no error,
// and a failed deletion does not stop the program from ending.
void deleteWorkFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    try {
        DeleteFolder(ExcludeTrailingSlash(folder));
    } catch (const EFolderError&) {
        // Left behind in the private temporary folder, for the next run to remove.
    }
}

} // namespace

void ModuleStart()
{
    // Comes first so that an ELanguageError from it reaches RunSetup before there is a work folder
    // to remove.
    ChooseStartupLanguage();
    OptionsTable.clear();
    // A run killed outright (SIGKILL, a power cut) left its copy of the package.
    RemoveStaleWorkFolders(WorkFolderPrefix);
    const QString folder = CreateWorkFolder(WorkFolderPrefix);
    // An empty result must stay empty: with the slash added, a failed creation would become "/",
    // the filesystem root, and ModuleEnd would pass that on for deletion.
    WorkFolder = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
    // The handler captures its own copy of the path, so it does not depend on the WorkFolder
    // global at the moment a signal arrives.
    Platform::EndOnTerminationSignals([folder] { deleteWorkFolder(folder); });
}

void ModuleEnd()
{
    OptionsTable.clear();
    deleteWorkFolder(WorkFolder);
    // Released last, so another instance is let in only after this run's work folder has been
    // dealt with.
    gInstanceGuard.reset();
}

// ---- Main sequence ----

void MainSequence()
{
    LoadDialogButtonCaptions();
    // IsAdmin and Force are read before the steps below, which use them to decide on restarts,
    // refusals and questions.
    IsAdmin = Platform::IsAdministrator();
    Force = HasSwitch(QStringLiteral("force"));

    // The guard is created even under "--force"; that switch only skips the refusal with exit code
    // 5.
    gInstanceGuard = std::make_unique<TInstanceGuard>();
    gInstanceGuard->Create();
    if (gInstanceGuard->AlreadyExists() && !Force)
        FatalExit(QStringLiteral("Another instance of the installer is already running"), 5);

    SetDefaults(AppInfo);
    ApplyPreviousInstall();
    ProcessCommandLine();
    ShowWizard();
}

// Turns the run into an update when a record of this application is found; otherwise it leaves the
// defaults untouched. Must follow SetDefaults, whose values it overrides, and precede
// ProcessCommandLine, which skips the kind and path switches once PreviousInstall.Exists is true.
void ApplyPreviousInstall()
{
    PreviousInstall = GetPreviousInstall(AppName, AppInfo.InstallSupport);
    if (!PreviousInstall.Exists)
        return;

    // A record without a location says nothing about the folder; the
    // defaults stay rather than an empty path becoming the filesystem root.
    if (!PreviousInstall.InstallPath.isEmpty()) {
        const QString location = IncludeTrailingSlash(PreviousInstall.InstallPath);
        AppInfo.InstallPath = location;
        // Both candidate folders get the old location too, so a later FetchInstallPath gives it
        // back whichever kind is picked.
        AppInfo.InstallPathAll = location;
        AppInfo.InstallPathUser = location;
        // The path is fixed only while the old folder still exists; if it is gone, the custom path
        // setting stays as SetDefaults left it.
        if (QFileInfo(location).isDir())
            AppInfo.AllowCustomPath = false;
    }

    if (PreviousInstall.Version.NewerThan(AppVersion) && !Force) {
        const int answer = ShowMessageDialog(QStringLiteral("Installed version is newer"),
            QStringLiteral("The version of this application you are installing is older than the present version on "
                           "this computer. Continue anyways?"),
            TDialogButtons::YesNo);
        if (answer != TModalResult::Yes)
            EndProcess(4);
    }

    CaptionSuffix = QStringLiteral(" - Update to new version");
    // The kind comes from the record, so the update goes to the same root as the install it
    // replaces; for all users that needs administrator rights, hence the restart.
    AppInfo.InstallSupport = PreviousInstall.Kind;
    if (AppInfo.InstallSupport == TInstallSupport::AllUser && !IsAdmin)
        RestartSelf(QStringLiteral("--alluser"), true);
    AppInfo.InstallPick = AppInfo.InstallSupport == TInstallSupport::AllUser ? TInstallPick::AllUser : TInstallPick::User;
    AppInfo.CreateDesktop = false;
}

namespace {

void applyInstallKindSwitches()
{
    // With both switches given, "--alluser" wins because it is tested last.
    TInstallPick pick = TInstallPick::Unset;
    if (HasSwitch(QStringLiteral("user")))
        pick = TInstallPick::User;
    if (HasSwitch(QStringLiteral("alluser")))
        pick = TInstallPick::AllUser;
    if (pick == TInstallPick::Unset)
        return;
    if (AppInfo.InstallSupport != TInstallSupport::Both)
        Log(QStringLiteral("(!) Installation does not allow changing install type."));
    else
        AppInfo.InstallPick = pick;
}

void applyInstallPathSwitch()
{
    if (!HasSwitch(QStringLiteral("installpath")))
        return;
    const QString value = ExpandPath(SwitchValue(QStringLiteral("installpath")));
    // The folder goes into the uninstall record, so a relative one is made
    // absolute now; an empty one names no folder at all.
    const QString folder = value.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(value).absoluteFilePath());
    // cleanPath has removed any trailing slash, which the next test relies on: for
    // "/opt/games/app" QFileInfo::path() gives the parent "/opt/games", but for "/opt/games/app/"
    // it would give the folder itself. Only the parent must exist, since step 1 creates the last
    // folder.
    AppInfo.InstallPath = IncludeTrailingSlash(folder);
    if (folder.isEmpty() || !QFileInfo(QFileInfo(folder).path()).isDir())
        FatalExit(QStringLiteral("The provided instalation path is invalid!"), 11);
}

void applyOptionSwitches()
{
    // Ordered by option number, so "option-1" sets entry 0. An option whose switch is absent keeps
    // its value.
    bool* const options[] = {&AppInfo.Option1, &AppInfo.Option2, &AppInfo.Option3};
    for (int n = 1; n <= 3; ++n) {
        const QString name = QStringLiteral("option-%1").arg(n);
        if (!HasSwitch(name))
            continue;
        *options[n - 1] = StrToBoolValue(SwitchValue(name));
        Log(QStringLiteral("(!) Set option %1 to %2").arg(n).arg(BoolToStrValue(*options[n - 1])));
    }
}

void pickInstallKindForUnattendedRun()
{
    if (AppInfo.InstallPick != TInstallPick::Unset)
        return;
    switch (AppInfo.InstallSupport) {
    case TInstallSupport::AllUser:
        AppInfo.InstallPick = TInstallPick::AllUser;
        break;
    case TInstallSupport::ThisUser:
        AppInfo.InstallPick = TInstallPick::User;
        break;
    case TInstallSupport::Both:
        // Without a choice from the user, the rights at hand decide, so this case does not lead to
        // a restart for administrator rights.
        AppInfo.InstallPick = IsAdmin ? TInstallPick::AllUser : TInstallPick::User;
        break;
    }
}

} // namespace

// Applies the switches on top of the defaults and the previous install, then settles kind, rights
// and folder in that order, as each depends on the one before. Returns for the normal and
// "--start" modes only.
void ProcessCommandLine()
{
    if (HasSwitch(QStringLiteral("help")))
        ShowHelpAndEnd(HelpText());
    Log(QString());

    AutoDelete = HasSwitch(QStringLiteral("auto-delete")) || HasSwitch(QStringLiteral("ad"));
    if (HasSwitch(QStringLiteral("auto-close")) || HasSwitch(QStringLiteral("closeafterfinish")))
        FinishAction = FinishClose;
    // Tested after "--auto-close", so running the program wins when both are given.
    if (HasSwitch(QStringLiteral("auto-execute")) || HasSwitch(QStringLiteral("startafterfinish")))
        FinishAction = FinishRunAndClose;

    const TRunMode mode = CommandLineMode();
    // On an update the kind and folder come from the record, and the switches for them are
    // ignored.
    if (!PreviousInstall.Exists) {
        applyInstallKindSwitches();
        applyInstallPathSwitch();
    }
    applyOptionSwitches();

    if (mode != TRunMode::Normal)
        pickInstallKindForUnattendedRun();
    // Checked once the pick is as final as the command line can make it, whether it came from a
    // switch, the record or the fallback above.
    if (AppInfo.InstallPick == TInstallPick::AllUser && !IsAdmin)
        RestartSelf(QStringLiteral("--alluser"), true);
    // A folder from "--installpath" or the record is kept. In a normal run with the pick still
    // Unset, the path stays empty for now.
    if (AppInfo.InstallPath.isEmpty())
        AppInfo.FetchInstallPath();
    // Without the wizard's question, "--force" is the user's word that the
    // folder may go.
    if (mode != TRunMode::Normal && UserGaveForce())
        ReplaceConfirmedFolder = ExcludeTrailingSlash(AppInfo.InstallPath);

    switch (mode) {
    case TRunMode::Normal:
        break;
    case TRunMode::Start:
        Log(QStringLiteral("(!) Installation type: normal"));
        StartPage = 7;
        break;
    case TRunMode::Silent:
        // Ends the process, so control does not come back to MainSequence and ShowWizard.
        RunSilentInstall();
    }
}

// Tells a "--force" the user typed from one added by a restart, which the Force global does not.
// From "--alluser --force --language de --force --silent" the first pass drops two arguments and
// the second three; "--silent" is left, so the answer is false.
bool UserGaveForce()
{
    QStringList arguments;
    for (int i = 1; i <= CommandLineArgumentCount(); ++i)
        arguments << CommandLineArgument(i);
    // A restart passes its own switches, "--force", then the arguments it
    // was started with; a restart of a restart does so again.
    for (;;) {
        // How many leading arguments a restart may have put before its "--force": one for
        // "--alluser", two for "--language" and its value.
        qsizetype own = 0;
        if (!arguments.isEmpty() && IsSwitchArgument(arguments.first(), QStringLiteral("alluser")))
            own = 1;
        else if (!arguments.isEmpty() && IsSwitchArgument(arguments.first(), QStringLiteral("language")))
            own = 2;
        // Without "--force" right behind them, the leading arguments are the user's own and stay
        // in the list: "--alluser --silent --force" gives true. Otherwise each pass removes at
        // least two arguments, so the loop ends.
        if (own == 0 || arguments.size() <= own || !IsSwitchArgument(arguments.at(own), QStringLiteral("force")))
            break;
        arguments = arguments.mid(own + 1);
    }
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& argument) { return IsSwitchArgument(argument, QStringLiteral("force")); });
}

void RunSilentInstall()
{
    Log(QStringLiteral("(!) Installation type: silent"));
    // Waits without a time limit, looking once a second; the counter only feeds the log.
    for (int waited = 1; !RunningProcesses(AppInfo.TerminateProcesses).isEmpty(); ++waited) {
        Log(QStringLiteral("Waiting for program to quit (%1)...").arg(waited));
        QThread::msleep(1000);
    }
    // No check between the steps is needed: after a failure the middle ones do nothing, while step
    // 5 must still run to withdraw the uninstall record.
    for (int step = 1; step <= InstallStepCount; ++step)
        InstallStep(step);
    Log(InstallError.isEmpty() ? QStringLiteral("(!) Installation successfull") : QStringLiteral("(!) Installation has failed"));
    // There is no window to stay open, so doing nothing becomes closing.
    if (FinishAction == FinishNothing)
        FinishAction = FinishClose;
    RunFinishAction();
    // Without a window the finish action has ended the process already.
    EndProcess(InstallExitCode());
}

// ---- The program ----

namespace {

const QString NoDisplayMessage =
    QStringLiteral("Setup needs a display for its window. Use --silent to install without one.");

// A console-only run gets a QCoreApplication, chosen before anything else
// exists: a QApplication would abort on a machine without a display.
std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv)
{
    if (ConsoleOnlyRun(argc, argv))
        return std::make_unique<QCoreApplication>(argc, argv);
    // A null result makes RunSetup print the message and return 1 before anything has been set up.
    if (!HasDisplay())
        return nullptr;
    return FXApplication::CreateForProgram(argc, argv, NoDisplayMessage);
}

void reportStartupFailure(const QString& message)
{
    // The message may separate its lines with a lone CR, which a terminal would overprint.
    std::fprintf(stderr, "%s\n", qPrintable(QString(message).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
}

} // namespace

int RunSetup(int argc, char** argv)
{
    const std::unique_ptr<QCoreApplication> application = createApplication(argc, argv);
    if (!application) {
        reportStartupFailure(NoDisplayMessage);
        return 1;
    }
    try {
        ModuleStart();
    } catch (const ELanguageError& error) {
        reportStartupFailure(error.Message());
        return 1;
    }
    // Registered only after ModuleStart has succeeded; the early return above has nothing to hand
    // to ModuleEnd.
    SetModuleEndProcedure([](int) { ModuleEnd(); });
    int exitCode = 0;
    try {
        MainSequence();
        exitCode = application->exec();
    } catch (const std::exception& error) {
        // Unexpected: say what it was rather than vanish.
        reportStartupFailure(QString::fromUtf8(error.what()));
        exitCode = 1;
    }
    // Reached after the event loop and after an exception alike, and while the application object
    // still exists, since that is destroyed when this function returns.
    RunModuleEndProcedure(exitCode);
    return exitCode;
}

} // namespace Setup
