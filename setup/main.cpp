// Setup: installs "Reactorium 1986" through its wizard or, with --silent, without a window.
#include "setup/SetupMain.h"

int main(int argc, char** argv)
{
    return Setup::RunSetup(argc, argv);
}
