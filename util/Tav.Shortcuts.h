#pragma once
// Shortcuts (desktop entries standing in for shell links) and icon locations.

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>

// An icon location split into its file and icon index.
struct TIconLocation {
    QString FileName;
    int Index = 0;
    friend bool operator==(const TIconLocation&, const TIconLocation&) = default;
};

// A text naming an existing file is that file with index 0. Otherwise, when
// the text's file name ends in a comma and an integer (spaces ignored), the
// index is that integer and the file is the text's folder and the file name
// up to the comma. Anything else is the text with index 0.
TIconLocation SplitIconLocation(const QString& text);

// The icon the desktop shows for a file: a picture file is its own icon; a
// program gets the icon of a desktop entry that starts it. A null icon when
// there is none or the file does not exist.
QIcon IconForFile(const QString& path);
// Splits location and gives the icon of its file (the index does not apply:
// a negative one counts as 0 and every file has a single icon here).
QIcon ExtractIcon(const QString& location);

// An extra action a shortcut offers beside starting its program (the
// launcher's right-click menu).
struct TShortcutAction {
    QString Id;   // the action's key, "Uninstall"
    QString Name; // what the menu shows
    QString Program;
    QStringList Arguments;
};

// Writes a desktop entry at linkPath (replacing a file there) that starts
// target with arguments in workingFolder (when given), named after linkPath's
// file name without ".desktop", with description as its comment and iconFile
// (when given) as its icon; iconIndex has no meaning in desktop entries.
// windowClass (when given) is the X11 class of the program's windows, which
// ties them to the launcher. The file is made executable, and in the user's
// desktop folder marked trusted where the desktop supports it. Returns
// whether the file was written; a failure raises nothing, as with the shell
// links this stands in for.
bool CreateShellShortcut(const QString& target, const QString& linkPath, const QString& workingFolder,
                         const QString& description, const QStringList& arguments, const QString& iconFile,
                         int iconIndex, const QList<TShortcutAction>& actions = {},
                         const QString& windowClass = {});
