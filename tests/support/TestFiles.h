#pragma once
// Files and folders as the installer tests look at them.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "support/HermeticEnvironment.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

namespace TestSupport {

// Writes content to path, making its folder first.
inline void WriteFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(content);
}

// The bytes of the file at path; empty when it cannot be read.
inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program (a script) at path that everyone may run.
inline void WriteProgram(const QString& path, const QByteArray& content)
{
    WriteFile(path, content);
    QFile::setPermissions(path, QFileDevice::Permissions(0x7755));
}

// The folder name below the hermetic root, empty and new.
inline QString FreshFolder(const QString& name)
{
    const QString folder = HermeticRoot() + "/" + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

// The content of the file at path once it exists (its writer renames it into
// place whole); empty when it has not appeared within ms.
inline QByteArray AwaitFile(const QString& path, int ms = 30000)
{
    WaitFor([&] { return QFileInfo::exists(path); }, ms);
    return ReadFile(path);
}

// "chattr +i": a file that not even root can delete. False where the
// filesystem or the tool does not allow it.
inline bool SetImmutable(const QString& path, bool on)
{
    const QString chattr = QStandardPaths::findExecutable("chattr", {"/usr/bin", "/bin", "/usr/sbin", "/sbin"});
    return !chattr.isEmpty() && QProcess::execute(chattr, {on ? "+i" : "-i", path}) == 0;
}

// Every file below folder, hidden ones too, as sorted relative paths.
inline QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// SHA-256 of the file at path; that of nothing when it cannot be read.
inline QByteArray FileHash(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (file.open(QIODevice::ReadOnly))
        hash.addData(&file);
    return hash.result();
}

// What desktop-file-validate says of the desktop entry at path: nothing
// when it accepts it. A validator that cannot run says so: an entry nobody
// checked must not pass.
inline QString ValidateDesktopEntry(const QString& path)
{
    QProcess process;
    process.start("desktop-file-validate", {path});
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return "desktop-file-validate did not run (scripts/install-deps.sh installs it): " + process.errorString();
    const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    if (process.exitCode() != 0 && said.isEmpty())
        return QString("desktop-file-validate ended with %1").arg(process.exitCode());
    return said;
}

} // namespace TestSupport
