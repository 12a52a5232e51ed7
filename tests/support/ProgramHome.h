#pragma once
// A fresh home for the packed installer programs run as child processes:
// every folder they read or write lies below Root, the machine's folders
// under Root/machine.

#include "installer_shared/InstallerShared.h"
#include "platform/Registry.h"
#include "support/HermeticEnvironment.h"
#include "support/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>

namespace TestSupport {

// How a program run ended and what it wrote.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
    // The console lines.
    QStringList lines() const
    {
        QStringList result = out.split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }
};

class ProgramHome {
public:
    explicit ProgramHome(const QString& name)
        : Root(HermeticRoot() + "/homes/" + name)
    {
        QDir(Root).removeRecursively();
        for (const char* folder : {"/home", "/tmp", "/run", "/machine"})
            QDir().mkpath(Root + folder);
        QFile::setPermissions(Root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("HOME", Root + "/home");
        Environment.insert("XDG_DATA_HOME", Root + "/home/.local/share");
        Environment.insert("XDG_CONFIG_HOME", Root + "/home/.config");
        Environment.insert("XDG_CACHE_HOME", Root + "/home/.cache");
        Environment.insert("XDG_STATE_HOME", Root + "/home/.local/state");
        Environment.insert("XDG_RUNTIME_DIR", Root + "/run");
        Environment.insert("TMPDIR", Root + "/tmp");
        Environment.insert("TAV_MACHINE_PREFIX", Root + "/machine");
        Environment.remove("TAV_NOT_ADMIN");
        Environment.remove("TAV_CONSOLE_CALLED");
        // The programs wait for and end a game of this home's own name, so
        // that a game anything else on the machine runs concerns them not.
        Environment.insert("TAV_GAME_PROCESS", GameName);
    }

    QString installFolder() const { return Root + "/home/.local/share/Tarvel Software/Reactorium 1986/"; }
    QString startMenuLauncher() const { return Root + "/home/.local/share/applications/Reactorium 1986.desktop"; }
    QString desktopLauncher() const { return Root + "/home/Desktop/Reactorium 1986.desktop"; }
    Platform::Registry userHive() const { return Platform::Registry(Root + "/home/.config/tarvelsoft/registry.sqlite"); }
    Platform::Registry machineHive() const
    {
        return Platform::Registry(Root + "/machine/var/lib/tarvelsoft/registry.sqlite");
    }

    // Starts program in this home, from a command shell (which stays its
    // parent) or straight from this process.
    QProcess* start(const QStringList& arguments, bool fromShell, const QString& program) const
    {
        auto* process = new QProcess();
        process->setProcessEnvironment(Environment);
        if (!WorkingFolder.isEmpty())
            process->setWorkingDirectory(WorkingFolder);
        if (fromShell)
            // "exit $?" keeps the shell from handing its process over.
            process->start("/bin/sh", QStringList{"-c", "\"$0\" \"$@\"; exit $?", program} + arguments);
        else
            process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    // Runs program to its end (two minutes at most).
    Outcome run(const QStringList& arguments, bool fromShell, const QString& program) const
    {
        std::unique_ptr<QProcess> process(start(arguments, fromShell, program));
        if (!process->waitForFinished(120000))
            process->kill();
        process->waitForFinished();
        return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
                QString::fromUtf8(process->readAllStandardOutput()), QString::fromUtf8(process->readAllStandardError())};
    }

    // The names in the programs' temporary folder that match pattern
    // ("tarvelsoft-installer-*": Setup's work folders).
    QStringList temporaryEntries(const QString& pattern) const
    {
        return QDir(Root + "/tmp").entryList({pattern},
                                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    const QString Root;
    const QString GameName = QStringLiteral("ReactoriumP%1").arg(QCoreApplication::applicationPid());
    QProcessEnvironment Environment;
    // Where the programs start; this process's own folder when empty.
    QString WorkingFolder;
};

} // namespace TestSupport
