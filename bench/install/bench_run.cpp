// Times programs the way the install benchmark needs, from a process of its
// own so that nothing of the shell's is counted:
//
// bench_run time -- CMD ARGS... [';;' CMD ARGS...]...
//     runs the commands one after another (stopping at the first that fails)
//     and prints "wall user sys peak exit": wall-clock seconds from the first
//     start to the last exit, the CPU seconds of all of them and their
//     children, the largest peak resident memory of any of them in KiB, and
//     the exit status of the last one run.
// bench_run first-frame MARKER TIMEOUT [AFTER] -- CMD ARGS...
//     starts the command with its standard error read here and prints the
//     seconds from its start to the first time MARKER is written (after
//     AFTER, when given), and the CPU seconds it had used by then; then ends
//     the command (SIGTERM, SIGKILL after two seconds). Exit status 1 when
//     it did not come within TIMEOUT seconds.
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double now()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

pid_t spawn(char** argv, int stderrTo = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (stderrTo >= 0)
            dup2(stderrTo, STDERR_FILENO);
        execvp(argv[0], argv);
        std::fprintf(stderr, "bench_run: cannot start %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

int timeCommands(std::vector<std::vector<char*>> commands)
{
    double user = 0, system = 0;
    long peak = 0;
    int status = 0;
    const double start = now();
    for (std::vector<char*>& command : commands) {
        command.push_back(nullptr);
        const pid_t pid = spawn(command.data());
        rusage usage {};
        int raw = 0;
        if (pid < 0 || wait4(pid, &raw, 0, &usage) != pid)
            return 2;
        user += seconds(usage.ru_utime);
        system += seconds(usage.ru_stime);
        peak = std::max(peak, usage.ru_maxrss);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (status != 0)
            break;
    }
    const double wall = now() - start;
    std::printf("%.4f %.3f %.3f %ld %d\n", wall, user, system, peak, status);
    return 0;
}

// CPU seconds the process has used so far, from /proc (it is still running).
double cpuSeconds(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* file = std::fopen(path, "r");
    if (!file)
        return -1;
    char text[1024] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = 0;
    // The fields after the command name's closing parenthesis; utime and
    // stime are the 12th and 13th of them.
    const char* at = std::strrchr(text, ')');
    unsigned long user = 0, system = 0;
    if (!at || std::sscanf(at + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return -1;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int firstFrame(std::vector<std::string> markers, double timeout, std::vector<char*> command)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 2;
    command.push_back(nullptr);
    const double start = now();
    const pid_t pid = spawn(command.data(), pipeFds[1]);
    close(pipeFds[1]);
    if (pid < 0)
        return 2;
    // The markers to see, in the order given; the last one is timed.
    std::string pending;
    double seen = -1;
    double cpu = -1;
    while (seen < 0 && now() - start < timeout) {
        pollfd poller {pipeFds[0], POLLIN, 0};
        if (poll(&poller, 1, 50) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // the program ended without writing it
        pending.append(buffer, size_t(got));
        for (std::size_t at; !markers.empty() && (at = pending.find(markers.front())) != std::string::npos;) {
            pending.erase(0, at + markers.front().size());
            markers.erase(markers.begin());
        }
        if (markers.empty()) {
            seen = now() - start;
            cpu = cpuSeconds(pid);
            break;
        }
        // Keep only what may hold the start of a marker cut in two.
        if (pending.size() > markers.front().size())
            pending.erase(0, pending.size() - markers.front().size());
    }
    stop(pid);
    close(pipeFds[0]);
    if (seen < 0)
        return 1;
    std::printf("%.4f %.3f\n", seen, cpu);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_run time -- CMD... [';;' CMD...]...\n"
                         "       bench_run first-frame MARKER TIMEOUT [AFTER] -- CMD...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const std::string mode = argv[1];
    int at = 2;
    std::vector<std::string> markers;
    double timeout = 0;
    if (mode == "first-frame") {
        if (argc < 6)
            return usage();
        markers.push_back(argv[2]);
        timeout = std::atof(argv[3]);
        at = 4;
        if (std::strcmp(argv[at], "--") != 0)
            markers.insert(markers.begin(), argv[at++]);
    } else if (mode != "time") {
        return usage();
    }
    if (std::strcmp(argv[at], "--") != 0)
        return usage();
    std::vector<std::vector<char*>> commands(1);
    for (int i = at + 1; i < argc; ++i) {
        if (std::strcmp(argv[i], ";;") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }
    for (const auto& command : commands) {
        if (command.empty())
            return usage();
    }
    if (mode == "time")
        return timeCommands(commands);
    return firstFrame(markers, timeout, commands.front());
}
