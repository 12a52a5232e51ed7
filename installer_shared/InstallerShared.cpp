#include "installer_shared/InstallerShared.h"

#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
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

RegistryHive UninstallRootKey(bool userInstall)
{
    return userInstall ? RegistryHive::CurrentUser : RegistryHive::LocalMachine;
}

TPreviousInstall GetPreviousInstall(const QString& appName, TInstallSupport support)
{
    TPreviousInstall result;
    const QString path = UninstallKeyPath(appName);
    if (support != TInstallSupport::AllUser && Registry(RegistryHive::CurrentUser).keyExists(path)) {
        result.Exists = true;
        result.Kind = TInstallSupport::ThisUser;
    }
    if (!result.Exists && support != TInstallSupport::ThisUser && Registry(RegistryHive::LocalMachine).keyExists(path)) {
        result.Exists = true;
        result.Kind = TInstallSupport::AllUser;
    }
    if (!result.Exists)
        return result;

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
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file = it.nextFileInfo();
        // A link is not a file of the installation; what it points to may be anything.
        if (!file.isSymLink())
            bytes += file.size();
    }
    return quint32(qMin<qint64>(bytes / 1024, std::numeric_limits<quint32>::max()));
}

void WriteUninstallRecord(const TUninstallRecord& record, bool userInstall)
{
    const auto text = [](const char* name, const QString& value) {
        return Platform::RegistryValue{QLatin1String(name), Platform::RegistryValueType::Text, value, 0};
    };
    const auto number = [](const char* name, quint32 value) {
        return Platform::RegistryValue{QLatin1String(name), Platform::RegistryValueType::Number, QString(), value};
    };
    QList<Platform::RegistryValue> values;
    if (!record.DisplayIcon.isEmpty())
        values << text("DisplayIcon", record.DisplayIcon);
    values << text("DisplayName", record.DisplayName) << text("DisplayVersion", record.DisplayVersion)
           << number("EstimatedSize", EstimatedSize(record.InstallLocation))
           << text("InstallLocation", record.InstallLocation) << number("NoModify", 1) << number("NoRepair", 1)
           << text("Publisher", record.Publisher) << text("UninstallString", record.UninstallString)
           << text("URLInfoAbout", record.URLInfoAbout) << text("HelpLink", record.HelpLink)
           << text("URLUpdateInfo", record.URLUpdateInfo);

    Registry registry(UninstallRootKey(userInstall));
    RegistryKey key = registry.createKey(UninstallKeyPath(record.DisplayName));
    RegistryStatus status = key.status();
    // One transaction for the whole record: a value that fails leaves those
    // before it written, as separate writes would.
    if (status == RegistryStatus::Ok)
        status = key.writeValues(values);
    if (status != RegistryStatus::Ok)
        throw EInstallerError(QStringLiteral("Could not write the uninstall record (%1).").arg(Platform::RegistryStatusName(status)));
}

void RemoveUninstallRecord(const QString& appName, bool userInstall)
{
    const RegistryStatus status = Registry(UninstallRootKey(userInstall)).deleteKey(UninstallKeyPath(appName));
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
        LastFoundProcess.Clear();
        if (FindProcess(name, LastFoundProcess))
            running << name;
    }
    return running;
}

// ---- Message dialogs ----

namespace {

QPointer<QWidget> gMainWindow;

int answerWithoutWindows(const QString& title, const QString& text, TDialogButtons buttons)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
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
    return HasSwitch(QStringLiteral("silent")) || (HasSwitch(QStringLiteral("help")) && ConsoleCalledAtStart());
}

bool ConsoleOnlyRun(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    SetCommandLineArguments(arguments);
    const bool consoleOnly = ConsoleOnlyRun();
    ResetCommandLineArguments();
    return consoleOnly;
}

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void ShowHelpAndEnd(const QString& helpText)
{
    if (ConsoleCalledAtStart()) {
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

std::function<void()> gModuleEnd;
bool gClosing = false;

} // namespace

void SetModuleEndProcedure(std::function<void()> procedure)
{
    gModuleEnd = std::move(procedure);
}

void RunModuleEndProcedure()
{
    if (std::function<void()> procedure = std::exchange(gModuleEnd, nullptr))
        procedure();
}

void EndProcess(int exitCode)
{
    RunModuleEndProcedure();
    std::fflush(stdout);
    std::fflush(stderr);
    // As the programs' own exit: no destructors of objects that windows and
    // timers may still refer to.
    std::_Exit(exitCode);
}

QStringList RestartArguments(const QString& extra)
{
    QStringList arguments = extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    arguments << QStringLiteral("--force") << CommandLineArguments();
    return arguments;
}

void RestartSelf(const QString& extra, bool elevated)
{
    const QString program = Platform::ProgramFile();
    const QStringList arguments = RestartArguments(extra);
    if (elevated)
        Platform::StartElevated(program, arguments);
    else
        Platform::StartDetached(program, arguments, {}, Platform::StartAs::CurrentUser);
    QThread::msleep(500);
    EndProcess(elevated ? 3 : 4);
}

void FatalExit(const QString& message, int exitCode)
{
    if (sysconsole::ConsoleCalled())
        sysconsole::QuickOutput(message);
    else
        ShowMessageDialog(LanguageString(QStringLiteral("error"), QStringLiteral("DIALOGS")), message, TDialogButtons::OK);
    EndProcess(exitCode);
}

bool ProgramClosing()
{
    return gClosing;
}

void ExitProcedure(int exitCode, bool autoDelete)
{
    gClosing = true;
    if (autoDelete)
        Platform::ScheduleFileDeletion(Platform::ProgramFile(), 3);
    if (QWidget* window = MainWindow(); window && window->isVisible()) {
        window->close();
        QCoreApplication::exit(exitCode);
        return;
    }
    EndProcess(exitCode);
}
