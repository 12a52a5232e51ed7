// tavreg: looks at and changes the registry store from the command line.
//
//   tavreg query  ROOT\Key [--value NAME]
//   tavreg add    ROOT\Key [--value NAME] [--type text|number] [--data DATA]
//   tavreg delete ROOT\Key [--value NAME]
//
// ROOT is HKCU or HKEY_CURRENT_USER, HKLM or HKEY_LOCAL_MACHINE. "add" without
// --value only creates the key; with --value it writes that value (text unless
// --type number; numbers are decimal or 0x hexadecimal). "delete" without
// --value deletes the key with everything below it.
// Exit codes: 0 done, 1 the store refused (the reason goes to stderr), 2 usage.
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

using namespace Platform;

namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

// value stays unset when --value was not given, which add and remove take to mean the key itself.
// An empty string is a name in its own right: describe shows a text value with an empty name as
// (Default).
struct Request {
    QString operation;
    RegistryHive hive = RegistryHive::CurrentUser;
    QString rootName;
    QString key;
    std::optional<QString> value;
    RegistryValueType type = RegistryValueType::Text;
    QString data;
};

void print(const QString& line)
{
    // The byte array from toLocal8Bit is a temporary that lives to the end of this statement, so
    // the pointer holds for the fprintf call. Keeping the pointer in a variable first would leave
    // it dangling.
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
}

int usage(const char* why)
{
    std::fprintf(stderr, "tavreg: %s\n"
                         "usage: tavreg query  ROOT\\Key [--value NAME]\n"
                         "       tavreg add    ROOT\\Key [--value NAME] [--type text|number] [--data DATA]\n"
                         "       tavreg delete ROOT\\Key [--value NAME]\n"
                         "ROOT: HKCU, HKEY_CURRENT_USER, HKLM, HKEY_LOCAL_MACHINE\n", why);
    return kUsage;
}

int refused(RegistryStatus status)
{
    std::fprintf(stderr, "tavreg: %s\n", qPrintable(RegistryStatusName(status)));
    return kRefused;
}

// Fills a Request from the operation, the path and the option pairs, or returns nothing after
// pointing why at a reason for main to hand to usage. The operation's name is not checked here but
// in main, so a bad root is reported before an unknown operation.
std::optional<Request> parse(const QStringList& arguments, const char** why)
{
    if (arguments.size() < 2) {
        *why = "an operation and a key are needed";
        return std::nullopt;
    }
    Request request;
    request.operation = arguments.at(0).toLower();
    const QString full = arguments.at(1);
    // The first backslash alone splits root from key: hkcu\Software\App gives the root HKCU and
    // the key Software\App. With no backslash, or nothing after it, the key is empty and query's
    // heading is just the root.
    const qsizetype slash = full.indexOf(QLatin1Char('\\'));
    request.rootName = (slash < 0 ? full : full.left(slash)).toUpper();
    request.key = slash < 0 ? QString() : full.mid(slash + 1);
    if (request.rootName == QLatin1String("HKCU") || request.rootName == QLatin1String("HKEY_CURRENT_USER")) {
        request.hive = RegistryHive::CurrentUser;
        // The long name replaces the short one, so query prints the same heading for either
        // spelling.
        request.rootName = QStringLiteral("HKEY_CURRENT_USER");
    } else if (request.rootName == QLatin1String("HKLM") || request.rootName == QLatin1String("HKEY_LOCAL_MACHINE")) {
        request.hive = RegistryHive::LocalMachine;
        request.rootName = QStringLiteral("HKEY_LOCAL_MACHINE");
    } else {
        *why = "unknown root";
        return std::nullopt;
    }
    // Options are read in pairs from index 2. Four arguments give one pair; with three, i + 1 is
    // 3, not below the size, and parsing fails. A repeated option overwrites the earlier one.
    for (qsizetype i = 2; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size()) {
            *why = "an option lacks its value";
            return std::nullopt;
        }
        const QString& option = arguments.at(i);
        const QString& value = arguments.at(i + 1);
        if (option == QLatin1String("--value")) {
            request.value = value;
        } else if (option == QLatin1String("--data")) {
            request.data = value;
        } else if (option == QLatin1String("--type") && (value == QLatin1String("text") || value == QLatin1String("number"))) {
            request.type = value == QLatin1String("text") ? RegistryValueType::Text : RegistryValueType::Number;
        } else {
            *why = "unknown option";
            return std::nullopt;
        }
    }
    return request;
}

QString describe(const RegistryValue& value)
{
    // Numbers print in hexadecimal without padding: 255 shows as 0xff.
    if (value.type == RegistryValueType::Number)
        return QStringLiteral("    %1    REG_DWORD    0x%2").arg(value.name).arg(value.number, 0, 16);
    // Both strings go into one arg call, so a %2 inside the name is kept as text instead of being
    // replaced by the data.
    return QStringLiteral("    %1    REG_SZ    %2").arg(value.name.isEmpty() ? QStringLiteral("(Default)") : value.name, value.text);
}

int query(const Request& request)
{
    const Registry registry(request.hive);
    const RegistryKey key = registry.openKey(request.key);
    if (!key.isOpen())
        return refused(key.status());
    const QString heading = request.rootName + (request.key.isEmpty() ? QString() : QLatin1Char('\\') + key.path());
    // The value is looked up before the heading is printed, so a missing one leaves stdout empty.
    if (request.value) {
        const std::optional<RegistryValue> value = key.value(*request.value);
        if (!value)
            return refused(RegistryStatus::ValueNotFound);
        print(heading);
        print(describe(*value));
        return 0;
    }
    print(heading);
    for (const RegistryValue& value : key.values())
        print(describe(value));
    for (const QString& sub : key.subKeyNames())
        print(heading + QLatin1Char('\\') + sub);
    return 0;
}

int add(const Request& request)
{
    Registry registry(request.hive);
    RegistryKey key = registry.createKey(request.key);
    if (!key.isOpen())
        return refused(key.status());
    if (!request.value)
        return 0;
    RegistryStatus status;
    if (request.type == RegistryValueType::Number) {
        bool ok = false;
        // Base 0 takes the base from the prefix, so 0x10 gives 16. Empty data clears ok, which
        // makes --type number without --data a usage error.
        const qulonglong number = request.data.toULongLong(&ok, 0);
        // The number is parsed wider than it is stored so that the limit can be tested before the
        // cast: 4294967296 is refused here, where quint32 would turn it into 0.
        if (!ok || number > 0xFFFFFFFFull)
            return usage("a number value must be a 32-bit unsigned number");
        status = key.writeNumber(*request.value, quint32(number));
    } else {
        status = key.writeText(*request.value, request.data);
    }
    return status == RegistryStatus::Ok ? 0 : refused(status);
}

int remove(const Request& request)
{
    Registry registry(request.hive);
    if (!request.value) {
        const RegistryStatus status = registry.deleteKey(request.key);
        return status == RegistryStatus::Ok ? 0 : refused(status);
    }
    RegistryKey key = registry.openKey(request.key, RegistryAccess::ReadWrite);
    // When the key could not be opened, its own status takes the place of the delete's result, so
    // both failures leave through the same return.
    const RegistryStatus status = key.isOpen() ? key.deleteValue(*request.value) : key.status();
    return status == RegistryStatus::Ok ? 0 : refused(status);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    // Each failing return in parse sets this to a string literal, which outlives the call, so
    // usage does not print the empty text.
    const char* why = "";
    const std::optional<Request> request = parse(arguments, &why);
    if (!request)
        return usage(why);
    if (request->operation == QLatin1String("query"))
        return query(*request);
    if (request->operation == QLatin1String("add"))
        return add(*request);
    if (request->operation == QLatin1String("delete"))
        return remove(*request);
    return usage("unknown operation");
}
