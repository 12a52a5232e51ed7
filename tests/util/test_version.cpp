/*
 * Checks how TVersion turns text into four numeric parts, prints them and orders them. Parsing
 * never rejects its input here: missing or unreadable parts become 0, so text without any number
 * equals the empty version. The comparison cases build their operands from such text and hold
 * CompareTo and every operator to one expected sign.
 */
#include "util/Tav.Version.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(Version, ParseAndToString)
{
    // One separator is chosen for the whole text: "." before ",", and "," before "-". A part that
    // is no number becomes 0 but keeps its place, so "1..3" gives 1.0.3.0. A fifth part is
    // dropped, and 4294967296, one above the 32-bit maximum, counts as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0.0.0", "1.0.0.0"},
        {"1,2", "1.2.0.0"},
        {"2-1", "2.1.0.0"},
        {"7", "7.0.0.0"},
        {"1.2.3.4.5", "1.2.3.4"},
        {"", "0.0.0.0"},
        {"1.x.3", "1.0.3.0"},
        {"1.2,3", "1.0.0.0"}, // "." wins, so "2,3" is one part and no number
        {"1,2-3", "1.0.0.0"},
        {"4294967295.0.0.1", "4294967295.0.0.1"},
        {"4294967296.1", "0.1.0.0"},
        {"1..3", "1.0.3.0"},
        {"v1.2", "0.2.0.0"},
    };
    for (const auto& [text, expected] : cases) {
        TVersion version;
        version.Major = 99; // Parse clears first
        version.Parse(text);
        EXPECT_EQ(version.ToString(), expected) << text;
        EXPECT_EQ(TVersion(QString(text)).ToString(), expected) << text;
    }
    EXPECT_EQ(TVersion(1, 2, 3, 4).ToString(","), "1,2,3,4");
    EXPECT_EQ(TVersion(1, 2, 3, 4).ToString(""), "1234");
}

TEST(Version, ComparesNumericallyPartByPart)
{
    struct Case {
        TVersion a;
        TVersion b;
        int expected;
    };
    // Comparing as text would put "10" before "9". Subtracting in signed 32 bits would fail too:
    // 4294967295 - 1 would come out as -2 and make the larger version look older.
    const Case cases[] = {
        {TVersion("1.0.0.10"), TVersion("1.0.0.9"), 1},
        {TVersion("2.0.0.0"), TVersion("1.99.0.0"), 1},
        {TVersion("1.0.0.0"), TVersion("1.0.0.0"), 0},
        {TVersion("1.0.0.0"), TVersion("1"), 0},
        {TVersion("0.0.0.1"), TVersion("0.0.1.0"), -1},
        {TVersion("4294967295"), TVersion("1"), 1},
        {TVersion("1.2.3.4"), TVersion("1.2.4.0"), -1},
    };
    for (const Case& c : cases) {
        const std::string label = c.a.ToString().toStdString() + " vs " + c.b.ToString().toStdString();
        // The result must be exactly 1, 0 or -1, not just have the right sign, and swapping the
        // operands must negate it.
        EXPECT_EQ(c.a.CompareTo(c.b), c.expected) << label;
        EXPECT_EQ(c.b.CompareTo(c.a), -c.expected) << label;
        EXPECT_EQ(c.a.NewerThan(c.b), c.expected == 1) << label;
        EXPECT_EQ(c.a.OlderThan(c.b), c.expected == -1) << label;
        EXPECT_EQ(c.a == c.b, c.expected == 0) << label;
        EXPECT_EQ(c.a != c.b, c.expected != 0) << label;
        EXPECT_EQ(c.a < c.b, c.expected < 0) << label;
        EXPECT_EQ(c.a <= c.b, c.expected <= 0) << label;
        EXPECT_EQ(c.a > c.b, c.expected > 0) << label;
        EXPECT_EQ(c.a >= c.b, c.expected >= 0) << label;
    }
}

TEST(Version, EmptyAndClear)
{
    EXPECT_TRUE(TVersion::Empty().IsEmpty());
    EXPECT_TRUE(TVersion("garbage").IsEmpty());
    // One nonzero part is enough to make a version count as not empty.
    TVersion version(1, 0, 0, 0);
    EXPECT_FALSE(version.IsEmpty());
    version.Clear();
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_EQ(version, TVersion::Empty());
}

} // namespace
