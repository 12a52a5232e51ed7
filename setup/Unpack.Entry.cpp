#include "setup/Unpack.Entry.h"

#include "setup/Crc32.h"

// Intel's ISA-L inflates at about one and a half times zlib's speed, with a
// streaming interface and bounded memory; measured on deflated video, the
// kind of data that fills the game package.
#include <isa-l/igzip_lib.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Setup::UnpackDetail {

namespace {

// Large enough that the kernel sees few large reads and writes.
constexpr std::size_t PackedBufferSize = 1024 * 1024;

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Programs, libraries and scripts: the archive keeps no permissions, so the
// first bytes of the data tell which files must be executable.
mode_t modeFor(const unsigned char* data, qint64 size)
{
    const bool executable = (size >= 4 && data[0] == 0x7f && data[1] == 'E' && data[2] == 'L' && data[3] == 'F')
        || (size >= 2 && data[0] == '#' && data[1] == '!');
    return executable ? 0755 : 0644;
}

bool writeAll(int fd, const unsigned char* data, qint64 size)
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

// The mode is set explicitly, whatever the umask says.
bool finishFile(int fd, mode_t mode)
{
    const bool moded = ::fchmod(fd, mode) == 0;
    return ::close(fd) == 0 && moded;
}

} // namespace

QByteArray PartialName(const QByteArray& target)
{
    const qsizetype slash = target.lastIndexOf('/');
    return target.left(slash + 1) + '.' + target.mid(slash + 1) + ".partial";
}

// An entry's data as unpacked, in pieces of up to a buffer's size. Inflated
// here rather than by libzip: libzip would inflate in steps of a few KiB
// with zlib, which costs more than all the rest of an install.
class EntryWriter::Data {
public:
    Data(EntryWriter& writer, const FileEntry& entry)
        : FWriter(writer), FEntry(entry), FFile(zip_fopen_index(writer.FArchive, entry.Index, ZIP_FL_COMPRESSED))
    {
        if (entry.Deflated) {
            isal_inflate_init(writer.FInflate.get());
            writer.FInflate->crc_flag = ISAL_DEFLATE;
        }
    }

    bool isOpen() const { return FFile != nullptr; }

    // The next piece into the writer's plain buffer, filling it unless the
    // data ends first: its length, 0 at the end, -1 when the data cannot be
    // read or is not a sound deflate stream.
    qint64 next() { return FEntry.Deflated ? inflateNext() : readNext(); }

private:
    qint64 readNext()
    {
        std::vector<unsigned char>& plain = FWriter.FPlain;
        std::size_t filled = 0;
        while (filled < plain.size()) {
            const zip_int64_t got = zip_fread(FFile.get(), plain.data() + filled, plain.size() - filled);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            filled += std::size_t(got);
        }
        return qint64(filled);
    }

    qint64 inflateNext()
    {
        inflate_state& state = *FWriter.FInflate;
        std::vector<unsigned char>& plain = FWriter.FPlain;
        state.next_out = plain.data();
        state.avail_out = std::uint32_t(plain.size());
        while (state.avail_out > 0 && state.block_state != ISAL_BLOCK_FINISH) {
            if (state.avail_in == 0 && !FInputEnded) {
                const zip_int64_t got = zip_fread(FFile.get(), FWriter.FPacked.data(), FWriter.FPacked.size());
                if (got < 0)
                    return -1;
                FInputEnded = got == 0;
                state.next_in = FWriter.FPacked.data();
                state.avail_in = std::uint32_t(got);
            }
            const std::uint32_t room = state.avail_out;
            if (isal_inflate(&state) < 0)
                return -1;
            // All input given and nothing more comes out: the stream stops
            // short of its end.
            if (FInputEnded && state.avail_out == room && state.block_state != ISAL_BLOCK_FINISH)
                return -1;
        }
        return qint64(plain.size() - state.avail_out);
    }

    EntryWriter& FWriter;
    const FileEntry& FEntry;
    std::unique_ptr<zip_file_t, ZipFileCloser> FFile;
    bool FInputEnded = false;
};

EntryWriter::EntryWriter(zip_t* archive)
    : FArchive(archive), FPacked(PackedBufferSize), FPlain(WholeLimit), FInflate(std::make_unique<inflate_state>())
{
}

EntryWriter::~EntryWriter() = default;

bool EntryWriter::Extract(const FileEntry& entry)
{
    Data data(*this, entry);
    if (!data.isOpen())
        return false;
    return entry.Size <= WholeLimit ? writeWhole(data, entry) : writeStreamed(data, entry);
}

// Unpacked and checked in memory, then written under its own name at once:
// no partial file and no rename for the many small entries.
bool EntryWriter::writeWhole(Data& data, const FileEntry& entry)
{
    const qint64 size = data.next();
    if (size < 0 || zip_uint64_t(size) != entry.Size || data.next() != 0)
        return false;
    if (Crc32(0, FPlain.data(), std::size_t(size)) != entry.Crc)
        return false;

    const char* target = entry.Target.constData();
    const mode_t mode = modeFor(FPlain.data(), size);
    // A file in the way is replaced, never written through: it may be a
    // link to a file elsewhere.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(target, flags, mode);
    if (fd < 0 && errno == EEXIST && ::unlink(target) == 0)
        fd = ::open(target, flags, mode);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, FPlain.data(), size);
    if (!finishFile(fd, mode) || !written) {
        ::unlink(target);
        return false;
    }
    return true;
}

bool EntryWriter::writeStreamed(Data& data, const FileEntry& entry)
{
    const QByteArray partial = PartialName(entry.Target);
    const int fd = ::open(partial.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;

    bool ok = true;
    mode_t mode = 0644;
    zip_uint64_t total = 0;
    std::uint32_t crc = 0;
    for (;;) {
        const qint64 got = data.next();
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (total == 0)
            mode = modeFor(FPlain.data(), got);
        total += zip_uint64_t(got);
        if (total > entry.Size || !writeAll(fd, FPlain.data(), got)) {
            ok = false;
            break;
        }
        crc = Crc32(crc, FPlain.data(), std::size_t(got));
    }
    ok = ok && total == entry.Size && crc == entry.Crc;
    ok = finishFile(fd, mode) && ok;
    if (ok)
        ok = ::rename(partial.constData(), entry.Target.constData()) == 0;
    if (!ok)
        ::unlink(partial.constData());
    return ok;
}

} // namespace Setup::UnpackDetail
