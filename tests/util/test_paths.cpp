/*
 * Checks the functions that turn configured texts into paths: expansion of %name% and shell:
 * references, lookup of shell folders, cleaning of file names and handling of trailing slashes.
 * Most tests run a table of inputs against expected texts, with the platform's folders asked for
 * at run time because they depend on the environment. Inserted values are not expanded again, and
 * unknown references stay as written.
 */
#include "util/Tav.Paths.h"

#include "platform/Folders.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using TestSupport::ScopedEnvironment;

namespace {

// The install path always ends up with one slash, and a slash right after the reference is
// absorbed, so /games/R and /games/R/ give the same result. An empty install path becomes just /.
TEST(Paths, ExpandInstallDir)
{
    const QString expectedLocal = Platform::UserDataHome() + "/x";
    struct Case {
        const char* text;
        const char* installPath;
        QString expected;
    };
    // Of three references in one text the third stays as it is. Other references are expanded as
    // well, and an absolute value keeps its leading slash even after another one.
    const Case cases[] = {
        {"%installdir%/Reactorium", "/games/R/", "/games/R/Reactorium"},
        {"%installdir%/Reactorium", "/games/R", "/games/R/Reactorium"},
        {"%installdir%/Reactorium", "", "/Reactorium"},
        {"%INSTALLDIR%/Reactorium", "/g/", "/g/Reactorium"},
        {"%installdir%", "/g", "/g/"},
        {"%installdir%/a;%installdir%;%installdir%", "/g/", "/g/a;/g/;%installdir%"},
        {"%installdir%/%LOCALAPPDATA%/x", "/g/", "/g/" + expectedLocal},
        {"no reference", "/g/", "no reference"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandInstallDir(c.text, c.installPath), c.expected) << c.text << " with " << c.installPath;
}

TEST(Paths, ExpandPathEnvironmentReferences)
{
    ScopedEnvironment env;
    // TAV_PERCENT holds a reference itself, to show that a replaced value is not searched again.
    env.set("TAV_SLASHED", "/x/y/").set("TAV_PLAIN", "/p").set("TAV_PERCENT", "%TAV_PLAIN%").unset("TAV_NOPE");
    const QString data = Platform::UserDataHome();
    const QString temp = Platform::PrivateTempFolder();
    // A value that ends in a slash absorbs the one after the reference, so %TAV_SLASHED%/z gives
    // /x/y/z. In "100% sure %TEMP%" the first two percent signs pair up around an unknown name,
    // which leaves TEMP with only its closing sign, so the text stays unchanged.
    const std::pair<const char*, QString> cases[] = {
        {"%LOCALAPPDATA%/Tarvel Software/Reactorium 1986/", data + "/Tarvel Software/Reactorium 1986/"},
        {"%localappdata%/a", data + "/a"},
        {"%TAV_SLASHED%/z", "/x/y/z"},
        {"%TAV_SLASHED%z", "/x/y/z"},
        {"%TAV_SLASHED%", "/x/y/"},
        {"%TAV_NOPE%/z", "%TAV_NOPE%/z"},
        {"%TAV_NOPE%%TEMP%", "%TAV_NOPE%" + temp},
        {"%TEMP%%TAV_PLAIN%", temp + "/p"},
        {"%TAV_PLAIN%/%TAV_PLAIN%", "/p//p"},
        {"100% sure %TEMP%", "100% sure %TEMP%"},
        {"%TEMP", "%TEMP"},
        {"%%", "%%"},
        {"%TAV_PERCENT%/a", "%TAV_PLAIN%/a"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExpandPath(text), expected) << text;
}

TEST(Paths, ExpandPathShellFolders)
{
    const QString programs = Platform::UserApplicationsFolder();
    // A folder name ends at a slash or a bar, and its case does not matter. Start Menu and
    // Programs lead to the same folder, hence the result ending in /Programs/. Common Desktop has
    // no counterpart and is left alone like an unknown name.
    const std::pair<const char*, QString> cases[] = {
        {"shell:Programs/Reactorium 1986", programs + "/Reactorium 1986"},
        {"SHELL:desktop", Platform::UserDesktopFolder()},
        {"shell:Start Menu/Programs/", programs + "/Programs/"},
        {"shell:Common Programs/a", Platform::MachineApplicationsFolder() + "/a"},
        {"shell:programs|shell:Programs", programs + "|" + programs},
        {"shell:Common Desktop/a", "shell:Common Desktop/a"},
        {"shell:Unknown/a", "shell:Unknown/a"},
        {"shell:Local AppData/%TEMP%", Platform::UserDataHome() + "/" + Platform::PrivateTempFolder()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ExpandPath(text), expected) << text;
}

TEST(Paths, KnownShellFoldersAreNotExpandedAgain)
{
    ScopedEnvironment env;
    // With XDG_DATA_HOME unset the data folder is derived from HOME, so the percent signs reach
    // the result and would show a second expansion.
    env.set("HOME", "/home/50%TEMP%off").unset("XDG_DATA_HOME");
    EXPECT_EQ(KnownShellFolder("Programs"), std::optional<QString>("/home/50%TEMP%off/.local/share/applications"));
    EXPECT_EQ(KnownShellFolder("Common Desktop"), std::nullopt);
    EXPECT_EQ(KnownShellFolder("Common Programs"), Platform::MachineApplicationsFolder());
}

TEST(Paths, SafeFileName)
{
    // Each forbidden character becomes one underscore, so eight of them give eight. Slashes and
    // non-ASCII letters stay. The null character is added as a QChar because a plain literal would
    // end there.
    const std::pair<QString, QString> cases[] = {
        {"Reactorium 1986", "Reactorium 1986"},
        {"a:b?c", "a_b_c"},
        {"\"*:<>?\\|", "________"},
        {"dir/name", "dir/name"},
        {QString("a") + QChar(0) + "b", "a_b"},
        {"", ""},
        {"Zoriv Uzoderudu — ü", "Zoriv Uzoderudu — ü"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(SafeFileName(text), expected);
}

TEST(Paths, TrailingSlash)
{
    EXPECT_EQ(IncludeTrailingSlash(""), "/");
    EXPECT_EQ(IncludeTrailingSlash("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingSlash("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingSlash("/a/"), "/a");
    // The root keeps its slash, since removing it would leave an empty path.
    EXPECT_EQ(ExcludeTrailingSlash("/"), "/");
    EXPECT_EQ(ExcludeTrailingSlash("a"), "a");
}

} // namespace
