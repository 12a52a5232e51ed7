#pragma once
// Opening a ZIP archive that lies anywhere in a file, for the unpacker.

#include "setup/Unpack.h"

#include <zip.h>

#include <memory>

namespace Setup::UnpackDetail {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// The archive at location, read-only; null when the file cannot be opened,
// the range does not lie inside it or the range holds no readable ZIP
// directory. With checkEntries libzip also compares every entry's local
// header with the directory, so nothing is left to be found damaged but
// the entries' data.
Archive OpenArchive(const TArchiveLocation& location, bool checkEntries = false);

} // namespace Setup::UnpackDetail
