#pragma once
// The game's global switches, shared by the launcher, the host and the terminal.

#include <QLocale>
#include <QString>

// True when the command line carries the switch "debug": the game opens at the
// terminal menu of 26 April 1986 and the debug toolbar is shown.
extern bool DebugMode;

// The per-user folder of the save file, ending in "/"; set when the terminal is created.
extern QString SaveFolder;

// Every date the game shows is written with the Romanian locale.
extern QLocale RomanianFormat;

// The folder that holds the save file: <data home>/Tarvel Software/Reactorium/,
// each level created when missing. Returns the folder even when it could not
// be created; the game has no message of its own for that case.
QString MakeSaveFolder();
