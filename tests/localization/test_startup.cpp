// The start-up language choice and the process-wide manager. This program
// carries a small translation package (de, en, fr, ro) as its own
// "LOCALIZATIONS" resource, as the wizards do.

#include "LocalizationFixtures.h"

#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "util/Tav.CommandLine.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Expected texts hold characters outside ASCII, such as the apostrophe and accents of the French
// one, so they are decoded as UTF-8.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Italian is left out, which lets the tests use it as a language the package lacks. The order is
// compared with AvailableLanguages.
const QList<TLanguageISO639> PackageLanguages {ISO_de, ISO_en, ISO_fr, ISO_ro};

// These tests change process-wide state, the command line and LanguageManager. Both are cleared
// after each test, also after a failed ASSERT; CreateLanguageManagerReplacesTheManager relies on
// starting without a manager.
class StartupLanguage : public ::testing::Test {
protected:
    void TearDown() override
    {
        ResetCommandLineArguments();
        LanguageManager.reset();
    }
};

} // namespace

// The default is the system language if the package has it, otherwise English. A switch replaces
// it only if its first two letters, in lower case, name a packaged language: "french" is cut to
// "fr" and wins over German, while "x" on an Italian system leaves English.
TEST(PickStartupLanguage, SystemLanguageThenSwitchThenEnglish)
{
    const struct {
        const char* Name;
        TLanguageISO639 System;
        // No value means the switch is absent; an empty string means it was given without a value.
        // Both keep the default.
        std::optional<QString> Switch;
        TLanguageISO639 Expected;
    } cases[] = {
        {"Romanian system", ISO_ro, std::nullopt, ISO_ro},
        {"German system", ISO_de, std::nullopt, ISO_de},
        {"Italian system, not in the package", ISO_it, std::nullopt, ISO_en},
        {"no system language", ISO_xx, std::nullopt, ISO_en},
        {"switch fr", ISO_ro, "fr", ISO_fr},
        {"switch FR keeps the default", ISO_ro, "FR", ISO_ro},
        {"switch it keeps the default", ISO_de, "it", ISO_de},
        {"switch x keeps the default", ISO_it, "x", ISO_en},
        {"switch without value", ISO_de, "", ISO_de},
        {"switch french: first two letters", ISO_de, "french", ISO_fr},
        {"switch en over a German system", ISO_de, "en", ISO_en},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PickStartupLanguage(PackageLanguages, c.System, c.Switch), c.Expected) << c.Name;
}

TEST_F(StartupLanguage, ReadsThePackageAndTheSwitch)
{
    SetCommandLineArguments({"--silent", "--language", "fr"});
    ChooseStartupLanguage();
    EXPECT_EQ(AvailableLanguages, PackageLanguages);
    EXPECT_EQ(CurrentLanguage, ISO_fr);
    // French differs from the fallback, English, so the manager has to be the kind that carries
    // both.
    auto* manager = dynamic_cast<TLanguageManagerWithFallback*>(LanguageManager.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetLanguage(), ISO_fr);
    EXPECT_EQ(manager->GetFallbackLanguage(), ISO_en);
    EXPECT_EQ(LanguageString("noversioninstalled_text", "DIALOGS"), Text("Aucune version de ce logiciel n’est installée."));

    // The switch is read with the command-line conventions: "/" for "-", name in any case.
    for (const QStringList& arguments : {QStringList {"/-language", "de"}, QStringList {"--LANGUAGE", "de"}}) {
        // Chooses again over the earlier French start, so the language and the manager must both
        // be replaced.
        SetCommandLineArguments(arguments);
        ChooseStartupLanguage();
        EXPECT_EQ(CurrentLanguage, ISO_de) << arguments.join(' ').toStdString();
        EXPECT_EQ(LanguageString("error", "DIALOGS"), Text("Fehler"));
    }

    // With English chosen there is nothing to fall back to.
    SetCommandLineArguments({"--language", "en"});
    ChooseStartupLanguage();
    ASSERT_NE(dynamic_cast<TLanguageManager*>(LanguageManager.get()), nullptr);
    EXPECT_EQ(LanguageManager->GetLanguage(), ISO_en);
    EXPECT_EQ(LanguageString("error", "DIALOGS"), Text("Error"));
    // A key that is not found comes back as its own markup, page first and key second.
    EXPECT_EQ(LanguageString("missing_key", "mainui"), Text("[[mainui@missing_key]]"));
}

// Runs this test program again with a locale in the environment and no switch;
// the child half below checks the language it starts in.
TEST_F(StartupLanguage, FollowsTheSystemLocale)
{
    const struct {
        const char* Lang;
        const char* Expected;
    } cases[] = {
        {"ro_RO.UTF-8", "ro"},
        {"de_DE.UTF-8", "de"},
        {"it_IT.UTF-8", "en"},
        {"C", "en"},
    };
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // These variables take precedence over LANG, so any of them inherited from the caller
        // would hide the locale under test.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LC_MESSAGES"));
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.insert(QStringLiteral("LANG"), Text(c.Lang));
        // Carries the expected code to the child and also switches the child test on, as it skips
        // itself without it.
        environment.insert(QStringLiteral("TAV_EXPECTED_LANGUAGE"), Text(c.Expected));
        QProcess child;
        child.setProcessEnvironment(environment);
        // The filter names only the child test, so the child cannot start further children.
        child.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=StartupLanguageChild.StartsInTheExpectedLanguage")});
        // Also false when the child could not be started, not only after the 60 seconds.
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << c.Lang << "\n" << output.toStdString();
        // The exit code alone is not enough: a run whose only test was skipped also ends with 0,
        // but reports no passed test.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << c.Lang << "\n" << output.toStdString();
    }
}

TEST(StartupLanguageChild, StartsInTheExpectedLanguage)
{
    const QString expected = qEnvironmentVariable("TAV_EXPECTED_LANGUAGE");
    if (expected.isEmpty())
        GTEST_SKIP() << "run by StartupLanguage.FollowsTheSystemLocale";
    // No command line is set in this process, so the choice rests on the locale passed in LANG.
    ChooseStartupLanguage();
    EXPECT_EQ(LanguageCodeText(CurrentLanguage), expected);
    EXPECT_EQ(LanguageManager->GetLanguage(), CurrentLanguage);
    // This test does not use the StartupLanguage fixture, so it drops the manager itself.
    LanguageManager.reset();
}

TEST_F(StartupLanguage, CreateLanguageManagerReplacesTheManager)
{
    // Each manager takes over its reader, so every call needs a new one. Without a program file
    // the reader uses this test program's own resource.
    auto reader = [] {
        return std::make_unique<TLanguageManagerResourceReader>(QStringLiteral("LOCALIZATIONS"));
    };
    // Without a manager the lookup must still answer, with the markup of the key.
    EXPECT_EQ(LanguageString("error", "DIALOGS"), Text("[[DIALOGS@error]]")) << "no manager yet";

    CreateLanguageManager(ISO_ro, ISO_en, reader());
    EXPECT_NE(dynamic_cast<TLanguageManagerWithFallback*>(LanguageManager.get()), nullptr);
    EXPECT_EQ(LanguageString("error", "DIALOGS"), Text("Eroare"));

    // A fallback equal to the language, or ISO_xx for none, adds nothing; Romanian must work the
    // same either way.
    for (TLanguageISO639 fallback : {ISO_ro, ISO_xx}) {
        CreateLanguageManager(ISO_ro, fallback, reader());
        EXPECT_NE(dynamic_cast<TLanguageManager*>(LanguageManager.get()), nullptr);
        EXPECT_EQ(LanguageManager->GetLanguage(), ISO_ro);
        EXPECT_EQ(LanguageString("error", "DIALOGS"), Text("Eroare"));
    }
}
