#include "util/Tav.Files.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>

using TestSupport::HermeticRoot;

namespace {

void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(DeletionGuard, ProtectsTheUsersAndTheSystemsFolders)
{
    const QString home = Platform::HomeFolder();
    const QString machine = Platform::MachinePrefix();
    ASSERT_FALSE(machine.isEmpty());
    QDir().mkpath(home + "/games/link-target");
    QFile::link(home, home + "/games/home-link");
    QFile::link(home + "/games/link-target", home + "/games/plain-link");

    const std::pair<QString, bool> cases[] = {
        {"/", true},
        {"/usr", true},
        {"/usr/", true},
        {"/usr/../usr", true},
        {"/etc", true},
        {"/opt", true},
        {"/var", true},
        {"/bin", true},
        {"/usr/local/share/applications", true},
        {"/home", true},
        {home, true},
        {home + "/", true},
        {home + "/.local", true},
        {Platform::UserDataHome(), true},
        {Platform::UserConfigHome(), true},
        {Platform::UserCacheHome(), true},
        {Platform::RuntimeFolder(), true},
        {Platform::PrivateTempFolder(), true},
        {Platform::UserDesktopFolder(), true},
        {Platform::UserApplicationsFolder(), true},
        {machine, true},
        {machine + "/opt", true},
        {machine + "/usr", true},
        {machine + "/var/lib/tarvelsoft", true},
        {HermeticRoot(), true}, // holds $HOME
        {home + "/games/home-link", true}, // leads to $HOME
        {machine + "/opt/Tarvel Software/Reactorium 1986", false},
        {"/opt/Tarvel Software/Reactorium 1986", false},
        {Platform::UserDataHome() + "/Tarvel Software/Reactorium 1986", false},
        {Platform::UserDataHome() + "/Tarvel Software", false},
        {home + "/games", false},
        {home + "/games/plain-link", false},
        {"/usr/local/games/Reactorium", false},
        {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(IsProtectedFolder(path), expected) << path.toStdString();
}

TEST(DeletionGuard, UserDirsFoldersAreProtected)
{
    const QString file = Platform::UserConfigHome() + "/user-dirs.dirs";
    touch(file);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    out.close();
    EXPECT_TRUE(IsProtectedFolder(Platform::HomeFolder() + "/Dokumente"));
    EXPECT_TRUE(IsProtectedFolder(Platform::HomeFolder() + "/Schreibtisch"));
    EXPECT_FALSE(IsProtectedFolder(Platform::HomeFolder() + "/Dokumente/Spiel"));
    QFile::remove(file);
}

TEST(DeleteFolder, RemovesEverythingItCanDepthFirst)
{
    const QString root = HermeticRoot() + "/delete-me";
    const QString outside = HermeticRoot() + "/keep-me";
    touch(root + "/Reactorium");
    touch(root + "/Assets/Audio/a.mp3");
    touch(root + "/Assets/Video/cameras/c1.mp4");
    touch(root + "/read-only/inner.txt");
    touch(outside + "/precious.txt");
    ::chmod(QFile::encodeName(root + "/read-only").constData(), 0500);
    ::chmod(QFile::encodeName(root + "/Reactorium").constData(), 0400);
    QFile::link(outside, root + "/Assets/link-to-outside");
    QFile::link(outside + "/precious.txt", root + "/file-link");

    DeleteFolder(root);
    EXPECT_FALSE(QFileInfo::exists(root));
    EXPECT_TRUE(QFileInfo::exists(outside + "/precious.txt")) << "a link was followed";
}

TEST(DeleteFolder, UndeletableEntriesStayWithoutAnError)
{
    // An immutable file cannot be removed, even by root.
    const QString root = HermeticRoot() + "/partly";
    touch(root + "/in-use/locked.bin");
    touch(root + "/in-use/free.bin");
    touch(root + "/other/free.bin");
    const QString chattr = QStandardPaths::findExecutable("chattr", {"/usr/bin", "/bin", "/sbin", "/usr/sbin"});
    if (chattr.isEmpty() || QProcess::execute(chattr, {"+i", root + "/in-use/locked.bin"}) != 0)
        GTEST_SKIP() << "no way to make an undeletable file here";

    EXPECT_NO_THROW(DeleteFolder(root));
    EXPECT_TRUE(QFileInfo::exists(root + "/in-use/locked.bin"));
    EXPECT_FALSE(QFileInfo::exists(root + "/in-use/free.bin"));
    EXPECT_FALSE(QFileInfo::exists(root + "/other"));
    EXPECT_TRUE(QFileInfo::exists(root)) << "a folder that still holds something stays";
    QProcess::execute(chattr, {"-i", root + "/in-use/locked.bin"});
}

TEST(DeleteFolder, RaisesForInvalidAndProtectedPaths)
{
    touch(HermeticRoot() + "/a-file");
    const QString invalid[] = {"", "relative/folder", HermeticRoot() + "/missing", HermeticRoot() + "/a-file"};
    for (const QString& path : invalid) {
        try {
            DeleteFolder(path);
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const EFolderError& error) {
            EXPECT_NE(std::string(error.what()).find("Invalid folder path"), std::string::npos) << error.what();
        }
    }
    touch(Platform::HomeFolder() + "/keep.txt");
    for (const QString& path : {Platform::HomeFolder(), Platform::UserDataHome(), Platform::ProgramFilesFolder()}) {
        QDir().mkpath(path);
        try {
            DeleteFolder(path);
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const EFolderError& error) {
            EXPECT_NE(std::string(error.what()).find("protected folder"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(Platform::HomeFolder() + "/keep.txt"));
}

} // namespace
