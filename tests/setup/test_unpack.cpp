#include "setup/Unpack.h"

#include "setup/Crc32.h"

#include "PackageFixtures.h"
#include "support/HermeticEnvironment.h"
#include "support/QtPrinters.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TestPackages;
using Setup::SafeEntryPath;
using Setup::UnpackArchive;

namespace {

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class Unpacking : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        FZip = FFolder.path() + "/package.zip";
        FDestination = FFolder.path() + "/install";
        QDir().mkpath(FDestination);
    }

    QTemporaryDir FFolder{TestSupport::HermeticRoot() + "/unpack-XXXXXX"};
    QString FZip;
    QString FDestination;
};

} // namespace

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
    EXPECT_EQ(TestSupport::FilesBelow(FDestination),
              (QStringList{"Assets/Audio/beep.mp3", "Assets/Audio/music/menu_theme.mp3", "Assets/Video/cameras/cam_1.mp4",
                           "Reactorium", "libtavaudio.so", "readme.sh"}));
    EXPECT_TRUE(QFileInfo(FDestination + "/Assets/Empty").isDir());
    QFile video(FDestination + "/Assets/Video/cameras/cam_1.mp4");
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), Noise(600000, 3));
    EXPECT_EQ(readFile(FDestination + "/Assets/Audio/beep.mp3"), "beep");

    // The archive keeps no permissions: programs, libraries and scripts run, the rest does not.
    EXPECT_TRUE(QFileInfo(FDestination + "/Reactorium").isExecutable());
    EXPECT_TRUE(QFileInfo(FDestination + "/libtavaudio.so").isExecutable());
    EXPECT_TRUE(QFileInfo(FDestination + "/readme.sh").isExecutable());
    EXPECT_FALSE(QFileInfo(FDestination + "/Assets/Audio/beep.mp3").isExecutable());
}

TEST_F(Unpacking, RefusesAnArchiveWithAnEntryThatLeavesTheFolder)
{
    for (const char* evil : {"..\\..\\evil.txt", "../evil.txt", "/tmp/evil.txt", "Assets/../../evil.txt"}) {
        ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {evil, "evil"}}));
        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << evil;
        EXPECT_FALSE(QFile::exists(FZip)) << "deleted all the same: " << evil;
        EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty()) << "nothing extracted: " << evil;
        EXPECT_TRUE(TestSupport::FilesBelow(FFolder.path()).isEmpty()) << "nothing outside: " << evil;
    }
    EXPECT_FALSE(QFile::exists("/tmp/evil.txt"));
}

TEST_F(Unpacking, ADamagedEntryFailsAndLeavesNoFileThatLooksComplete)
{
    const struct {
        const char* name;
        bool stored;
    } cases[] = {{"stored", true}, {"deflated", false}};
    for (const auto& c : cases) {
        // Noise passes through deflate verbatim, so the damage lands in the data.
        const QByteArray video = Noise(400000, 7);
        ASSERT_TRUE(WriteZip(FZip, {
            {"Reactorium", "game"},
            {"Assets\\Video\\cameras\\cam_1.mp4", video, c.stored},
            {"Assets\\Video\\cameras\\cam_2.mp4", "after the damage"},
        }));
        ASSERT_TRUE(DamageFile(FZip, video.mid(100000, 64)));

        EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << c.name;
        EXPECT_FALSE(QFile::exists(FZip));
        // The entry before the damaged one is complete; the damaged one is not
        // there under any name, and the run stopped at it.
        EXPECT_EQ(TestSupport::FilesBelow(FDestination), QStringList{"Reactorium"}) << c.name;
        EXPECT_EQ(readFile(FDestination + "/Reactorium"), "game");
        QDir(FDestination).removeRecursively();
    }

    // Damage in a compressed stream breaks the stream itself.
    ASSERT_TRUE(WriteZip(FZip, {{"Assets\\Audio\\music\\menu_theme.mp3", QByteArray(300000, 'm')}}));
    QFile file(FZip);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const qsizetype data = bytes.indexOf("menu_theme.mp3") + 14;
    for (qsizetype i = data; i < data + 40 && i < bytes.size(); ++i)
        bytes[i] = char(bytes[i] ^ 0xa5);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_FALSE(UnpackArchive(FZip, FDestination));
    EXPECT_TRUE(TestSupport::FilesBelow(FDestination).isEmpty());
}

TEST(Crc32, MatchesZlibForEveryLengthAndAlignment)
{
    const QByteArray noise = Noise(70000, 3);
    const auto* bytes = reinterpret_cast<const unsigned char*>(noise.constData());
    for (size_t offset = 0; offset < 16; ++offset) {
        for (size_t size : {0, 1, 15, 16, 17, 63, 64, 65, 127, 128, 129, 200, 1000, 4096, 65536}) {
            for (uint32_t start : {0u, 0x12345678u}) {
                ASSERT_EQ(Setup::Crc32(start, bytes + offset, size), Setup::Crc32Portable(start, bytes + offset, size))
                    << "offset " << offset << ", size " << size;
            }
        }
    }
    // Taken in pieces, as the unpacker does.
    uint32_t crc = 0;
    for (size_t at = 0; at < size_t(noise.size()); at += 1000)
        crc = Setup::Crc32(crc, bytes + at, std::min<size_t>(1000, size_t(noise.size()) - at));
    EXPECT_EQ(crc, Setup::Crc32Portable(0, bytes, size_t(noise.size())));
}

TEST_F(Unpacking, FailsForMissingCutOrForeignFiles)
{
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "no archive";

    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", Noise(50000, 9)}}));
    QFile::resize(FZip, QFileInfo(FZip).size() / 2);
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "cut in half";
    EXPECT_FALSE(QFile::exists(FZip));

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
    ASSERT_TRUE(WriteZip(FZip, {{"Assets\\", {}}, {"Assets\\Audio\\", {}}}));
    EXPECT_FALSE(UnpackArchive(FZip, FDestination)) << "folders only";
}

TEST_F(Unpacking, TellsWhatItWroteForTheManifest)
{
    const QByteArray video = Noise(300000, 4);
    ASSERT_TRUE(WriteZip(FZip, {{"Reactorium", "game"}, {"Assets\\Empty\\", {}}, {"Assets\\Video\\cam_1.mp4", video}}));
    QList<TManifestEntry> unpacked;
    ASSERT_TRUE(UnpackArchive(FZip, FDestination, &unpacked));
    const auto crc = [](const QByteArray& data) {
        return Setup::Crc32Portable(0, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    };
    std::sort(unpacked.begin(), unpacked.end(), [](const auto& a, const auto& b) { return a.Path < b.Path; });
    EXPECT_EQ(unpacked, (QList<TManifestEntry>{{"Assets/Video/cam_1.mp4", video.size(), crc(video)},
                                                {"Reactorium", 4, crc("game")}}));
}
