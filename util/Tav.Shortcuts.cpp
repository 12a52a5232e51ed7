/*
 * Finds the icon for a file and writes desktop entries. The icon lookup takes a picture as its own
 * icon; otherwise it reads the launchers folder by folder until one names the same program, and
 * loads that launcher's icon. Writing gathers the whole entry in memory, commits it in one step,
 * and only then sets permissions and the trust mark.
 */
#include "util/Tav.Shortcuts.h"

#include "platform/Desktop.h"
#include "platform/Folders.h"
#include "util/Tav.DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

TIconLocation SplitIconLocation(const QString& text)
{
    // The whole text is tried first, so an existing file whose own name ends in ",1" keeps its
    // full name.
    if (QFileInfo(text).isFile())
        return {text, 0};
    // Only the part after the last slash is searched for a comma: "/x,1/app" has none there and
    // stays whole with index 0.
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = text.left(slash + 1);
    const QString name = text.mid(slash + 1);
    const qsizetype comma = name.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        bool ok = false;
        // "/opt/app.so, -3" leaves " -3", which reads as -3 once the space is gone. A tail that is
        // no integer falls through to the whole text.
        const int index = QString(name.mid(comma + 1)).remove(QLatin1Char(' ')).toInt(&ok, 10);
        if (ok)
            return {folder + name.left(comma), index};
    }
    return {text, 0};
}

namespace {

// Where launchers live: the user's, the machine's, and the system's data
// folders (all but the user's below the machine prefix).
QStringList applicationFolders()
{
    // The order matters: IconForFile stops at the first match, so a launcher in the user's folder
    // wins over the others.
    QStringList folders{Platform::UserApplicationsFolder(), Platform::MachineApplicationsFolder()};
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << Platform::MachinePath(QDir::cleanPath(dir) + QLatin1String("/applications"));
    // The first of equal paths stays, which keeps that order and spares reading a folder twice.
    folders.removeDuplicates();
    return folders;
}

QIcon iconFromEntry(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    // An absolute path to a missing file gives a null icon; it is not tried as a theme name.
    if (icon.startsWith(QLatin1Char('/')))
        return QFileInfo(icon).isFile() ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

} // namespace

QIcon IconForFile(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile())
        return {};
    if (!QImageReader::imageFormat(path).isEmpty())
        return QIcon(file.absoluteFilePath());
    // Links are resolved on both sides, so a launcher naming a link to the program still matches.
    // This path is not empty, as the file exists, while a missing candidate resolves to an empty
    // one and cannot match.
    const QString program = file.canonicalFilePath();
    for (const QString& folder : applicationFolders()) {
        for (const QFileInfo& entry : QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files)) {
            const QHash<QString, QString> group = ReadDesktopGroup(entry.filePath());
            const QString exec = DesktopExecProgram(group.value(QStringLiteral("Exec")));
            const QString tryExec = DesktopUnescapeValue(group.value(QStringLiteral("TryExec")));
            for (const QString& candidate : {exec, tryExec}) {
                // The first match ends the search even when its Icon is missing, which gives a
                // null icon.
                if (!candidate.isEmpty() && QFileInfo(candidate).canonicalFilePath() == program)
                    return iconFromEntry(DesktopUnescapeValue(group.value(QStringLiteral("Icon"))));
            }
        }
    }
    return {};
}

QIcon ExtractIcon(const QString& location)
{
    return IconForFile(SplitIconLocation(location).FileName);
}

bool CreateShellShortcut(const QString& target, const QString& linkPath, const QString& workingFolder,
                         const QString& description, const QStringList& arguments, const QString& iconFile,
                         int iconIndex, const QList<TShortcutAction>& actions, const QString& windowClass)
{
    Q_UNUSED(iconIndex)
    const QFileInfo link(linkPath);
    QString name = link.fileName();
    // 8 is the length of ".desktop": "Games.desktop" becomes "Games".
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);

    QStringList lines{QStringLiteral("[Desktop Entry]"), QStringLiteral("Type=Application"),
                      QLatin1String("Name=") + DesktopEscapeValue(name)};
    if (!description.isEmpty())
        lines << QLatin1String("Comment=") + DesktopEscapeValue(description);
    lines << QLatin1String("Exec=") + DesktopExecLine(target, arguments);
    if (!workingFolder.isEmpty())
        lines << QLatin1String("Path=") + DesktopEscapeValue(workingFolder);
    if (!iconFile.isEmpty())
        lines << QLatin1String("Icon=") + DesktopEscapeValue(iconFile);
    if (!windowClass.isEmpty())
        lines << QLatin1String("StartupWMClass=") + DesktopEscapeValue(windowClass);
    if (!actions.isEmpty()) {
        // Every id gets a semicolon, the last too: "Open;Quit;". Ids go in unescaped, here and in
        // the group headers, so they must not contain ";" or "]".
        QString ids;
        for (const TShortcutAction& action : actions)
            ids += action.Id + QLatin1Char(';');
        lines << QLatin1String("Actions=") + ids;
    }
    for (const TShortcutAction& action : actions) {
        // A key belongs to the group header above it, so these groups come after all keys of the
        // main entry. The empty string makes the blank line between groups.
        lines << QString() << QLatin1String("[Desktop Action ") + action.Id + QLatin1Char(']')
              << QLatin1String("Name=") + DesktopEscapeValue(action.Name)
              << QLatin1String("Exec=") + DesktopExecLine(action.Program, action.Arguments);
    }

    QDir().mkpath(link.path());
    // The text goes to a temporary file that replaces linkPath on commit, so a failure leaves an
    // earlier launcher as it was. A failed write makes commit fail, which is why the write's own
    // result is not looked at.
    QSaveFile file(linkPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        return false;
    // Launchers outside the applications folders run only when executable.
    QFile::setPermissions(linkPath, QFileDevice::Permissions(0x7755));
    // The folders are compared as text, without resolving links. The entry is already written
    // here, so the outcome of the marking does not change the result.
    if (QDir::cleanPath(link.absolutePath()) == Platform::UserDesktopFolder())
        Platform::MarkDesktopEntryTrusted(link.absoluteFilePath());
    return true;
}
