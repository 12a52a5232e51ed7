#include "setup/Unpack.h"

#include "setup/Crc32.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
constexpr size_t ReadBufferSize = 1024 * 1024;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;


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

// The buffers every entry streams through, made once per archive.
struct Buffers {
    std::vector<unsigned char> packed = std::vector<unsigned char>(BufferSize);
    std::vector<unsigned char> plain = std::vector<unsigned char>(BufferSize);
};

// An entry's data as stored (stored or deflated), unpacked here rather than
// by libzip: libzip would inflate in steps of a few KiB and take its CRC with
// zlib's byte-wise routine, which together cost as much again as the rest
// of the install.
class EntryReader {
public:
    EntryReader(zip_t* archive, const zip_stat_t& stat, Buffers& buffers)
        : FBuffers(buffers), FDeflated(stat.comp_method == ZIP_CM_DEFLATE)
    {
        const bool readable = (stat.comp_method == ZIP_CM_STORE || FDeflated)
            && (!(stat.valid & ZIP_STAT_ENCRYPTION_METHOD) || stat.encryption_method == ZIP_EM_NONE);
        if (readable)
            FFile.reset(zip_fopen_index(archive, stat.index, ZIP_FL_COMPRESSED));
        if (FFile && FDeflated)
            FInflating = inflateInit2(&FStream, -MAX_WBITS) == Z_OK;
    }
    ~EntryReader()
    {
        if (FInflating)
            inflateEnd(&FStream);
    }

    bool isOpen() const { return FFile && (!FDeflated || FInflating); }

    // Up to plain.size() bytes of the entry's data into plain; 0 at its end,
    // -1 when the data cannot be read or is not a sound deflate stream.
    qint64 read()
    {
        if (!FDeflated)
            return zip_fread(FFile.get(), FBuffers.plain.data(), FBuffers.plain.size());
        if (FEnded)
            return 0;
        FStream.next_out = FBuffers.plain.data();
        FStream.avail_out = uInt(FBuffers.plain.size());
        while (FStream.avail_out > 0) {
            if (FStream.avail_in == 0) {
                const zip_int64_t got = zip_fread(FFile.get(), FBuffers.packed.data(), FBuffers.packed.size());
                if (got < 0)
                    return -1;
                if (got == 0)
                    return -1; // the stream stops short of its end
                FStream.next_in = FBuffers.packed.data();
                FStream.avail_in = uInt(got);
            }
            const int code = inflate(&FStream, Z_NO_FLUSH);
            if (code == Z_STREAM_END) {
                FEnded = true;
                break;
            }
            if (code != Z_OK)
                return -1;
        }
        return qint64(FBuffers.plain.size() - FStream.avail_out);
    }

private:
    struct Closer {
        void operator()(zip_file_t* file) const { zip_fclose(file); }
    };
    Buffers& FBuffers;
    bool FDeflated;
    std::unique_ptr<zip_file_t, Closer> FFile;
    z_stream FStream{};
    bool FInflating = false;
    bool FEnded = false;
};

// Streams the entry into a temporary file beside target and gives it the
// target's name only once all its bytes are there and their CRC matched.
bool extractFile(zip_t* archive, const Entry& entry, const QString& target, Buffers& buffers)
{
    const QFileInfo info(target);
    if (!QDir().mkpath(info.path()))
        return false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, entry.index, 0, &stat) != 0)
        return false;
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if ((stat.valid & needed) != needed)
        return false;
    EntryReader reader(archive, stat, buffers);
    if (!reader.isOpen())
        return false;

    const QByteArray partial = QFile::encodeName(info.path() + QLatin1String("/.") + info.fileName() + QLatin1String(".partial"));
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    bool ok = true;
    bool executable = false;
    zip_uint64_t total = 0;
    std::uint32_t crc = 0;
    for (;;) {
        const qint64 got = reader.read();
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        const char* data = reinterpret_cast<const char*>(buffers.plain.data());
        if (total == 0)
            executable = looksExecutable(data, got);
        total += zip_uint64_t(got);
        crc = Crc32(crc, buffers.plain.data(), size_t(got));
        if (total > stat.size || !writeAll(fd, data, got)) {
            ok = false;
            break;
        }
    }
    if (total != stat.size || crc != stat.crc)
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

// The archive as libzip reads it: libzip asks its source for a few KiB at a
// time and seeks before each request, which through its own file source
// costs two system calls per 8 KiB. This source answers from one reused
// buffer that it fills with large reads, so a package of hundreds of
// megabytes takes a few hundred reads.
class BufferedFileSource {
public:
    static zip_source_t* Create(const QString& path, zip_error_t* error)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            return nullptr;
        }
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        auto* state = new BufferedFileSource(fd, info.st_size);
        zip_source_t* source = zip_source_function_create(&BufferedFileSource::Callback, state, error);
        if (!source)
            delete state;
        return source;
    }

private:
    BufferedFileSource(int fd, qint64 size)
        : FFd(fd), FSize(size), FBuffer(ReadBufferSize)
    {
        zip_error_init(&FError);
    }
    ~BufferedFileSource()
    {
        ::close(FFd);
        zip_error_fini(&FError);
    }

    zip_int64_t read(char* data, zip_uint64_t length)
    {
        // Entry data is asked for in large pieces: it goes straight to the
        // caller, as one copy fewer.
        if (length >= zip_uint64_t(FBuffer.size() / 4))
            return readDirect(data, length);
        zip_int64_t copied = 0;
        while (length > 0 && FPosition < FSize) {
            if (FPosition < FBufferStart || FPosition >= FBufferStart + FBufferLength) {
                const ssize_t got = ::pread(FFd, FBuffer.data(), FBuffer.size(), FPosition);
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    zip_error_set(&FError, ZIP_ER_READ, errno);
                    return -1;
                }
                if (got == 0)
                    break;
                FBufferStart = FPosition;
                FBufferLength = got;
            }
            const qint64 offset = FPosition - FBufferStart;
            const qint64 chunk = std::min<qint64>(FBufferLength - offset, qint64(length));
            std::memcpy(data, FBuffer.data() + offset, size_t(chunk));
            data += chunk;
            length -= zip_uint64_t(chunk);
            FPosition += chunk;
            copied += chunk;
        }
        return copied;
    }

    zip_int64_t readDirect(char* data, zip_uint64_t length)
    {
        const qint64 wanted = std::min<qint64>(qint64(length), FSize - FPosition);
        if (wanted <= 0)
            return 0;
        for (;;) {
            const ssize_t got = ::pread(FFd, data, size_t(wanted), FPosition);
            if (got >= 0) {
                FPosition += got;
                return got;
            }
            if (errno != EINTR) {
                zip_error_set(&FError, ZIP_ER_READ, errno);
                return -1;
            }
        }
    }

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<BufferedFileSource*>(user);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->FPosition = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return self->read(static_cast<char*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &self->FError);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = zip_uint64_t(self->FSize);
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t position = zip_source_seek_compute_offset(zip_uint64_t(self->FPosition),
                zip_uint64_t(self->FSize), data, length, &self->FError);
            if (position < 0)
                return -1;
            self->FPosition = position;
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return self->FPosition;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->FError, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&self->FError, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    int FFd;
    qint64 FSize;
    qint64 FPosition = 0;
    std::vector<char> FBuffer;
    qint64 FBufferStart = 0;
    qint64 FBufferLength = 0;
    zip_error_t FError;
};

Archive openArchive(const QString& zipPath)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = BufferedFileSource::Create(zipPath, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    // The archive owns the source once it is open.
    if (source && !archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return Archive(archive);
}

// The path, size and CRC-32 of a file entry as the archive gives them.
TManifestEntry unpackedFile(zip_t* archive, const Entry& entry)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_stat_index(archive, entry.index, 0, &stat);
    return {entry.path, qint64(stat.size), quint32(stat.crc)};
}

bool extractAll(const QString& zipPath, const QString& destination, QList<TManifestEntry>* unpacked)
{
    const Archive archive = openArchive(zipPath);
    if (!archive)
        return false;
    const std::optional<std::vector<Entry>> entries = plan(archive.get());
    if (!entries)
        return false;
    // A package without a single file would install nothing and call it a success.
    if (std::none_of(entries->begin(), entries->end(), [](const Entry& entry) { return !entry.folder; }))
        return false;

    const QString root = QDir::cleanPath(destination) + QLatin1Char('/');
    Buffers buffers;
    for (const Entry& entry : *entries) {
        const QString target = root + entry.path;
        const bool done = entry.folder ? QDir().mkpath(target) : extractFile(archive.get(), entry, target, buffers);
        if (!done)
            return false;
        if (unpacked && !entry.folder)
            *unpacked << unpackedFile(archive.get(), entry);
    }
    return true;
}

} // namespace

bool UnpackArchive(const QString& zipPath, const QString& destination, QList<TManifestEntry>* unpacked)
{
    if (!QFileInfo(zipPath).isFile())
        return false;
    // An empty destination would otherwise read as the filesystem root.
    if (destination.isEmpty()) {
        QFile::remove(zipPath);
        return false;
    }
    const bool extracted = extractAll(zipPath, destination, unpacked);
    const bool deleted = QFile::remove(zipPath);
    return extracted && deleted;
}

} // namespace Setup
