/*
 * Expands path templates by plain text replacement. ExpandInstallDir fills in the install folder
 * and hands the result to ExpandPath, which resolves "shell:" names first and "%" references
 * second, so later steps also see text inserted by earlier ones. Unresolved references stay in the
 * text without an error.
 */
#include "util/Tav.Paths.h"

#include "platform/Folders.h"

QString IncludeTrailingSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString ExcludeTrailingSlash(const QString& path)
{
    // Drops one slash per call, so "/a//" becomes "/a/".
    return path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
}

namespace {

// The value that replaces a reference: without its own trailing "/" when the
// text goes on with one.
QString fitted(const QString& value, const QString& text, qsizetype after)
{
    const bool slashFollows = after < text.size() && text.at(after) == QLatin1Char('/');
    // With the value "/home/u/", "%X%/docs" gives "/home/u/docs", while "%X%docs" keeps the
    // value's slash and gives the same path.
    return slashFollows && value.endsWith(QLatin1Char('/')) ? value.chopped(1) : value;
}

QString expandShellFolders(QString text)
{
    if (!text.contains(QLatin1String("shell:"), Qt::CaseInsensitive))
        return text;
    for (const QString& name : Platform::KnownFolderNames()) {
        const QString reference = QLatin1String("shell:") + name;
        if (!text.contains(reference, Qt::CaseInsensitive))
            continue;
        const std::optional<QString> folder = Platform::KnownFolder(name);
        if (!folder)
            continue;
        for (qsizetype at = text.indexOf(reference, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(reference, at, Qt::CaseInsensitive)) {
            const QString value = fitted(*folder, text, at + reference.size());
            text.replace(at, reference.size(), value);
            // Steps past the inserted folder, so the search for this name never looks inside its
            // own replacement and the loop ends.
            at += value.size();
        }
    }
    return text;
}

// Values are not scanned again, so a value holding "%" signs stays as it is.
QString expandEnvironment(const QString& text)
{
    QString result;
    qsizetype copied = 0;
    qsizetype open = text.indexOf(QLatin1Char('%'));
    while (open >= 0) {
        const qsizetype close = text.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0)
            break;
        if (const auto value = Platform::EnvironmentFolder(text.mid(open + 1, close - open - 1))) {
            result += QStringView(text).mid(copied, open - copied);
            result += fitted(*value, text, close + 1);
            // Moves only after a replacement; an unknown reference stays in the pending stretch
            // and is copied with the text that follows it.
            copied = close + 1;
        }
        // Signs are used in pairs: if A is unknown, "%A%B%" stays whole, because the sign that
        // closed A does not open B.
        open = text.indexOf(QLatin1Char('%'), close + 1);
    }
    result += QStringView(text).mid(copied);
    return result;
}

void replaceFirst(QString& text, const QString& what, const QString& by)
{
    const qsizetype at = text.indexOf(what, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, what.size(), by);
}

} // namespace

QString ExpandPath(const QString& text)
{
    return expandEnvironment(expandShellFolders(text));
}

QString ExpandInstallDir(const QString& text, const QString& installPath)
{
    const QString folder = IncludeTrailingSlash(installPath);
    QString result = text;
    // The form with the slash goes first because folder already ends in one: for "/opt/x",
    // "%installdir%/bin" becomes "/opt/x/bin", not "/opt/x//bin".
    replaceFirst(result, QStringLiteral("%installdir%/"), folder);
    replaceFirst(result, QStringLiteral("%installdir%"), folder);
    return ExpandPath(result);
}

QString SafeFileName(const QString& text)
{
    static const QString unsafe = QStringLiteral("\"*:<>?\\|");
    QString result = text;
    for (QChar& c : result) {
        if (c.isNull() || unsafe.contains(c))
            c = QLatin1Char('_');
    }
    return result;
}

std::optional<QString> KnownShellFolder(const QString& name)
{
    return Platform::KnownFolder(name);
}
