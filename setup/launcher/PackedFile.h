#pragma once
// The resources appended to the launcher's own file, read without Qt.
//
// Same layout as every packed program of the project (tools/rcembed.cpp):
// resource bytes, a directory, and a 32-byte footer "TAVRSRC1" at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Launcher {

struct PackedEntry {
    std::string Name;
    uint64_t Offset = 0;
    uint64_t Size = 0;
};

class PackedFile {
public:
    // Reads the directory of the file open on fd; Valid() is false when the
    // file carries none or it is damaged (an entry past the directory).
    explicit PackedFile(int fd);
    // The same for a packed file carried as a resource of another: the size
    // bytes at start of fd. Entry offsets are then offsets in fd.
    PackedFile(int fd, uint64_t start, uint64_t size);

    bool Valid() const { return FValid; }
    int Descriptor() const { return FFd; }
    const std::vector<PackedEntry>& Entries() const { return FEntries; }
    const PackedEntry* Find(const std::string& name) const;
    // A small resource as text; nullopt when missing or unreadable.
    std::optional<std::string> Text(const std::string& name) const;
    // Reads size bytes at offset; false on a short read.
    bool ReadAt(uint64_t offset, void* data, size_t size) const;

private:
    int FFd;
    bool FValid = false;
    std::vector<PackedEntry> FEntries;
};

} // namespace Launcher
