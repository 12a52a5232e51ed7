/*
 * Creates the main window and shows it; the returned pointer dangles once the window has closed
 * and deleted itself.
 */
#include "uninstall/UninstallWizard.h"

#include "installer_shared/InstallerShared.h"
#include "uninstall/UIFormMain.h"

namespace Uninstall {

TFormMain* ShowWizard()
{
    auto* window = new TFormMain();
    window->setAttribute(Qt::WA_DeleteOnClose);
    SetMainWindow(window);
    window->CenterOnScreen();
    window->show();
    return window;
}

} // namespace Uninstall
