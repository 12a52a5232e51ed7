#include "util/Tav.DesktopEntry.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>

QString DesktopEscapeValue(const QString& value)
{
    QString written;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            written += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            written += QLatin1String("\\n");
        else if (c == QLatin1Char('\t'))
            written += QLatin1String("\\t");
        else if (c == QLatin1Char('\r'))
            written += QLatin1String("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            written += QLatin1String("\\s");
        else
            written += c;
    }
    return written;
}

QString DesktopUnescapeValue(const QString& written)
{
    QString value;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        if (c != QLatin1Char('\\') || i + 1 == written.size()) {
            value += c;
            continue;
        }
        const QChar next = written.at(++i);
        switch (next.unicode()) {
        case 's': value += QLatin1Char(' '); break;
        case 'n': value += QLatin1Char('\n'); break;
        case 't': value += QLatin1Char('\t'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case '\\': value += QLatin1Char('\\'); break;
        default: value += c; value += next; break;
        }
    }
    return value;
}

QString DesktopQuoteArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString quoted = argument;
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    const bool needsQuotes = argument.isEmpty()
        || std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return quoted;
    QString inside;
    for (QChar c : quoted) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inside += QLatin1Char('\\');
        inside += c;
    }
    return QLatin1Char('"') + inside + QLatin1Char('"');
}

namespace {

// The script of the shell that starts a program whose path holds "%": the
// path and the arguments are the shell's own arguments, never part of a
// command text.
const QString StarterScript = QStringLiteral("exec \"$0\" \"$@\"");

} // namespace

QString DesktopExecLine(const QString& program, const QStringList& arguments)
{
    QStringList parts;
    // GLib looks for the program as written, before "%%" becomes "%", so it
    // would find no program in a folder whose name holds "%" and drop the
    // launcher. Through a shell the path is an argument, which every desktop
    // expands. (Not through env, which reads a path holding "=" as a
    // variable to set.)
    if (program.contains(QLatin1Char('%')))
        parts << QStringLiteral("sh") << QStringLiteral("-c") << DesktopQuoteArgument(StarterScript);
    parts << DesktopQuoteArgument(program);
    for (const QString& argument : arguments)
        parts << DesktopQuoteArgument(argument);
    return DesktopEscapeValue(parts.join(QLatin1Char(' ')));
}

QStringList DesktopSplitExec(const QString& written)
{
    const QString line = DesktopUnescapeValue(written);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < line.size())
                current += line.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments << current;

    // Field codes: "%%" is a percent sign; a lone code such as "%f" stands
    // for files the launcher was given, here none.
    QStringList result;
    for (const QString& argument : arguments) {
        if (argument.size() == 2 && argument.startsWith(QLatin1Char('%')) && argument != QLatin1String("%%"))
            continue;
        result << QString(argument).replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return result;
}

QString DesktopExecProgram(const QString& written)
{
    const QStringList words = DesktopSplitExec(written);
    if (words.size() > 3 && words.at(0) == QLatin1String("sh") && words.at(1) == QLatin1String("-c")
        && words.at(2) == StarterScript)
        return words.at(3);
    // Launchers written before the shell form started such programs through env.
    if (words.value(0) != QLatin1String("env"))
        return words.value(0);
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (!words.at(i).contains(QLatin1Char('=')))
            return words.at(i);
    }
    return {};
}

QHash<QString, QString> ReadDesktopGroup(const QString& path, const QString& group)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line.trimmed() == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key))
            values.insert(key, line.mid(equals + 1).trimmed());
    }
    return values;
}
