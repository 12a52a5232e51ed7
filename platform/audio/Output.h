#pragma once
// Where a device's mix goes: the system's sound output through SDL, or
// nowhere (device 0), in which case a thread of our own still asks for the
// mix at the pace of real time so its channels play and advance.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Audio {

// Fills `frames` interleaved stereo float frames.
using RenderFunction = std::function<void(float* out, int frames)>;

class Output {
public:
    virtual ~Output() = default;
    // Smoothed share of real time spent rendering, 0..1.
    float load() const { return FLoad.load(std::memory_order_relaxed); }

protected:
    explicit Output(RenderFunction render, int rate) : FRender(std::move(render)), FRate(rate) {}
    void render(float* out, int frames);

    RenderFunction FRender;
    int FRate;
    std::atomic<float> FLoad{0};
};

class NullOutput final : public Output {
public:
    NullOutput(RenderFunction render, int rate);
    ~NullOutput() override;

private:
    void run();

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStop = false;
    std::thread FThread;
};

// The SDL audio subsystem, started on first use with our signal handlers
// left alone, and the system's output devices.
namespace Sdl {
bool start();
void stop();
const char* driverName();
std::vector<std::string> deviceNames();
} // namespace Sdl

class SdlOutput final : public Output {
public:
    // Opens the named device (empty: the default); null when no driver can.
    static std::unique_ptr<SdlOutput> open(const std::string& name, RenderFunction render, int rate);
    ~SdlOutput() override;

private:
    SdlOutput(RenderFunction render, int rate) : Output(std::move(render), rate) {}
    static void callback(void* self, unsigned char* stream, int bytes);

    unsigned FDevice = 0;
};

} // namespace Platform::Audio
