#pragma once
// Ends the test process when a block takes far too long: a deadlock between
// the user-interface thread and a worker would otherwise hang the test run,
// and no check on the blocked thread could report it.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(20))
        : FThread([this, what = std::move(what), limit] {
            std::unique_lock lock(FLock);
            if (!FWake.wait_for(lock, limit, [this] { return FDone; })) {
                std::fprintf(stderr, "Watchdog: '%s' did not finish in time (deadlock?)\n", what.c_str());
                std::_Exit(3);
            }
        })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard lock(FLock);
            FDone = true;
        }
        FWake.notify_all();
        FThread.join();
    }

private:
    std::mutex FLock;
    std::condition_variable FWake;
    bool FDone = false;
    std::thread FThread;
};
