#pragma once
// Command-line conventions shared by Setup, Uninstall and the game.
//
// Arguments are numbered from 1 and never include the program path. An
// argument that begins with "/" reads as if that "/" were "-", so "/-silent"
// reads as "--silent". A switch is "--" followed by its name; the name is
// compared in lower case and its value is the argument right after it.

#include <QString>
#include <QStringList>

// The arguments every function below reads: the program's own arguments
// (QCoreApplication::arguments() without the program path), unless a list was
// set with SetCommandLineArguments.
QStringList CommandLineArguments();

// Makes the functions below read this list instead of the program's own
// arguments, so tests can try command lines without starting a process.
void SetCommandLineArguments(const QStringList& arguments);
// Back to the program's own arguments.
void ResetCommandLineArguments();

int CommandLineArgumentCount();
// Argument number index (1-based) with a leading "/" turned into "-"; empty
// when there is no such argument.
QString CommandLineArgument(int index);

// Whether argument (already read with the "/" rule) is the switch name: longer
// than two characters, beginning with "--", and the rest, lower-cased, equal
// to name. Names are given in lower case.
bool IsSwitchArgument(const QString& argument, const QString& name);

bool HasSwitch(const QString& name);
// The argument after the first matching switch, exactly as given, empty when
// the switch is missing or last. Callers test HasSwitch first. The "/" rule is
// for recognising switches only: a value such as an absolute folder
// "/opt/games" must not turn into "-opt/games".
QString SwitchValue(const QString& name);

// "false" and "0" (in any letter case) are false; everything else, an empty
// value too, is true.
bool StrToBoolValue(const QString& value);
// "true" or "false".
QString BoolToStrValue(bool value);

// The command line the program was started with, for restarts: the arguments
// as given, joined by single spaces, each one that contains a space wrapped in
// double quotes. Starting a process goes through CommandLineArguments(), which
// keeps every argument intact; this text is what the restart shows and logs.
QString RebuiltCommandLine();

// The game's own switch test: some argument, read with the "/" rule, is the
// switch name.
bool HasGameSwitch(const QString& name);
