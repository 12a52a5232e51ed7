#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::ResourceFile;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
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
    EXPECT_FALSE(own.contains(QStringLiteral("Hello_Worl")));
    EXPECT_FALSE(own.contains(QStringLiteral("Hello_World_")));
    EXPECT_EQ(own.open(QStringLiteral("missing")), nullptr);
}

TEST(Resources, EmptyResourceExistsAndReadsEmpty)
{
    auto data = ResourceFile::own().readAll(QStringLiteral("EMPTY"));
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->isEmpty());
}

TEST(Resources, StreamReadsExactlyTheResourceBytesInSmallSteps)
{
    const QByteArray expected = fileBytes(QStringLiteral(BIG_FILE));
    ASSERT_EQ(expected.size(), 3000001);
    auto stream = ResourceFile::own().open(QStringLiteral("big"));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->size(), expected.size());
    QByteArray got;
    char buffer[4093];
    qint64 n;
    while ((n = stream->read(buffer, sizeof buffer)) > 0)
        got.append(buffer, n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(stream->atEnd());
    EXPECT_EQ(got, expected);

    // Seeking stays inside the resource.
    ASSERT_TRUE(stream->seek(2999990));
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
    old.write(QByteArray(5000000, 'x'));
    old.close();

    ASSERT_TRUE(ResourceFile::own().saveToFile(QStringLiteral("BIG"), target));
    EXPECT_EQ(fileBytes(target), fileBytes(QStringLiteral(BIG_FILE)));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

TEST(Resources, SaveToFileFailsCleanly)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ResourceFile::own().saveToFile(QStringLiteral("nope"), dir.filePath(QStringLiteral("a"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a"))));
    EXPECT_FALSE(ResourceFile::own().saveToFile(QStringLiteral("BIG"), dir.filePath(QStringLiteral("no/such/folder/a"))));
}

TEST(Resources, ACopyOfThePackedFileKeepsItsResources)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy"));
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
    QByteArray packed = fileBytes(QCoreApplication::applicationFilePath());
    const qsizetype footer = packed.size() - 32;
    packed[footer + 8] = char(0xff);
    packed[footer + 15] = char(0x7f);
    const QString damaged = dir.filePath(QStringLiteral("damaged"));
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write(packed);
    d.close();
    EXPECT_TRUE(ResourceFile(damaged).entries().isEmpty());
}
