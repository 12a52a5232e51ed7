/*
 * Finds named byte ranges inside a packed file and hands them out as streams, byte arrays or
 * copied files. The constructor parses a directory located through a fixed-size footer at the
 * file's end, and every lookup afterwards uses that stored list. Streams and copies reopen the
 * file by its path and rely on the offsets read at construction, so the file's contents must not
 * change in between. Reading goes through a windowed QIODevice, while saving bypasses Qt's file
 * classes and works on descriptors.
 */
#include "Resources.h"

#include "platform/ProgramFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Platform {

namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'R', 'S', 'R', 'C', '1'};
// Footer layout as parsed below: magic at 0, directory offset at 8, directory size at 16, entry
// count at 24. The last four bytes are not examined.
constexpr qint64 kFooterSize = 32;

// Starts at the last byte, the most significant: bytes 34 12 (hex) give 0x12, then 0x1234. The
// quint8 cast keeps bytes above 0x7F from being sign-extended.
quint64 getLE(const char* p, int bytes)
{
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// A window [offset, offset + size) of a file, presented as a device of its own.
class ResourceStream : public QIODevice {
public:
    ResourceStream(const QString& path, qint64 offset, qint64 size)
        : FFile(path), FOffset(offset), FSize(size)
    {
    }

    bool open(OpenMode mode) override
    {
        if (mode != ReadOnly || !FFile.open(QIODevice::ReadOnly) || !FFile.seek(FOffset))
            return false;
        return QIODevice::open(mode);
    }
    void close() override
    {
        FFile.close();
        QIODevice::close();
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    bool seek(qint64 pos) override
    {
        // pos equal to FSize is accepted as the end position, where reads return nothing.
        if (pos < 0 || pos > FSize || !FFile.seek(FOffset + pos))
            return false;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // Measured from the file's own position, because QIODevice may buffer ahead and its pos()
        // then lags. With FOffset 1000, FSize 300 and the file at 1200, 100 bytes are left.
        qint64 left = FSize - (FFile.pos() - FOffset);
        if (left <= 0)
            return 0;
        return FFile.read(data, qMin(maxSize, left));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile FFile;
    qint64 FOffset;
    qint64 FSize;
};

QList<ResourceEntry> readDirectory(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < kFooterSize || !f.seek(f.size() - kFooterSize))
        return {};
    const QByteArray footer = f.read(kFooterSize);
    if (footer.size() != kFooterSize || std::memcmp(footer.constData(), kMagic, 8) != 0)
        return {};
    // Every offset and size is read as the unsigned number it is and checked
    // against what lies before it, by subtraction: a damaged table could
    // otherwise make a sum wrap and pass.
    const quint64 end = quint64(f.size() - kFooterSize);
    const quint64 dirOffset = getLE(footer.constData() + 8, 8);
    const quint64 dirSize = getLE(footer.constData() + 16, 8);
    const quint32 count = quint32(getLE(footer.constData() + 24, 4));
    // The directory must end exactly where the footer begins.
    if (dirOffset > end || dirSize != end - dirOffset || !f.seek(qint64(dirOffset)))
        return {};
    const QByteArray dir = f.read(qint64(dirSize));
    if (quint64(dir.size()) != dirSize)
        return {};

    QList<ResourceEntry> entries;
    quint64 at = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (dirSize - at < 4)
            return {};
        const quint64 nameLen = getLE(dir.constData() + at, 4);
        at += 4;
        // The first test must come first, since it keeps the subtraction in the second from
        // wrapping. The 16 bytes are the offset and size that follow the name.
        if (dirSize - at < 16 || nameLen > dirSize - at - 16)
            return {};
        ResourceEntry e;
        e.name = QString::fromUtf8(dir.constData() + at, qsizetype(nameLen));
        at += nameLen;
        const quint64 offset = getLE(dir.constData() + at, 8);
        const quint64 size = getLE(dir.constData() + at + 8, 8);
        at += 16;
        // Resource data must lie wholly before the directory. One bad entry discards the whole
        // list, so callers never see a partial directory.
        if (offset > dirOffset || size > dirOffset - offset)
            return {};
        e.offset = qint64(offset);
        e.size = qint64(size);
        entries.append(e);
    }
    return entries;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Copies len bytes at offset of in to the start of out.
bool copyRange(int in, qint64 offset, qint64 len, int out)
{
    // The kernel advances inOff with each copied chunk, and out's own position moves too, so the
    // fallback loop resumes exactly where this one stopped.
    loff_t inOff = offset;
    while (len > 0) {
        ssize_t n = ::copy_file_range(in, &inOff, out, nullptr, size_t(len), 0);
        if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
            break;
        // Zero means the source ended before len bytes were copied, which counts as failure.
        if (n <= 0)
            return false;
        len -= n;
    }
    std::vector<char> buffer(1 << 20);
    while (len > 0) {
        ssize_t n = ::pread(in, buffer.data(), size_t(qMin<qint64>(len, qint64(buffer.size()))), inOff);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeAll(out, buffer.data(), n))
            return false;
        inOff += n;
        len -= n;
    }
    return true;
}

} // namespace

const ResourceFile& ResourceFile::own()
{
    // Read through a path that stays valid even after the file was moved or
    // deleted, which happens to a relocated uninstaller.
    static const ResourceFile self(ProgramImage());
    return self;
}

ResourceFile::ResourceFile(const QString& path)
    : FPath(path), FEntries(readDirectory(path))
{
}

std::optional<ResourceEntry> ResourceFile::find(const QString& name) const
{
    // If names differ only in case, the first in directory order wins.
    for (const ResourceEntry& e : FEntries)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return std::nullopt;
}

std::unique_ptr<QIODevice> ResourceFile::open(const QString& name) const
{
    const auto e = find(name);
    if (!e)
        return nullptr;
    auto stream = std::make_unique<ResourceStream>(FPath, e->offset, e->size);
    if (!stream->open(QIODevice::ReadOnly))
        return nullptr;
    return stream;
}

std::optional<QByteArray> ResourceFile::readAll(const QString& name) const
{
    auto stream = open(name);
    if (!stream)
        return std::nullopt;
    QByteArray data = stream->readAll();
    // QIODevice::readAll has no way to report an error, so a short result is the sign of a failed
    // or truncated read.
    if (data.size() != stream->size())
        return std::nullopt;
    return data;
}

bool ResourceFile::saveToFile(const QString& name, const QString& path) const
{
    const auto e = find(name);
    if (!e)
        return false;
    const int in = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // Written under a temporary name and renamed, so a failed copy never
    // leaves a file that looks complete.
    const QByteArray target = QFile::encodeName(path);
    // Sits beside the target, so the rename stays within one directory and replaces an existing
    // file in one step.
    const QByteArray temp = target + ".part";
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = copyRange(in, e->offset, e->size, out);
    ::close(in);
    // close comes first in the expression so that it runs even after a failed copy; it can also
    // report a delayed write error.
    ok = (::close(out) == 0) && ok;
    if (ok)
        ok = ::rename(temp.constData(), target.constData()) == 0;
    if (!ok)
        ::unlink(temp.constData());
    return ok;
}

} // namespace Platform
