#pragma once
// Writing one file entry of a ZIP archive to disk, checked.

#include <QByteArray>
#include <QString>

#include <zip.h>

#include <cstdint>
#include <memory>
#include <vector>

struct inflate_state;

namespace Setup::UnpackDetail {

// A file entry as the archive's directory describes it.
struct FileEntry {
    zip_uint64_t Index = 0;
    QString Path;            // relative to the destination
    QByteArray Target;       // the file to write, as the file system names it
    zip_uint64_t Size = 0;   // unpacked
    zip_uint64_t CompressedSize = 0;
    std::uint32_t Crc = 0;
    bool Deflated = false;   // else stored
};

// The name a streamed entry is written under until its data has been checked.
QByteArray PartialName(const QByteArray& target);

// Extracts file entries of one archive one after another, through buffers
// and an inflate state made once. One per thread, each over an archive of
// its own: libzip's archives are not to be shared between threads.
class EntryWriter {
public:
    explicit EntryWriter(zip_t* archive);
    ~EntryWriter();

    // Writes the entry's data to its target, whose folder exists. The data
    // is checked (length and CRC) before the target gets it: an entry that
    // fits the buffer is unpacked whole in memory first, a larger one
    // streams into a partial file that is renamed once complete. So no
    // damaged file is ever left under a name that looks complete. Programs,
    // libraries (ELF files) and scripts become executable; the archive
    // carries no permissions.
    bool Extract(const FileEntry& entry);

    // Entries up to this size are unpacked whole in memory.
    static constexpr std::size_t WholeLimit = 1024 * 1024;

private:
    class Data;
    bool writeWhole(Data& data, const FileEntry& entry);
    bool writeStreamed(Data& data, const FileEntry& entry);

    zip_t* FArchive;
    std::vector<unsigned char> FPacked;
    std::vector<unsigned char> FPlain;
    std::unique_ptr<inflate_state> FInflate;
};

} // namespace Setup::UnpackDetail
