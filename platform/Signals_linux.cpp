#include "platform/Signals.h"

#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Why a pipe and a thread: a signal handler may call almost nothing (no
// allocation, no locks, no Qt), and the main thread may be deep in a long
// step without an event loop (the silent install). The handler only writes
// the signal's number into a pipe; a thread of its own reads it, runs the
// clean-up and then ends the process by the same signal with its default
// action. Blocking the signals and waiting with sigwait would do as well, but
// the blocked mask would be inherited across exec by every program the
// installer starts (the game among them), which would then ignore SIGTERM.

namespace Platform {

namespace {

int gPipe[2] = {-1, -1};
std::mutex gMutex;
std::function<void()> gCleanUp;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    const unsigned char number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &number, 1);
}

[[noreturn]] void waitForSignal()
{
    unsigned char number = 0;
    while (::read(gPipe[0], &number, 1) != 1) {
    }
    {
        const std::lock_guard<std::mutex> lock(gMutex);
        if (gCleanUp)
            gCleanUp();
    }
    ::signal(number, SIG_DFL);
    ::kill(::getpid(), number);
    // Should the signal be blocked in every thread, the process still ends.
    ::_exit(128 + number);
}

void start()
{
    if (::pipe2(gPipe, O_CLOEXEC) != 0)
        return;
    std::thread(waitForSignal).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        // A run started under nohup, or as a background job of a script,
        // was meant to outlive the hang-up or the terminal's interrupt.
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN && signal != SIGTERM)
            continue;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

void EndOnTerminationSignals(std::function<void()> cleanUp)
{
    {
        const std::lock_guard<std::mutex> lock(gMutex);
        gCleanUp = std::move(cleanUp);
    }
    static std::once_flag started;
    std::call_once(started, start);
}

} // namespace Platform
