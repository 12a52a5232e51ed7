#pragma once
// The Setup wizard's process-wide state as a fresh start leaves it, for the
// tests that open the wizard one test after another.

#include "setup/InstallerConfig.h"
#include "setup/SetupMain.h"
#include "setup/SetupWizard.h"
#include "setup/UIFormMain.h"
#include "support/HermeticEnvironment.h"
#include "util/Tav.CommandLine.h"

#include <QDir>
#include <QString>

namespace TestSupport {

// gameName: the program the installs wait for, one of the tests' own.
inline void ResetSetupWizardState(const QString& gameName)
{
    using namespace Setup;
    SetCommandLineArguments({});
    AppInfo = TAppInfo();
    SetDefaults(AppInfo);
    AppInfo.FetchInstallPath();
    AppInfo.TerminateProcesses = {gameName};
    PreviousInstall = TPreviousInstall();
    InstallError.clear();
    FinishAction = FinishNothing;
    IsAdmin = false;
    CaptionSuffix.clear();
    StartPage = PageWelcome;
    CurrentPage = PageNone;
    WorkFolder = HermeticRoot() + "/work/";
    QDir().mkpath(WorkFolder);
}

} // namespace TestSupport
