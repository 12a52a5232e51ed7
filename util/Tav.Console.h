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
    // mksh, tcsh, csh or pwsh.
    static bool ConsoleCalled();
    // When not yet connected and (force or ConsoleCalled()): connects and
    // returns true. Otherwise false.
    static bool Connect(bool force);
    // Writes text and a line end to standard output when connected, or when
    // Connect(false) connects now.
    static void QuickOutput(const QString& text);
    static void Disconnect();
    static bool Connected();
};
