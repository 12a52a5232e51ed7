/*
 * Writes progress lines to standard output once a process-wide flag is set. QuickOutput tries to
 * set it by itself, which works when a shell or a handed-down environment mark stands behind this
 * process. Otherwise its text is dropped unless Connect(true) came before.
 */
#include "util/Tav.Console.h"

#include "platform/Processes.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace {

bool gConnected = false;

const char* const kHandedDown = "TAV_CONSOLE_CALLED";

} // namespace

QString sysconsole::GetParentProcessName()
{
    const std::optional<Platform::ProcessInfo> parent = Platform::ProcessById(qint32(::getppid()));
    return parent ? parent->fileName : QString();
}

bool sysconsole::ConsoleCalled()
{
    static const QStringList shells = {"sh", "bash", "dash", "zsh", "fish", "ksh", "mksh", "tcsh", "csh", "pwsh"};
    if (qgetenv(kHandedDown) == "1")
        return true;
    const QString parent = GetParentProcessName();
    return !parent.isEmpty() && shells.contains(QFileInfo(parent).fileName().toLower());
}

void sysconsole::HandDownConsole()
{
    if (ConsoleCalled())
        qputenv(kHandedDown, "1");
}

bool sysconsole::Connect(bool force)
{
    // False also means already connected, so a caller that needs the state has to ask Connected().
    if (gConnected || !(force || ConsoleCalled()))
        return false;
    gConnected = true;
    return true;
}

void sysconsole::QuickOutput(const QString& text)
{
    if (!gConnected && !Connect(false))
        return;
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Does not last when a console called the program: the next QuickOutput connects again.
void sysconsole::Disconnect()
{
    gConnected = false;
}

bool sysconsole::Connected()
{
    return gConnected;
}
