#include "SystemLibraries.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace Launcher {

std::string MissingSystemLibraries(const std::string& list)
{
    std::string missing;
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find('\n', start), list.size());
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty())
            continue;
        // Lazy binding and no use of the handle: this only asks the loader
        // whether it finds the library and what that library needs.
        void* handle = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (handle)
            ::dlclose(handle);
        else
            missing += (missing.empty() ? "" : ", ") + name;
    }
    return missing;
}

namespace {

bool ShowDialog(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& argument : command)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // 127: the tool exists on PATH but could not run; try the next one.
    return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
}

} // namespace

void ReportProblem(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    const bool desktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (::isatty(STDERR_FILENO) || !desktop)
        return;
    const std::string title = "Reactorium 1986";
    ShowDialog({"zenity", "--error", "--title=" + title, "--no-markup", "--text=" + message})
        || ShowDialog({"kdialog", "--title", title, "--error", message})
        || ShowDialog({"xmessage", "-center", message});
}

} // namespace Launcher
