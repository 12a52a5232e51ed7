// Uninstall: removes "Reactorium 1986" through its wizard or, with --silent, without a window.
#include "uninstall/UninstallMain.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Progress lines are a courtesy to whoever reads them: a reader that goes
    // away (a pipe into "head") must not end the run half-way.
    std::signal(SIGPIPE, SIG_IGN);
    return Uninstall::RunUninstall(argc, argv);
}
