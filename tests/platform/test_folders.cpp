/*
 * Checks how folder paths are worked out from environment variables, from user-dirs.dirs and from
 * Windows-style names, and how a private folder is made below a base folder. The table tests set
 * nothing themselves and count on the process already pointing at the hermetic root, while others
 * change variables through a ScopedEnvironment. State on disk is shared as well: the desktop test
 * rewrites user-dirs.dirs in the configuration folder and has to remove it again, because the
 * known-folder test expects none. The private-folder tests work on real permissions, links and
 * owners, each below a base of its own.
 */
#include "platform/Folders.h"

#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using TestSupport::HermeticRoot;
using TestSupport::ScopedEnvironment;
using TestSupport::WriteFile;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not that of its target. The struct
// starts zeroed, so a path that can't be read gives 0, which never equals the 0700 the tests ask
// for.
mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    // Drops the file type bits and keeps the permissions with setuid, setgid and sticky, so a
    // folder with mode 040700 compares as 0700.
    return info.st_mode & 07777;
}

TEST(Folders, FolderTableFollowsTheEnvironmentAndTheMachinePrefix)
{
    const QString root = HermeticRoot();
    const QString home = root + "/home";
    const QString machine = root + "/machine";
    // Left is the answer, right the path spelled out. User folders hang below home, machine
    // folders below the prefix: /opt becomes <root>/machine/opt.
    const std::pair<QString, QString> cases[] = {
        {Platform::HomeFolder(), home},
        {Platform::UserDataHome(), home + "/.local/share"},
        {Platform::UserConfigHome(), home + "/.config"},
        {Platform::UserApplicationsFolder(), home + "/.local/share/applications"},
        {Platform::UserFontsFolder(), home + "/.local/share/fonts"},
        {Platform::ProgramFilesFolder(), machine + "/opt"},
        {Platform::SystemRootFolder(), machine + "/usr"},
        {Platform::MachineApplicationsFolder(), machine + "/usr/local/share/applications"},
        {Platform::MachineFontsFolder(), machine + "/usr/local/share/fonts"},
        {Platform::MachineStateFolder(), machine + "/var/lib/tarvelsoft"},
        {Platform::PrivateTempFolder(), root + "/tmp"},
        {Platform::RuntimeFolder(), root + "/run"},
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

// Missing, empty and relative values all lead to the same defaults, and a trailing slash is cut
// off, so "/home/someone/" gives "/home/someone".
TEST(Folders, DefaultsWhenVariablesAreMissingOrRelative)
{
    ScopedEnvironment env;
    // The relative XDG_DATA_HOME has to be ignored as if unset: the data folder comes out as
    // /home/someone/.local/share, built from HOME.
    env.set("HOME", "/home/someone/").set("XDG_DATA_HOME", "relative/share").unset("XDG_CONFIG_HOME");
    env.unset("XDG_CACHE_HOME").set("XDG_STATE_HOME", "").unset("TAV_MACHINE_PREFIX").unset("XDG_RUNTIME_DIR");
    env.set("TMPDIR", "/somewhere/tmp/");
    EXPECT_EQ(Platform::HomeFolder(), "/home/someone");
    EXPECT_EQ(Platform::UserDataHome(), "/home/someone/.local/share");
    EXPECT_EQ(Platform::UserConfigHome(), "/home/someone/.config");
    EXPECT_EQ(Platform::UserCacheHome(), "/home/someone/.cache");
    EXPECT_EQ(Platform::UserStateHome(), "/home/someone/.local/state");
    EXPECT_EQ(Platform::ProgramFilesFolder(), "/opt");
    EXPECT_EQ(Platform::MachineApplicationsFolder(), "/usr/local/share/applications");
    EXPECT_EQ(Platform::MachineStateFolder(), "/var/lib/tarvelsoft");
    EXPECT_EQ(Platform::PrivateTempFolder(), "/somewhere/tmp");
    // With no XDG_RUNTIME_DIR the runtime folder falls back to the temporary folder, here the one
    // from TMPDIR.
    EXPECT_EQ(Platform::RuntimeFolder(), "/somewhere/tmp");
    // A relative prefix counts as none. Joined on blindly it would give not/absolute/usr, a path
    // that depends on the working folder.
    env.set("TAV_MACHINE_PREFIX", "not/absolute");
    EXPECT_EQ(Platform::SystemRootFolder(), "/usr");
}

TEST(Folders, DesktopComesFromUserDirs)
{
    const QString home = Platform::HomeFolder();
    const QString file = Platform::UserConfigHome() + "/user-dirs.dirs";
    struct Case {
        const char* label;
        QByteArray content;
        QString expected;
    };
    // The text is what stands in the file once C++ has read the escapes. The escaped quote row
    // holds $HOME/My \"Desk\" between its outer quotes and must come out as My "Desk". In $HOMEX
    // the name goes on after HOME, so it must not be read as $HOME followed by X.
    const Case cases[] = {
        {"no file", {}, home + "/Desktop"},
        {"home relative", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
        {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
        {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", home + "/My \"Desk\""},
        {"last wins", "XDG_DESKTOP_DIR=\"$HOME/One\"\nXDG_DESKTOP_DIR=\"$HOME/Two\"\n", home + "/Two"},
        {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/Hidden\"\n", home + "/Desktop"},
        {"relative is ignored", "XDG_DESKTOP_DIR=\"Desk\"\n", home + "/Desktop"},
        {"another variable", "XDG_DESKTOP_DIR=\"$HOMEX/Desk\"\n", home + "/Desktop"},
        {"other keys only", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", home + "/Desktop"},
    };
    for (const Case& c : cases) {
        // Each case starts without the file, so the row with no content doesn't see what an
        // earlier run left behind.
        QFile::remove(file);
        // A default QByteArray is null, which stands for "no file at all"; an empty but non-null
        // content would still write a file.
        if (!c.content.isNull())
            WriteFile(file, c.content);
        EXPECT_EQ(Platform::UserDesktopFolder(), c.expected) << c.label;
    }
    // KnownFoldersByName expects "Personal" to have no answer, which holds only while no
    // user-dirs.dirs names it.
    QFile::remove(file);
}

// The Windows names are matched in any letter case and answered from the platform's own folders.
// Any other name is looked up as a real environment variable, where case counts.
TEST(Folders, EnvironmentStandInsIgnoreLetterCase)
{
    ScopedEnvironment env;
    env.set("TAV_SOME_VALUE", "/x/y").unset("TAV_NOT_THERE");
    const std::pair<const char*, QString> cases[] = {
        {"TEMP", Platform::PrivateTempFolder()},
        {"tmp", Platform::PrivateTempFolder()},
        {"LocalAppData", Platform::UserDataHome()},
        {"APPDATA", Platform::UserDataHome()},
        {"ProgramFiles", Platform::ProgramFilesFolder()},
        {"SYSTEMROOT", Platform::SystemRootFolder()},
        {"windir", Platform::SystemRootFolder()},
        {"USERPROFILE", Platform::HomeFolder()},
        {"TAV_SOME_VALUE", "/x/y"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Platform::EnvironmentFolder(name), std::optional<QString>(expected)) << name;
    // TAV_SOME_VALUE is set, but this spelling is a different variable, so there is no answer. An
    // unset variable and an empty name give nullopt too, not an empty path.
    EXPECT_EQ(Platform::EnvironmentFolder("tav_some_value"), std::nullopt);
    EXPECT_EQ(Platform::EnvironmentFolder("TAV_NOT_THERE"), std::nullopt);
    EXPECT_EQ(Platform::EnvironmentFolder(""), std::nullopt);
}

TEST(Folders, KnownFoldersByName)
{
    // nullopt means that the name has no folder here, which callers can tell apart from an empty
    // path. "Programs" and "start menu" share one folder, and so do their common forms.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"Programs", Platform::UserApplicationsFolder()},
        {"start menu", Platform::UserApplicationsFolder()},
        {"Desktop", Platform::UserDesktopFolder()},
        {"Common Programs", Platform::MachineApplicationsFolder()},
        {"COMMON START MENU", Platform::MachineApplicationsFolder()},
        {"Common Desktop", std::nullopt},
        {"Local AppData", Platform::UserDataHome()},
        {"Fonts", Platform::MachineFontsFolder()},
        {"Personal", std::nullopt}, // not named by a user-dirs.dirs here
        {"Nonsense", std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Platform::KnownFolder(name), expected) << name;
    const QStringList names = Platform::KnownFolderNames();
    // The longer name contains the shorter one and has to be listed ahead of it.
    EXPECT_LT(names.indexOf("Common Programs"), names.indexOf("Programs"));
}

TEST(Folders, PrivateFolderIsOnlyEverAPrivateFolderOfOurs)
{
    const QString base = HermeticRoot() + "/private-base";
    QDir().mkpath(base);
    // The preferred name ends in the effective user id, so users who share one base folder don't
    // ask for the same name.
    const QString shared = base + "/tarvelsoft-" + QString::number(::geteuid());

    // Made fresh, without access for others.
    EXPECT_EQ(Platform::PrivateFolderUnder(base), shared);
    EXPECT_EQ(modeOf(shared), mode_t(0700));

    // Ours but open to others: closed again and used.
    ::chmod(QFile::encodeName(shared).constData(), 0777);
    EXPECT_EQ(Platform::PrivateFolderUnder(base), shared);
    EXPECT_EQ(modeOf(shared), mode_t(0700));

    // A planted symbolic link is never followed.
    QDir(shared).removeRecursively();
    const QString target = base + "/elsewhere";
    QDir().mkpath(target);
    ASSERT_TRUE(QFile::link(target, shared));
    // The link stays in place, so the preferred name is taken and a folder with a further "-"
    // suffix has to be made instead.
    const QString fallback = Platform::PrivateFolderUnder(base);
    EXPECT_NE(fallback, shared);
    EXPECT_TRUE(fallback.startsWith(shared + "-")) << fallback.toStdString();
    EXPECT_TRUE(QFileInfo(fallback).isDir());
    EXPECT_FALSE(QFileInfo(fallback).isSymLink());
    EXPECT_EQ(modeOf(fallback), mode_t(0700));
    // The link is still there, so a second call that made a new folder would return another
    // suffix. Getting the same path shows that the first choice is remembered.
    EXPECT_EQ(Platform::PrivateFolderUnder(base), fallback) << "the fallback is kept for the process";
}

TEST(Folders, PrivateFolderOwnedBySomeoneElseIsNotUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a folder to another user";
    const QString base = HermeticRoot() + "/private-other";
    // Ends in 0 because the test gets here only as root, whose effective user id is 0.
    const QString shared = base + "/tarvelsoft-0";
    QDir().mkpath(shared);
    // Has to succeed, or the folder would still be root's own and be accepted by right.
    ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 1, 1), 0);
    ::chmod(QFile::encodeName(shared).constData(), 0700);
    // The mode is already 0700, so the foreign owner is the only reason left to turn the folder
    // down.
    const QString folder = Platform::PrivateFolderUnder(base);
    EXPECT_TRUE(folder.startsWith(shared + "-")) << folder.toStdString();
}

} // namespace
