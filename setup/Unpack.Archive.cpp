#include "setup/Unpack.Archive.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Setup::UnpackDetail {

namespace {

// Small requests (the directory, local headers, the data of small entries)
// are answered from this much read at once.
constexpr size_t ReadAheadSize = 256 * 1024;

// The archive as libzip reads it: a byte range of a file (the whole file, or
// the payload inside the program's own file). libzip asks its source for a
// few KiB at a time and seeks before each request, which through its own
// file source costs two system calls per 8 KiB; this source answers small
// requests from one reused buffer filled with large reads, and large ones
// straight into the caller's memory.
class RangeSource {
public:
    static zip_source_t* Create(const TArchiveLocation& location, zip_error_t* error)
    {
        const int fd = ::open(QFile::encodeName(location.File).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        struct stat info {};
        const qint64 size = location.Size < 0 ? qint64(-1) : location.Size;
        const bool inside = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && location.Offset >= 0
            && location.Offset <= info.st_size && (size < 0 || size <= info.st_size - location.Offset);
        if (!inside) {
            ::close(fd);
            return nullptr;
        }
        auto* state = new RangeSource(fd, location.Offset, size < 0 ? info.st_size - location.Offset : size);
        ::posix_fadvise(fd, location.Offset, state->FSize, POSIX_FADV_SEQUENTIAL);
        zip_source_t* source = zip_source_function_create(&RangeSource::Callback, state, error);
        if (!source)
            delete state;
        return source;
    }

private:
    RangeSource(int fd, qint64 base, qint64 size)
        : FFd(fd), FBase(base), FSize(size), FBuffer(ReadAheadSize)
    {
        zip_error_init(&FError);
    }
    ~RangeSource()
    {
        ::close(FFd);
        zip_error_fini(&FError);
    }

    // Up to length bytes at position of the range; -1 on a read error.
    ssize_t readAt(char* data, qint64 length, qint64 position)
    {
        const qint64 wanted = std::min(length, FSize - position);
        if (wanted <= 0)
            return 0;
        for (;;) {
            const ssize_t got = ::pread(FFd, data, size_t(wanted), FBase + position);
            if (got >= 0 || errno != EINTR) {
                if (got < 0)
                    zip_error_set(&FError, ZIP_ER_READ, errno);
                return got;
            }
        }
    }

    zip_int64_t read(char* data, zip_uint64_t length)
    {
        if (length >= FBuffer.size() / 4) {
            const ssize_t got = readAt(data, qint64(length), FPosition);
            if (got > 0)
                FPosition += got;
            return got;
        }
        zip_int64_t copied = 0;
        while (length > 0 && FPosition < FSize) {
            if (FPosition < FBufferStart || FPosition >= FBufferStart + FBufferLength) {
                const ssize_t got = readAt(FBuffer.data(), qint64(FBuffer.size()), FPosition);
                if (got < 0)
                    return -1;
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

    static zip_int64_t Callback(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<RangeSource*>(user);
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
    qint64 FBase;
    qint64 FSize;
    qint64 FPosition = 0;
    std::vector<char> FBuffer;
    qint64 FBufferStart = 0;
    qint64 FBufferLength = 0;
    zip_error_t FError;
};

} // namespace

Archive OpenArchive(const TArchiveLocation& location, bool checkEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = RangeSource::Create(location, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | (checkEntries ? ZIP_CHECKCONS : 0), &error)
                            : nullptr;
    // The archive owns the source once it is open.
    if (source && !archive)
        zip_source_free(source);
    zip_error_fini(&error);
    return Archive(archive);
}

} // namespace Setup::UnpackDetail
