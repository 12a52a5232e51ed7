/*
 * Tests the unpacking of ZIP packages with real archives in a temporary folder, some of them
 * damaged or patched on disk before use. A test typically writes an archive with WriteZip, unpacks
 * it into the fixture's install folder and then compares the result and the files found there.
 * UnpackArchive deletes its archive even when it fails, so a loop has to write a new one for each
 * round; UnpackArchiveAt reads an archive inside another file and leaves that file alone. Path
 * checking and the checksum are also tested directly, without an archive.
 */
#include "setup/Unpack.h"

#include "setup/Crc32.h"

#include "PackageFixtures.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace TestPackages;
using TestSupport::ReadFile;
using Setup::ArchiveReadable;
using Setup::SafeEntryPath;
using Setup::TArchiveLocation;
using Setup::UnpackArchive;
using Setup::UnpackArchiveAt;

namespace {

// Sets a byte of the first entry's local header and one of its central
// header (none for a negative offset), after checking that the entry is
// name: the name follows the local header's 30 bytes and the central
// header's 46.
bool PatchHeaders(const QString& zip, const QByteArray& name, int localOffset, int centralOffset, char value)
{
    QFile file(zip);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The first match of each signature belongs to the first entry. Its length is passed
    // explicitly because the signature is binary data, not text.
    const qsizetype local = bytes.indexOf(QByteArray("PK\x03\x04", 4));
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    // Comparing the names at both places also rules out a signature that turned up by chance in
    // packed data.
    if (local < 0 || central < 0 || bytes.mid(local + 30, name.size()) != name || bytes.mid(central + 46, name.size()) != name)
        return false;
    bytes[local + localOffset] = value;
    if (centralOffset >= 0)
        bytes[central + centralOffset] = value;
    // The size is unchanged, so writing from the start replaces the whole content and no
    // truncation is needed. A short write is reported as false.
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

// Provides a fresh folder with an existing, empty destination. The archive path is only a name at
// first: a test has to write the file itself.
class Unpacking : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FZip = FFolder.path() + "/package.zip";
        FDestination = FFolder.path() + "/install";
        QDir().mkpath(FDestination);
    }

    // QTemporaryDir replaces the X's with random characters and deletes the folder with the
    // fixture, including what a failed test left in it.
    QTemporaryDir FFolder{TestSupport::HermeticRoot() + "/unpack-XXXXXX"};
    QString FZip;
    QString FDestination;
};

} // namespace

// An empty result means refusal. A segment that is exactly ".." is refused even where the path
// would stay inside, as in "a/..", while "..hidden" is an ordinary name. Empty and "." segments
// are dropped, so "./a//b/./c" becomes "a/b/c" and "./" leaves nothing, which is refused as well.
TEST(SafeEntryPath, ReadsBothSeparatorsAndRefusesNamesThatLeave)
{
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Reactorium", "Reactorium"},
        {"Assets\\Audio\\beep.mp3", "Assets/Audio/beep.mp3"},
        {"Assets/Video\\cameras/cam_1.mp4", "Assets/Video/cameras/cam_1.mp4"},
        {"Assets\\Audio\\", "Assets/Audio"},
        {"./a//b/./c", "a/b/c"},
        {"..\\evil", ""},
        {"Assets/../../evil", ""},
        {"a/..", ""},
        {"/etc/passwd", ""},
        {"\\etc\\passwd", ""},
        {"..", ""},
        {"", ""},
        {"./", ""},
        {"..hidden/file..txt", "..hidden/file..txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeEntryPath(c.name), c.expected) << c.name;
}

TEST_F(Unpacking, WritesEveryEntryInItsFoldersAndDeletesTheArchive)
{
    // Mixes both separators, stored and deflated entries, small and large ones, and a name ending
    // in a separator, which stands for a folder.
    ASSERT_TRUE(WriteZip(FZip, {
        {"Reactorium", QByteArray("\x7f" "ELF", 4) + Noise(70000, 1)},
        {"libtavaudio.so", QByteArray("\x7f" "ELF", 4) + Noise(1000, 2), true},
        {"Assets\\Audio\\beep.mp3", "beep"},
        {"Assets\\Audio\\music\\menu_theme.mp3", QByteArray(300000, 'm')},
        {"Assets/Video/cameras/cam_1.mp4", Noise(600000, 3)},
        {"Assets\\Empty\\", {}},
        {"readme.sh", "#!/bin/sh\necho hi\n"},
    }));
    ASSERT_TRUE(UnpackArchive(FZip, FDestination));

    EXPECT_FALSE(QFile::exists(FZip));
    // The list contains files alone, so the empty folder needs the separate check below.
    EXPECT_EQ(TestSupport::FilesBelow(FDestination),
              (QStringList{"Assets/Audio/beep.mp3", "Assets/Audio/music/menu_theme.mp3", "Assets/Video/cameras/cam_1.mp4",
                           "Reactorium", "libtavaudio.so", "readme.sh"}));
    EXPECT_TRUE(QFileInfo(FDestination + "/Assets/Empty").isDir());
    QFile video(FDestination + "/Assets/Video/cameras/cam_1.mp4");
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    // Noise gives the same bytes again for the same size and seed, so the content need not be kept
    // from above.
    EXPECT_EQ(video.readAll(), Noise(600000, 3));
    EXPECT_EQ(ReadFile(FDestination + "/Assets/Audio/beep.mp3"), "beep");

    // The archive keeps no permissions: programs, libraries and scripts run, the rest does not.
    EXPECT_TRUE(QFileInfo(FDestination + "/Reactorium").isExecutable());
    EXPECT_TRUE(QFileInfo(FDestination + "/libtavaudio.so").isExecutable());
    EXPECT_TRUE(QFileInfo(FDestination + "/readme.sh").isExecutable());
    // Unlike the three above, its content starts with neither the ELF signature nor "#!".
    EXPECT_FALSE(QFileInfo(FDestination + "/Assets/Audio/beep.mp3").isExecutable());
}

TEST_F(Unpacking, RefusesAnArchiveWithAnEntryThatLeavesTheFolder)
{
    for (const char* evil : {"..\\..\\evil.txt", "../evil.txt", "/tmp/evil.txt", "Assets/../../evil.txt"}) {
        // The harmless entry comes first, so an empty destination shows that all names are checked
        // before anything is written.
        ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {evil, "evil"}}));
        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << evil;
        EXPECT_FALSE(QFile::exists(FZip)) << "deleted all the same: " << evil;
        EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << "nothing extracted: " << evil;
        // This folder holds both the archive and the destination, so the list is empty only if the
        // archive is gone too.
        EXPECT_TRUE(TestSupport::FilesBelow(FFolder.path()).isEmpty()) << "nothing outside: " << evil;
    }
    EXPECT_FALSE(QFile::exists("/tmp/evil.txt"));
}

TEST_F(Unpacking, ADamagedEntryFailsAndLeavesNoFileThatLooksComplete)
{
    // Crosses the two packing methods with a size below and one above the 1 MiB up to which
    // entries are unpacked in memory.
    const struct {
        const char* name;
        bool stored;
        qsizetype size;
    } cases[] = {
        {"stored, unpacked in memory", true, 400000},
        {"deflated, unpacked in memory", false, 400000},
        {"stored, streamed", true, 3000000},
        {"deflated, streamed", false, 3000000},
    };
    for (const auto& c : cases) {
        // Noise passes through deflate verbatim, so the damage lands in the data.
        const QByteArray video = Noise(c.size, 7);
        // Intact entries stand before and after the damaged one, to show that neither is left half
        // written when the unpacking fails.
        ASSERT_TRUE(WriteZip(FZip, {
            {"Reactorium", "game"},
            {"Assets\\Video\\cameras\\cam_1.mp4", video, c.stored},
            {"Assets\\Video\\cameras\\cam_2.mp4", "after the damage"},
        }));
        // Damages 64 bytes that lie 100000 before the end of the data. In the streamed cases
        // 2900000 bytes precede them, so much of the file may have been written by the time the
        // damage shows.
        ASSERT_TRUE(DamageFile(FZip, video.mid(c.size - 100000, 64)));

        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << c.name;
        EXPECT_FALSE(QFile::exists(FZip));
        // The damaged entry is not there under any name; whatever else the
        // workers wrote meanwhile is whole.
        const QStringList files = TestSupport::FilesBelow(FDestination);
        EXPECT_FALSE(files.contains("Assets/Video/cameras/cam_1.mp4")) << c.name;
        // The intact entries may or may not be there, depending on how far the workers got. Taking
        // both away must leave nothing, which also catches a temporary file.
        EXPECT_TRUE(QSet<QString>(files.begin(), files.end()).subtract({"Reactorium", "Assets/Video/cameras/cam_2.mp4"}).isEmpty())
            << c.name << ": " << files.join(", ").toStdString();
        if (files.contains("Reactorium")) {
            EXPECT_EQ(ReadFile(FDestination + "/Reactorium"), "game");
        }
        if (files.contains("Assets/Video/cameras/cam_2.mp4")) {
            EXPECT_EQ(ReadFile(FDestination + "/Assets/Video/cameras/cam_2.mp4"), "after the damage");
        }
        // Empties the destination, so that files of this round are not taken for those of the
        // next.
        QDir(FDestination).removeRecursively();
    }

    // Damage in a compressed stream breaks the stream itself.
    ASSERT_TRUE(WriteZip(FZip, {{"Assets\\Audio\\music\\menu_theme.mp3", QByteArray(300000, 'm')}}));
    QFile file(FZip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The first occurrence of the name is in the local header, and the name is 14 characters long,
    // so this is the position right behind it.
    const qsizetype data = bytes.indexOf("menu_theme.mp3") + 14;
    // XOR with a value other than zero changes each byte it touches. The size check is needed
    // because 300000 equal bytes pack into very little.
    for (qsizetype i = data; i < data + 40 && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0xa5);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(UnpackArchive(FZip, FDestination));
    EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty());
}

// Compares the two implementations with each other over many start addresses, lengths and starting
// values.
TEST(Crc32, MatchesZlibForEveryLengthAndAlignment)
{
    // Must cover the furthest read: offset 15 plus 65536 bytes is 65551, which fits into 70000.
    const QByteArray noise = Noise(70000, 3);
    const auto* bytes = reinterpret_cast<const unsigned char*>(noise.constData());
    for (size_t offset = 0; offset < 16; ++offset) {
        // The lengths cluster around 16, 64 and 128, where code working in blocks changes over to
        // its remainder; zero must leave the starting value as the portable version does.
        for (size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200, 1000, 4096, 65536}) {
            // A start other than zero stands for a checksum continued from earlier data.
            for (uint32_t start : {0u, 0x12345678u}) {
                ASSERT_EQ(Setup::Crc32(start, bytes + offset, size), Setup::Crc32Portable(start, bytes + offset, size))
                    << "offset " << offset << ", size " << size;
            }
        }
    }
    // Taken in pieces, as the unpacker does.
    uint32_t crc = 0;
    // The result of one piece is the start value of the next. The minimum keeps the last piece
    // inside the buffer should the length stop being a multiple of 1000.
    for (size_t at = 0; at < size_t(noise.size()); at += 1000)
        crc = Setup::Crc32(crc, bytes + at, std::min<size_t>(1000, size_t(noise.size()) - at));
    EXPECT_EQ(crc, Setup::Crc32Portable(0, bytes, size_t(noise.size())));
}

TEST_F(Unpacking, FailsForMissingCutOrForeignFiles)
{
    // Nothing has written the archive yet, so this call meets a missing file.
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "no archive";

    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", Noise(50000, 9)}}));
    // Noise hardly shrinks, so half the file ends within the entry's data and the central
    // directory at the end is lost.
    QFile::resize(FZip, QFileInfo(FZip).size() / 2);
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "cut in half";
    EXPECT_FALSE(QFile::exists(FZip));

    // The failed attempt before deleted the archive, so opening for writing creates a new file
    // here.
    QFile text(FZip);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an archive");
    text.close();
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "not a ZIP";
    EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty());
}

TEST_F(Unpacking, AnEntryThatCannotBeWrittenFails)
{
    // A folder stands where the file should go.
    QDir().mkpath(FDestination + "/Reactorium");
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}}));
    EXPECT_FALSE(UnpackArchive(FZip, FDestination));
    // The blocking folder is no file and does not appear in the list; a temporary file left beside
    // it would.
    EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << "no temporary file left behind";
}

TEST_F(Unpacking, AnEntryShorterThanItsRecordedSizeFails)
{
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", Noise(20000, 11)}}));
    // Make the central directory promise more bytes than the entry holds.
    QFile file(FZip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GE(central, 0);
    // The uncompressed size is a little-endian 32-bit field at byte 24 of the central header.
    // 24096 is 0x5e20, so the loop writes 20, 5e, 00, 00. The archive has one entry, so the first
    // central header is the right one.
    const quint32 promised = 20000 + 4096;
    for (int i = 0; i < 4; ++i)
        bytes[central + 24 + i] = char((promised >> (8 * i)) & 0xff);
    file.seek(0);
    file.write(bytes);
    file.close();

    EXPECT_FALSE(UnpackArchive(FZip, FDestination));
    EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty());
}

TEST_F(Unpacking, AnEmptyDestinationIsRefused)
{
    ASSERT_TRUE(WriteZip(FZip, {{"tav-unpack-must-not-exist", "x"}}));
    EXPECT_FALSE(UnpackArchive(FZip, ""));
    // An empty folder joined with a slash and the entry's name would be a path in the root folder;
    // this is where such a file would appear.
    EXPECT_FALSE(QFile::exists("/tav-unpack-must-not-exist"));
    EXPECT_FALSE(QFile::exists(FZip));
}

TEST_F(Unpacking, AnArchiveWithoutASingleFileFails)
{
    // The end-of-central-directory record alone: what libzip reads an empty file as.
    const QByteArray noEntries = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"zero bytes", {}}, {"no entries", noEntries}};
    for (const auto& c : cases) {
        TestSupport::WriteFile(FZip, c.bytes);
        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << c.name;
        EXPECT_FALSE(QFile::exists(FZip)) << c.name;
    }
    // Entries exist here, but both are folders: success takes at least one file.
    ASSERT_TRUE(WriteZip(FZip, {{"Assets\\", {}}, {"Assets\\Audio\\", {}}}));
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "folders only";
}

TEST_F(Unpacking, TellsWhatItWroteForTheManifest)
{
    const QByteArray video = Noise(300000, 4);
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {"Assets\\Empty\\", {}}, {"Assets\\Video\\cam_1.mp4", video}}));
    QList<TManifestEntry> unpacked;
    ASSERT_TRUE(UnpackArchive(FZip, FDestination, &unpacked));
    // Uses the portable checksum, so the recorded values are compared with a calculation of the
    // test's own.
    const auto crc = [](const QByteArray& data) {
        return Setup::Crc32Portable(0, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    };
    // The order in which entries are reported is not part of what is tested, so they are sorted by
    // path before comparing.
    std::sort(unpacked.begin(), unpacked.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
    // The paths are those on disk, with forward slashes, and the empty folder has no entry. The
    // size is that of the unpacked data: 4 for "game".
    EXPECT_EQ(unpacked, (QList<TManifestEntry>{{"Assets/Video/cam_1.mp4", video.size(), crc(video)},
                                                {"Reactorium", 4, crc("game")}}));
}

TEST_F(Unpacking, ManyEntriesOfEverySizeComeOutWhole)
{
    // Sizes on both sides of what is unpacked in memory, many small files
    // handed out in runs, big ones streamed: the workers share nothing.
    const qsizetype whole = 1024 * 1024;
    QList<ZipEntry> entries;
    QMap<QString, QByteArray> expected;
    // One byte below the limit, exactly on it and one above catch an error by one; the two larger
    // sizes need several pieces, one of them with an odd remainder.
    const qsizetype bigSizes[] = {whole - 1, whole, whole + 1, 3 * whole + 17, 5 * whole};
    quint32 seed = 100;
    for (qsizetype size : bigSizes) {
        // The text part is given size - size / 2 bytes, so odd sizes come out exact: 1048575
        // becomes 524287 bytes of noise and 524288 of text.
        for (bool stored : {true, false}) {
            const QString name = QString("big/%1-%2.bin").arg(size).arg(stored ? "stored" : "deflated");
            // Half noise, half text: deflate then makes real Huffman blocks.
            const QByteArray data = Noise(size / 2, ++seed) + QByteArray("reactor ").repeated(size / 8 + 1).left(size - size / 2);
            entries.append({name, data, stored});
            expected[name] = data;
        }
    }
    // Spreads 600 small files over seven folders. Two thirds are noise below 5000 bytes, the rest
    // repeated digits; for i = 0, 150, 300 and 450 the repeat count is zero, which covers empty
    // files. Every fifth entry is stored.
    for (int i = 0; i < 600; ++i) {
        const QString name = QString("Assets\\Data\\d%1\\f%2.bin").arg(i % 7).arg(i);
        const QByteArray data = i % 3 ? Noise(i * 37 % 5000, ++seed) : QByteArray::number(i).repeated(i % 50);
        entries.append({name, data, i % 5 == 0});
        // The archive name has backslashes, so the expected file is entered under the path it gets
        // on disk.
        expected[SafeEntryPath(name)] = data;
    }
    ASSERT_TRUE(WriteZip(FZip, entries));
    ASSERT_TRUE(UnpackArchive(FZip, FDestination));

    const QStringList files = TestSupport::FilesBelow(FDestination);
    // QMap returns its keys in ascending order, so the two lists can be compared directly. An
    // extra file fails here as much as a missing one.
    EXPECT_EQ(files, QStringList(expected.keys()));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        ASSERT_EQ(ReadFile(FDestination + "/" + it.key()), it.value()) << qPrintable(it.key());
}

TEST_F(Unpacking, AnArchiveInsideAFileIsReadWhereItLies)
{
    const QByteArray game = Noise(2500000, 4);
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", game}, {"Assets\\Audio\\beep.mp3", "beep"}}));
    const QByteArray archive = ReadFile(FZip);
    // Data on both sides makes sure that offset and length are honoured: the archive starts at
    // byte 12345 and 777 foreign bytes follow it.
    const QByteArray before = Noise(12345, 5);
    const QByteArray after = Noise(777, 6);
    const QString program = FFolder.path() + "/program";
    TestSupport::WriteFile(program, before + archive + after);
    const TArchiveLocation inside{program, before.size(), archive.size()};

    EXPECT_TRUE(ArchiveReadable(inside));
    // The destination is filled from the middle of the program file; the archive in FZip is not
    // used, and the last check below still needs it.
    ASSERT_TRUE(UnpackArchiveAt(inside, FDestination));
    EXPECT_EQ(ReadFile(FDestination + "/Reactorium"), game);
    EXPECT_EQ(ReadFile(FDestination + "/Assets/Audio/beep.mp3"), "beep");
    EXPECT_EQ(ReadFile(program), before + archive + after) << "the file is left as it was";

    // The ranges are wrong by small amounts where that matters: one byte late at the start, or one
    // byte beyond the end of the file once the 777 trailing bytes are counted. Cutting off 30
    // bytes removes the whole 22-byte end record.
    const struct {
        const char* name;
        TArchiveLocation location;
    } unreadable[] = {
        {"no such file", {program + ".missing", before.size(), archive.size()}},
        {"cut short", {program, before.size(), archive.size() - 30}},
        {"starting late", {program, before.size() + 1, archive.size() - 1}},
        {"past the end of the file", {program, before.size(), archive.size() + after.size() + 1}},
        {"before the start of the file", {program, -1, archive.size()}},
        {"a folder", {FFolder.path(), 0, -1}},
    };
    for (const auto& c : unreadable) {
        // The first round clears the files of the successful unpacking above, so that the list
        // below shows what the unreadable location produced.
        QDir(FDestination).removeRecursively();
        EXPECT_FALSE(ArchiveReadable(c.location)) << c.name;
        EXPECT_FALSE(UnpackArchiveAt(c.location, FDestination)) << c.name;
        EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << c.name;
    }

    // A local header that disagrees with the directory: the directory alone
    // reads well, the check goes further.
    ASSERT_TRUE(PatchHeaders(FZip, "Reactorium", 30, -1, 'r'));
    // Byte 30 of the local header is the first letter of the name, so it now reads "reactorium"
    // while the directory still says "Reactorium".
    EXPECT_FALSE(ArchiveReadable({FZip}));
}

TEST_F(Unpacking, ArchivesThatCannotBeUnpackedAsAWholeWriteNothing)
{
    // libzip writes no name twice: the second spelling is renamed in the
    // headers afterwards.
    const struct {
        const char* name;
        QList<ZipEntry> entries;
        QByteArray renamed;
        QByteArray to;
    } cases[] = {
        {"one name twice", {{"Reactorium", "one"}, {"Assets/a.mp3", "a"}, {"Reactoriux", "two"}}, "Reactoriux", "Reactorium"},
        {"one file under two spellings", {{"Assets\\Audio\\a.mp3", "one"}, {"Assets/Audio/./a.mp3", "two"}}, {}, {}},
        {"an entry where another is written first",
         {{"Assets/cam.mp4", Noise(1500000, 8)}, {"Assets/.cam.mp4.partial", "mine"}}, {}, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WriteZip(FZip, c.entries)) << c.name;
        if (!c.renamed.isEmpty()) {
            QFile file(FZip);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Both names have ten characters, so the offsets and lengths recorded in the archive
            // still hold. Replacing all occurrences changes the local and the central header
            // alike.
            const QByteArray bytes = file.readAll().replace(c.renamed, c.to);
            file.seek(0);
            file.write(bytes);
        }
        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << c.name;
        EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << c.name;
    }

    // Packed otherwise than stored or deflated (12: bzip2), or encrypted
    // (general purpose bit 0).
    const struct {
        const char* name;
        // The compression method is at byte 8 of the local header and byte 10 of the central one,
        // the flags at 6 and 8. Both places are patched, so the headers agree and the refusal is
        // not due to a mismatch.
        int localOffset;
        int centralOffset;
        char value;
    } patches[] = {{"bzip2", 8, 10, 12}, {"encrypted", 6, 8, 1}};
    for (const auto& p : patches) {
        // Only the first entry is patched; the second could be unpacked, but must not be written
        // either.
        ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {"Assets/a.mp3", "a"}}));
        ASSERT_TRUE(PatchHeaders(FZip, "Reactorium", p.localOffset, p.centralOffset, p.value)) << p.name;
        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << p.name;
        EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << p.name;
    }
}

TEST_F(Unpacking, AWriteThatFailsInTheMiddleOfAnEntryLeavesNothingOfIt)
{
    // The file system takes no more than 2 MiB per file: the streamed
    // entry's writes fail half way.
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {"Assets/cam_1.mp4", Noise(5000000, 9)}}));
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error instead. The archive is written before this, since its 5000000
    // bytes of noise would run into the limit too.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit limited = old;
    // Lowers the soft limit alone; with the hard limit untouched, the old value can be restored
    // without privileges.
    limited.rlim_cur = 2 * 1024 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked later, so that limit and signal handler, which apply to the
    // whole process, are restored whatever it is.
    const bool unpacked = UnpackArchive(FZip, FDestination);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(unpacked);
    const QStringList files = TestSupport::FilesBelow(FDestination);
    // Neither the final name nor the temporary one may remain. The small entry is not checked, as
    // it may have been finished before the failure.
    EXPECT_FALSE(files.contains("Assets/cam_1.mp4"));
    EXPECT_FALSE(files.contains("Assets/.cam_1.mp4.partial"));
}

TEST_F(Unpacking, ModesAreSetWhateverTheUmask)
{
    // The program is large enough to be streamed while the other two are unpacked in memory, so
    // both ways of writing a file are covered.
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", QByteArray("\x7f" "ELF", 4) + Noise(3000000, 1)},
                                {"run.sh", "#!/bin/sh\n"},
                                {"beep.mp3", "beep"}}));
    // This mask would turn 0755 into 0700 and 0644 into 0600 if the modes were merely passed when
    // creating the files. It is put back before the first check can leave the test.
    const mode_t old = umask(077);
    const bool unpacked = UnpackArchive(FZip, FDestination);
    umask(old);
    ASSERT_TRUE(unpacked);
    const auto mode = [&](const char* name) {
        struct stat info {};
        // A failed stat yields 0, which matches none of the expected modes, so a missing file
        // fails as well. The mask keeps the set-id and sticky bits, which must therefore be clear.
        return ::stat(QFile::encodeName(FDestination + "/" + name).constData(), &info) == 0 ? info.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode("Reactorium"), 0755u);
    EXPECT_EQ(mode("run.sh"), 0755u);
    EXPECT_EQ(mode("beep.mp3"), 0644u);
}
