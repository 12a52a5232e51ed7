#include "platform/Registry.h"

#include "support/QtPrinters.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun tavreg(const QStringList& arguments)
{
    QProcess process;
    process.start(TAV_BIN_DIR "/tavreg", arguments);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

TEST(Tavreg, AddsQueriesAndDeletesInBothHives)
{
    const QString key = "Software\\Tarvel Software\\Tool";
    EXPECT_EQ(tavreg({"add", "HKCU\\" + key, "--value", "Name", "--data", "Reactorium 1986"}).exitCode, 0);
    EXPECT_EQ(tavreg({"add", "HKEY_CURRENT_USER\\" + key, "--value", "Size", "--type", "number", "--data", "0x10"}).exitCode, 0);
    EXPECT_EQ(tavreg({"add", "hklm\\" + key + "\\Sub"}).exitCode, 0);

    const RegistryKey user = Registry(RegistryHive::CurrentUser).openKey(key);
    EXPECT_EQ(user.readText("name"), std::optional<QString>("Reactorium 1986"));
    EXPECT_EQ(user.readNumber("size"), std::optional<quint32>(16));
    EXPECT_TRUE(Registry(RegistryHive::LocalMachine).keyExists(key + "\\sub"));
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).keyExists(key + "\\sub"));

    const ToolRun all = tavreg({"query", "HKCU\\" + key});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "HKEY_CURRENT_USER\\" + key + "\n"
                       "    Name    REG_SZ    Reactorium 1986\n"
                       "    Size    REG_DWORD    0x10\n");
    const ToolRun one = tavreg({"query", "HKLM\\" + key});
    EXPECT_EQ(one.out, "HKEY_LOCAL_MACHINE\\" + key + "\n" + "HKEY_LOCAL_MACHINE\\" + key + "\\Sub\n");
    EXPECT_EQ(tavreg({"query", "HKCU\\" + key, "--value", "SIZE"}).out, "HKEY_CURRENT_USER\\" + key + "\n    Size    REG_DWORD    0x10\n");

    EXPECT_EQ(tavreg({"delete", "HKCU\\" + key, "--value", "Size"}).exitCode, 0);
    EXPECT_FALSE(Registry(RegistryHive::CurrentUser).openKey(key).valueExists("Size"));
    EXPECT_EQ(tavreg({"delete", "HKLM\\Software"}).exitCode, 0);
    EXPECT_FALSE(Registry(RegistryHive::LocalMachine).keyExists("Software"));
}

TEST(Tavreg, RefusalsAndMistakes)
{
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* stderrHas;
    };
    const Case cases[] = {
        {{"query", "HKCU\\No\\Such\\Key"}, 1, "KeyNotFound"},
        {{"delete", "HKCU\\No\\Such\\Key"}, 1, "KeyNotFound"},
        {{"delete", "HKCU\\No", "--value", "x"}, 1, "KeyNotFound"},
        {{"add", "HKCU\\A\\\\B"}, 1, "InvalidName"},
        {{"add", "HKCU\\A", "--value", "n", "--type", "number", "--data", "4294967296"}, 2, "32-bit"},
        {{"add", "HKCU\\A", "--value", "n", "--type", "number", "--data", "ten"}, 2, "32-bit"},
        {{"query", "HKCR\\A"}, 2, "unknown root"},
        {{"move", "HKCU\\A"}, 2, "unknown operation"},
        {{"query"}, 2, "usage"},
        {{"add", "HKCU\\A", "--value"}, 2, "lacks its value"},
    };
    for (const Case& c : cases) {
        const ToolRun run = tavreg(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.stderrHas)) << run.err.toStdString();
    }
}

} // namespace
