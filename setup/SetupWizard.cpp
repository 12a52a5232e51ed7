#include "setup/SetupWizard.h"

#include "installer_shared/InstallerShared.h"
#include "setup/UIFormMain.h"

namespace Setup {

TFormMain* ShowWizard()
{
    auto* window = new TFormMain();
    window->setAttribute(Qt::WA_DeleteOnClose);
    SetMainWindow(window);
    window->CenterOnScreen();
    window->show();
    return window;
}

} // namespace Setup
