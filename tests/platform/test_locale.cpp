/*
 * Checks the locale name taken from LC_ALL, LC_MESSAGES and LANG. The parent test starts this same
 * program once per case, hands the expected name over in TAV_EXPECTED_LOCALE, and reads the
 * verdict from the exit code.
 */
#include "platform/Locale.h"

#include <QCoreApplication>
#include <QProcess>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// QLocale reads the environment once per process, so each case runs this test
// program again with the variables set and the child checks its answer.
TEST(Locale, ChildReportsTheExpectedName)
{
    // Asks whether the variable is set, not whether it has text, since an empty expected name is a
    // real case that must not be skipped.
    if (!qEnvironmentVariableIsSet("TAV_EXPECTED_LOCALE"))
        GTEST_SKIP() << "only runs as the child of UserDefaultLocaleFollowsTheEnvironment";
    EXPECT_EQ(Platform::UserDefaultLocaleName(), qEnvironmentVariable("TAV_EXPECTED_LOCALE"));
}

TEST(Locale, UserDefaultLocaleFollowsTheEnvironment)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL wins over LC_MESSAGES, which wins over LANG. "C" and no setting at all both give an
    // empty name.
    const Case cases[] = {
        {"", "", "ro_RO.UTF-8", "ro-RO"},
        {"de_DE.UTF-8", "", "ro_RO.UTF-8", "de-DE"},
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "ja-JP"},
        {"", "", "zh_CN.UTF-8", "zh-CN"},
        {"", "", "C", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Not part of the cases, so a value from the caller's environment must not reach the
        // child.
        env.remove("LANGUAGE");
        const std::pair<const char*, const char*> vars[] = {{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}};
        for (const auto& [name, value] : vars) {
            // An empty string in the table means the variable is absent, not set to nothing.
            if (*value)
                env.insert(name, value);
            else
                env.remove(name);
        }
        env.insert("TAV_EXPECTED_LOCALE", c.expected);
        QProcess child;
        child.setProcessEnvironment(env);
        // The filter must match the child test's name exactly. It also keeps the child from
        // running this test and starting children of its own.
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Locale.ChildReportsTheExpectedName"});
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(child.exitCode(), 0) << c.lang << " " << c.lcAll << " " << c.lcMessages << "\n"
                                       << child.readAllStandardOutput().toStdString();
    }
}

} // namespace
