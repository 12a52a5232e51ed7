#pragma once
// The registry store: two hives of keys and values, standing in for the
// Windows registry's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
//
// A hive is one SQLite file: the user's in $XDG_CONFIG_HOME/tarvelsoft/
// registry.sqlite, the machine's in /var/lib/tarvelsoft/registry.sqlite (below
// TAV_MACHINE_PREFIX, see platform/Folders.h). Key paths use "\" between their
// parts, as the Windows paths do ("SOFTWARE\Microsoft\..."). Key paths and
// value names compare without regard to letter case and keep the letter case
// they were first written with. Values are texts or unsigned 32-bit numbers.
//
// Nothing here raises: every operation that can fail says why with a
// RegistryStatus. A hive file that a writer left in the middle of a
// transaction is rolled back when it is opened (which needs the right to
// write it). A hive file that is damaged (SQLite's integrity check) or cannot
// be read reads as an empty hive; hiveStatus() and hiveProblem() then say so,
// and a warning goes to stderr once: callers that must not take such a hive
// for an empty one ask them.

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Platform {

enum class RegistryHive { CurrentUser, LocalMachine };

enum class RegistryStatus {
    Ok,
    KeyNotFound,
    ValueNotFound,
    WrongType,      // the value exists, with the other type
    InvalidName,    // a key path with an empty part, or the hive's root where a key is needed
    AccessDenied,   // the key was opened read-only, or the hive file may not be written
    HiveCorrupt,    // the hive file is not a sound database; it reads as empty
    HiveUnreadable, // the hive file cannot be opened; it reads as empty
    Busy,           // another program kept the hive locked for longer than the wait allows
    Failed,         // any other storage failure
};

// "Ok", "KeyNotFound", ... : the status's name, for messages and logs.
QString RegistryStatusName(RegistryStatus status);

enum class RegistryValueType { Text, Number };

struct RegistryValue {
    QString name;
    RegistryValueType type = RegistryValueType::Text;
    QString text;
    quint32 number = 0;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

enum class RegistryAccess { ReadOnly, ReadWrite };

namespace detail { class Hive; }

// An open key. Copies refer to the same key. A key that another program
// deletes while it is open reads as empty and refuses writes with KeyNotFound.
class RegistryKey {
public:
    RegistryKey() = default;

    bool isOpen() const { return FStatus == RegistryStatus::Ok; }
    // Why the key is not open; Ok when it is.
    RegistryStatus status() const { return FStatus; }
    // The key path as asked for, without leading or trailing "\".
    const QString& path() const { return FPath; }
    bool isReadOnly() const { return FAccess == RegistryAccess::ReadOnly; }

    bool valueExists(const QString& name) const;
    std::optional<RegistryValue> value(const QString& name) const;
    // The text or number of a value of that type; nothing when the value is
    // missing or of the other type.
    std::optional<QString> readText(const QString& name) const;
    std::optional<quint32> readNumber(const QString& name) const;
    // Every value, in the order the names were first written.
    QList<RegistryValue> values() const;
    QStringList valueNames() const;
    QStringList subKeyNames() const;

    RegistryStatus writeText(const QString& name, const QString& text);
    RegistryStatus writeNumber(const QString& name, quint32 number);
    // Writes the values in their order in one transaction (one wait for the
    // disk instead of one per value). When one fails, those before it stay
    // written and the rest is not tried; the status is the failure's.
    RegistryStatus writeValues(const QList<RegistryValue>& values);
    // ValueNotFound when there is no such value.
    RegistryStatus deleteValue(const QString& name);

private:
    friend class Registry;
    RegistryKey(std::shared_ptr<detail::Hive> hive, QString path, RegistryAccess access, RegistryStatus status);
    RegistryStatus write(const RegistryValue& value);

    std::shared_ptr<detail::Hive> FHive;
    QString FPath;
    RegistryAccess FAccess = RegistryAccess::ReadOnly;
    RegistryStatus FStatus = RegistryStatus::KeyNotFound;
};

// One hive. Opening is lazy: constructing a Registry touches no file, and
// reading a hive that has no file yet creates none.
class Registry {
public:
    explicit Registry(RegistryHive hive);
    // A hive kept in the given file.
    explicit Registry(const QString& fileName);
    ~Registry();

    static QString hiveFileName(RegistryHive hive);
    QString fileName() const;

    // Ok, or HiveCorrupt / HiveUnreadable once the file was found so.
    RegistryStatus hiveStatus() const;
    // Why, in words ("is damaged (…)", "cannot be read (…)"); empty when Ok.
    QString hiveProblem() const;

    bool keyExists(const QString& path) const;
    // KeyNotFound when the key does not exist.
    RegistryKey openKey(const QString& path, RegistryAccess access = RegistryAccess::ReadOnly) const;
    // Opens the key for writing, creating it and its missing parents.
    RegistryKey createKey(const QString& path);
    // Creates the key with its missing parents and writes values in their
    // order, all in one transaction: afterwards the key holds every value, or
    // nothing changed at all.
    RegistryStatus writeKey(const QString& path, const QList<RegistryValue>& values);
    // Deletes the key with every key and value below it. KeyNotFound when it
    // does not exist; InvalidName for the hive's root.
    RegistryStatus deleteKey(const QString& path);

private:
    std::shared_ptr<detail::Hive> FHive;
};

} // namespace Platform
