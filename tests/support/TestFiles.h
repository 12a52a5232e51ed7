#pragma once
// Files and folders as the installer tests look at them.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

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
