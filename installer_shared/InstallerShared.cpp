/*
 * Gives an installer and its uninstaller their common services: the uninstall record in the
 * registry, the search for running programs, messages, command line questions and the ways to end
 * the process. Messages go to the console of the starting shell or to a dialog, and
 * ShowMessageDialog falls back to standard error when no QApplication exists. The exits meet in
 * EndProcess, which runs the registered module end procedure before leaving without destructors;
 * only ExitProcedure with a visible window goes through the event loop instead. The main window,
 * the module end procedure, the closing flag and the last process found are state shared by the
 * whole process.
 */
#include "installer_shared/InstallerShared.h"

#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
#include "installer_shared/WizardParts.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Launch.h"
#include "platform/ProgramFile.h"
#include "util/Tav.CommandLine.h"
#include "util/Tav.Console.h"

#include <QApplication>
#include <QDirIterator>
#include <QPointer>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

using Platform::Registry;
using Platform::RegistryAccess;
using Platform::RegistryHive;
using Platform::RegistryKey;
using Platform::RegistryStatus;

// ---- The uninstall record ----

QString UninstallKeyPath(const QString& appName)
{
    return QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + appName;
}

// Looking up, writing and removing a record all choose their hive here, so a record is sought
// again where it was written.
RegistryHive UninstallRootKey(bool userInstall)
{
    return userInstall ? RegistryHive::CurrentUser : RegistryHive::LocalMachine;
}

namespace {

// On the console of the command shell that started the program, else in an
// error dialog in the user's language (on standard error when there can be
// no window).
void reportProblem(const QString& consoleLine, const QString& dialogText)
{
    if (ConsoleCalledAtStart())
        Log(consoleLine);
    else
        ShowMessageDialog(LanguageString(QStringLiteral("error"), QStringLiteral("DIALOGS")), dialogText, TDialogButtons::OK);
}

// Whether the hive holds the record at path. A hive that cannot be read may
// hold it, so it counts as holding one (a record that cannot be read still
// exists): an install is never taken for absent because its hive is damaged
// or locked. That case is reported.
bool recordIn(RegistryHive hive, const QString& path)
{
    const Registry registry(hive);
    // A key that is not found proves nothing by itself. Only together with a hive status of Ok
    // does it mean that there is no record.
    if (registry.keyExists(path))
        return true;
    if (registry.hiveStatus() == RegistryStatus::Ok)
        return false;
    // The console line is fixed English; the dialog shows the translated text with the hive's file
    // name filled in, followed by the problem.
    const QString text = LanguageString(QStringLiteral("hiveunreadable_text"), QStringLiteral("DIALOGS"));
    // The store's own words on what is wrong stay as they are: they name the fault for whoever mends it.
    reportProblem(QStringLiteral("(!) The registry hive %1 %2; the installation it may record counts as present.")
                      .arg(registry.fileName(), registry.hiveProblem()),
                  WizardParts::FormatText(text, registry.fileName()) + QStringLiteral("\n\n") + registry.hiveProblem());
    return true;
}

} // namespace

TPreviousInstall GetPreviousInstall(const QString& appName, TInstallSupport support)
{
    TPreviousInstall result;
    const QString path = UninstallKeyPath(appName);
    // The user's hive has precedence: with Both and a record in each hive, the result is ThisUser
    // and the machine's hive is not looked at. An unreadable user's hive ends the search in the
    // same way.
    if (support != TInstallSupport::AllUser && recordIn(RegistryHive::CurrentUser, path)) {
        result.Exists = true;
        result.Kind = TInstallSupport::ThisUser;
    }
    if (!result.Exists && support != TInstallSupport::ThisUser && recordIn(RegistryHive::LocalMachine, path)) {
        result.Exists = true;
        result.Kind = TInstallSupport::AllUser;
    }
    if (!result.Exists)
        return result;

    // Opens the key in the hive that gave the answer. A value that cannot be read leaves its field
    // at the default.
    const RegistryKey key = Registry(UninstallRootKey(result.UserInstall())).openKey(path);
    if (const std::optional<QString> location = key.readText(QStringLiteral("InstallLocation")))
        result.InstallPath = *location;
    if (const std::optional<QString> version = key.readText(QStringLiteral("DisplayVersion")))
        result.Version.Parse(*version);
    return result;
}

quint32 EstimatedSize(const QString& folder)
{
    qint64 bytes = 0;
    // Hidden files have to be asked for, or names beginning with a dot would be left out. Without
    // FollowSymlinks the iterator does not descend into linked folders.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file = it.nextFileInfo();
        // A link is not a file of the installation; what it points to may be anything.
        if (!file.isSymLink())
            bytes += file.size();
    }
    // 3000 bytes give 2. A total too large for 32 bits is held at the maximum instead of wrapping
    // round to a small number.
    return quint32(qMin<qint64>(bytes / 1024, std::numeric_limits<quint32>::max()));
}

void WriteUninstallRecord(const TUninstallRecord& record, bool userInstall)
{
    // A registry value has a text and a number slot; these two helpers fill the one that fits the
    // type and leave the other empty or 0.
    const auto text = [](const char* name, const QString& value) {
        return Platform::RegistryValue{QLatin1String(name), Platform::RegistryValueType::Text, value, 0};
    };
    const auto number = [](const char* name, quint32 value) {
        return Platform::RegistryValue{QLatin1String(name), Platform::RegistryValueType::Number, QString(), value};
    };
    QList<Platform::RegistryValue> values;
    if (!record.DisplayIcon.isEmpty())
        values << text("DisplayIcon", record.DisplayIcon);
    // The size is measured at this moment, so the files must already be in InstallLocation.
    // NoModify and NoRepair state that the install offers neither changing nor repairing.
    values << text("DisplayName", record.DisplayName) << text("DisplayVersion", record.DisplayVersion)
           << number("EstimatedSize", EstimatedSize(record.InstallLocation))
           << text("InstallLocation", record.InstallLocation) << number("NoModify", 1) << number("NoRepair", 1)
           << text("Publisher", record.Publisher) << text("UninstallString", record.UninstallString)
           << text("URLInfoAbout", record.URLInfoAbout) << text("HelpLink", record.HelpLink)
           << text("URLUpdateInfo", record.URLUpdateInfo);

    // The key and its values in one transaction: a key without its values
    // would name no folder, and a record cut short would lie about the install.
    Registry registry(UninstallRootKey(userInstall));
    // The key is named after DisplayName, so GetPreviousInstall and RemoveUninstallRecord find
    // this record only when given the same text as appName.
    const RegistryStatus status = registry.writeKey(UninstallKeyPath(record.DisplayName), values);
    if (status != RegistryStatus::Ok)
        throw EInstallerError(QStringLiteral("Could not write the uninstall record (%1).").arg(Platform::RegistryStatusName(status)));
}

void RemoveUninstallRecord(const QString& appName, bool userInstall)
{
    const RegistryStatus status = Registry(UninstallRootKey(userInstall)).deleteKey(UninstallKeyPath(appName));
    // A key that is already gone is the wanted result, so removing a record twice raises nothing.
    if (status != RegistryStatus::Ok && status != RegistryStatus::KeyNotFound)
        throw EInstallerError(QStringLiteral("Could not delete the uninstall record (%1).")
                                  .arg(Platform::RegistryStatusName(status)));
}

// ---- Running copies of the program ----

TProcess LastFoundProcess;

QStringList RunningProcesses(const QStringList& names)
{
    QStringList running;
    for (const QString& name : names) {
        // Cleared for each name, so a process found for an earlier name does not remain when a
        // later one is not running. An empty list leaves the variable as it was.
        LastFoundProcess.Clear();
        if (FindProcess(name, LastFoundProcess))
            running << name;
    }
    return running;
}

void KillRunningProcesses(const QStringList& names)
{
    // Searches afresh for every name, because LastFoundProcess holds a single process while
    // several copies may run.
    for (const QString& name : names) {
        for (const TProcess& process : FindProcesses(name))
            process.KillProcess();
    }
}

QStringList GameProcessNames(const QStringList& packaged)
{
    const QString own = qEnvironmentVariable("TAV_GAME_PROCESS");
    // The variable replaces the whole packaged list rather than adding to it. Set but empty, it
    // counts as unset.
    return own.isEmpty() ? packaged : QStringList{own};
}

// ---- Message dialogs ----

namespace {

// A QPointer turns null when the window is destroyed, so MainWindow then falls back to the kit's
// main form instead of returning a dangling pointer.
QPointer<QWidget> gMainWindow;

int answerWithoutWindows(const QString& title, const QString& text, TDialogButtons buttons)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    // YesNoCancel is answered with No as well, not with Cancel.
    return buttons == TDialogButtons::OK ? TModalResult::OK : TModalResult::No;
}

} // namespace

QWidget* MainWindow()
{
    if (gMainWindow)
        return gMainWindow;
    return FXForm::MainForm();
}

void SetMainWindow(QWidget* window)
{
    gMainWindow = window;
}

int ShowMessageDialog(const QString& title, const QString& text, TDialogButtons buttons)
{
    // The cast also fails when there is no application object or just a QCoreApplication, since
    // widgets need a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return answerWithoutWindows(title, text, buttons);
    switch (buttons) {
    case TDialogButtons::OK:
        return FXShowMessageDialog(title, text, {FXMsgButton::OK});
    case TDialogButtons::YesNo:
        return FXShowMessageDialog(title, text, {FXMsgButton::Yes, FXMsgButton::No});
    case TDialogButtons::YesNoCancel:
        return FXShowMessageDialog(title, text, {FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel});
    }
    return TModalResult::None;
}

void LoadDialogButtonCaptions()
{
    const struct {
        FXMsgButton button;
        const char* key;
    } captions[] = {
        {FXMsgButton::Yes, "button_yes"},
        {FXMsgButton::No, "button_no"},
        {FXMsgButton::OK, "button_ok"},
        {FXMsgButton::Cancel, "button_cancel"},
        {FXMsgButton::Abort, "button_abort"},
        {FXMsgButton::Retry, "button_retry"},
        {FXMsgButton::Ignore, "button_ignore"},
        {FXMsgButton::All, "button_all"},
        {FXMsgButton::NoToAll, "button_no_to_all"},
        {FXMsgButton::YesToAll, "button_yes_to_all"},
        {FXMsgButton::Help, "button_help"},
        {FXMsgButton::Close, "button_close"},
    };
    // Each caption is stored under its button's enum value, so the order of the table does not
    // matter. The texts are looked up now; after a change of language this has to run again.
    for (const auto& caption : captions)
        DefaultButtonLabels()[std::size_t(caption.button)] = LanguageString(QLatin1String(caption.key), QStringLiteral("DIALOGS"));
}

// ---- The command line ----

TRunMode CommandLineMode()
{
    if (HasSwitch(QStringLiteral("silent")))
        return TRunMode::Silent;
    if (HasSwitch(QStringLiteral("start")))
        return TRunMode::Start;
    return TRunMode::Normal;
}

bool ConsoleCalledAtStart()
{
    // The static keeps the first answer for the rest of the process, so the first call decides
    // where later output goes.
    static const bool called = sysconsole::ConsoleCalled();
    return called;
}

void Log(const QString& text)
{
    if (ConsoleCalledAtStart())
        sysconsole::QuickOutput(text);
}

bool ConsoleOnlyRun()
{
    // Help counts only with a console, because ShowHelpAndEnd otherwise opens a dialog. A silent
    // run counts either way.
    return HasSwitch(QStringLiteral("silent")) || (HasSwitch(QStringLiteral("help")) && ConsoleCalledAtStart());
}

bool ConsoleOnlyRun(int argc, char** argv)
{
    QStringList arguments;
    // Starts at 1 because argv[0] is the program's name, not an argument.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // HasSwitch reads the shared argument list, so the list is filled for this one question and
    // reset before returning. The answer is taken in between, since after the reset the switches
    // would no longer come from argv.
    SetCommandLineArguments(arguments);
    const bool consoleOnly = ConsoleOnlyRun();
    ResetCommandLineArguments();
    return consoleOnly;
}

bool HasDisplay()
{
    // Looks at the environment only and tries no connection. A platform plugin named in
    // QT_QPA_PLATFORM is enough, even with neither display variable set.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ShowHelpAndEnd(const QString& helpText)
{
    if (ConsoleCalledAtStart()) {
        // The console gets one output call per line, while the dialog below receives the text with
        // its carriage returns.
        for (const QString& line : helpText.split(QLatin1Char('\r')))
            sysconsole::QuickOutput(line);
        sysconsole::Disconnect();
    } else {
        ShowMessageDialog(QStringLiteral("Help"), helpText, TDialogButtons::OK);
    }
    EndProcess(0);
}

// ---- Ways out ----

namespace {

std::function<void(int)> gModuleEnd;
// Set by ExitProcedure and not reset afterwards.
bool gClosing = false;

} // namespace

void SetModuleEndProcedure(std::function<void(int)> procedure)
{
    // There is one slot: a later procedure replaces the earlier one, and an empty one removes it.
    gModuleEnd = std::move(procedure);
}

void RunModuleEndProcedure(int exitCode)
{
    // The slot is emptied before the call, so a procedure that itself ends in EndProcess or
    // FatalExit is not entered a second time.
    if (std::function<void(int)> procedure = std::exchange(gModuleEnd, nullptr))
        procedure(exitCode);
}

void EndProcess(int exitCode)
{
    // Has to come first, as nothing runs after _Exit. The flushes below are needed because _Exit
    // may drop buffered output.
    RunModuleEndProcedure(exitCode);
    std::fflush(stdout);
    std::fflush(stderr);
    // As the programs' own exit: no destructors of objects that windows and
    // timers may still refer to.
    std::_Exit(exitCode);
}

QStringList RestartArguments(const QString& extra)
{
    // Splits at every space and drops empty pieces, so one switch in extra cannot contain a space.
    // With extra "--start" and a process started with "--silent", the result is "--start",
    // "--force", "--silent".
    QStringList arguments = extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments << QStringLiteral("--force") << CommandLineArguments();
    return arguments;
}

void RestartSelf(const QString& extra, bool elevated)
{
    const QString program = Platform::ProgramFile();
    const QStringList arguments = RestartArguments(extra);
    // Neither start is checked for success; this process ends in both cases.
    if (elevated)
        Platform::StartElevated(program, arguments);
    else
        Platform::StartDetached(program, arguments, {}, Platform::StartAs::CurrentUser);
    QThread::msleep(500);
    // The module end procedure receives this 3 or 4, by which it can tell a restart from a final
    // end.
    EndProcess(elevated ? 3 : 4);
}

void FatalExit(const QString& message, int exitCode)
{
    if (sysconsole::ConsoleCalled())
        sysconsole::QuickOutput(message);
    else
        ShowMessageDialog(LanguageString(QStringLiteral("error"), QStringLiteral("DIALOGS")), message, TDialogButtons::OK);
    // Leaving through EndProcess means the module end procedure also runs after a fatal error.
    EndProcess(exitCode);
}

bool ProgramClosing()
{
    return gClosing;
}

void ExitProcedure(int exitCode, bool autoDelete)
{
    // Set before close, which can deliver the close event at once; its handler must already see
    // ProgramClosing as true.
    gClosing = true;
    // Scheduled ahead of both ways out, because EndProcess does not return.
    if (autoDelete)
        Platform::ScheduleFileDeletion(Platform::ProgramFile(), 3);
    if (QWidget* window = MainWindow(); window && window->isVisible()) {
        window->close();
        // exit only asks the event loop to stop, so on this path the function returns to its
        // caller and the module end procedure is not run here. Without a visible window,
        // EndProcess below ends the process on the spot.
        QCoreApplication::exit(exitCode);
        return;
    }
    EndProcess(exitCode);
}
