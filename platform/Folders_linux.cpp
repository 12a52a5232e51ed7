/*
 * Computes folder paths on each call from environment variables, the password database,
 * user-dirs.dirs or fixed machine paths, so a variable changed at run time shows in the next
 * answer. User folders build on HomeFolder, mostly through xdgHome, while machine folders go
 * through MachinePath, which puts the prefix in front. EnvironmentFolder and KnownFolder map
 * Windows names onto those same functions. The one folder created here is the private temporary
 * one, and only its fallback is remembered for the life of the process.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// Only a trailing slash triggers the cleaning: "/home/ann/" becomes "/home/ann", while "/" and
// paths without one come back unchanged.
QString withoutTrailingSlash(const QString& path)
{
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? QDir::cleanPath(path) : path;
}

// An environment variable that holds an absolute path; the XDG rules ignore
// relative ones.
std::optional<QString> absoluteFromEnvironment(const char* variable)
{
    const QString value = qEnvironmentVariable(variable);
    // Unset, empty and relative values look the same to the callers, which then use their own
    // default. An accepted value is normalised: "/a/../b/" gives "/b".
    if (value.isEmpty() || !value.startsWith(QLatin1Char('/')))
        return std::nullopt;
    return QDir::cleanPath(value);
}

QString xdgHome(const char* variable, const char* underHome)
{
    if (auto value = absoluteFromEnvironment(variable))
        return *value;
    return HomeFolder() + QLatin1Char('/') + QLatin1String(underHome);
}

// One line of user-dirs.dirs: XDG_<KEY>_DIR="$HOME/Folder" or "/absolute".
std::optional<QString> parseUserDirsValue(QString value)
{
    value = value.trimmed();
    // A lone quote both starts and ends the text, so the length check is what rejects it.
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return std::nullopt;
    value = value.mid(1, value.size() - 2);
    QString unescaped;
    // A backslash is dropped and the character after it kept as it is; one at the very end has
    // nothing to escape and stays.
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
            ++i;
        unescaped += value.at(i);
    }
    // Requiring the slash keeps "$HOMEWORK/x" from matching. mid(5) cuts off "$HOME", so
    // "$HOME/Music" leaves "/Music", and a bare "$HOME" leaves nothing, which gives the home
    // folder itself.
    if (unescaped == QLatin1String("$HOME") || unescaped.startsWith(QLatin1String("$HOME/")))
        return QDir::cleanPath(HomeFolder() + unescaped.mid(5));
    if (unescaped.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(unescaped);
    return std::nullopt;
}

// A real folder (no symbolic link) owned by us; access for others is taken away.
bool makePrivateFolderOfMine(const QByteArray& path)
{
    // lstat looks at a link itself where stat would follow it, so a link to a folder fails the
    // S_ISDIR test.
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return false;
    // Mode 0755 & 077 is 055, so that folder is narrowed to 0700; 0700 & 077 is 0 and needs no
    // change.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString MachinePrefix()
{
    // A prefix of "/" counts as none, because joining it to "/opt" would give "//opt".
    if (auto prefix = absoluteFromEnvironment("TAV_MACHINE_PREFIX"))
        return *prefix == QLatin1String("/") ? QString() : *prefix;
    return {};
}

QString MachinePath(const QString& absolutePath)
{
    return MachinePrefix() + absolutePath;
}

QString HomeFolder()
{
    if (auto home = absoluteFromEnvironment("HOME"))
        return *home;
    // getpwuid hands out storage that a later call may overwrite, so the folder is copied into a
    // QString at once.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return withoutTrailingSlash(QFile::decodeName(entry->pw_dir));
    return QStringLiteral("/");
}

QString UserDataHome() { return xdgHome("XDG_DATA_HOME", ".local/share"); }
QString UserConfigHome() { return xdgHome("XDG_CONFIG_HOME", ".config"); }
QString UserCacheHome() { return xdgHome("XDG_CACHE_HOME", ".cache"); }
QString UserStateHome() { return xdgHome("XDG_STATE_HOME", ".local/state"); }
QString UserApplicationsFolder() { return UserDataHome() + QLatin1String("/applications"); }
QString UserFontsFolder() { return UserDataHome() + QLatin1String("/fonts"); }
QString UserAutostartFolder() { return UserConfigHome() + QLatin1String("/autostart"); }

std::optional<QString> UserDirsFolder(const QString& key)
{
    QFile file(UserConfigHome() + QLatin1String("/user-dirs.dirs"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QString wanted = QLatin1String("XDG_") + key.toUpper() + QLatin1String("_DIR");
    QTextStream in(&file);
    std::optional<QString> found;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == wanted) {
            // A value that cannot be parsed leaves an earlier good one in place.
            if (auto value = parseUserDirsValue(line.mid(equals + 1)))
                found = value; // the last assignment wins, as in a shell
        }
    }
    return found;
}

QString UserDesktopFolder()
{
    return UserDirsFolder(QStringLiteral("DESKTOP")).value_or(HomeFolder() + QLatin1String("/Desktop"));
}

QString ProgramFilesFolder() { return MachinePath(QStringLiteral("/opt")); }
QString SystemRootFolder() { return MachinePath(QStringLiteral("/usr")); }
QString MachineApplicationsFolder() { return MachinePath(QStringLiteral("/usr/local/share/applications")); }
QString MachineFontsFolder() { return MachinePath(QStringLiteral("/usr/local/share/fonts")); }
QString MachineAutostartFolder() { return MachinePath(QStringLiteral("/etc/xdg/autostart")); }
QString MachineStateFolder() { return MachinePath(QStringLiteral("/var/lib/tarvelsoft")); }

// A folder under /tmp with a name anyone can guess could be made first by
// another user, or be a symbolic link planted there; only a real folder owned
// by us with no access for others is used. Otherwise this process gets a
// fresh folder from mkdtemp, which no one else can have made.
QString PrivateFolderUnder(const QString& base)
{
    // The effective uid matches the owner test in makePrivateFolderOfMine; uid 1000 under "/tmp"
    // gives "/tmp/tarvelsoft-1000". The result of mkdir is not looked at, since the folder may
    // exist from an earlier run and the check after it decides either way.
    const QByteArray shared = QFile::encodeName(withoutTrailingSlash(base)) + "/tarvelsoft-" + QByteArray::number(::geteuid());
    ::mkdir(shared.constData(), 0700);
    if (makePrivateFolderOfMine(shared))
        return QFile::decodeName(shared);

    static QHash<QByteArray, QString> fallbacks;
    QString& fallback = fallbacks[shared];
    // The fallback is kept per path, so repeated calls in this process share one folder. A failed
    // mkdtemp leaves the entry empty, and the next call tries again.
    if (fallback.isEmpty()) {
        // mkdtemp writes the chosen name over the X's in this buffer, so templ holds the real path
        // afterwards.
        QByteArray templ = shared + "-XXXXXX";
        if (!::mkdtemp(templ.data())) {
            std::fprintf(stderr, "warning: no private temporary folder could be made in %s\n", qPrintable(base));
            return {};
        }
        std::fprintf(stderr, "warning: %s is not a private folder of this user; using %s\n", shared.constData(), templ.constData());
        fallback = QFile::decodeName(templ);
    }
    return fallback;
}

QString PrivateTempFolder()
{
    if (auto tmpdir = absoluteFromEnvironment("TMPDIR"))
        return *tmpdir;
    return PrivateFolderUnder(QStringLiteral("/tmp"));
}

QString RuntimeFolder()
{
    if (auto runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return *runtime;
    return PrivateTempFolder();
}

std::optional<QString> EnvironmentFolder(const QString& name)
{
    using Getter = QString (*)();
    // Keys must be lower case, because the lookup lowers the requested name first; a key with a
    // capital would never match.
    static const QHash<QString, Getter> standIns = {
        {QStringLiteral("temp"), &PrivateTempFolder},
        {QStringLiteral("tmp"), &PrivateTempFolder},
        {QStringLiteral("localappdata"), &UserDataHome},
        {QStringLiteral("appdata"), &UserDataHome},
        {QStringLiteral("programfiles"), &ProgramFilesFolder},
        {QStringLiteral("systemroot"), &SystemRootFolder},
        {QStringLiteral("windir"), &SystemRootFolder},
        {QStringLiteral("userprofile"), &HomeFolder},
    };
    // For a name not in the table value() gives a null pointer, and the real environment is asked
    // instead.
    if (Getter getter = standIns.value(name.toLower()))
        return getter();
    const QByteArray variable = name.toLocal8Bit();
    // A variable that is set but empty yields an empty string, which callers can tell from
    // nothing.
    if (name.isEmpty() || !qEnvironmentVariableIsSet(variable.constData()))
        return std::nullopt;
    return qEnvironmentVariable(variable.constData());
}

namespace {

struct KnownFolderEntry {
    const char* name;
    std::optional<QString> (*folder)();
};

// Wraps a plain path so that every row of the table has the same function type; the rows that call
// UserDirsFolder can also answer nothing.
std::optional<QString> some(QString path) { return path; }

const KnownFolderEntry knownFolders[] = {
    // The machine's.
    {"Common Programs", [] { return some(MachineApplicationsFolder()); }},
    {"Common Start Menu", [] { return some(MachineApplicationsFolder()); }},
    {"Common Startup", [] { return some(MachineAutostartFolder()); }},
    {"Fonts", [] { return some(MachineFontsFolder()); }},
    // The user's.
    {"Programs", [] { return some(UserApplicationsFolder()); }},
    {"Start Menu", [] { return some(UserApplicationsFolder()); }},
    {"Desktop", [] { return some(UserDesktopFolder()); }},
    {"Startup", [] { return some(UserAutostartFolder()); }},
    {"AppData", [] { return some(UserDataHome()); }},
    {"Local AppData", [] { return some(UserDataHome()); }},
    {"Cache", [] { return some(UserCacheHome()); }},
    {"Personal", [] { return UserDirsFolder(QStringLiteral("DOCUMENTS")); }},
    {"My Music", [] { return UserDirsFolder(QStringLiteral("MUSIC")); }},
    {"My Pictures", [] { return UserDirsFolder(QStringLiteral("PICTURES")); }},
    {"My Video", [] { return UserDirsFolder(QStringLiteral("VIDEOS")); }},
    {"Templates", [] { return UserDirsFolder(QStringLiteral("TEMPLATES")); }},
};

} // namespace

std::optional<QString> KnownFolder(const QString& name)
{
    // A name found here can still give nothing, for example "My Music" when user-dirs.dirs has no
    // usable line for it. KnownFolderNames lists such names all the same.
    for (const KnownFolderEntry& entry : knownFolders) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.folder();
    }
    return std::nullopt;
}

QStringList KnownFolderNames()
{
    QStringList names;
    for (const KnownFolderEntry& entry : knownFolders)
        names << QLatin1String(entry.name);
    return names;
}

} // namespace Platform
