#pragma once
// The seam between start-up and the wizard window: start-up calls
// ShowWizard() once the command line is read; the window takes it from
// there (StartPage 7 starts installing at once).

namespace Setup {

void ShowWizard();

} // namespace Setup
