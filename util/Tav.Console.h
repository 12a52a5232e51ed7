#pragma once
// Progress lines for a user who started a program from a command shell.
//
// A program started from a shell inherits the shell's terminal as its standard
// output, so "connecting" only decides whether to write there: when the parent
// process is a command shell, or when asked to regardless.

#include <QString>

class sysconsole {
public:
    // The full path of the parent process's executable; empty when it cannot
    // be found or read.
    static QString GetParentProcessName();
    // Whether the parent is a command shell: sh, bash, dash, zsh, fish, ksh,
    // mksh, tcsh, csh or pwsh; or whether a program called from one handed its
    // console down (HandDownConsole).
    static bool ConsoleCalled();
    // For a program that hands its work to a copy of itself: the copy's parent
    // is then no shell, yet it writes to the same terminal, so when this
    // program was called from a console, the programs it starts from now on
    // are told so through their environment (TAV_CONSOLE_CALLED=1).
    static void HandDownConsole();
    // When not yet connected and (force or ConsoleCalled()): connects and
    // returns true. Otherwise false.
    static bool Connect(bool force);
    // Writes text and a line end to standard output when connected, or when
    // Connect(false) connects now.
    static void QuickOutput(const QString& text);
    static void Disconnect();
    static bool Connected();
};
