#pragma once
// Hive files in the states a killed or faulty writer leaves behind.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace TestSupport {

// Makes copy a copy of the hive file original as a writer killed in the
// middle of a transaction leaves it: pages of the transaction (which empties
// the hive and fills it with other rows) already in the file, and the hot
// journal that holds what they replaced beside it. original stays as it was.
inline bool CopyWithHotJournal(const QString& original, const QString& copy)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(original).constData(), &db) != SQLITE_OK)
        return false;
    // A cache of a few pages makes the transaction spill into the file early.
    bool ok = sqlite3_exec(db, "PRAGMA cache_size = 2; BEGIN; DELETE FROM vals; DELETE FROM keys;", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < 300; ++i) {
        const QByteArray insert = "INSERT INTO keys (fold, path) VALUES ('filler" + QByteArray::number(i) + "', '"
            + QByteArray(200, 'x') + "')";
        ok = sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    for (const char* suffix : {"", "-journal"}) {
        QFile::remove(copy + suffix);
        ok = ok && QFile::copy(original + suffix, copy + suffix);
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok;
}

} // namespace TestSupport
