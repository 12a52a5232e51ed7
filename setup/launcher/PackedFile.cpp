/*
 * Finds named byte ranges inside an open file by reading it from the end: the footer gives the
 * place of the directory, and the directory gives name, offset and size of each resource. The
 * constructors do all the parsing; Find, Text and ReadAt then work from the finished list. The
 * descriptor is borrowed and must stay open as long as the object is used.
 */
#include "PackedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Launcher {

namespace {

constexpr size_t kFooterSize = 32;
constexpr char kMagic[8] = {'T', 'A', 'V', 'R', 'S', 'R', 'C', '1'};
// A resource name longer than this is damage, not a name.
constexpr uint32_t kMaxNameLength = 4096;

// Starts at the highest byte: 2C 01 00 00 gives 0, 0, 1, then 1 * 256 + 44 = 300.
uint64_t LittleEndian(const unsigned char* p, int bytes)
{
    uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

// When fstat fails the size is 0, too short for a footer, so the object stays invalid.
PackedFile::PackedFile(int fd)
    : PackedFile(fd, 0, [fd] {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? uint64_t(info.st_size) : 0;
    }())
{
}

PackedFile::PackedFile(int fd, uint64_t start, uint64_t fileSize)
    : FFd(fd)
{
    if (fileSize < kFooterSize)
        return;
    unsigned char footer[kFooterSize];
    if (!ReadAt(start + fileSize - kFooterSize, footer, kFooterSize) || std::memcmp(footer, kMagic, 8) != 0)
        return;
    const uint64_t directoryOffset = LittleEndian(footer + 8, 8);
    const uint64_t directorySize = LittleEndian(footer + 16, 8);
    const uint64_t count = LittleEndian(footer + 24, 4);
    // Subtracting instead of adding the two values keeps huge ones from wrapping past the check.
    if (directoryOffset > fileSize - kFooterSize || directorySize > fileSize - kFooterSize - directoryOffset)
        return;

    std::vector<unsigned char> directory(directorySize);
    if (!ReadAt(start + directoryOffset, directory.data(), directory.size()))
        return;
    size_t at = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (directory.size() - at < 4)
            return;
        const uint32_t nameLength = uint32_t(LittleEndian(&directory[at], 4));
        at += 4;
        if (nameLength > kMaxNameLength || directory.size() - at < nameLength + 16u)
            return;
        PackedEntry entry;
        entry.Name.assign(reinterpret_cast<const char*>(&directory[at]), nameLength);
        at += nameLength;
        entry.Offset = LittleEndian(&directory[at], 8);
        entry.Size = LittleEndian(&directory[at + 8], 8);
        at += 16;
        // Data must end where the directory begins at the latest; this compares offsets within the
        // packed file, so start is added only afterwards.
        if (entry.Offset > directoryOffset || entry.Size > directoryOffset - entry.Offset)
            return;
        entry.Offset += start;
        FEntries.push_back(std::move(entry));
    }
    FValid = true;
}

// The first of several equal names wins. The pointer lives only as long as this object.
const PackedEntry* PackedFile::Find(const std::string& name) const
{
    for (const PackedEntry& entry : FEntries)
        if (entry.Name == name)
            return &entry;
    return nullptr;
}

std::optional<std::string> PackedFile::Text(const std::string& name) const
{
    const PackedEntry* entry = Find(name);
    if (!entry || entry->Size > (1u << 20))
        return std::nullopt;
    std::string text(entry->Size, '\0');
    if (!ReadAt(entry->Offset, text.data(), text.size()))
        return std::nullopt;
    return text;
}

bool PackedFile::ReadAt(uint64_t offset, void* data, size_t size) const
{
    auto* out = static_cast<char*>(data);
    while (size > 0) {
        // pread leaves the descriptor's own position alone.
        const ssize_t got = ::pread(FFd, out, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before size bytes were read.
        if (got <= 0)
            return false;
        out += got;
        offset += uint64_t(got);
        size -= size_t(got);
    }
    return true;
}

} // namespace Launcher
