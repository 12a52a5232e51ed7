/*
 * Writes desktop launchers with CreateShellShortcut, reads them back with ReadDesktopGroup and
 * compares the fields, and in one test starts the program and its uninstaller for real. Values
 * come back as they stand in the file, still escaped, so the tests split or unescape them before
 * comparing with the original text. The remaining tests cover value escaping by itself, and how an
 * icon location such as "/x/a,b.png,5" is split into file and index and then loaded.
 */
#include "util/Tav.Shortcuts.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"
#include "util/Tav.DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using TestSupport::HermeticRoot;

namespace {

using TestSupport::ValidateDesktopEntry;

TEST(Shortcuts, ExecQuotingSurvivesAnyPath)
{
    const QString folder = HermeticRoot() + "/shortcuts";
    // How a program whose path holds "%" is started: through a shell that
    // gets the path as an argument.
    const QString starter = "sh -c \"exec \\\\\"\\\\$0\\\\\" \\\\\"\\\\$@\\\\\"\" ";
    struct Case {
        const char* label;
        QString target;
        QStringList arguments;
        // Without a value the exact text is not compared, but the split and program checks below
        // still run.
        std::optional<QString> written; // the Exec value as it stands in the file
    };
    // Exec text passes two layers of escaping: quoting for the command line, then escaping as a
    // desktop value. One backslash in a path becomes two by quoting and four in the file, and "$"
    // gets two backslashes. A percent sign is doubled so that it is not read as a field code.
    const Case cases[] = {
        {"plain", "/opt/R/Reactorium", {}, "/opt/R/Reactorium"},
        {"space", "/home/a b/Reactorium 1986/Reactorium", {}, "\"/home/a b/Reactorium 1986/Reactorium\""},
        {"double quote", "/g/say \"hi\"/R", {}, "\"/g/say \\\\\"hi\\\\\"/R\""},
        {"single quote", "/g/it's/R", {}, "\"/g/it's/R\""},
        {"dollar", "/g/$HOME/R", {}, "\"/g/\\\\$HOME/R\""},
        {"backtick", "/g/`id`/R", {}, "\"/g/\\\\`id\\\\`/R\""},
        {"backslash", "/g/a\\b/R", {}, "\"/g/a\\\\\\\\b/R\""},
        {"equals", "/g/a=b/R", {}, "/g/a=b/R"},
        {"percent", "/g/100%/R", {}, starter + "/g/100%%/R"},
        {"percent and equals", "/g/100%=x/R", {}, starter + "/g/100%%=x/R"},
        {"percent field code lookalike", "/g/%f/R", {"%u"}, starter + "/g/%%f/R %%u"},
        {"percent argument", "/g/R", {"50%"}, "/g/R 50%%"},
        {"all at once", "/g/a b;c|d&e>f<g~h*i?j#k(l)m\\n$o`p\"q'r%s=t/R", {"--x", "a b", ""}, std::nullopt},
        {"arguments", "/opt/R/Uninstall", {"--silent", "--installpath", "/home/a b/"}, "/opt/R/Uninstall --silent --installpath \"/home/a b/\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString link = folder + QString("/case%1.desktop").arg(n++);
        ASSERT_TRUE(CreateShellShortcut(c.target, link, "/work dir/%x", "Zoriv Uzoderudu", c.arguments, "", 0)) << c.label;
        EXPECT_EQ(ValidateDesktopEntry(link), "") << c.label;
        const QHash<QString, QString> entry = ReadDesktopGroup(link);
        if (c.written) {
            EXPECT_EQ(entry.value("Exec"), *c.written) << c.label;
        }
        // DesktopSplitExec takes the raw value and must undo both layers as well as the doubled
        // percent signs.
        QStringList words = DesktopSplitExec(entry.value("Exec"));
        // Only a percent sign in the target brings in the shell; "/g/R" with the argument "50%"
        // starts directly. The script adds three leading words, and sh takes the next word as $0
        // and the rest as "$@", so dropping three leaves the target and its arguments.
        if (c.target.contains('%')) {
            EXPECT_EQ(words.mid(0, 3), QStringList({"sh", "-c", "exec \"$0\" \"$@\""})) << c.label;
            words = words.mid(3);
        }
        EXPECT_EQ(words, QStringList{c.target} + c.arguments) << c.label;
        // The program found must be the real target, not sh, even when the launcher goes through
        // the shell.
        EXPECT_EQ(DesktopExecProgram(entry.value("Exec")), c.target) << c.label;
        // Path is no command line, so its "%x" is stored with a single percent sign.
        EXPECT_EQ(DesktopUnescapeValue(entry.value("Path")), "/work dir/%x") << c.label;
    }
    // Launchers that older versions wrote started such programs through env.
    EXPECT_EQ(DesktopExecProgram("env /g/100%%/R"), "/g/100%/R");
}

// A program that writes the path it was started by and its arguments, one
// per line in brackets, to record.
void writeRecorder(const QString& program, const QString& record)
{
    // The record is written under a temporary name and then moved, so a waiting reader cannot see
    // half of it. Its path stands in single quotes inside the script and therefore must not
    // contain one itself.
    TestSupport::WriteProgram(program, "#!/bin/sh\nprintf '[%s]\\n' \"$0\" \"$@\" > '" + record.toUtf8() + ".tmp'; mv '"
                                           + record.toUtf8() + ".tmp' '" + record.toUtf8() + "'\n");
}

QString expectedRecord(const QString& program, const QStringList& arguments)
{
    // Mirrors the recorder's output: program "/p" with arguments "a b" and "" gives the lines
    // [/p], [a b] and []. The brackets keep an empty argument visible.
    QString expected = "[" + program + "]\n";
    for (const QString& argument : arguments)
        expected += "[" + argument + "]\n";
    return expected;
}

// Started as GNOME starts them: the launcher through "gio launch", its
// Uninstall action through GLib's action launcher. Each install folder holds
// a program and an uninstaller that record how they were started.
TEST(Shortcuts, LaunchersAndTheirUninstallActionStartFromAnyFolder)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    ASSERT_FALSE(gio.isEmpty()) << "gio is needed (scripts/install-deps.sh)";
    const QStringList folders = {
        "plain",
        "a b",
        "100%",
        "a=b",
        "100%=x",
        "%f %u",
        "it's \"q\"",
        "$x`y`\\z;|&<>*?#~()",
        "Reactorium \u0103\u00ee\u0219 \u65e5\u672c",
        "a b;$x`y`\\z%p='q\"r(s)#~&|<>*?",
    };
    // Each value would change if a layer failed: "$HOME" and "`id`" if a shell expanded them, "%f"
    // if taken as a field code, "a b" if split, and the last one if empty words were dropped.
    const QStringList arguments = {"--x", "a b", "$HOME", "`id`", "c\\d", "50%", "%f", "'s'", "\"dq\"", ""};
    int n = 0;
    for (const QString& name : folders) {
        // A root for each name keeps a record left by one folder from satisfying the wait for the
        // next.
        const QString root = HermeticRoot() + QString("/launch%1/").arg(n++);
        const QString folder = root + name;
        QDir().mkpath(folder);
        // Records go to root rather than folder, because some folder names hold a single quote,
        // which would break the recorder script.
        writeRecorder(folder + "/Reactorium", root + "game-record");
        writeRecorder(folder + "/Uninstall", root + "uninstall-record");
        const QString link = root + "Reactorium 1986.desktop";
        const TShortcutAction uninstall{"Uninstall", "Uninstall", folder + "/Uninstall", {"--keep-app-data"}};
        ASSERT_TRUE(CreateShellShortcut(folder + "/Reactorium", link, folder, "", arguments, "", 0, {uninstall}));
        EXPECT_EQ(ValidateDesktopEntry(link), "") << qPrintable(name);

        QProcess launch;
        launch.start(gio, {"launch", link});
        ASSERT_TRUE(launch.waitForFinished(30000));
        EXPECT_EQ(launch.exitCode(), 0) << qPrintable(name) << ": " << launch.readAllStandardError().toStdString();
        // gio can exit before the program it started has written anything, so the record is
        // awaited instead of read at once.
        EXPECT_EQ(QString::fromUtf8(TestSupport::AwaitFile(root + "game-record")), expectedRecord(folder + "/Reactorium", arguments)) << qPrintable(name);

        QProcess action;
        // The action has its own Exec line, so it needs its own launch; the argument "Uninstall"
        // selects it by its id.
        action.start(DESKTOP_LAUNCH, {link, "Uninstall"});
        ASSERT_TRUE(action.waitForFinished(30000));
        EXPECT_EQ(action.exitCode(), 0) << qPrintable(name) << ": " << action.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(TestSupport::AwaitFile(root + "uninstall-record")), expectedRecord(folder + "/Uninstall", {"--keep-app-data"}))
            << qPrintable(name);
    }
}

TEST(Shortcuts, DesktopEntryFields)
{
    const QString folder = HermeticRoot() + "/entries";
    const QString link = folder + "/Reactorium 1986.desktop";
    // This regular file also serves at the end as a parent folder that cannot exist.
    const QString icon = folder + "/icon.png";
    QDir().mkpath(folder);
    QImage(8, 8, QImage::Format_ARGB32).save(icon);
    // An older file at the same place is replaced.
    QFile old(link);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Desktop Entry]\nName=old\nHidden=true\n");
    // Closing flushes the old text to disk before the launcher is written over it.
    old.close();

    const TShortcutAction uninstall{"Uninstall", "Uninstall", "/opt/R 1/Uninstall", {}};
    ASSERT_TRUE(CreateShellShortcut("/opt/R 1/Reactorium", link, "/opt/R 1/", "Zoriv Uzoderudu", {}, icon, 3, {uninstall},
                                    "Reactorium"));
    EXPECT_EQ(ValidateDesktopEntry(link), "");
    const QHash<QString, QString> entry = ReadDesktopGroup(link);
    EXPECT_EQ(entry.value("Type"), "Application");
    // No name is passed in; it comes from the file name without ".desktop".
    EXPECT_EQ(entry.value("Name"), "Reactorium 1986");
    EXPECT_EQ(entry.value("Comment"), "Zoriv Uzoderudu");
    EXPECT_EQ(entry.value("Path"), "/opt/R 1/");
    // The icon index 3 leaves no trace, as Icon holds the path alone.
    EXPECT_EQ(entry.value("Icon"), icon);
    EXPECT_EQ(entry.value("Actions"), "Uninstall;");
    EXPECT_EQ(entry.value("StartupWMClass"), "Reactorium");
    // Hidden stood only in the old file, so its absence shows that the file was replaced and not
    // merged.
    EXPECT_FALSE(entry.contains("Hidden"));
    const QHash<QString, QString> action = ReadDesktopGroup(link, "Desktop Action Uninstall");
    EXPECT_EQ(action.value("Name"), "Uninstall");
    EXPECT_EQ(DesktopSplitExec(action.value("Exec")), QStringList{"/opt/R 1/Uninstall"});
    EXPECT_TRUE(QFileInfo(link).isExecutable());

    // Without the optional fields none of their keys is written.
    const QString bare = folder + "/bare.desktop";
    ASSERT_TRUE(CreateShellShortcut("/opt/R/Reactorium", bare, "", "", {}, "", 0));
    EXPECT_EQ(ValidateDesktopEntry(bare), "");
    const QHash<QString, QString> bareEntry = ReadDesktopGroup(bare);
    for (const char* key : {"Comment", "Path", "Icon", "Actions", "StartupWMClass"})
        EXPECT_FALSE(bareEntry.contains(key)) << key;
    EXPECT_EQ(bareEntry.value("Name"), "bare");

    // A folder that cannot hold the file: nothing raised, false returned.
    EXPECT_FALSE(CreateShellShortcut("/opt/R/Reactorium", icon + "/x.desktop", "", "", {}, "", 0));
}

TEST(Shortcuts, DesktopValuesEscape)
{
    // Only a leading space becomes "\s", since readers ignore spaces after the equals sign; a
    // space inside the text stays as it is.
    const std::pair<QString, QString> cases[] = {
        {"plain", "plain"},
        {"a\\b", "a\\\\b"},
        {"line\nbreak", "line\\nbreak"},
        {"tab\there", "tab\\there"},
        {" lead", "\\slead"},
        {"mid space", "mid space"},
    };
    for (const auto& [value, written] : cases) {
        EXPECT_EQ(DesktopEscapeValue(value), written);
        EXPECT_EQ(DesktopUnescapeValue(written), value);
    }
}

TEST(Shortcuts, IconLocationSplit)
{
    const QString folder = HermeticRoot() + "/icons";
    QDir().mkpath(folder);
    // A file that exists under the full text wins over splitting, so ",7" here is part of the name
    // and the index stays 0.
    const QString existing = folder + "/odd,7";
    QFile(existing).open(QIODevice::WriteOnly);
    // Otherwise the text after the last comma must be a number, with spaces ignored: "1 2" gives
    // 12. If it is empty or holds anything else, as in "/x,1/app.png", the whole text stays the
    // file name with index 0.
    const std::pair<QString, TIconLocation> cases[] = {
        {existing, {existing, 0}},
        {folder + "/missing.ico,-3", {folder + "/missing.ico", -3}},
        {"/x/app.png, 2", {"/x/app.png", 2}},
        {"/x/app.png,1 2", {"/x/app.png", 12}},
        {"app.png,4", {"app.png", 4}},
        {"/x,1/app.png", {"/x,1/app.png", 0}},
        {"/x/app.png,", {"/x/app.png,", 0}},
        {"/x/app.png,a", {"/x/app.png,a", 0}},
        {"/x/a,b.png,5", {"/x/a,b.png", 5}},
        {"", {"", 0}},
    };
    for (const auto& [text, expected] : cases) {
        const TIconLocation split = SplitIconLocation(text);
        EXPECT_EQ(split.FileName, expected.FileName) << text.toStdString();
        EXPECT_EQ(split.Index, expected.Index) << text.toStdString();
    }
}

TEST(Shortcuts, ExtractIconUsesTheFileWhateverTheIndex)
{
    const QString icon = HermeticRoot() + "/icons/picture.png";
    // Makes the folder itself, so this test does not depend on another having run before.
    QDir().mkpath(QFileInfo(icon).path());
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(icon));
    // A picture file has just one image to offer, so an index of -3 must still load it.
    EXPECT_FALSE(ExtractIcon(icon + ",-3").isNull());
    EXPECT_FALSE(ExtractIcon(icon).isNull());
    EXPECT_TRUE(ExtractIcon(icon + "-missing,0").isNull());
    EXPECT_TRUE(ExtractIcon("").isNull());
}

} // namespace
