#include "util/Tav.Files.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSystemFolders[] = {
    "/bin", "/boot", "/dev", "/etc", "/etc/xdg", "/etc/xdg/autostart", "/home", "/lib", "/lib32", "/lib64", "/libx32",
    "/lost+found", "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin", "/snap", "/srv", "/sys", "/tmp", "/usr",
    "/usr/bin", "/usr/games", "/usr/include", "/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libexec", "/usr/libx32",
    "/usr/local", "/usr/local/bin", "/usr/local/games", "/usr/local/include", "/usr/local/lib", "/usr/local/sbin",
    "/usr/local/share", "/usr/local/share/applications", "/usr/local/share/fonts", "/usr/sbin", "/usr/share",
    "/usr/share/applications", "/usr/share/fonts", "/usr/src", "/var", "/var/cache", "/var/lib", "/var/lib/tarvelsoft",
    "/var/log", "/var/tmp",
};

QStringList protectedFolders()
{
    QStringList folders{QStringLiteral("/")};
    const QString prefix = Platform::MachinePrefix();
    if (!prefix.isEmpty())
        folders << prefix;
    for (const char* folder : kSystemFolders) {
        folders << QLatin1String(folder);
        if (!prefix.isEmpty())
            folders << prefix + QLatin1String(folder);
    }
    const QString home = Platform::HomeFolder();
    folders << home << Platform::UserDataHome() << Platform::UserConfigHome() << Platform::UserCacheHome()
            << Platform::UserStateHome() << Platform::RuntimeFolder() << Platform::PrivateTempFolder()
            << home + QLatin1String("/.local") << home + QLatin1String("/.local/share") << home + QLatin1String("/.config")
            << home + QLatin1String("/.cache") << home + QLatin1String("/.local/state")
            << Platform::UserDesktopFolder() << Platform::UserApplicationsFolder() << Platform::UserFontsFolder()
            << Platform::UserAutostartFolder();
    for (const char* key : {"DOCUMENTS", "DOWNLOAD", "MUSIC", "PICTURES", "VIDEOS", "TEMPLATES", "PUBLICSHARE"}) {
        if (const std::optional<QString> folder = Platform::UserDirsFolder(QLatin1String(key)))
            folders << *folder;
    }
    return folders;
}

// Whether candidate is folder or holds it.
bool isOrHolds(const QString& candidate, const QString& folder)
{
    if (folder == candidate)
        return true;
    const QString withSlash = candidate.endsWith(QLatin1Char('/')) ? candidate : candidate + QLatin1Char('/');
    return folder.startsWith(withSlash);
}

bool isOrHoldsOneOf(const QString& candidate, const QStringList& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const QString& folder) { return isOrHolds(candidate, folder); });
}

// "Attributes to normal": a folder of ours without write or search
// permission is opened up so that its entries can be removed.
void makeRemovable(const QByteArray& path, const struct stat& info)
{
    if (info.st_uid == ::geteuid() && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.constData(), (info.st_mode & 07777) | S_IRWXU);
}

void deleteTree(const QByteArray& path)
{
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(path.constData());
        return;
    }
    makeRemovable(path, info);
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                deleteTree(path + '/' + name);
        }
        ::closedir(dir);
    }
    ::rmdir(path.constData());
}

} // namespace

bool IsProtectedFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString cleaned = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList folders = protectedFolders();
    if (isOrHoldsOneOf(cleaned, folders))
        return true;
    // The same with symbolic links resolved on both sides: "/bin" is "/usr/bin"
    // on merged-/usr systems, and a link may lead to $HOME.
    const QString resolved = QFileInfo(cleaned).canonicalFilePath();
    if (resolved.isEmpty())
        return false;
    QStringList resolvedFolders;
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            resolvedFolders << canonical;
    }
    return isOrHoldsOneOf(resolved, resolvedFolders);
}

void DeleteFolder(const QString& path)
{
    const QFileInfo folder(path);
    if (path.isEmpty() || path.contains(QChar(0)) || folder.isRelative() || !(folder.isDir() || folder.isSymLink()))
        throw EFolderError("Invalid folder path: \"" + path.toStdString() + "\"");
    if (IsProtectedFolder(path))
        throw EFolderError("Refusing to delete a protected folder: \"" + path.toStdString() + "\"");
    deleteTree(QFile::encodeName(QDir::cleanPath(path)));
}
