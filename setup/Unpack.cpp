#include "setup/Unpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Setup {

QString SafeEntryPath(const QString& entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return {};
    QStringList parts;
    for (const QString& part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

namespace {

// Big enough that the kernel sees few large writes, small enough that the
// buffer costs nothing to allocate and touch.
constexpr qsizetype BufferSize = 256 * 1024;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct Entry {
    zip_uint64_t index = 0;
    QString path; // relative to the destination
    bool folder = false;
};

// Programs, libraries and scripts: the archive keeps no permissions, so the
// first bytes of the data tell which files must be executable.
bool looksExecutable(const char* data, qint64 size)
{
    return (size >= 4 && data[0] == 0x7f && data[1] == 'E' && data[2] == 'L' && data[3] == 'F')
        || (size >= 2 && data[0] == '#' && data[1] == '!');
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Streams the entry into a temporary file beside target and gives it the
// target's name once all its bytes are there and their CRC matched.
bool extractFile(zip_t* archive, const Entry& entry, const QString& target, std::vector<char>& buffer)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.path()))
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) != 0)
        return false;

    std::unique_ptr<zip_file_t, EntryCloser> file(zip_fopen_index(archive, entry.index, 0));
    if (!file)
        return false;
    const QByteArray partial = QFile::encodeName(info.path() + QLatin1String("/.") + info.fileName() + QLatin1String(".partial"));
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    bool ok = true;
    bool executable = false;
    zip_uint64_t total = 0;
    for (;;) {
        // libzip reports a CRC mismatch on the read after the last data, so
        // the entry is read until it says it has nothing more.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (total == 0)
            executable = looksExecutable(buffer.data(), got);
        total += zip_uint64_t(got);
        if (!writeAll(fd, buffer.data(), got)) {
            ok = false;
            break;
        }
    }
    if ((stat.valid & ZIP_STAT_SIZE) && total != stat.size)
        ok = false;
    if (zip_fclose(file.release()) != 0)
        ok = false;
    if (::fchmod(fd, executable ? 0755 : 0644) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(partial.constData(), QFile::encodeName(target).constData()) != 0)
        ok = false;
    if (!ok)
        ::unlink(partial.constData());
    return ok;
}

// Every entry with its safe path; nothing when one of them is unsafe.
std::optional<std::vector<Entry>> plan(zip_t* archive)
{
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    std::vector<Entry> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            return std::nullopt;
        const QString raw = QString::fromUtf8(name);
        Entry entry{zip_uint64_t(i), SafeEntryPath(raw), raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'))};
        if (entry.path.isEmpty())
            return std::nullopt;
        entries.push_back(entry);
    }
    return entries;
}

bool extractAll(const QString& zipPath, const QString& destination)
{
    int error = 0;
    const Archive archive(zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return false;
    const std::optional<std::vector<Entry>> entries = plan(archive.get());
    if (!entries)
        return false;

    const QString root = QDir::cleanPath(destination) + QLatin1Char('/');
    std::vector<char> buffer(BufferSize);
    for (const Entry& entry : *entries) {
        const QString target = root + entry.path;
        const bool done = entry.folder ? QDir().mkpath(target) : extractFile(archive.get(), entry, target, buffer);
        if (!done)
            return false;
    }
    return true;
}

} // namespace

bool UnpackArchive(const QString& zipPath, const QString& destination)
{
    if (!QFileInfo(zipPath).isFile())
        return false;
    // An empty destination would otherwise read as the filesystem root.
    if (destination.isEmpty()) {
        QFile::remove(zipPath);
        return false;
    }
    const bool extracted = extractAll(zipPath, destination);
    const bool deleted = QFile::remove(zipPath);
    return extracted && deleted;
}

} // namespace Setup
