/*
 * Writes, reads and checks the list of installed files kept in an install folder, and decides from
 * it what kind of folder an installer has met. Writer and reader share one path rule, isSoundPath,
 * so a path refused on writing is refused on reading too, and a listed path can be joined to the
 * folder without climbing out of it. The check of an install needs the whole manifest to parse,
 * while the classification looks at its first line alone. A manifest damaged further down
 * therefore fails InstallManifestMismatch, yet its folder still counts as Ours.
 */
#include "installer_shared/InstallManifest.h"

#include "util/Tav.Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

const QString ManifestFileName = QStringLiteral("Uninstall.manifest");
// Compared in full by both readers, so changing this text makes manifests already on disk
// unreadable.
const QString ManifestHeader = QStringLiteral("Reactorium 1986 install manifest 1");

namespace {

// A manifest larger than this is not one Setup wrote.
constexpr qint64 MaximumManifestSize = 16 * 1024 * 1024;

QString manifestPath(const QString& folder)
{
    // cleanPath drops a trailing slash, so "/opt/game/" and "/opt/game" lead to the same file
    // name.
    return QDir::cleanPath(folder) + QLatin1Char('/') + ManifestFileName;
}

// A path the format can hold and that stays inside the install folder.
bool isSoundPath(const QString& path)
{
    // Tab and line feed separate the fields and lines of the format, so a path containing one
    // would be read back as something else.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\t'))
        || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QChar(0)))
        return false;
    // Empty parts are kept by the split, so "a//b" and "a/" are refused along with "../a". Parts
    // are compared whole: "a..b" passes.
    const QStringList parts = path.split(QLatin1Char('/'));
    return std::none_of(parts.begin(), parts.end(), [](const QString& part) {
        return part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..");
    });
}

// Takes "data/a.png", "2048" and "0000ff10", parted by tabs, as size 2048 and CRC 65296. A missing
// or extra field refuses the line.
std::optional<TManifestEntry> parseLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 3 || !isSoundPath(fields[0]))
        return std::nullopt;
    bool sizeOk = false;
    bool crcOk = false;
    TManifestEntry entry{fields[0], fields[1].toLongLong(&sizeOk), fields[2].toUInt(&crcOk, 16)};
    // toLongLong accepts a minus sign, so a negative size has to be turned down separately.
    if (!sizeOk || !crcOk || entry.Size < 0)
        return std::nullopt;
    return entry;
}

// The manifest's first line, without reading a damaged or hostile file whole.
bool beginsWithHeader(const QString& folder)
{
    QFile file(manifestPath(folder));
    // Opening a named pipe could block, so anything but a regular file is turned down before the
    // open.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // The limit leaves room for the header and its line feed, however long the first line is. The
    // header is ASCII, so its length in characters is also its length in bytes.
    return file.readLine(ManifestHeader.size() + 2) == ManifestHeader.toUtf8() + '\n';
}

} // namespace

bool WriteInstallManifest(const QString& folder, const QList<TManifestEntry>& entries)
{
    // The text is complete before the file is opened, so a refused path leaves an existing
    // manifest untouched.
    QByteArray text = ManifestHeader.toUtf8() + '\n';
    for (const TManifestEntry& entry : entries) {
        if (!isSoundPath(entry.Path))
            return false;
        text += entry.Path.toUtf8() + '\t' + QByteArray::number(entry.Size) + '\t'
            + QByteArray::number(entry.Crc32, 16).rightJustified(8, '0') + '\n';
    }
    // QSaveFile writes beside the target and renames only after a flush to the disk.
    QSaveFile file(manifestPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // QSaveFile remembers a failed write; commit then returns false and does not replace the
    // target.
    file.write(text);
    return file.commit();
}

std::optional<QList<TManifestEntry>> ReadInstallManifest(const QString& folder)
{
    QFile file(manifestPath(folder));
    // The size is tested before readAll, which bounds the memory a wrong file can take.
    if (!QFileInfo(file).isFile() || file.size() > MaximumManifestSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Every line ends with a line feed, so the text ends with an empty piece.
    if (lines.size() < 2 || lines.first() != ManifestHeader || !lines.last().isEmpty())
        return std::nullopt;
    QList<TManifestEntry> entries;
    // Starts after the header and stops before the empty last piece. A manifest of the header
    // alone splits into two pieces and gives an empty list, which is a valid result.
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const std::optional<TManifestEntry> entry = parseLine(lines[i]);
        // One bad line rejects the whole manifest, so callers do not act on a partial list.
        if (!entry)
            return std::nullopt;
        entries << *entry;
    }
    return entries;
}

QString InstallManifestMismatch(const QString& folder)
{
    const std::optional<QList<TManifestEntry>> entries = ReadInstallManifest(folder);
    if (!entries)
        return QStringLiteral("\"%1\" is missing or damaged").arg(manifestPath(folder));
    // Stops at the first difference. Files are not opened and their CRC is not compared.
    for (const TManifestEntry& entry : *entries) {
        const QString path = QDir::cleanPath(folder) + QLatin1Char('/') + entry.Path;
        struct stat info {};
        // lstat does not follow links, so a symbolic link in place of a listed file counts as
        // missing.
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return QStringLiteral("\"%1\" is missing").arg(path);
        if (info.st_size != entry.Size)
            return QStringLiteral("\"%1\" has %2 bytes instead of %3").arg(path).arg(info.st_size).arg(entry.Size);
    }
    return {};
}

TInstallFolder ClassifyInstallFolder(const QString& folder, bool isRecordFolder)
{
    const QFileInfo info(folder);
    // exists follows links and is false for a dangling one. The isSymLink test keeps such a link
    // from passing as Missing; it ends up Foreign below.
    if (!info.exists() && !info.isSymLink())
        return TInstallFolder::Missing;
    if (!info.isDir())
        return TInstallFolder::Foreign;
    if (IsEmptyFolder(folder))
        return TInstallFolder::Empty;
    if (beginsWithHeader(folder))
        return TInstallFolder::Ours;
    const QString base = QDir::cleanPath(folder) + QLatin1Char('/');
    // Two file names alone are weak evidence, so they count only together with the uninstall
    // record pointing here.
    if (isRecordFolder && QFileInfo(base + QLatin1String("Reactorium")).isFile()
        && QFileInfo(base + QLatin1String("Uninstall")).isFile())
        return TInstallFolder::Ours;
    return TInstallFolder::Foreign;
}
