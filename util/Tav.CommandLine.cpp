/*
 * Finds switches and their values in an argument list that is fetched afresh for each lookup, so
 * an override applies at once and lasts until it is reset. The slash rule works on a copy while
 * comparing, which leaves the list itself as given. Without an override the list comes from
 * QCoreApplication, so the application object must exist first.
 */
#include "util/Tav.CommandLine.h"

#include <QCoreApplication>

#include <optional>

namespace {

// An optional tells an override with an empty list, which means no arguments, from no override at
// all.
std::optional<QStringList>& overriddenArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

QString readWithSlashRule(QString argument)
{
    // Only the first character changes: "/-silent" becomes "--silent" and matches, while "/silent"
    // becomes "-silent" and is no switch.
    if (argument.startsWith(QLatin1Char('/')))
        argument[0] = QLatin1Char('-');
    return argument;
}

} // namespace

QStringList CommandLineArguments()
{
    if (overriddenArguments())
        return *overriddenArguments();
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}

void SetCommandLineArguments(const QStringList& arguments)
{
    overriddenArguments() = arguments;
}

void ResetCommandLineArguments()
{
    overriddenArguments().reset();
}

int CommandLineArgumentCount()
{
    return int(CommandLineArguments().size());
}

QString CommandLineArgument(int index)
{
    const QStringList arguments = CommandLineArguments();
    if (index < 1 || index > arguments.size())
        return {};
    return readWithSlashRule(arguments.at(index - 1));
}

bool IsSwitchArgument(const QString& argument, const QString& name)
{
    // Only the argument is lower-cased, so a name given with capitals would never match.
    return argument.size() > 2 && argument.startsWith(QLatin1String("--"))
        && argument.mid(2).toLower() == name;
}

bool HasSwitch(const QString& name)
{
    const QStringList arguments = CommandLineArguments();
    for (const QString& argument : arguments) {
        if (IsSwitchArgument(readWithSlashRule(argument), name))
            return true;
    }
    return false;
}

QString SwitchValue(const QString& name)
{
    const QStringList arguments = CommandLineArguments();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first match decides, and its neighbour is returned even when that is itself a
        // switch: "--language --silent" gives "--silent".
        if (IsSwitchArgument(readWithSlashRule(arguments.at(i)), name))
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
    }
    return {};
}

bool StrToBoolValue(const QString& value)
{
    const QString lower = value.toLower();
    return lower != QLatin1String("false") && lower != QLatin1String("0");
}

QString BoolToStrValue(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString RebuiltCommandLine()
{
    QStringList parts;
    for (const QString& argument : CommandLineArguments())
        parts << (argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument);
    return parts.join(QLatin1Char(' '));
}

bool HasGameSwitch(const QString& name)
{
    // The game states its test on its own, but it is the same rule.
    return HasSwitch(name);
}
