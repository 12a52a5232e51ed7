#include "setup/Unpack.h"

#include "setup/Unpack.Archive.h"
#include "setup/Unpack.Entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace Setup {

using namespace UnpackDetail;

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

// Small entries are handed out in runs of neighbours, so that each worker
// reads the archive in order and pays the hand-out once per run.
constexpr zip_uint64_t RunBytes = 4 * 1024 * 1024;
constexpr std::size_t RunEntries = 256;

// More workers than this gain nothing against one disk.
constexpr unsigned MaxWorkers = 4;

// What the archive asks to be made, known before anything is written.
struct Plan {
    QStringList Folders;          // relative to the destination
    std::vector<FileEntry> Files; // in the order of the runs
    std::vector<std::pair<std::size_t, std::size_t>> Runs; // [first, last) of Files
};

bool supported(const zip_stat_t& stat)
{
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    const bool encrypted = (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE;
    return (stat.valid & needed) == needed && !encrypted
        && (stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE);
}

// Big entries one by one, largest first, so that the workers end together;
// then the small ones in runs, in the archive's order.
void arrangeRuns(Plan& plan)
{
    auto small = std::stable_partition(plan.Files.begin(), plan.Files.end(),
                                       [](const FileEntry& e) { return e.Size > EntryWriter::WholeLimit; });
    std::stable_sort(plan.Files.begin(), small,
                     [](const FileEntry& a, const FileEntry& b) { return a.CompressedSize > b.CompressedSize; });
    const auto firstSmall = std::size_t(small - plan.Files.begin());
    for (std::size_t i = 0; i < firstSmall; ++i)
        plan.Runs.emplace_back(i, i + 1);
    for (std::size_t i = firstSmall; i < plan.Files.size();) {
        std::size_t end = i;
        zip_uint64_t bytes = 0;
        while (end < plan.Files.size() && end - i < RunEntries && bytes < RunBytes)
            bytes += plan.Files[end++].CompressedSize;
        plan.Runs.emplace_back(i, end);
        i = end;
    }
}

// Every entry with its target below root; nothing when one of them is
// unsafe or cannot be unpacked, or when two of them would write one file
// (the workers would write it at the same time).
std::optional<Plan> makePlan(zip_t* archive, const QString& root)
{
    Plan plan;
    QSet<QString> folders;
    QSet<QString> files;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name)
            return std::nullopt;
        const QString raw = QString::fromUtf8(name);
        const QString path = SafeEntryPath(raw);
        if (path.isEmpty())
            return std::nullopt;
        if (raw.endsWith(QLatin1Char('/')) || raw.endsWith(QLatin1Char('\\'))) {
            folders.insert(path);
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !supported(stat) || files.contains(path))
            return std::nullopt;
        files.insert(path);
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            folders.insert(path.left(slash));
        plan.Files.push_back({zip_uint64_t(i), path, QFile::encodeName(root + path), stat.size, stat.comp_size,
                              stat.crc, stat.comp_method == ZIP_CM_DEFLATE});
    }
    // A partial file must not be another entry's file.
    QSet<QByteArray> targets;
    for (const FileEntry& file : plan.Files)
        targets.insert(file.Target);
    for (const FileEntry& file : plan.Files) {
        if (targets.contains(PartialName(file.Target)))
            return std::nullopt;
    }
    plan.Folders = folders.values();
    plan.Folders.sort();
    arrangeRuns(plan);
    return plan;
}

// Each folder once, before any file: the workers then only create files.
bool makeFolders(const QString& root, const QStringList& folders)
{
    if (!QDir().mkpath(root))
        return false;
    for (const QString& folder : folders) {
        if (!QDir().mkpath(root + folder))
            return false;
    }
    return true;
}

// The file entries unpacked by several workers at once, each with an
// archive of its own; the first failure stops them all after their current
// entry.
class Extraction {
public:
    Extraction(const TArchiveLocation& location, const Plan& plan)
        : FLocation(location), FPlan(plan)
    {
    }

    bool Run(zip_t* archive)
    {
        const std::size_t workers = std::min<std::size_t>(
            std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers), FPlan.Runs.size());
        std::vector<std::thread> helpers;
        for (std::size_t i = 1; i < workers; ++i) {
            try {
                helpers.emplace_back([this] { helperWork(); });
            } catch (const std::system_error&) {
                break; // no more threads to be had: fewer workers do it all the same
            }
        }
        work(archive);
        for (std::thread& helper : helpers)
            helper.join();
        return !FFailed;
    }

private:
    void helperWork()
    {
        const Archive archive = OpenArchive(FLocation);
        if (!archive) {
            FFailed = true;
            return;
        }
        work(archive.get());
    }

    void work(zip_t* archive)
    {
        EntryWriter writer(archive);
        while (!FFailed) {
            const std::size_t run = FNextRun++;
            if (run >= FPlan.Runs.size())
                return;
            for (std::size_t i = FPlan.Runs[run].first; i < FPlan.Runs[run].second && !FFailed; ++i) {
                if (!writer.Extract(FPlan.Files[i]))
                    FFailed = true;
            }
        }
    }

    const TArchiveLocation& FLocation;
    const Plan& FPlan;
    std::atomic<std::size_t> FNextRun{0};
    std::atomic<bool> FFailed{false};
};

bool extractAll(const TArchiveLocation& location, const QString& destination, QList<TManifestEntry>* unpacked)
{
    // An empty destination would otherwise read as the filesystem root.
    if (destination.isEmpty())
        return false;
    const Archive archive = OpenArchive(location);
    if (!archive)
        return false;
    const QString root = QDir::cleanPath(destination) + QLatin1Char('/');
    const std::optional<Plan> plan = makePlan(archive.get(), root);
    // A package without a single file would install nothing and call it a success.
    if (!plan || plan->Files.empty() || !makeFolders(root, plan->Folders))
        return false;
    if (!Extraction(location, *plan).Run(archive.get()))
        return false;
    if (unpacked) {
        for (const FileEntry& file : plan->Files)
            *unpacked << TManifestEntry{file.Path, qint64(file.Size), file.Crc};
    }
    return true;
}

} // namespace

bool UnpackArchive(const QString& zipPath, const QString& destination, QList<TManifestEntry>* unpacked)
{
    if (!QFileInfo(zipPath).isFile())
        return false;
    const bool extracted = extractAll(TArchiveLocation{zipPath}, destination, unpacked);
    const bool deleted = QFile::remove(zipPath);
    return extracted && deleted;
}

bool UnpackArchiveAt(const TArchiveLocation& archive, const QString& destination, QList<TManifestEntry>* unpacked)
{
    return extractAll(archive, destination, unpacked);
}

bool ArchiveReadable(const TArchiveLocation& archive)
{
    return OpenArchive(archive, true) != nullptr;
}

} // namespace Setup
