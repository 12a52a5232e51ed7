#pragma once
// The seam between start-up and the wizard window: start-up calls
// ShowWizard() once the command line is read; the window takes it from
// there (StartPage 3 starts uninstalling at once). The window drives the
// engine with TUninstallDrive and runs FinishUninstall from its close query
// when Finishing() is still false.

namespace Uninstall {

class TFormMain;

// Creates the wizard, makes it the main window and shows it centred on the
// screen. The window frees itself when it closes.
TFormMain* ShowWizard();

} // namespace Uninstall
