// The release launcher: unpacks the run time it carries into a cache it can
// trust, and only into that; starts the program from there with the file the
// user ran named; refuses a damaged run time and a missing system library.
//
// The fixture is a launched file like a release's, whose run time is a small
// shell script (bin/probe) and a data file, packed with the project's own
// packer and the zstd tool.
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// One value in three roles: packed as RUNTIME_ID, expected as the name of the cache folder, and
// expected as the exact content of the .complete mark, without a newline.
const char* const kIdentifier = "0123456789abcdef0123456789abcdef";

// ExpectProbeRan matches these lines word for word, so change both together. The lock line strips
// the link target down to its last path part, then tries a non-blocking exclusive lock on it. That
// attempt has to fail, which shows that the descriptor handed over still holds a lock. Exit code 7
// tells the probe's own end from the launcher's 1 and 127.
const QByteArray kProbe = R"PROBE(#!/bin/sh
echo "args:$*"
echo "file:$TAV_LAUNCHER_FILE"
cmp -s "/proc/self/fd/$TAV_LAUNCHER_FD" "$TAV_LAUNCHER_FILE" && echo "descriptor reads the file"
lock="$(readlink "/proc/self/fd/$TAV_LAUNCHER_RUNTIME_LOCK")"
[ "${lock##*/}" = .in-use ] && ! flock -n -x "$lock" true && echo "holds the run time in use"
exit 7
)PROBE";

struct Outcome {
    // Stays -1 when the process did not exit normally, which no test expects.
    int exitCode = -1;
    QString out;
    QString err;
};

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FWork.isValid());
        for (const char* folder : {"cache", "tmp", "home", "parts/runtime/bin", "parts/runtime/lib"})
            ASSERT_TRUE(QDir().mkpath(FWork.filePath(QLatin1String(folder))));
        TestSupport::WriteFile(Part("runtime/bin/probe"), kProbe);
        QFile::setPermissions(Part("runtime/bin/probe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        TestSupport::WriteFile(Part("runtime/lib/data.txt"), QByteArray(100000, 'd'));
        // zstd writes each .zst beside its source and keeps the source, so Pack embeds the
        // compressed files while ExpectRuntimeWhole hashes the originals. --check puts a checksum
        // in each frame, by which altered content can be noticed on unpacking.
        ASSERT_EQ(QProcess::execute(QStringLiteral("zstd"), {QStringLiteral("-q"), QStringLiteral("--check"),
                                                             QStringLiteral("-r"), Part("runtime")}),
                  0);
        // The path is relative to the root of the run time, so it lacks the "runtime/" prefix that
        // the packed names carry in Pack.
        TestSupport::WriteFile(Part("program"), "bin/probe\n");
        TestSupport::WriteFile(Part("id"), kIdentifier);
        Pack(Launched(), "libc.so.6\n");
    }

    QString Part(const char* name) const { return FWork.filePath(QStringLiteral("parts/") + QLatin1String(name)); }
    QString Launched() const { return FWork.filePath(QStringLiteral("home/Setup")); }
    QString CacheRoot() const { return FWork.filePath(QStringLiteral("cache/tarvelsoft/runtime")); }
    // Holds only for a Start with the default cache home. A test that passes another one has to
    // build the expected path itself.
    QString Runtime() const { return CacheRoot() + QLatin1Char('/') + QLatin1String(kIdentifier); }

    // The output comes first, then the bare launcher, then name=file pairs. A second call with the
    // same output replaces the file SetUp made. A failed assertion here leaves only this helper,
    // not the test that called it.
    void Pack(const QString& output, const QByteArray& systemLibraries)
    {
        TestSupport::WriteFile(Part("system"), systemLibraries);
        const QStringList arguments{output, QStringLiteral(TAV_LAUNCHER),
                                    QStringLiteral("RUNTIME_PROGRAM=") + Part("program"),
                                    QStringLiteral("RUNTIME_ID=") + Part("id"),
                                    QStringLiteral("RUNTIME_SYSTEM_LIBRARIES=") + Part("system"),
                                    QStringLiteral("runtime/bin/probe=") + Part("runtime/bin/probe.zst"),
                                    QStringLiteral("runtime/lib/data.txt=") + Part("runtime/lib/data.txt.zst"),
                                    QStringLiteral("LOCALIZATIONS=") + Part("id")};
        ASSERT_EQ(QProcess::execute(QStringLiteral(TAV_TOOLS_DIR "/tav_rcembed"), arguments), 0);
    }

    // An empty cacheHome means the fixture's own cache folder. HOME and TMPDIR point into the work
    // folder too, so a start neither finds nor leaves anything in the real user's folders.
    Outcome Start(const QString& cacheHome = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), FWork.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome.isEmpty() ? FWork.filePath(QStringLiteral("cache")) : cacheHome);
        environment.insert(QStringLiteral("TMPDIR"), FWork.filePath(QStringLiteral("tmp")));
        // The child gets no X11 or Wayland display, whatever desktop the tests run on.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process.setProcessEnvironment(environment);
        // The second argument holds a blank and is passed without a shell; the probe joins its
        // arguments with blanks, giving "args:--silent two words".
        process.start(Launched(), {QStringLiteral("--silent"), QStringLiteral("two words")});
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(process.waitForFinished(30000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    void ExpectProbeRan(const Outcome& run) const
    {
        EXPECT_EQ(run.exitCode, 7) << qPrintable(run.err);
        EXPECT_TRUE(run.out.contains(QStringLiteral("args:--silent two words"))) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains(QStringLiteral("file:") + Launched())) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains(QStringLiteral("descriptor reads the file"))) << qPrintable(run.out);
        EXPECT_TRUE(run.out.contains(QStringLiteral("holds the run time in use"))) << qPrintable(run.out);
    }

    // Takes the folder as a parameter because the run time may also land under TMPDIR. The empty
    // first part in the list below stands for the folder itself.
    void ExpectRuntimeWhole(const QString& folder) const
    {
        EXPECT_EQ(TestSupport::FileHash(folder + QStringLiteral("/bin/probe")), TestSupport::FileHash(Part("runtime/bin/probe")));
        EXPECT_EQ(TestSupport::FileHash(folder + QStringLiteral("/lib/data.txt")), TestSupport::FileHash(Part("runtime/lib/data.txt")));
        // Every part this user's own, closed to others, and no link.
        for (const char* part : {"", "/bin", "/lib", "/bin/probe", "/lib/data.txt", "/.complete"}) {
            // lstat looks at the entry itself; stat would follow a link and report its target, so
            // S_ISLNK could never be true.
            struct stat info {};
            ASSERT_EQ(::lstat(QFile::encodeName(folder + QLatin1String(part)).constData(), &info), 0) << part;
            EXPECT_FALSE(S_ISLNK(info.st_mode)) << part;
            EXPECT_EQ(info.st_uid, ::geteuid()) << part;
            // The mask keeps the group and other bits: 0700 & 077 is 0 and passes, 0644 & 077 is
            // 044 and fails.
            EXPECT_EQ(info.st_mode & 077, 0u) << part;
        }
        QFile mark(folder + QStringLiteral("/.complete"));
        ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
        EXPECT_EQ(mark.readAll(), QByteArray(kIdentifier));
        // Nothing half-done or moved aside is left beside it.
        EXPECT_EQ(QDir(QFileInfo(folder).path()).entryList({QStringLiteral(".partial-*"), QStringLiteral(".aside-*")},
                                                           QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }

    // googletest builds a new fixture for each test, so each one begins with an empty cache, and
    // the folder is deleted with the fixture.
    QTemporaryDir FWork;
};

TEST_F(Launcher, FirstStartUnpacksTheRunTimeAndRunsTheProgramAsTheFileTheUserRan)
{
    ExpectProbeRan(Start());
    ExpectRuntimeWhole(Runtime());
}

TEST_F(Launcher, LaterStartsUseTheCacheAsItIs)
{
    // An unchanged inode number shows that the second start ran the very file the first one
    // unpacked, not a fresh copy with equal content.
    const auto inode = [this] {
        struct stat info {};
        ::stat(QFile::encodeName(Runtime() + QStringLiteral("/bin/probe")).constData(), &info);
        return info.st_ino;
    };
    ExpectProbeRan(Start());
    const ino_t unpacked = inode();
    ExpectProbeRan(Start());
    EXPECT_EQ(inode(), unpacked);
}

// A cache that a killed unpack, a full disk or someone else left behind is
// never used: the launcher moves it aside and unpacks the run time anew.
TEST_F(Launcher, AnyCacheThatIsNotWholeAndOursIsReplaced)
{
    struct Case {
        const char* name;
        // Gets the path of a whole, freshly unpacked run time and spoils it in one way.
        std::function<void(const QString& runtime)> damage;
        bool needsRoot = false;
    } cases[] = {
        {"no completion mark (a killed unpack)", [](const QString& r) { QFile::remove(r + "/.complete"); }},
        {"a file cut short", [](const QString& r) { ::truncate(QFile::encodeName(r + "/lib/data.txt").constData(), 10); }},
        {"a file anyone may write", [](const QString& r) { ::chmod(QFile::encodeName(r + "/bin/probe").constData(), 0777); }},
        {"a folder anyone may write", [](const QString& r) { ::chmod(QFile::encodeName(r + "/lib").constData(), 0777); }},
        {"a program swapped for a link", [](const QString& r) {
             QFile::remove(r + "/bin/probe");
             // /bin/true prints nothing and exits with 0, so following this link would fail the
             // check for exit code 7.
             QFile::link(QStringLiteral("/bin/true"), r + "/bin/probe");
         }},
        {"a file of another user", [](const QString& r) {
             [[maybe_unused]] int ignored = ::chown(QFile::encodeName(r + "/bin/probe").constData(), 65534, 65534);
         }, true},
        {"a run time folder of another user", [](const QString& r) {
             [[maybe_unused]] int ignored = ::chown(QFile::encodeName(r).constData(), 65534, 65534);
         }, true},
        {"the run time folder a link to another", [this](const QString& r) {
             QDir(r).removeRecursively();
             QDir().mkpath(FWork.filePath(QStringLiteral("elsewhere")));
             // The link takes the place of the whole folder. If it survived the next start, the
             // lstat of the folder in ExpectRuntimeWhole would see it.
             QFile::link(FWork.filePath(QStringLiteral("elsewhere")), r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only root may give a file to another user, so these cases are passed over for ordinary
        // users.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        // Each case begins without a cache, so that damage from one cannot carry over to the next.
        QDir(CacheRoot()).removeRecursively();
        ExpectProbeRan(Start());
        ::chmod(QFile::encodeName(Runtime() + "/lib/data.txt").constData(), 0700);
        // The chmod before this gives the owner write access, which truncate needs, and keeps
        // group and others out, so it adds no damage of its own.
        c.damage(Runtime());
        ExpectProbeRan(Start());
        ExpectRuntimeWhole(Runtime());
    }
}

TEST_F(Launcher, LeftoversOfKilledUnpacksAreRemoved)
{
    ASSERT_TRUE(QDir().mkpath(CacheRoot() + QStringLiteral("/.partial-abcdef/bin")));
    TestSupport::WriteFile(CacheRoot() + QStringLiteral("/.partial-abcdef/bin/probe"), "half");
    ExpectProbeRan(Start());
    // This also looks for .partial-* entries beside the run time, so the planted folder has to be
    // gone.
    ExpectRuntimeWhole(Runtime());
}

// Run times of earlier releases that nobody uses go at the next start; a
// link in their place is no run time of ours.
TEST_F(Launcher, RunTimesOfOtherReleasesArePrunedAtStart)
{
    ExpectProbeRan(Start());
    const QString old = CacheRoot() + QStringLiteral("/00000000000000000000000000000000");
    const QString linked = CacheRoot() + QStringLiteral("/11111111111111111111111111111111");
    // Renaming a really unpacked run time gives a believable older one, and leaves Runtime()
    // missing, so the next start has to unpack again. Start waits for the probe to end, so the old
    // one is no longer in use.
    ASSERT_TRUE(QDir().rename(Runtime(), old));
    ASSERT_TRUE(QFile::link(FWork.filePath(QStringLiteral("parts")), linked));
    // The link's target gets a mark that matches the link's name, so a wrong mark cannot be what
    // spares it.
    TestSupport::WriteFile(Part(".complete"), "11111111111111111111111111111111");
    TestSupport::WriteFile(old + QStringLiteral("/.complete.new"), "00000000000000000000000000000000");
    ::chmod(QFile::encodeName(old + QStringLiteral("/.complete")).constData(), 0600);
    // The unpacked mark still names kIdentifier and has to match the new folder name. The remove
    // comes first because QFile::rename does not overwrite an existing file.
    ASSERT_TRUE(QFile::remove(old + QStringLiteral("/.complete")));
    ASSERT_TRUE(QFile::rename(old + QStringLiteral("/.complete.new"), old + QStringLiteral("/.complete")));

    ExpectProbeRan(Start());
    ExpectRuntimeWhole(Runtime());
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    // Pruning must not reach through the link and delete what it points to.
    EXPECT_TRUE(QFileInfo::exists(Part("runtime/bin/probe")));
}

TEST_F(Launcher, StartsAtTheSameTimeShareOneUnpack)
{
    // Held by pointer because a QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < 4; ++i) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), FWork.filePath(QStringLiteral("cache")));
        process->setProcessEnvironment(environment);
        // All four are started before the first wait, so that they can overlap. They get no
        // arguments, so only the exit code is checked, not the probe's args line.
        process->start(Launched(), {});
        processes.push_back(std::move(process));
    }
    for (auto& process : processes) {
        ASSERT_TRUE(process->waitForFinished(30000));
        EXPECT_EQ(process->exitCode(), 7) << process->readAllStandardError().constData();
    }
    ExpectRuntimeWhole(Runtime());
}

// A cache folder that others may change is no place for programs.
TEST_F(Launcher, ACacheFolderOthersMayWriteIsPassedOverForAPrivateTemporaryOne)
{
    const QString shared = FWork.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // Set explicitly because the umask limits the mode mkpath gives, but not chmod.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ExpectProbeRan(Start(shared));
    EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/tarvelsoft")));
    // For user id 1000 this is tmp/tarvelsoft-1000/runtime/ followed by kIdentifier.
    ExpectRuntimeWhole(FWork.filePath(QStringLiteral("tmp/tarvelsoft-%1/runtime/%2")).arg(::geteuid()).arg(QLatin1String(kIdentifier)));
}

TEST_F(Launcher, ADamagedRunTimeIsRefusedAndNothingIsLeftInTheCache)
{
    QFile compressed(Part("runtime/lib/data.txt.zst"));
    ASSERT_TRUE(compressed.open(QIODevice::ReadOnly));
    const QByteArray frame = compressed.readAll();
    QFile file(Launched());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The packed file holds the compressed frame byte for byte, so searching for it gives its
    // offset; -1 would mean it is not there.
    const qsizetype at = file.readAll().indexOf(frame);
    ASSERT_GT(at, 0);
    // readAll left the position at the end, hence the seek. The write replaces eight bytes in the
    // middle of the frame.
    file.seek(at + frame.size() / 2);
    file.write(QByteArray(8, '\x55'));
    // Closing writes out the buffered bytes, and Linux refuses to execute a file that is still
    // open for writing.
    file.close();

    const Outcome run = Start();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("cannot start"))) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains(QStringLiteral("args:")));
    // No start came before in this test, so a folder here could only come from the damaged unpack.
    EXPECT_FALSE(QFileInfo::exists(Runtime()));
    EXPECT_EQ(QDir(CacheRoot()).entryList({QStringLiteral(".partial-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST_F(Launcher, AMissingSystemLibraryStopsTheStartAndIsNamed)
{
    Pack(Launched(), "libc.so.6\nlibtav-not-on-any-desktop.so.9\n");
    const Outcome run = Start();
    EXPECT_EQ(run.exitCode, 127);
    EXPECT_TRUE(run.err.contains(QStringLiteral("libtav-not-on-any-desktop.so.9"))) << qPrintable(run.err);
    // Only the library that is missing may be named, not the one that was found.
    EXPECT_FALSE(run.err.contains(QStringLiteral("libc.so.6"))) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains(QStringLiteral("args:")));
}

} // namespace
