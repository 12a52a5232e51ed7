// Nothing Setup installs may look for libraries in a folder named at build
// time: on a player's machine such a folder (under /tmp, say) can be made by
// anyone, who could then plant a library the game loads. Every program and
// library Setup carries, the game package unpacked and the uninstaller, may
// only name folders relative to its own ($ORIGIN).
#include "platform/Resources.h"
#include "setup/InstallerConfig.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A RUNPATH entry that stays inside the program's own folder tree.
bool RelativeToOrigin(const QString& entry)
{
    for (const QString& origin : {QStringLiteral("$ORIGIN"), QStringLiteral("${ORIGIN}")}) {
        if (entry == origin || (entry.startsWith(origin + QLatin1Char('/'))))
            return true;
    }
    return false;
}

bool IsElf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("\x7f" "ELF");
}

// The RUNPATH and RPATH entries of an ELF file, as readelf reports them.
QStringList SearchPathEntries(const QString& path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("--wide"), path});
    EXPECT_TRUE(readelf.waitForFinished()) << qPrintable(path);
    const QString output = QString::fromUtf8(readelf.readAllStandardOutput());
    static const QRegularExpression line(QStringLiteral(R"(\((?:RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\])"));
    QStringList entries;
    for (auto it = line.globalMatch(output); it.hasNext();)
        entries << it.next().captured(1).split(QLatin1Char(':'));
    return entries;
}

TEST(PackedRunpaths, OnlyEntriesRelativeToTheProgramsOwnFolderPass)
{
    struct Case {
        const char* entry;
        bool allowed;
    } cases[] = {
        {"$ORIGIN", true},
        {"$ORIGIN/lib", true},
        {"${ORIGIN}/../../lib", true},
        {"/tmp/build/bin", false},   // the fault: a build folder
        {"/usr/lib/x86_64-linux-gnu", false},
        {"lib", false},              // relative to the working folder
        {"", false},                 // an empty entry is the working folder
        {"$ORIGINAL", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeToOrigin(QString::fromUtf8(c.entry)), c.allowed) << c.entry;
}

TEST(PackedRunpaths, EveryElfFileSetupCarriesNamesOnlyItsOwnFolders)
{
    const QString setup = QStringLiteral(TAV_BIN_DIR "/Setup");
    const Platform::ResourceFile resources(setup);
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString package = work.filePath(QStringLiteral("package.zip"));
    const QString uninstaller = work.filePath(QStringLiteral("Uninstall"));
    ASSERT_TRUE(resources.saveToFile(Setup::PayloadResource, package));
    ASSERT_TRUE(resources.saveToFile(Setup::UninstallerResource, uninstaller));
    const QString unpacked = work.filePath(QStringLiteral("unpacked"));
    ASSERT_TRUE(QDir().mkpath(unpacked));
    ASSERT_EQ(QProcess::execute(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), package, QStringLiteral("-C"), unpacked}), 0);

    QStringList elfFiles{setup, uninstaller};
    for (QDirIterator it(unpacked, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        if (IsElf(path))
            elfFiles << path;
    }
    // The game and its audio library at least, or the check checked nothing.
    ASSERT_GE(elfFiles.size(), 4) << qPrintable(elfFiles.join(QLatin1Char('\n')));
    for (const QString& path : elfFiles) {
        for (const QString& entry : SearchPathEntries(path))
            EXPECT_TRUE(RelativeToOrigin(entry)) << qPrintable(path) << " searches " << qPrintable(entry);
    }
}

} // namespace
