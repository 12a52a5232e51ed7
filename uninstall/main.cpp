// Uninstall: removes "Reactorium 1986" through its wizard or, with --silent, without a window.
#include "uninstall/UninstallMain.h"

int main(int argc, char** argv)
{
    return Uninstall::RunUninstall(argc, argv);
}
