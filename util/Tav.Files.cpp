#include "util/Tav.Files.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <ctime>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- The guard ----

// Protected with everything in them.
const char* const kSystemTrees[] = {
    "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/proc", "/root", "/run",
    "/sbin", "/srv", "/sys", "/usr", "/var",
};
// Protected themselves: what is in them may be an install of ours.
const char* const kSystemFolders[] = {"/", "/lost+found", "/media", "/mnt", "/opt", "/snap", "/tmp"};
// The XDG user folders by their user-dirs.dirs key, and where they are when
// that file does not name them.
const struct {
    const char* key;
    const char* fallback;
} kUserDirs[] = {
    {"DESKTOP", "Desktop"}, {"DOCUMENTS", "Documents"}, {"DOWNLOAD", "Downloads"}, {"MUSIC", "Music"},
    {"PICTURES", "Pictures"}, {"VIDEOS", "Videos"}, {"TEMPLATES", "Templates"}, {"PUBLICSHARE", "Public"},
};

QString cleaned(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Whether path is folder or lies below it (both clean and absolute).
bool isAtOrBelow(const QString& path, const QString& folder)
{
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isStrictlyBelow(const QString& path, const QString& folder)
{
    return path != folder && isAtOrBelow(path, folder);
}

bool isAtOrBelowOneOf(const QString& path, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& folder) { return isAtOrBelow(path, folder); });
}

// Whether path is one of folders or holds one of them.
bool holdsOneOf(const QString& path, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&](const QString& folder) { return isAtOrBelow(folder, path); });
}

// The path with symbolic links resolved as far as it exists: a folder about
// to be made below a link lands where the link leads.
QString resolved(const QString& path)
{
    QString existing = path;
    QString rest;
    while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
        const QFileInfo info(existing);
        rest = QLatin1Char('/') + info.fileName() + rest;
        existing = info.path();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

QString passwdHome(uid_t uid)
{
    const passwd* entry = ::getpwuid(uid);
    return entry && entry->pw_dir ? QDir::cleanPath(QFile::decodeName(entry->pw_dir)) : QString();
}

// The folders the guard keeps, in one form: as written, or with links resolved.
struct GuardedFolders {
    QStringList trees;      // with everything in them
    QStringList folders;    // themselves, and whatever holds them
    QStringList ownTrees;   // the user's own folders whose insides are free to use
    QStringList secretTrees; // with everything in them, even inside the home

    bool protects(const QString& path) const
    {
        if (holdsOneOf(path, folders) || holdsOneOf(path, trees) || holdsOneOf(path, secretTrees))
            return true;
        if (isAtOrBelowOneOf(path, secretTrees))
            return true;
        const bool inOwnTree = std::any_of(ownTrees.begin(), ownTrees.end(),
                                           [&](const QString& own) { return isStrictlyBelow(path, own); });
        return !inOwnTree && isAtOrBelowOneOf(path, trees);
    }

    GuardedFolders mapped(QString (*form)(const QString&)) const
    {
        GuardedFolders result;
        for (auto [from, to] : {std::pair{&trees, &result.trees}, {&folders, &result.folders},
                                {&ownTrees, &result.ownTrees}, {&secretTrees, &result.secretTrees}}) {
            for (const QString& folder : *from)
                *to << form(folder);
        }
        return result;
    }
};

// The user's home, when its inside may hold installs: not the root, and not
// a system folder unless the user database gives it to this user (as /root
// is root's).
QString ownHome()
{
    const QString home = cleaned(Platform::HomeFolder());
    if (home == QLatin1String("/"))
        return {};
    for (const char* tree : kSystemTrees) {
        if (isAtOrBelow(home, QLatin1String(tree)) && home != passwdHome(::geteuid()))
            return {};
    }
    return home;
}

GuardedFolders guardedFolders()
{
    GuardedFolders guarded;
    const QString prefix = Platform::MachinePrefix();
    for (const char* tree : kSystemTrees) {
        guarded.trees << QLatin1String(tree);
        if (!prefix.isEmpty())
            guarded.trees << prefix + QLatin1String(tree);
    }
    for (const char* folder : kSystemFolders) {
        guarded.folders << QLatin1String(folder);
        if (!prefix.isEmpty())
            guarded.folders << QDir::cleanPath(prefix + QLatin1String(folder));
    }

    const QString home = cleaned(Platform::HomeFolder());
    const QString temp = cleaned(Platform::PrivateTempFolder());
    guarded.folders << home << Platform::UserDataHome() << Platform::UserConfigHome() << Platform::UserCacheHome()
                    << Platform::UserStateHome() << Platform::RuntimeFolder() << temp
                    << home + QLatin1String("/.local") << home + QLatin1String("/.local/share")
                    << home + QLatin1String("/.config") << home + QLatin1String("/.cache")
                    << home + QLatin1String("/.local/state") << Platform::UserApplicationsFolder()
                    << Platform::UserFontsFolder() << Platform::UserAutostartFolder();
    for (const auto& dir : kUserDirs) {
        guarded.folders << Platform::UserDirsFolder(QLatin1String(dir.key))
                               .value_or(home + QLatin1Char('/') + QLatin1String(dir.fallback));
    }
    guarded.secretTrees << home + QLatin1String("/.ssh") << home + QLatin1String("/.gnupg");

    // The insides of the home, of the data home that holds the per-user
    // install folder, and of the private temporary folder that holds the work
    // folders are the user's to use.
    if (const QString own = ownHome(); !own.isEmpty())
        guarded.ownTrees << own;
    for (const QString& folder : {cleaned(Platform::UserDataHome()), temp}) {
        if (folder != QLatin1String("/"))
            guarded.ownTrees << folder;
    }

    // Other users' homes, wherever the user database puts them. A home that
    // holds this user's own folders ("/" for some system users) says nothing.
    ::setpwent();
    while (const passwd* entry = ::getpwent()) {
        if (entry->pw_uid == ::geteuid() || !entry->pw_dir || entry->pw_dir[0] != '/')
            continue;
        const QString other = QDir::cleanPath(QFile::decodeName(entry->pw_dir));
        if (!isAtOrBelow(home, other) && !isAtOrBelow(temp, other))
            guarded.secretTrees << other;
    }
    ::endpwent();
    return guarded;
}

// ---- Deleting ----

// "Attributes to normal": a folder of ours without read, write or search
// permission for us is opened up so that its entries can be removed.
void makeRemovable(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, (info.st_mode & 07777) | S_IRWXU);
}

// Opens the folder name in parent for reading, never through a link. A
// folder of ours that we may not read is opened up first, through a handle
// that names exactly that folder.
int openFolderAt(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    const int handle = ::openat(parent, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return -1;
    int opened = -1;
    struct stat info {};
    if (::fstat(handle, &info) == 0 && info.st_uid == ::geteuid()) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
        if (::chmod(self.constData(), (info.st_mode & 07777) | S_IRWXU) == 0)
            opened = ::open(self.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ::close(handle);
    return opened;
}

bool removeAt(int parent, const QByteArray& name, const QByteArray& lastEntry = {});

// Removes what the open folder fd holds, lastEntry (when there) only once
// everything else went; closes fd. Whether the folder is empty now.
bool removeEntries(int fd, const QByteArray& lastEntry)
{
    makeRemovable(fd);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Names first: a folder changed while it is read may skip or repeat entries.
    std::vector<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    bool empty = true;
    bool holdsLast = false;
    for (const QByteArray& name : names) {
        if (!lastEntry.isEmpty() && name == lastEntry)
            holdsLast = true;
        else if (!removeAt(::dirfd(dir), name))
            empty = false;
    }
    if (holdsLast)
        empty = empty && removeAt(::dirfd(dir), lastEntry);
    ::closedir(dir);
    return empty;
}

// Removes the entry name of parent, a folder depth first. Whether it is gone.
bool removeAt(int parent, const QByteArray& name, const QByteArray& lastEntry)
{
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parent, name.constData(), 0) == 0;
    const int fd = openFolderAt(parent, name.constData());
    if (fd < 0) {
        // Something else was put in the folder's place since the look: a link
        // or a file is removed itself, never followed.
        if (errno == ELOOP || errno == ENOTDIR)
            return ::unlinkat(parent, name.constData(), 0) == 0;
        return false;
    }
    removeEntries(fd, lastEntry);
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// ---- Work folders ----

// The process id a work folder's name carries after namePrefix; 0 when none.
pid_t workFolderProcess(const QString& name, const QString& namePrefix)
{
    const QString rest = name.mid(namePrefix.size());
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    bool ok = false;
    const qint64 pid = rest.left(dash).toLongLong(&ok);
    return ok && dash > 0 && pid > 0 ? pid_t(pid) : 0;
}

bool processRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

// A process id says nothing across PID namespaces (a container sharing the
// temporary folder), so a live run also holds a lock on its work folder, which
// the kernel drops however the process ends.
bool lockedByARun(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// A folder whose run is gone: no lock on it, and its process no longer runs
// or, for a process of another PID namespace, it has not changed for a while.
bool isStaleWorkFolder(int parent, const char* name, pid_t pid)
{
    constexpr time_t kQuiet = 60;
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    if (lockedByARun(parent, name))
        return false;
    return !processRuns(pid) || ::time(nullptr) - info.st_mtime > kQuiet;
}

} // namespace

bool IsProtectedFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const GuardedFolders guarded = guardedFolders();
    // As written, and with links resolved on both sides: "/bin" is "/usr/bin"
    // on merged-/usr systems, and a link in the home may lead to /etc.
    const QString asWritten = cleaned(path);
    return guarded.mapped(cleaned).protects(asWritten) || guarded.mapped(resolved).protects(resolved(asWritten));
}

void DeleteFolder(const QString& path, const QString& lastEntry)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || path.contains(QChar(0)) || folder.isRelative() || !(folder.isDir() || folder.isSymLink()))
        throw EFolderError("Invalid folder path: \"" + path.toStdString() + "\"");
    if (IsProtectedFolder(path))
        throw EFolderError("Refusing to delete a protected folder: \"" + path.toStdString() + "\"");
    const QFileInfo target(QDir::cleanPath(path));
    const int parent = ::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return; // nothing in it can be removed by us
    removeAt(parent, QFile::encodeName(target.fileName()), QFile::encodeName(lastEntry));
    ::close(parent);
}

bool IsEmptyFolder(const QString& path)
{
    return QFileInfo(path).isDir()
        && QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString CreatePrivateFolder(const QString& namePrefix)
{
    const QString temp = Platform::PrivateTempFolder();
    if (temp.isEmpty())
        return {};
    QByteArray pattern = QFile::encodeName(temp + QLatin1Char('/') + namePrefix) + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern);
}

QString CreateWorkFolder(const QString& namePrefix)
{
    const QString folder = CreatePrivateFolder(namePrefix + QString::number(::getpid()) + QLatin1Char('-'));
    // Held, and deliberately never closed, until the process ends.
    const int fd = folder.isEmpty() ? -1 : ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
        ::flock(fd, LOCK_SH);
    return folder;
}

void RemoveStaleWorkFolders(const QString& namePrefix)
{
    const QString temp = Platform::PrivateTempFolder();
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    QStringList stale;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const pid_t pid = name.startsWith(namePrefix) ? workFolderProcess(name, namePrefix) : 0;
        if (pid != 0 && pid != ::getpid() && isStaleWorkFolder(::dirfd(dir), entry->d_name, pid))
            stale << temp + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    for (const QString& folder : stale) {
        try {
            DeleteFolder(folder);
        } catch (const EFolderError&) {
            // Gone meanwhile, or the temporary folder is one the guard keeps: left for later.
        }
    }
}
