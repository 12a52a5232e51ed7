/*
 * Checks how resources appended to a program file are found, read and saved. Some tests read the
 * running test program through ResourceFile::own(), which carries three resources, while others
 * write small packed files of their own and open them by path. The layout they share is program
 * bytes, resource data, a directory of names with offsets and sizes, and a 32-byte footer that
 * leads back to the directory. A file whose table does not add up must come out as having no
 * resources at all.
 */
#include "platform/Resources.h"

#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::ResourceFile;
using TestSupport::ReadFile;

namespace {

// Appends the value with its lowest byte first, independent of the machine's byte order: 37 in 8
// bytes becomes 0x25 and seven zero bytes. Higher bytes that do not fit are dropped.
void putLE(QByteArray& out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
}

// The fields of a packed file with one resource, "Data" = "hello" right
// after 32 bytes of program: each case changes one.
struct PackedFields {
    quint64 nameLength = 4;
    quint64 offset = 32;
    quint64 size = 5;
    // The directory follows the data directly: 32 bytes of program plus 5 of "hello" make 37.
    quint64 directoryOffset = 37;
    // Added to the directory's true size in the footer only, so the footer can lie while the
    // directory itself stays unchanged.
    qint64 directorySizeChange = 0;
    quint32 count = 1;
};

// Builds the file front to back: 37 bytes of program and data, a directory of 4 + 4 + 8 + 8 = 24
// bytes, and a footer of 8 + 8 + 8 + 4 + 4 = 32, 93 bytes in all. The data and the name are fixed,
// so changing a field makes the table disagree with the bytes and does not move them.
QByteArray packedFile(const PackedFields& fields)
{
    QByteArray file = QByteArray(32, 'P') + "hello";
    QByteArray directory;
    putLE(directory, fields.nameLength, 4);
    directory += "Data";
    putLE(directory, fields.offset, 8);
    putLE(directory, fields.size, 8);
    file += directory;
    file += "TAVRSRC1";
    putLE(file, fields.directoryOffset, 8);
    putLE(file, quint64(directory.size() + fields.directorySizeChange), 8);
    putLE(file, fields.count, 4);
    putLE(file, 0, 4);
    return file;
}

} // namespace

TEST(Resources, NamesCompareWithoutRegardToCase)
{
    const ResourceFile& own = ResourceFile::own();
    for (const char* name : {"Hello_World", "hello_world", "HELLO_WORLD", "hElLo_WoRlD"}) {
        auto data = own.readAll(QString::fromLatin1(name));
        ASSERT_TRUE(data.has_value()) << name;
        EXPECT_EQ(*data, QByteArray("Hello, resources.\n"));
    }
    // One letter fewer or one character more must not match, which rules out comparing by prefix.
    EXPECT_FALSE(own.contains(QStringLiteral("Hello_Worl")));
    EXPECT_FALSE(own.contains(QStringLiteral("Hello_World_")));
    EXPECT_EQ(own.open(QStringLiteral("missing")), nullptr);
}

TEST(Resources, EmptyResourceExistsAndReadsEmpty)
{
    auto data = ResourceFile::own().readAll(QStringLiteral("EMPTY"));
    // An empty resource must differ from a missing one: the optional holds a value, and that value
    // is empty.
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->isEmpty());
}

TEST(Resources, StreamReadsExactlyTheResourceBytesInSmallSteps)
{
    const QByteArray expected = ReadFile(QStringLiteral(BIG_FILE));
    ASSERT_EQ(expected.size(), 3000001);
    auto stream = ResourceFile::own().open(QStringLiteral("big"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size(), expected.size());
    QByteArray got;
    // An odd block size keeps the reads from lining up with 4096-byte buffers. The 3000001 bytes
    // take 732 full reads and a last one of 3925.
    char buffer[4093];
    qint64 n;
    while ((n = stream->read(buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    // The loop also ends on -1, so this tells a proper end of data from a read error.
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(got, expected);

    // Seeking stays inside the resource.
    ASSERT_TRUE(stream->seek(2999990));
    // Eleven bytes are left from here, so asking for 100 must return 11 and not run on into
    // whatever follows the resource in the file.
    EXPECT_EQ(stream->read(100), expected.mid(2999990));
    EXPECT_FALSE(stream->seek(3000002));
}

TEST(Resources, StreamIsReadOnly)
{
    auto stream = ResourceFile::own().open(QStringLiteral("Hello_World"));
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->isWritable());
    EXPECT_EQ(stream->write("x"), -1);
}

TEST(Resources, SaveToFileReplacesAnExistingFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.bin"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the resource, 5000000 against 3000001 bytes, so writing over it
    // without cutting it off would leave a tail of "x".
    old.write(QByteArray(5000000, 'x'));
    old.close();

    ASSERT_TRUE(ResourceFile::own().saveToFile(QStringLiteral("BIG"), target));
    const QByteArray big = ReadFile(QStringLiteral(BIG_FILE));
    ASSERT_EQ(big.size(), 3000001);
    EXPECT_EQ(ReadFile(target), big);
    // No partial file may stay beside the target after a successful save.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

TEST(Resources, SaveToFileFailsCleanly)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ResourceFile::own().saveToFile(QStringLiteral("nope"), dir.filePath(QStringLiteral("a"))));
    // A name that does not exist must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a"))));
    EXPECT_FALSE(ResourceFile::own().saveToFile(QStringLiteral("BIG"), dir.filePath(QStringLiteral("no/such/folder/a"))));
}

TEST(Resources, ACopyOfThePackedFileKeepsItsResources)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy"));
    // Offsets have to hold in a file under another name and path, so a copy of the program must
    // work when opened like any other packed file.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    ResourceFile file(copy);
    EXPECT_EQ(file.entries().size(), 3);
    EXPECT_EQ(file.readAll(QStringLiteral("hello_world")).value_or(QByteArray()), QByteArray("Hello, resources.\n"));
}

TEST(Resources, FilesWithoutResourcesOrWithDamagedTablesHaveNone)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some bytes, no footer");
    f.close();
    EXPECT_TRUE(ResourceFile(plain).entries().isEmpty());
    EXPECT_TRUE(ResourceFile(dir.filePath(QStringLiteral("missing"))).entries().isEmpty());

    // A footer whose directory points outside the file.
    QByteArray packed = ReadFile(QCoreApplication::applicationFilePath());
    ASSERT_GT(packed.size(), 32);
    const qsizetype footer = packed.size() - 32;
    // Bytes 8 to 15 of the footer hold the directory offset, lowest byte first. Setting the last
    // to 0x7f rather than 0xff gives a huge offset that is still positive as a signed number, so a
    // check for negative values alone would miss it.
    packed[footer + 8] = char(0xff);
    packed[footer + 15] = char(0x7f);
    const QString damaged = dir.filePath(QStringLiteral("damaged"));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(packed);
    d.close();
    EXPECT_TRUE(ResourceFile(damaged).entries().isEmpty());
}

TEST(Resources, ATableWithAnyFieldOutOfItsBoundsHasNoResources)
{
    struct Case {
        const char* label;
        PackedFields fields;
        bool sound;
    };
    const auto with = [](auto change) {
        PackedFields fields;
        change(fields);
        return fields;
    };
    // The limits follow from the layout: data must end by byte 37 and the directory by byte 61,
    // where the footer starts. Offset 33 with size 4 ends exactly at 37 and is accepted, while
    // size 6 ends at 38. A size of ~0 - 8 wraps, as 32 plus it gives 23, which looks in range
    // unless the size is tested by itself. A name length of 5 makes the entry 25 bytes long in a
    // directory of 24.
    const Case cases[] = {
        {"sound", {}, true},
        {"entry ending where the directory starts", with([](auto& f) { f.offset = 33; f.size = 4; }), true},
        {"entry past the directory", with([](auto& f) { f.size = 6; }), false},
        {"entry starting past the directory", with([](auto& f) { f.offset = 38; f.size = 0; }), false},
        {"size that makes the end wrap", with([](auto& f) { f.size = 0x7fffffffffffffffull; }), false},
        {"size beyond every signed number", with([](auto& f) { f.size = ~0ull - 8; }), false},
        {"offset beyond every signed number", with([](auto& f) { f.offset = ~0ull - 2; }), false},
        {"count beyond the directory", with([](auto& f) { f.count = 2; }), false},
        {"name length past its end", with([](auto& f) { f.nameLength = 5; }), false},
        {"name length at its largest", with([](auto& f) { f.nameLength = 0xffffffffu; }), false},
        {"directory larger than the file", with([](auto& f) { f.directorySizeChange = 1; }), false},
        {"directory offset that makes the end wrap", with([](auto& f) { f.directoryOffset = 0x7fffffffffffffffull; }), false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.label));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(packedFile(c.fields));
        file.close();
        const ResourceFile packed(path);
        EXPECT_EQ(packed.entries().size(), c.sound ? 1 : 0) << c.label;
        const std::optional<QByteArray> data = packed.readAll(QStringLiteral("data"));
        EXPECT_EQ(data.has_value(), c.sound) << c.label;
        // The expected bytes are cut from "hello" by the same fields: offset 33 and size 4 give
        // "ello".
        if (c.sound)
            EXPECT_EQ(*data, QByteArray("hello").mid(int(c.fields.offset - 32), int(c.fields.size))) << c.label;
    }
}
