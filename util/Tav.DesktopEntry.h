#pragma once
// The freedesktop desktop entry format (".desktop" files): writing values and
// Exec lines, and reading them back.

#include <QHash>
#include <QString>
#include <QStringList>

// A value of type string or localestring as written in the file: "\" becomes
// "\\", line breaks "\n", tabs "\t", carriage returns "\r", a leading space
// "\s".
QString DesktopEscapeValue(const QString& value);
QString DesktopUnescapeValue(const QString& written);

// One Exec argument: double-quoted when it holds white space or any of
// " ' \ > < ~ | & ; $ * ? # ( ) `, with ", `, $ and \ escaped by "\" inside
// the quotes; "%" is written "%%" so that no field code is seen in it. The
// result still needs DesktopEscapeValue for the file.
QString DesktopQuoteArgument(const QString& argument);
// The Exec value for a program and its arguments, ready for the file. A
// program whose path holds "%" is started through "sh -c 'exec "$0" "$@"'",
// the path and the arguments passed to the shell as arguments.
QString DesktopExecLine(const QString& program, const QStringList& arguments);
// The program and arguments of an Exec value as written in the file. Field
// codes other than "%%" are dropped, as a launcher given no files would.
QStringList DesktopSplitExec(const QString& written);
// The program an Exec value starts: its first word, or the program that the
// shell form of DesktopExecLine (or env, in older launchers) starts.
QString DesktopExecProgram(const QString& written);

// The keys and (still escaped) values of one group ("Desktop Entry") of the
// file; empty when the file cannot be read or has no such group.
QHash<QString, QString> ReadDesktopGroup(const QString& path, const QString& group = QStringLiteral("Desktop Entry"));
