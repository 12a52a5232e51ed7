// The release's run-time cache folders: pruning at a launcher's start and the
// uninstaller's removal of its own run time take away only run times of
// ours that nobody uses, and never follow a link or touch a folder that is
// not ours.
#include "platform/RuntimeFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// Repeats one character 32 times, so Id('a') is thirty-two a's; different characters give run
// times that differ in both folder name and expected mark.
std::string Id(char digit)
{
    return std::string(32, digit);
}

// Gives a test its own cache tree below a temporary folder, so that nothing done here reaches the
// real user's cache, and keeps the descriptors of the held locks until the test is over.
class RuntimeFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FWork.isValid());
        // Creates both cache levels at once. The modes are then set explicitly, because those
        // mkpath gives depend on the umask of whoever runs the tests.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(CacheRoot())));
        ::chmod(Path("cache/tarvelsoft").c_str(), 0700);
        ::chmod(CacheRoot().c_str(), 0700);
    }
    void TearDown() override
    {
        // Descriptors from Hold stay open up to this point, so a run time marked as in use remains
        // so through the whole test body.
        for (int fd : FHeld)
            ::close(fd);
    }

    std::string Path(const std::string& relative) const { return FWork.filePath(QString::fromStdString(relative)).toStdString(); }
    std::string CacheRoot() const { return Path("cache/tarvelsoft/runtime"); }
    std::string Folder(const std::string& identifier) const { return CacheRoot() + "/" + identifier; }

    // A run time as the launcher leaves it: a private folder with a program
    // and the completion mark naming it.
    static void MakeRuntime(const std::string& folder, const std::string& mark)
    {
        // One call creates the folder and its bin. The mode is then forced to 0700, so that a case
        // with a wider mode differs from a good run time in that alone.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/bin")));
        ::chmod(folder.c_str(), 0700);
        Write(folder + "/bin/Uninstall", "program");
        // The mark holds the identifier as its text; passing one that differs from the folder's
        // name makes a mismatched run time.
        Write(folder + "/" + Launcher::kCompleteMark, mark);
    }
    static void Write(const std::string& path, const std::string& content)
    {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content.data(), qint64(content.size()));
    }
    static bool Exists(const std::string& path)
    {
        // lstat looks at the link itself: a symbolic link counts as existing even when its target
        // is gone, so the target needs a check of its own.
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }
    // The in-use lock as a running program holds it (a descriptor of its own).
    int Hold(const std::string& folder)
    {
        const int fd = Launcher::HoldRuntimeInUse(folder);
        // Descriptors 0 to 2 are the standard streams, so a newly opened one is expected from 3
        // on.
        EXPECT_GE(fd, 3);
        FHeld.push_back(fd);
        return fd;
    }

    QTemporaryDir FWork;
    std::vector<int> FHeld;
};

// Builds all the folders side by side in one cache and prunes once, which also shows that a folder
// to be kept does not stop the removal of the others.
TEST_F(RuntimeFolders, PruningRemovesOnlyOurRunTimesThatNobodyUses)
{
    struct Case {
        const char* name;
        std::string identifier;
        std::function<void(const std::string& folder)> make;
        bool removed;
        bool needsRoot = false;
    };
    // The target has the same name and mark as the link, so that being a link is what sets this
    // case apart.
    const std::string elsewhere = Path("elsewhere/" + Id('d'));
    // The kept cases start as complete run times and differ from the removable one in a single
    // respect. The last two have names that are no identifiers and marks that do not fit, yet go
    // because they are leftovers of an unpack or a move.
    const Case cases[] = {
        {"an old run time of ours", Id('a'), [](const std::string& f) { MakeRuntime(f, Id('a')); }, true},
        {"an old run time a program runs from", Id('b'), [this](const std::string& f) {
             MakeRuntime(f, Id('b'));
             Hold(f);
         }, false},
        {"the run time being started", Id('c'), [](const std::string& f) { MakeRuntime(f, Id('c')); }, false},
        {"a link to a run time elsewhere", Id('d'), [&elsewhere](const std::string& f) {
             MakeRuntime(elsewhere, Id('d'));
             ASSERT_EQ(::symlink(elsewhere.c_str(), f.c_str()), 0);
         }, false},
        {"a folder without the mark", Id('e'), [](const std::string& f) {
             MakeRuntime(f, Id('e'));
             ::unlink((f + "/" + Launcher::kCompleteMark).c_str());
         }, false},
        {"a mark naming another run time", Id('f'), [](const std::string& f) { MakeRuntime(f, Id('a')); }, false},
        {"a mark that is a link", Id('1'), [this](const std::string& f) {
             MakeRuntime(f, Id('1'));
             // Read through the link, the mark would have the right content; the case must be
             // refused for the link itself.
             Write(Path("mark"), Id('1'));
             ::unlink((f + "/" + Launcher::kCompleteMark).c_str());
             ASSERT_EQ(::symlink(Path("mark").c_str(), (f + "/" + Launcher::kCompleteMark).c_str()), 0);
         }, false},
        {"a folder others may write to", Id('2'), [](const std::string& f) {
             MakeRuntime(f, Id('2'));
             ::chmod(f.c_str(), 0777);
         }, false},
        {"a name that is no identifier", "Documents", [](const std::string& f) { MakeRuntime(f, "Documents"); }, false},
        {"a folder of another user", Id('3'), [](const std::string& f) {
             MakeRuntime(f, Id('3'));
             // Giving a folder away needs root, hence the needsRoot flag at the end of this case.
             ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
         }, false, true},
        {"a killed unpack", ".partial-x1y2z3", [](const std::string& f) { MakeRuntime(f, ""); }, true},
        {"a run time moved aside", ".aside-x1y2z3", [](const std::string& f) { MakeRuntime(f, Id('9')); }, true},
    };
    for (const Case& c : cases)
        if (!c.needsRoot || ::geteuid() == 0)
            c.make(Folder(c.identifier));

    // Id('c') is as complete and unused as Id('a'); naming it here is what spares it.
    Launcher::PruneRuntimes(CacheRoot(), Id('c'));

    for (const Case& c : cases) {
        // Must match the condition in the loop that made the folders, or a folder that was not
        // created would be reported as wrongly removed.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Exists(Folder(c.identifier)), !c.removed);
        if (!c.removed) {
            // A surviving folder name is not enough: the program inside must be there too. For the
            // link this path leads through to the target.
            EXPECT_TRUE(Exists(Folder(c.identifier) + "/bin/Uninstall"));
        }
    }
    EXPECT_TRUE(Exists(elsewhere + "/bin/Uninstall"));
    EXPECT_TRUE(Exists(Path("mark")));
}

TEST_F(RuntimeFolders, TheUninstallerRemovesItsRunTimeAndTheEmptiedCache)
{
    MakeRuntime(Folder(Id('a')), Id('a'));
    const int lock = Hold(Folder(Id('a')));

    // Gets the descriptor alone, no path. The caller's own hold does not count as use by somebody
    // else, so removal succeeds.
    EXPECT_TRUE(Launcher::RemoveOwnRuntimeIfUnused(lock));
    EXPECT_FALSE(Exists(Folder(Id('a'))));
    EXPECT_FALSE(Exists(CacheRoot()));
    EXPECT_FALSE(Exists(Path("cache/tarvelsoft")));
    // Clearing up stops at the parent of our own cache: that folder stays although it is now
    // empty.
    EXPECT_TRUE(Exists(Path("cache")));
}

TEST_F(RuntimeFolders, TheUninstallerLeavesWhatElseIsInTheCache)
{
    MakeRuntime(Folder(Id('a')), Id('a'));
    MakeRuntime(Folder(Id('b')), Id('b'));
    Write(Path("cache/tarvelsoft/other"), "x");
    const int lock = Hold(Folder(Id('a')));

    EXPECT_TRUE(Launcher::RemoveOwnRuntimeIfUnused(lock));
    EXPECT_FALSE(Exists(Folder(Id('a'))));
    // The other run time keeps the runtime folder from being empty, and the foreign file does the
    // same one level higher.
    EXPECT_TRUE(Exists(Folder(Id('b')) + "/bin/Uninstall"));
    EXPECT_TRUE(Exists(Path("cache/tarvelsoft/other")));
}

TEST_F(RuntimeFolders, TheUninstallerKeepsARunTimeInUseOrNotOurs)
{
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> change;
        bool needsRoot = false;
    } cases[] = {
        {"another program runs from it", [this](const std::string& f) { Hold(f); }},
        {"its mark is gone", [](const std::string& f) { ::unlink((f + "/" + Launcher::kCompleteMark).c_str()); }},
        {"others may write to it", [](const std::string& f) { ::chmod(f.c_str(), 0777); }},
        {"it belongs to another user", [](const std::string& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); }, true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        SCOPED_TRACE(c.name);
        const std::string folder = Folder(Id('a'));
        MakeRuntime(folder, Id('a'));
        const int lock = Hold(folder);
        c.change(folder);

        EXPECT_FALSE(Launcher::RemoveOwnRuntimeIfUnused(lock));
        EXPECT_TRUE(Exists(folder + "/bin/Uninstall"));
        ::chown(folder.c_str(), ::geteuid(), ::getegid());
        ::chmod(folder.c_str(), 0700);
        // The next round needs a fresh folder of the same name: the locks taken so far stay open
        // until TearDown and would make this one look in use.
        QDir(QString::fromStdString(folder)).removeRecursively();
    }
}

// A lock whose folder is not in a run-time cache, such as one a link led to.
TEST_F(RuntimeFolders, TheUninstallerRemovesNothingOutsideARunTimeCache)
{
    // A complete run time with a fitting mark, held like the others; where it lies is the one
    // thing wrong with it.
    const std::string outside = Path("Documents/" + Id('a'));
    MakeRuntime(outside, Id('a'));
    const int lock = Hold(outside);

    EXPECT_FALSE(Launcher::RemoveOwnRuntimeIfUnused(lock));
    EXPECT_TRUE(Exists(outside + "/bin/Uninstall"));
}

TEST_F(RuntimeFolders, TheCacheLockIsExclusive)
{
    const Launcher::CacheLock first(CacheRoot(), true);
    ASSERT_TRUE(first.Held());
    // Passing false makes the second attempt give up at once. Waiting would not end, as this same
    // thread holds the first lock until the test returns.
    EXPECT_FALSE(Launcher::CacheLock(CacheRoot(), false).Held());
}

// An uninstaller removed the emptied cache while a start waited for its lock:
// the start must not believe it holds a lock on a file no longer there.
TEST_F(RuntimeFolders, ACacheLockRemovedWhileWaitedForIsNotHeld)
{
    // Kept behind a pointer so that it can be released in the middle of the test.
    auto first = std::make_unique<Launcher::CacheLock>(CacheRoot(), true);
    ASSERT_TRUE(first->Held());
    // Starts as true, so the test passes only if the waiter really stored false.
    bool secondHeld = true;
    std::thread waiter([&] { secondHeld = Launcher::CacheLock(CacheRoot(), true).Held(); });
    // Gives the waiter time to open the lock file and block on it; the case needs that to happen
    // before the file is unlinked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::unlink((CacheRoot() + "/" + Launcher::kCacheLock).c_str());
    ::rmdir(CacheRoot().c_str());
    // Released after the file and folder are gone, so the waiter obtains its lock on a file that
    // no longer has a name.
    first.reset();
    // Joining first makes it sound to read secondHeld, which the other thread writes.
    waiter.join();
    EXPECT_FALSE(secondHeld);
}

} // namespace
