#pragma once
// What the tests of both wizard windows set up alike: the window texts from
// a packed program's translation package, the theme, a stand-in for the
// game, and the event loop after the exit procedure.

#include "fluent_kit/QFX.ThemeManager.h"
#include "installer_shared/InstallerShared.h"
#include "localization/Tav.Languages.AppLocalizations.Global.h"
#include "platform/Resources.h"
#include "support/HermeticEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace TestSupport {

// The language manager over the "LOCALIZATIONS" package of program, in language.
inline void UseProgramLanguage(const Platform::ResourceFile& program, TLanguageISO639 language)
{
    const std::optional<QByteArray> package = program.readAll("LOCALIZATIONS");
    ASSERT_TRUE(package.has_value()) << qPrintable(program.path());
    auto reader = std::make_unique<TLanguageManagerZipReader>(*package);
    AvailableLanguages = reader->GetLanguages();
    CurrentLanguage = language;
    CreateLanguageManager(language, DefaultLanguage, std::move(reader));
    LoadDialogButtonCaptions();
}

inline void UseTheme(bool dark)
{
    ThemeManager()->Source()->SetDark(dark);
    ThemeManager()->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
}

// The exit procedure ends every running event loop and leaves the thread
// marked as quitting, which would end the next modal loop at once; a pass
// through the application's own loop clears the mark.
inline void ClearQuitRequest()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// A program of the given name, running for a minute: a copy of sleep, so
// the wizards find it by name.
class GameStandIn {
public:
    explicit GameStandIn(const QString& name)
    {
        const QString folder = HermeticRoot() + "/standin";
        QDir().mkpath(folder);
        const QString program = folder + "/" + name;
        if (!QFile::exists(program))
            QFile::copy("/bin/sleep", program);
        FProcess.start(program, {"60"});
        FProcess.waitForStarted();
    }
    ~GameStandIn()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    bool running() const { return FProcess.state() == QProcess::Running; }
    QProcess& process() { return FProcess; }

private:
    QProcess FProcess;
};

} // namespace TestSupport
