#pragma once
// Programs run as other users, for the tests of what crosses a user
// boundary: another user's processes, files and folders. Only root can take
// another user's identity; elsewhere such a test skips with WhyNoOtherUsers().

#include "support/HermeticEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

// Two user ids without an account, so no real user's files or processes are
// ever touched: the "other user" and a third one who is neither that user
// nor root.
constexpr uid_t kOtherUser = 61001;
constexpr uid_t kThirdUser = 61002;

// Empty when this process can run programs as other users, else why not.
inline QString WhyNoOtherUsers()
{
    if (::geteuid() != 0)
        return QStringLiteral("needs root to act as other users");
    if (!QFile::exists(QStringLiteral("/usr/bin/setpriv")))
        return QStringLiteral("needs setpriv (util-linux) to act as other users");
    return {};
}

// The command line that runs command as uid, with the group of the same id
// and no other groups.
inline QStringList AsUser(uid_t uid, const QStringList& command)
{
    const QString id = QString::number(uid);
    return QStringList{QStringLiteral("/usr/bin/setpriv"), QStringLiteral("--reuid=") + id,
                       QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"), QStringLiteral("--")}
        + command;
}

// A fresh folder below the hermetic root that belongs to uid with the given
// mode; other users may pass through the hermetic root to reach it.
inline QString FolderOf(uid_t uid, const QString& name, mode_t mode = 0700)
{
    ::chmod(QFile::encodeName(HermeticRoot()).constData(), 0711);
    const QString folder = HermeticRoot() + QLatin1Char('/') + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(folder);
    if (::chown(path.constData(), uid, uid) != 0 || ::chmod(path.constData(), mode) != 0)
        return {};
    return folder;
}

} // namespace TestSupport
