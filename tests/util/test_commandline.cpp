/*
 * Feeds made-up argument lists to the command line functions and checks what they read back:
 * switches, the values behind them, numbered arguments, truth values and the rebuilt line.
 * SetCommandLineArguments replaces the list that the query functions read, so each call starts a
 * new case. That list is shared by the whole process and would outlast a test.
 */
#include "util/Tav.CommandLine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class CommandLine : public ::testing::Test {
protected:
    // Runs after a failed test too, so an injected list never reaches the next test.
    void TearDown() override { ResetCommandLineArguments(); }
};

// One row: the whole argument list, the name asked for without its dashes, and the answer wanted
// from both HasSwitch and HasGameSwitch.
struct SwitchCase {
    const char* label;
    QStringList arguments;
    const char* name;
    bool expected;
};

TEST_F(CommandLine, HasSwitchFollowsTheDashAndSlashRules)
{
    // With the slash read as a dash, "/-silent" becomes "--silent" and matches, while "/silent"
    // has only one dash. A bare "--" names nothing, so "--a" is the shortest switch.
    const SwitchCase cases[] = {
        {"double dash", {"--silent"}, "silent", true},
        {"slash then dash", {"/-silent"}, "silent", true},
        {"slash only", {"/silent"}, "silent", false},
        {"single dash", {"-silent"}, "silent", false},
        {"upper case", {"--SILENT"}, "silent", true},
        {"longer name", {"--silentx"}, "silent", false},
        {"bare double dash", {"--"}, "", false},
        {"three characters", {"--a"}, "a", true},
        {"not first", {"x", "--start", "--silent"}, "silent", true},
        {"value is no switch", {"--language", "EN"}, "en", false},
        {"empty list", {}, "silent", false},
        {"game debug upper", {"--DEBUG"}, "debug", true},
        {"game debug slash dash", {"/-debug"}, "debug", true},
        {"game debug slash", {"/debug"}, "debug", false},
        {"game debug single dash", {"-debug"}, "debug", false},
        {"game debugx", {"--debugx"}, "debug", false},
    };
    for (const SwitchCase& c : cases) {
        SetCommandLineArguments(c.arguments);
        EXPECT_EQ(HasSwitch(QString::fromLatin1(c.name)), c.expected) << c.label;
        EXPECT_EQ(HasGameSwitch(QString::fromLatin1(c.name)), c.expected) << c.label;
    }
}

TEST_F(CommandLine, SwitchValueIsTheNextArgumentAsGiven)
{
    SetCommandLineArguments({"--option-1", "--installpath", "/opt/games", "--language", "EN", "--installpath", "second"});
    // The first of two equal switches wins: "second" is not returned.
    EXPECT_EQ(SwitchValue("installpath"), "/opt/games");
    EXPECT_EQ(SwitchValue("language"), "EN");
    // The next argument is taken even when it is a switch itself.
    EXPECT_EQ(SwitchValue("option-1"), "--installpath");
    EXPECT_EQ(SwitchValue("missing"), "");

    SetCommandLineArguments({"--silent", "--option-1"});
    // An empty value cannot tell a last switch from an absent one; HasSwitch can.
    EXPECT_TRUE(HasSwitch("option-1"));
    EXPECT_EQ(SwitchValue("option-1"), "");
    // A missing value is an empty one, and an empty value counts as true.
    EXPECT_TRUE(StrToBoolValue(SwitchValue("option-1")));
}

TEST_F(CommandLine, ArgumentsAreNumberedFromOneWithTheSlashRule)
{
    SetCommandLineArguments({"/-silent", "plain"});
    EXPECT_EQ(CommandLineArgumentCount(), 2);
    // Numbers outside 1 to the count give an empty string.
    EXPECT_EQ(CommandLineArgument(0), "");
    EXPECT_EQ(CommandLineArgument(1), "--silent");
    EXPECT_EQ(CommandLineArgument(2), "plain");
    EXPECT_EQ(CommandLineArgument(3), "");
}

TEST_F(CommandLine, BooleanValues)
{
    // Only "0" and "false" in whatever case are false. The text is neither trimmed nor read as a
    // number, so " 0" and "00" are true.
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"FALSE", false}, {"False", false}, {"0", false},
        {"true", true}, {"", true}, {"1", true}, {"no", true}, {"00", true}, {" 0", true}, {"falsey", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(StrToBoolValue(QString::fromLatin1(text)), expected) << '"' << text << '"';
    EXPECT_EQ(BoolToStrValue(true), "true");
    EXPECT_EQ(BoolToStrValue(false), "false");
}

TEST_F(CommandLine, RebuiltCommandLineQuotesArgumentsWithSpaces)
{
    SetCommandLineArguments({"--silent", "--installpath", "/home/a b/games", "/-start"});
    // "/-start" keeps its slash here, unlike in CommandLineArgument.
    EXPECT_EQ(RebuiltCommandLine(), "--silent --installpath \"/home/a b/games\" /-start");
    SetCommandLineArguments({});
    EXPECT_EQ(RebuiltCommandLine(), "");
}

TEST_F(CommandLine, ReadsTheProgramsOwnArgumentsByDefault)
{
    // The test runner starts without arguments of ours; the program path is
    // never one of them.
    ResetCommandLineArguments();
    for (const QString& argument : CommandLineArguments())
        EXPECT_FALSE(argument.endsWith("util_commandline_test")) << argument.toStdString();
}

} // namespace
