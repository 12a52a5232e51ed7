#include "platform/Registry.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Why SQLite in its default rollback-journal mode: every write runs in a
// BEGIN IMMEDIATE transaction and every connection waits for a lock (see
// waitForLock), so two programs writing at once are serialised and lose nothing.
// Write-ahead logging would also do that, but its readers need write access
// to the "-shm" file beside the hive, and a user's Setup must be able to read
// the machine hive it may not write.

namespace Platform {

namespace {

// SQLite's own busy handler backs off to 100 ms naps, so a program that
// writes in a tight loop can starve another one that waits for the lock for
// seconds. Short naps let the waiting program in between two transactions.
// About 30 s in all before a write gives up with Busy.
int waitForLock(void*, int attempts)
{
    constexpr int kMaxAttempts = 15000;
    if (attempts >= kMaxAttempts)
        return 0;
    ::usleep(1000 + (attempts % 5) * 500);
    return 1;
}

// A key path split at "\" and put back together without leading or trailing
// separators; nothing when a part in between is empty.
std::optional<QString> normalisedKeyPath(const QString& path)
{
    QStringList parts = path.split(QLatin1Char('\\'));
    while (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    if (parts.contains(QString()))
        return std::nullopt;
    return parts.join(QLatin1Char('\\'));
}

QString folded(const QString& text)
{
    return text.toCaseFolded();
}

// The range of folded key paths strictly below parent: they begin with
// parent + "\" and so sort before parent + "]", the character after "\".
std::pair<QString, QString> descendantRange(const QString& parentFold)
{
    if (parentFold.isEmpty())
        return {QString(), QStringLiteral("\U0010FFFF")};
    return {parentFold + QLatin1Char('\\'), parentFold + QLatin1Char(']')};
}

RegistryStatus statusOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
        return RegistryStatus::Ok;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return RegistryStatus::HiveCorrupt;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return RegistryStatus::AccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return RegistryStatus::Busy;
    case SQLITE_CANTOPEN:
        return RegistryStatus::HiveUnreadable;
    default:
        return RegistryStatus::Failed;
    }
}

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
    {
        FCode = sqlite3_prepare_v2(db, sql, -1, &FStatement, nullptr);
    }
    ~Statement() { sqlite3_finalize(FStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        if (FCode == SQLITE_OK)
            FCode = sqlite3_bind_text(FStatement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, qint64 number)
    {
        if (FCode == SQLITE_OK)
            FCode = sqlite3_bind_int64(FStatement, index, number);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step()
    {
        if (FCode != SQLITE_OK && FCode != SQLITE_ROW)
            return FCode;
        FCode = sqlite3_step(FStatement);
        return FCode;
    }
    int run()
    {
        const int code = step();
        return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
    }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(FStatement, column)),
                                 sqlite3_column_bytes(FStatement, column));
    }
    qint64 number(int column) const { return sqlite3_column_int64(FStatement, column); }

private:
    sqlite3_stmt* FStatement = nullptr;
    int FCode = SQLITE_OK;
};

} // namespace

namespace detail {

class Hive {
public:
    Hive(QString fileName, bool machineWide)
        : FFileName(std::move(fileName)), FMachineWide(machineWide) {}
    ~Hive() { close(); }

    const QString& fileName() const { return FFileName; }
    RegistryStatus brokenStatus() const { return FBroken; }

    // A connection to read from; nullptr when the hive reads as empty (no
    // file yet, no tables yet, or a broken file).
    sqlite3* reader()
    {
        if (FBroken != RegistryStatus::Ok)
            return nullptr;
        if (!FDb) {
            if (!QFileInfo::exists(FFileName))
                return nullptr;
            if (open(SQLITE_OPEN_READONLY) != RegistryStatus::Ok)
                return nullptr;
        }
        return FHasTables ? FDb : nullptr;
    }

    // What is wrong with the hive file, in words; empty while it is sound.
    const QString& problem() const { return FProblem; }

    // A connection to write with, made (with its file and tables) when needed.
    RegistryStatus writer(sqlite3** db)
    {
        *db = nullptr;
        if (FBroken != RegistryStatus::Ok)
            return FBroken;
        if (!FDb || !FWritable) {
            close();
            if (const RegistryStatus made = makeFolder(); made != RegistryStatus::Ok)
                return made;
            const bool existed = QFileInfo::exists(FFileName);
            if (const RegistryStatus opened = open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE); opened != RegistryStatus::Ok)
                return opened;
            if (!existed)
                ::chmod(QFile::encodeName(FFileName).constData(), FMachineWide ? 0644 : 0600);
            FWritable = true;
        }
        if (!FHasTables) {
            const int code = sqlite3_exec(FDb,
                "CREATE TABLE IF NOT EXISTS keys (fold TEXT PRIMARY KEY, path TEXT NOT NULL) WITHOUT ROWID;"
                "CREATE TABLE IF NOT EXISTS vals (id INTEGER PRIMARY KEY, key TEXT NOT NULL, fold TEXT NOT NULL,"
                " name TEXT NOT NULL, type INTEGER NOT NULL, data NOT NULL, UNIQUE (key, fold));",
                nullptr, nullptr, nullptr);
            if (code != SQLITE_OK)
                return fail(code);
            FHasTables = true;
        }
        *db = FDb;
        return RegistryStatus::Ok;
    }

    // The status for a failed SQLite call; a damaged file makes the whole
    // hive read as empty from now on.
    RegistryStatus fail(int code)
    {
        const RegistryStatus status = statusOf(code);
        if (status == RegistryStatus::HiveCorrupt)
            markBroken(status, FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(code));
        return status;
    }

private:
    RegistryStatus makeFolder()
    {
        const QString folder = QFileInfo(FFileName).path();
        if (QFileInfo(folder).isDir())
            return RegistryStatus::Ok;
        if (!QDir().mkpath(folder))
            return errno == EACCES || errno == EPERM || errno == EROFS ? RegistryStatus::AccessDenied : RegistryStatus::Failed;
        QFile::setPermissions(folder, FMachineWide ? QFile::Permissions(0x7755) : QFile::Permissions(0x7700));
        return RegistryStatus::Ok;
    }

    RegistryStatus open(int flags)
    {
        const QByteArray name = QFile::encodeName(FFileName);
        int code = sqlite3_open_v2(name.constData(), &FDb, flags, nullptr);
        if (code != SQLITE_OK) {
            const bool writing = flags & SQLITE_OPEN_READWRITE;
            close();
            if (writing && QFileInfo::exists(FFileName) && ::access(name.constData(), W_OK) != 0)
                return RegistryStatus::AccessDenied;
            if (writing && !QFileInfo::exists(FFileName))
                return RegistryStatus::AccessDenied;
            markBroken(RegistryStatus::HiveUnreadable, sqlite3_errstr(code));
            return FBroken;
        }
        sqlite3_busy_handler(FDb, &waitForLock, nullptr);
        sqlite3_extended_result_codes(FDb, 1);
        const RegistryStatus checked = check();
        // A writer that died in the middle of a transaction leaves a hot
        // journal, which only a connection that may write can roll back: a
        // read-only one fails every read. Opened for writing, the hive is
        // repaired on the first read, as SQLite does for every writer.
        if (checked == RegistryStatus::AccessDenied && mustRollBack(FLastCode) && !(flags & SQLITE_OPEN_READWRITE))
            return rollBack();
        return checked;
    }

    static bool mustRollBack(int code)
    {
        return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY || code == SQLITE_READONLY_CANTINIT;
    }

    RegistryStatus rollBack()
    {
        const RegistryStatus status = open(SQLITE_OPEN_READWRITE);
        if (status == RegistryStatus::AccessDenied && mustRollBack(FLastCode)) {
            markBroken(RegistryStatus::HiveUnreadable,
                       "a write to it was cut short, and only a program that may write the hive can undo that");
            return FBroken;
        }
        return status;
    }

    // The whole file is checked at once, so that damage anywhere is found
    // before it is read rather than by whichever query happens to meet it.
    // A hive holds a few keys, so the full check (which also sees rows out of
    // order and indexes that disagree with their tables) is cheap: 0.06 ms
    // for a hive of 16 KiB, but half a second for one of 12 MiB, so a file
    // far larger than this program writes gets the quicker structural one.
    RegistryStatus check()
    {
        constexpr qint64 kFullCheckBytes = 1024 * 1024;
        const char* sql = QFileInfo(FFileName).size() <= kFullCheckBytes ? "PRAGMA integrity_check" : "PRAGMA quick_check";
        {
            Statement integrity(FDb, sql);
            const int code = integrity.step();
            if (code != SQLITE_ROW)
                return checkFailed(code);
            if (integrity.text(0) != QLatin1String("ok")) {
                markBroken(RegistryStatus::HiveCorrupt, qPrintable(integrity.text(0)));
                close();
                return FBroken;
            }
        }
        Statement tables(FDb, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals')");
        const int code = tables.step();
        if (code != SQLITE_ROW)
            return checkFailed(code);
        FHasTables = tables.number(0) == 2;
        return RegistryStatus::Ok;
    }

    // A hive file that exists and cannot be read is never taken for an empty
    // one: it is marked and reported, whatever the reason. Only the hot
    // journal is left to the caller, which may still roll it back.
    RegistryStatus checkFailed(int code)
    {
        FLastCode = code;
        RegistryStatus status = statusOf(code);
        if (!(status == RegistryStatus::AccessDenied && mustRollBack(code))) {
            markBroken(status == RegistryStatus::HiveCorrupt ? status : RegistryStatus::HiveUnreadable, sqlite3_errmsg(FDb));
            status = FBroken;
        }
        close();
        return status;
    }

    void markBroken(RegistryStatus status, const char* detail)
    {
        FBroken = status;
        FProblem = QStringLiteral("%1 (%2)").arg(status == RegistryStatus::HiveCorrupt ? QStringLiteral("is damaged")
                                                                                       : QStringLiteral("cannot be read"),
                                                 QString::fromUtf8(detail));
        static QSet<QString> reported;
        if (!reported.contains(FFileName)) {
            reported.insert(FFileName);
            std::fprintf(stderr, "warning: registry hive %s %s\n", qPrintable(FFileName), qPrintable(FProblem));
        }
    }

    void close()
    {
        if (FDb)
            sqlite3_close_v2(FDb);
        FDb = nullptr;
        FWritable = false;
        FHasTables = false;
    }

    QString FFileName;
    bool FMachineWide = false;
    sqlite3* FDb = nullptr;
    bool FWritable = false;
    bool FHasTables = false;
    RegistryStatus FBroken = RegistryStatus::Ok;
    QString FProblem;
    // The result code of the last failed check.
    int FLastCode = SQLITE_OK;
};

} // namespace detail

namespace {

using detail::Hive;

bool keyRowExists(sqlite3* db, const QString& pathFold)
{
    if (pathFold.isEmpty())
        return true;
    Statement query(db, "SELECT 1 FROM keys WHERE fold = ?1");
    query.bind(1, pathFold);
    return query.step() == SQLITE_ROW;
}

// A row of "SELECT name, type, data FROM vals".
RegistryValue valueFromRow(const Statement& row)
{
    RegistryValue value;
    value.name = row.text(0);
    value.type = row.number(1) == 1 ? RegistryValueType::Number : RegistryValueType::Text;
    if (value.type == RegistryValueType::Number)
        value.number = quint32(row.number(2));
    else
        value.text = row.text(2);
    return value;
}

// The rows of key and of each missing parent; an SQLite code.
int insertKeyRows(sqlite3* db, const QString& key)
{
    QString partial;
    for (const QString& part : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        partial += (partial.isEmpty() ? QString() : QStringLiteral("\\")) + part;
        Statement insert(db, "INSERT OR IGNORE INTO keys (fold, path) VALUES (?1, ?2)");
        if (const int code = insert.bind(1, folded(partial)).bind(2, partial).run(); code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

// Writes values into the key keyFold, in their order, up to the first that
// fails; that one's SQLite code.
int upsertValues(sqlite3* db, const QString& keyFold, const QList<RegistryValue>& values)
{
    for (const RegistryValue& value : values) {
        Statement upsert(db, "INSERT INTO vals (key, fold, name, type, data) VALUES (?1, ?2, ?3, ?4, ?5)"
                             " ON CONFLICT (key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.bind(1, keyFold).bind(2, folded(value.name)).bind(3, value.name);
        if (value.type == RegistryValueType::Number)
            upsert.bind(4, qint64(1)).bind(5, qint64(value.number));
        else
            upsert.bind(4, qint64(0)).bind(5, value.text);
        if (const int code = upsert.run(); code != SQLITE_OK)
            return code;
    }
    return SQLITE_OK;
}

// Runs work inside BEGIN IMMEDIATE ... COMMIT, rolling back when it fails.
template<typename Work>
RegistryStatus inTransaction(Hive& hive, Work work)
{
    sqlite3* db = nullptr;
    if (const RegistryStatus status = hive.writer(&db); status != RegistryStatus::Ok)
        return status;
    if (const int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); code != SQLITE_OK)
        return hive.fail(code);
    int code = SQLITE_OK;
    const RegistryStatus status = work(db, code);
    if (status != RegistryStatus::Ok || code != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return code != SQLITE_OK ? hive.fail(code) : status;
    }
    if (const int commit = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); commit != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return hive.fail(commit);
    }
    return RegistryStatus::Ok;
}

} // namespace

QString RegistryStatusName(RegistryStatus status)
{
    switch (status) {
    case RegistryStatus::Ok: return QStringLiteral("Ok");
    case RegistryStatus::KeyNotFound: return QStringLiteral("KeyNotFound");
    case RegistryStatus::ValueNotFound: return QStringLiteral("ValueNotFound");
    case RegistryStatus::WrongType: return QStringLiteral("WrongType");
    case RegistryStatus::InvalidName: return QStringLiteral("InvalidName");
    case RegistryStatus::AccessDenied: return QStringLiteral("AccessDenied");
    case RegistryStatus::HiveCorrupt: return QStringLiteral("HiveCorrupt");
    case RegistryStatus::HiveUnreadable: return QStringLiteral("HiveUnreadable");
    case RegistryStatus::Busy: return QStringLiteral("Busy");
    case RegistryStatus::Failed: return QStringLiteral("Failed");
    }
    return QStringLiteral("Failed");
}

// ---------------------------------------------------------------- Registry

Registry::Registry(RegistryHive hive)
    : FHive(std::make_shared<Hive>(hiveFileName(hive), hive == RegistryHive::LocalMachine))
{
}

Registry::Registry(const QString& fileName)
    : FHive(std::make_shared<Hive>(fileName, false))
{
}

Registry::~Registry() = default;

QString Registry::hiveFileName(RegistryHive hive)
{
    if (hive == RegistryHive::LocalMachine)
        return MachineStateFolder() + QLatin1String("/registry.sqlite");
    return UserConfigHome() + QLatin1String("/tarvelsoft/registry.sqlite");
}

QString Registry::fileName() const
{
    return FHive->fileName();
}

RegistryStatus Registry::hiveStatus() const
{
    FHive->reader();
    return FHive->brokenStatus();
}

QString Registry::hiveProblem() const
{
    FHive->reader();
    return FHive->problem();
}

bool Registry::keyExists(const QString& path) const
{
    const std::optional<QString> key = normalisedKeyPath(path);
    if (!key)
        return false;
    if (key->isEmpty())
        return true;
    sqlite3* db = FHive->reader();
    return db && keyRowExists(db, folded(*key));
}

RegistryKey Registry::openKey(const QString& path, RegistryAccess access) const
{
    const std::optional<QString> key = normalisedKeyPath(path);
    if (!key)
        return RegistryKey(FHive, path, access, RegistryStatus::InvalidName);
    if (access == RegistryAccess::ReadWrite) {
        sqlite3* db = nullptr;
        if (const RegistryStatus status = FHive->writer(&db); status != RegistryStatus::Ok)
            return RegistryKey(FHive, *key, access, status);
    }
    if (!keyExists(*key))
        return RegistryKey(FHive, *key, access, FHive->brokenStatus() != RegistryStatus::Ok ? FHive->brokenStatus() : RegistryStatus::KeyNotFound);
    return RegistryKey(FHive, *key, access, RegistryStatus::Ok);
}

RegistryKey Registry::createKey(const QString& path)
{
    const std::optional<QString> key = normalisedKeyPath(path);
    if (!key)
        return RegistryKey(FHive, path, RegistryAccess::ReadWrite, RegistryStatus::InvalidName);
    const RegistryStatus status = inTransaction(*FHive, [&key](sqlite3* db, int& code) {
        code = insertKeyRows(db, *key);
        return RegistryStatus::Ok;
    });
    return RegistryKey(FHive, *key, RegistryAccess::ReadWrite, status);
}

RegistryStatus Registry::writeKey(const QString& path, const QList<RegistryValue>& values)
{
    const std::optional<QString> key = normalisedKeyPath(path);
    if (!key || key->isEmpty())
        return RegistryStatus::InvalidName;
    return inTransaction(*FHive, [&](sqlite3* db, int& code) {
        code = insertKeyRows(db, *key);
        if (code == SQLITE_OK)
            code = upsertValues(db, folded(*key), values);
        return RegistryStatus::Ok;
    });
}

RegistryStatus Registry::deleteKey(const QString& path)
{
    const std::optional<QString> key = normalisedKeyPath(path);
    if (!key || key->isEmpty())
        return RegistryStatus::InvalidName;
    const QString fold = folded(*key);
    return inTransaction(*FHive, [&fold](sqlite3* db, int& code) {
        if (!keyRowExists(db, fold))
            return RegistryStatus::KeyNotFound;
        const auto [from, to] = descendantRange(fold);
        Statement keys(db, "DELETE FROM keys WHERE fold = ?1 OR (fold >= ?2 AND fold < ?3)");
        code = keys.bind(1, fold).bind(2, from).bind(3, to).run();
        if (code == SQLITE_OK) {
            Statement values(db, "DELETE FROM vals WHERE key = ?1 OR (key >= ?2 AND key < ?3)");
            code = values.bind(1, fold).bind(2, from).bind(3, to).run();
        }
        return RegistryStatus::Ok;
    });
}

// ------------------------------------------------------------- RegistryKey

RegistryKey::RegistryKey(std::shared_ptr<detail::Hive> hive, QString path, RegistryAccess access, RegistryStatus status)
    : FHive(std::move(hive)), FPath(std::move(path)), FAccess(access), FStatus(status)
{
}

std::optional<RegistryValue> RegistryKey::value(const QString& name) const
{
    sqlite3* db = isOpen() ? FHive->reader() : nullptr;
    if (!db)
        return std::nullopt;
    Statement query(db, "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2");
    query.bind(1, folded(FPath)).bind(2, folded(name));
    const int code = query.step();
    if (code != SQLITE_ROW) {
        if (code != SQLITE_DONE)
            FHive->fail(code);
        return std::nullopt;
    }
    return valueFromRow(query);
}

bool RegistryKey::valueExists(const QString& name) const
{
    return value(name).has_value();
}

std::optional<QString> RegistryKey::readText(const QString& name) const
{
    const std::optional<RegistryValue> found = value(name);
    if (!found || found->type != RegistryValueType::Text)
        return std::nullopt;
    return found->text;
}

std::optional<quint32> RegistryKey::readNumber(const QString& name) const
{
    const std::optional<RegistryValue> found = value(name);
    if (!found || found->type != RegistryValueType::Number)
        return std::nullopt;
    return found->number;
}

QList<RegistryValue> RegistryKey::values() const
{
    QList<RegistryValue> result;
    sqlite3* db = isOpen() ? FHive->reader() : nullptr;
    if (!db)
        return result;
    Statement query(db, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id");
    query.bind(1, folded(FPath));
    int code;
    while ((code = query.step()) == SQLITE_ROW)
        result << valueFromRow(query);
    if (code != SQLITE_DONE) {
        FHive->fail(code);
        return {};
    }
    return result;
}

QStringList RegistryKey::valueNames() const
{
    QStringList names;
    for (const RegistryValue& value : values())
        names << value.name;
    return names;
}

QStringList RegistryKey::subKeyNames() const
{
    QStringList names;
    sqlite3* db = isOpen() ? FHive->reader() : nullptr;
    if (!db)
        return names;
    const auto [from, to] = descendantRange(folded(FPath));
    Statement query(db, "SELECT path FROM keys WHERE fold >= ?1 AND fold < ?2 ORDER BY fold");
    query.bind(1, from).bind(2, to);
    const qsizetype skip = FPath.isEmpty() ? 0 : FPath.size() + 1;
    int code;
    while ((code = query.step()) == SQLITE_ROW) {
        const QString rest = query.text(0).mid(skip);
        if (!rest.contains(QLatin1Char('\\')))
            names << rest;
    }
    if (code != SQLITE_DONE) {
        FHive->fail(code);
        return {};
    }
    return names;
}

RegistryStatus RegistryKey::write(const RegistryValue& value)
{
    return writeValues({value});
}

RegistryStatus RegistryKey::writeValues(const QList<RegistryValue>& values)
{
    if (!isOpen())
        return FStatus;
    if (isReadOnly())
        return RegistryStatus::AccessDenied;
    const QString keyFold = folded(FPath);
    // The values before a failing one are committed, as separate writes
    // would have left them; the rest is not tried.
    int failed = SQLITE_OK;
    const RegistryStatus status = inTransaction(*FHive, [&](sqlite3* db, int&) {
        if (!keyRowExists(db, keyFold))
            return RegistryStatus::KeyNotFound;
        failed = upsertValues(db, keyFold, values);
        return RegistryStatus::Ok;
    });
    if (status != RegistryStatus::Ok)
        return status;
    return failed == SQLITE_OK ? RegistryStatus::Ok : FHive->fail(failed);
}

RegistryStatus RegistryKey::writeText(const QString& name, const QString& text)
{
    return write(RegistryValue{name, RegistryValueType::Text, text, 0});
}

RegistryStatus RegistryKey::writeNumber(const QString& name, quint32 number)
{
    return write(RegistryValue{name, RegistryValueType::Number, QString(), number});
}

RegistryStatus RegistryKey::deleteValue(const QString& name)
{
    if (!isOpen())
        return FStatus;
    if (isReadOnly())
        return RegistryStatus::AccessDenied;
    const QString keyFold = folded(FPath);
    return inTransaction(*FHive, [&](sqlite3* db, int& code) {
        if (!keyRowExists(db, keyFold))
            return RegistryStatus::KeyNotFound;
        Statement remove(db, "DELETE FROM vals WHERE key = ?1 AND fold = ?2");
        code = remove.bind(1, keyFold).bind(2, folded(name)).run();
        if (code == SQLITE_OK && sqlite3_changes(db) == 0)
            return RegistryStatus::ValueNotFound;
        return RegistryStatus::Ok;
    });
}

} // namespace Platform
