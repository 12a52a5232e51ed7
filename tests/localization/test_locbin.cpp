/*
 * Checks the locbin reader on pages built by hand, by the fixture encoder and at random. Bytes go
 * through an in-memory buffer either to the record reader, which keeps the stored order, or to the
 * page reader, which replaces a list and sorts it. Damaged input has to end in a language read
 * error, and accepted input has to encode back to the same bytes.
 */
#include "LocalizationFixtures.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

// For ASCII only: each character is followed by a zero high byte, and the terminating null is not
// written, so "x" gives 78 00.
QByteArray Utf16LE(const char* ascii)
{
    QByteArray bytes;
    for (const char* p = ascii; *p; ++p)
        bytes.append(*p).append('\0');
    return bytes;
}

TLanguagePage Records(const QByteArray& bytes)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    return ReadLocbinRecords(stream);
}

TLanguagePage Page(const QByteArray& bytes)
{
    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    // The list starts with a stale entry, so a page reader that appended instead of replacing
    // would be noticed.
    TLanguagePage page {{QStringLiteral("stale"), QStringLiteral("entry")}};
    ReadLocbinPage(stream, page);
    return page;
}

// An empty result means the bytes were read without a read error. Exceptions of other types are
// not caught and fail the calling test.
QString ReadError(const QByteArray& bytes)
{
    try {
        Records(bytes);
    } catch (const ELanguageReadError& error) {
        return error.Message();
    }
    return {};
}

} // namespace

TEST(Locbin, ReadsTheWorkedExample)
{
    // The lengths are little-endian code unit counts: 0x0A is 10 units or 20 bytes of key, 0x0D is
    // 13 units or 26 bytes of value.
    const QByteArray bytes = QByteArray::fromHex("0A000000") + Utf16LE("areyousure") + QByteArray::fromHex("0D000000")
        + Utf16LE("Are you sure?");
    ASSERT_EQ(bytes.size(), 4 + 20 + 4 + 26);
    const TLanguagePage page = Records(bytes);
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].ID, QStringLiteral("areyousure"));
    EXPECT_EQ(page[0].Value, QStringLiteral("Are you sure?"));
    // And our own encoder writes exactly those bytes.
    EXPECT_EQ(Fixtures::Locbin({{QStringLiteral("areyousure"), QStringLiteral("Are you sure?")}}), bytes);
}

TEST(Locbin, EmptyPagesEmptyStringsAndTextsAsStored)
{
    EXPECT_TRUE(Page({}).isEmpty()) << "a zero-byte page has no entries, and the target list is cleared";

    // Eight zero bytes are two zero lengths, which make one record with an empty key and an empty
    // value, not an empty page.
    const TLanguagePage emptyKey = Records(QByteArray(8, '\0'));
    ASSERT_EQ(emptyKey.size(), 1);
    EXPECT_TRUE(emptyKey[0].ID.isEmpty());
    EXPECT_TRUE(emptyKey[0].Value.isEmpty());

    // CR LF, placeholders, non-Latin text and a code unit above 0xFF survive unchanged.
    const QString text = QStringLiteral("The uninstallation process has failed\r\n%s 日本語 \u0103");
    const TLanguagePage page = Records(Fixtures::Locbin({{QStringLiteral("error_title"), text}}));
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].Value, text);
}

TEST(Locbin, PageIsOrderedByKeyOrdinallyAndCaseSensitively)
{
    const TLanguagePage page = Page(Fixtures::Locbin({
        {QStringLiteral("b"), QStringLiteral("1")},
        {QStringLiteral("a"), QStringLiteral("2")},
        {QStringLiteral("B"), QStringLiteral("3")},
        {QStringLiteral("a"), QStringLiteral("4")},
        {QStringLiteral("_"), QStringLiteral("5")},
    }));
    QStringList order;
    for (const auto& entry : page)
        order << entry.ID + u'=' + entry.Value;
    // "B" (0x42) < "_" (0x5F) < "a" (0x61); equal keys keep their stored order.
    EXPECT_EQ(order, QStringList({"B=3", "_=5", "a=2", "a=4", "b=1"}));
}

TEST(Locbin, RecordsCutShortOrWithNegativeLengthAreReadErrors)
{
    // This page is 24 bytes long: 4 + 6 for the key, 4 + 10 for the value. Cutting at 7 therefore
    // stops in the middle of the second key character, and cutting at 10 leaves a whole key with
    // nothing after it.
    const QByteArray good = Fixtures::Locbin({{QStringLiteral("key"), QStringLiteral("value")}});
    // The negative lengths are -1, -2 and -2147483648. The huge one is 2147483647 units with only
    // four bytes behind it; its size in bytes no longer fits a signed 32-bit integer.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } cases[] = {
        {"length cut", good.left(2)},
        {"key cut", good.left(4 + 3)},
        {"value length missing", good.left(4 + 6)},
        {"value cut", good.left(good.size() - 1)},
        {"key without value", good + QByteArray::fromHex("01000000") + Utf16LE("x")},
        {"negative key length", QByteArray::fromHex("FFFFFFFF00000000")},
        {"negative value length", QByteArray::fromHex("00000000FEFFFFFF")},
        {"most negative length", QByteArray::fromHex("00000080")},
        {"huge length", QByteArray::fromHex("FFFFFF7F41004200")},
    };
    for (const auto& c : cases) {
        const QString message = ReadError(c.Bytes);
        EXPECT_TRUE(message.startsWith(QStringLiteral("Stream read error"))) << c.Name << ": " << message.toStdString();
    }
    // The message has to show the offending length as a signed decimal number.
    EXPECT_TRUE(ReadError(QByteArray::fromHex("FFFFFFFF")).contains(QStringLiteral("-1")));
}

// Random and truncated bytes: the reader either fails with a read error or
// returns records that encode back to exactly the bytes it was given.
TEST(Locbin, FuzzedAndTruncatedPagesNeverCrash)
{
    // Returns whether the bytes were readable. The comparison inside fails if the reader skipped,
    // changed or ignored any byte, such as leftovers after the last record. Lone surrogates are no
    // obstacle, since QString keeps code units as they are.
    auto check = [](const QByteArray& bytes) {
        try {
            TLanguagePage records = Records(bytes);
            QList<QPair<QString, QString>> pairs;
            for (const auto& entry : records)
                pairs.append({entry.ID, entry.Value});
            EXPECT_EQ(Fixtures::Locbin(pairs), bytes);
            return true;
        } catch (const ELanguageReadError&) {
            return false;
        }
    };

    const QList<QPair<QString, QString>> entries {
        {QStringLiteral("caption"), QStringLiteral("%s Uninstaller")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("error_title"), QStringLiteral("Failed\r\n")},
    };
    const QByteArray page = Fixtures::Locbin(entries);
    // Cutting the page between two records leaves a shorter, valid page.
    QList<qsizetype> boundaries;
    // Includes the empty page and the full one. The sizes here are 0, 50, 68 and 114 bytes, so
    // these four cuts must be readable and all others must fail.
    for (qsizetype count = 0; count <= entries.size(); ++count)
        boundaries.append(Fixtures::Locbin(entries.mid(0, count)).size());
    for (qsizetype length = 0; length <= page.size(); ++length)
        EXPECT_EQ(check(page.left(length)), boundaries.contains(length)) << "cut to " << length << " bytes";

    // The fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(1986);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        // Sizes run from 0 to 47 bytes.
        QByteArray bytes(qsizetype(random() % 48), '\0');
        for (char& b : bytes)
            b = char(random());
        // Small lengths are what make a random page readable at all.
        if (bytes.size() >= 4 && random() % 2)
            bytes[1] = bytes[2] = bytes[3] = 0, bytes[0] = char(random() % 8);
        accepted += check(bytes);
    }
    EXPECT_GT(accepted, 0) << "the fuzzing never produced a readable page";
}
