/*
 * Exercises the code that deletes folders: the check for protected folders, the recursive
 * deletion, and the making and clearing of per-process work folders. The tests build real trees
 * below the hermetic root, the home folder and the machine prefix, call the function, then look at
 * what is left on disk. The deletion tests also lay out neighbours that must survive, such as the
 * target of a link. Tests share the home and temporary folders, so some of them undo what they
 * changed. Cases that need an immutable file are skipped where none can be made.
 */
#include "util/Tav.Files.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using TestSupport::HermeticRoot;
using TestSupport::WriteFile;

namespace {

// Checks the guard against a table of paths. The links are made first because a path is judged by
// where it leads, not by how it is spelled: home-link leads to the home folder and is protected,
// while plain-link leads to an ordinary folder and is free.
TEST(DeletionGuard, ProtectsTheUsersAndTheSystemsFolders)
{
    const QString home = Platform::HomeFolder();
    const QString machine = Platform::MachinePrefix();
    // With an empty prefix the paths built from it, such as machine + "/etc/ssh", would name the
    // real system's folders, so the test stops before it creates anything.
    ASSERT_FALSE(machine.isEmpty());
    QDir().mkpath(home + "/games/link-target");
    QFile::link(home, home + "/games/home-link");
    QFile::link(home + "/games/link-target", home + "/games/plain-link");
    QDir().mkpath(machine + "/etc/ssh");
    QFile::link(machine + "/etc", home + "/games/etc-link");

    // Each pair holds a path and whether it must be protected. Protection of a folder does not
    // simply pass to what is below it: Documents is protected but Documents/thesis is not, whereas
    // .ssh and .ssh/old-keys both are. Spelling must not matter either, so /usr/, /usr/../usr and
    // /usr give the same answer. The empty path counts as unprotected here; DeleteFolder turns it
    // down as invalid instead.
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
        {"/usr/share/doc", true},
        {"/usr/local/games/Reactorium", true},
        {"/var/lib/dpkg", true},
        {"/srv/games", true},
        {"/root/Games", true},
        {"/home", true},
        {"/home/someone-else", true},
        {"/home/someone-else/Games/Reactorium", true},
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
        {machine + "/etc/ssh", true},
        {machine + "/home/bob", true},
        {machine + "/home/bob/Games", true},
        {home + "/.ssh", true},
        {home + "/.ssh/old-keys", true},
        {home + "/.gnupg", true},
        {home + "/.config", true},
        {home + "/Documents", true},
        {home + "/Downloads", true},
        {home + "/games/etc-link", true},
        {home + "/games/etc-link/not-yet-made", true}, // would be made in <machine>/etc
        {HermeticRoot(), true}, // holds $HOME
        {home + "/games/home-link", true}, // leads to $HOME
        {machine + "/opt/Tarvel Software/Reactorium 1986", false},
        {"/opt/Tarvel Software/Reactorium 1986", false},
        {Platform::UserDataHome() + "/Tarvel Software/Reactorium 1986", false},
        {Platform::UserDataHome() + "/Tarvel Software", false},
        {home + "/games", false},
        {home + "/games/plain-link", false},
        {home + "/Documents/thesis", false}, // not the guard's: no manifest makes it ours
        {home + "/.config/Tarvel Software", false},
        {Platform::PrivateTempFolder() + "/tarvelsoft-installer-1-abcdef", false},
        {"/opt/Games", false},
        {"", false},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(IsProtectedFolder(path), expected) << path.toStdString();
}

// Localized folder names come from user-dirs.dirs, so the guard has to read that file rather than
// rely on English names. As with Documents, a folder one level below, here Dokumente/Spiel, stays
// free.
TEST(DeletionGuard, UserDirsFoldersAreProtected)
{
    const QString file = Platform::UserConfigHome() + "/user-dirs.dirs";
    // Creates the file along with its parent folder, since QFile::open does not create missing
    // folders.
    WriteFile(file);
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    // Closing flushes the buffered text, so the guard reads complete lines from the disk.
    out.close();
    EXPECT_TRUE(IsProtectedFolder(Platform::HomeFolder() + "/Dokumente"));
    EXPECT_TRUE(IsProtectedFolder(Platform::HomeFolder() + "/Schreibtisch"));
    EXPECT_FALSE(IsProtectedFolder(Platform::HomeFolder() + "/Dokumente/Spiel"));
    // Later tests use the same configuration folder and would otherwise still see these folder
    // names.
    QFile::remove(file);
}

// A temporary folder may lie inside a system tree such as /var. With TMPDIR set to it, a work
// folder inside must be deletable, while the temporary folder itself and its neighbour /var/lib
// stay protected.
TEST(DeletionGuard, AWorkFolderInATemporaryFolderBelowTheSystemsIsStillFree)
{
    const QString temp = Platform::MachinePrefix() + "/var/tmp";
    QDir().mkpath(temp);
    TestSupport::ScopedEnvironment environment;
    environment.set("TMPDIR", QFile::encodeName(temp));
    EXPECT_FALSE(IsProtectedFolder(temp + "/tarvelsoft-installer-1-abcdef"));
    EXPECT_TRUE(IsProtectedFolder(temp));
    EXPECT_TRUE(IsProtectedFolder(Platform::MachinePrefix() + "/var/lib"));
}

TEST(DeleteFolder, RemovesEverythingItCanDepthFirst)
{
    const QString root = HermeticRoot() + "/delete-me";
    const QString outside = HermeticRoot() + "/keep-me";
    WriteFile(root + "/Reactorium");
    WriteFile(root + "/Assets/Audio/a.mp3");
    WriteFile(root + "/Assets/Video/cameras/c1.mp4");
    // The folder gets mode 0500 below. Removing an entry needs write permission on the folder that
    // holds it, so for an ordinary user DeleteFolder must first make this folder writable. Root is
    // not held back by the mode.
    WriteFile(root + "/read-only/inner.txt");
    WriteFile(outside + "/precious.txt");
    ::chmod(QFile::encodeName(root + "/read-only").constData(), 0500);
    ::chmod(QFile::encodeName(root + "/Reactorium").constData(), 0400);
    // One link to a folder and one to a file, both leading out of the tree. The links themselves
    // must go, since root could not be removed otherwise, but their targets must stay.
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
    WriteFile(root + "/in-use/locked.bin");
    WriteFile(root + "/in-use/free.bin");
    WriteFile(root + "/other/free.bin");
    // Immutability is used instead of permissions because it also stops root, so the test means
    // the same for either kind of user.
    if (!TestSupport::SetImmutable(root + "/in-use/locked.bin", true))
        GTEST_SKIP() << "no way to make an undeletable file here";

    EXPECT_NO_THROW(DeleteFolder(root));
    EXPECT_TRUE(QFileInfo::exists(root + "/in-use/locked.bin"));
    // One entry that cannot be removed must not end the walk: its sibling and the separate folder
    // other still go. Only the chain of folders above the locked file remains.
    EXPECT_FALSE(QFileInfo::exists(root + "/in-use/free.bin"));
    EXPECT_FALSE(QFileInfo::exists(root + "/other"));
    EXPECT_TRUE(QFileInfo::exists(root)) << "a folder that still holds something stays";
    // Clears the flag again so that a later cleanup can remove the file.
    TestSupport::SetImmutable(root + "/in-use/locked.bin", false);
}

// Two kinds of refusal are told apart by their message: a path that is no existing absolute
// folder, and an existing folder that is protected. The message is checked because both raise
// EFolderError.
TEST(DeleteFolder, RaisesForInvalidAndProtectedPaths)
{
    WriteFile(HermeticRoot() + "/a-file");
    // In order: empty, relative, absent, and a file where a folder is expected.
    const QString invalid[] = {"", "relative/folder", HermeticRoot() + "/missing", HermeticRoot() + "/a-file"};
    for (const QString& path : invalid) {
        try {
            DeleteFolder(path);
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const EFolderError& error) {
            EXPECT_NE(std::string(error.what()).find("Invalid folder path"), std::string::npos) << error.what();
        }
    }
    WriteFile(Platform::HomeFolder() + "/keep.txt");
    for (const QString& path : {Platform::HomeFolder(), Platform::UserDataHome(), Platform::ProgramFilesFolder()}) {
        // The folder must exist, or the call could fail as an invalid path and the guard would not
        // be tested.
        QDir().mkpath(path);
        try {
            DeleteFolder(path);
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const EFolderError& error) {
            EXPECT_NE(std::string(error.what()).find("protected folder"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    }
    // Shows that the refusal came before any content was deleted, not just before the folder
    // itself went.
    EXPECT_TRUE(QFileInfo::exists(Platform::HomeFolder() + "/keep.txt"));
}

// The second argument names an entry to keep until the rest is gone. An interrupted or partial
// deletion thus leaves the manifest in place, and a repeated call can finish the work.
TEST(DeleteFolder, TheLastEntryGoesOnlyOnceEverythingElseWent)
{
    const QString root = HermeticRoot() + "/with-manifest";
    WriteFile(root + "/Uninstall.manifest");
    WriteFile(root + "/Assets/a.mp3");
    WriteFile(root + "/b.bin");
    if (!TestSupport::SetImmutable(root + "/b.bin", true))
        GTEST_SKIP() << "no way to make an undeletable file here";
    // First pass: b.bin cannot go, so the manifest must stay, although Assets is deleted as usual.
    DeleteFolder(root, "Uninstall.manifest");
    TestSupport::SetImmutable(root + "/b.bin", false);
    EXPECT_TRUE(QFileInfo::exists(root + "/Uninstall.manifest")) << "something else stayed";
    EXPECT_FALSE(QFileInfo::exists(root + "/Assets"));

    // Second pass: with b.bin removable again nothing else stays behind, so the manifest goes too
    // and then the folder.
    DeleteFolder(root, "Uninstall.manifest");
    EXPECT_FALSE(QFileInfo::exists(root));
}

// A folder swapped for a link to another folder while its files are being
// deleted: the walk goes on in the folder it opened and never reaches through
// the link. A walk by path names would delete the other folder's files.
TEST(DeleteFolder, NeverFollowsALinkSwappedInDuringTheWalk)
{
    const QString root = HermeticRoot() + "/swapped";
    const QString outside = HermeticRoot() + "/swap-target";
    // Many files keep the deletion busy in sub long enough for the other thread to make the swap
    // while the walk is still inside.
    constexpr int count = 3000;
    for (int i = 0; i < count; ++i) {
        // Pads the number to four digits, so 7 gives /c0007. Both folders get the same names, so a
        // deletion by path through the link would hit real files in outside.
        const QString name = QString("/c%1").arg(i, 4, 10, QChar('0'));
        WriteFile(root + "/sub" + name);
        WriteFile(outside + name);
    }
    // Swapped as soon as the first file of sub is gone.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch is in place before the deletion starts, so the first removal cannot be missed.
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(root + "/sub").constData(), IN_DELETE), 0);
    std::atomic<bool> swapped = false;
    std::thread swapper([&] {
        char event[4096];
        // Blocks until the kernel reports a deleted file in sub; the content of the event does not
        // matter.
        if (::read(watch, event, sizeof event) <= 0)
            return;
        const QByteArray sub = QFile::encodeName(root + "/sub");
        // Moves the real folder aside and puts a link in its place. A descriptor already open on
        // the folder still refers to it under its new name, away.
        swapped = ::rename(sub.constData(), QFile::encodeName(root + "/away").constData()) == 0
            && ::symlink(QFile::encodeName(outside).constData(), sub.constData()) == 0;
    });
    DeleteFolder(root);
    // Waits for the swap to finish before its result is read and the watch is closed.
    swapper.join();
    ::close(watch);
    // Without a successful swap the checks below would pass without proving anything.
    ASSERT_TRUE(swapped);
    EXPECT_EQ(QDir(outside).entryList(QDir::Files).size(), count) << "files were deleted through the link";
    EXPECT_TRUE(QDir(outside).exists());
    // The swap can leave entries behind in root, so both trees are cleared here.
    QDir(root).removeRecursively();
    QDir(outside).removeRecursively();
}

// Covers both ends of a work folder's life. The name carries the process id, as in
// tav-work-4711-abcdef, and the cleanup weighs that id together with the folder's type, owner,
// lock and age. Each folder set up below differs in one of these points.
TEST(WorkFolders, AreFreshAndPrivateAndGoWhenTheirProcessIsGone)
{
    const QString temp = Platform::PrivateTempFolder();
    const QString mine = CreateWorkFolder("tav-work-");
    ASSERT_FALSE(mine.isEmpty());
    const QFileInfo info(mine);
    EXPECT_EQ(info.path(), temp);
    EXPECT_TRUE(info.fileName().startsWith(QString("tav-work-%1-").arg(::getpid())));
    struct stat mode {};
    ASSERT_EQ(::lstat(QFile::encodeName(mine).constData(), &mode), 0);
    // The mask drops the file type bits and keeps the permissions and special bits, so exactly rwx
    // for the owner is accepted.
    EXPECT_EQ(mode.st_mode & 07777, 0700u);
    EXPECT_NE(CreateWorkFolder("tav-work-"), mine);

    // A process that has ended, one that still runs (this one's parent).
    QProcess process;
    process.start("/bin/true");
    ASSERT_TRUE(process.waitForStarted());
    const qint64 ended = process.processId();
    // Waiting also reaps the child, so its id no longer belongs to a process, not even a zombie.
    ASSERT_TRUE(process.waitForFinished());
    const QString gone = QString("%1/tav-work-%2-aaaaaa").arg(temp).arg(ended);
    const QString alive = QString("%1/tav-work-%2-bbbbbb").arg(temp).arg(::getppid());
    WriteFile(gone + "/payload.zip");
    WriteFile(alive + "/payload.zip");
    // Named like a stale one, but a link and a file: left alone, as is where the link leads.
    WriteFile(HermeticRoot() + "/precious/keep.txt");
    QFile::link(HermeticRoot() + "/precious", QString("%1/tav-work-%2-cccccc").arg(temp).arg(ended));
    WriteFile(QString("%1/tav-work-%2-dddddd").arg(temp).arg(ended));
    // Another user's, in a temporary folder shared with them.
    const QString theirs = QString("%1/tav-work-%2-eeeeee").arg(temp).arg(ended);
    WriteFile(theirs + "/their.zip");
    // Only root can give a folder away. Without root the folder stays this user's own and is stale
    // like gone, which is why the last check expects it to survive exactly when root is true.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    }

    // Runs in another PID namespace: one that still holds its folder's lock,
    // and one long gone whose number happens to run here (init's).
    const QString held = QString("%1/tav-work-%2-ffffff").arg(temp).arg(ended);
    WriteFile(held + "/payload.zip");
    // The lock belongs to this open descriptor, so it must stay open until after the cleanup. It
    // marks the folder as in use even though the id in its name has ended.
    const int lock = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(lock, LOCK_SH), 0);
    const QString quiet = temp + "/tav-work-1-gggggg";
    WriteFile(quiet + "/payload.zip");
    // Set after the payload is written, because creating a file renews the folder's modification
    // time. Process 1 runs, yet this unlocked folder of two minutes ago must go, while the equally
    // unlocked but fresh folder of the parent process stays.
    const timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(quiet).constData(), twoMinutesAgo), 0);

    RemoveStaleWorkFolders("tav-work-");
    ::close(lock);
    EXPECT_TRUE(QFileInfo::exists(held + "/payload.zip"));
    EXPECT_FALSE(QFileInfo::exists(quiet));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(alive + "/payload.zip"));
    EXPECT_TRUE(QFileInfo::exists(mine));
    EXPECT_TRUE(QFileInfo::exists(HermeticRoot() + "/precious/keep.txt"));
    EXPECT_TRUE(QFileInfo(QString("%1/tav-work-%2-cccccc").arg(temp).arg(ended)).isSymLink());
    EXPECT_TRUE(QFileInfo(QString("%1/tav-work-%2-dddddd").arg(temp).arg(ended)).isFile());
    EXPECT_EQ(QFileInfo::exists(theirs + "/their.zip"), root);
}

} // namespace
