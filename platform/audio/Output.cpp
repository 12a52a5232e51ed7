#include "platform/audio/Output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace Platform::Audio {

void Output::render(float* out, int frames)
{
    const auto start = std::chrono::steady_clock::now();
    FRender(out, frames);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double share = spent.count() * FRate / frames;
    // About a third of a second of memory at the usual block sizes.
    FLoad.store(float(FLoad.load(std::memory_order_relaxed) * 0.95 + share * 0.05), std::memory_order_relaxed);
}

// --- device 0 -------------------------------------------------------------

NullOutput::NullOutput(RenderFunction render, int rate)
    : Output(std::move(render), rate)
{
    FThread = std::thread(&NullOutput::run, this);
}

NullOutput::~NullOutput()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void NullOutput::run()
{
    using Clock = std::chrono::steady_clock;
    // 20 ms steps, like a sound card's blocks: fine enough for positions and
    // ends, coarse enough to keep the thread asleep.
    const int block = std::max(1, FRate / 50);
    std::vector<float> buffer(size_t(block) * 2);
    const auto start = Clock::now();
    int64_t rendered = 0;
    std::unique_lock lock(FMutex);
    while (!FWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return FStop; })) {
        lock.unlock();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        const int64_t due = elapsed * FRate / 1000000;
        // After the machine slept, go on from now rather than rushing through
        // the time that passed.
        if (due - rendered > FRate)
            rendered = due - block;
        while (rendered < due) {
            const int frames = int(std::min<int64_t>(block, due - rendered));
            render(buffer.data(), frames);
            rendered += frames;
        }
        lock.lock();
    }
}

// --- SDL ------------------------------------------------------------------

namespace Sdl {

namespace {
bool gStarted = false;
int gOpenDevices = 0;

bool startWith(const char* driver)
{
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (driver)
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}
} // namespace

bool start()
{
    if (gStarted)
        return true;
    // SDL would otherwise take over SIGINT and SIGTERM from the program.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    gStarted = startWith(nullptr) || startWith("dummy");
    return gStarted;
}

void stop()
{
    if (!gStarted)
        return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gStarted = false;
}

// With no sound card the usual drivers start but cannot open a device; the
// dummy driver then keeps time like a real one, with nothing to hear.
bool fallBackToDummy()
{
    const char* current = SDL_GetCurrentAudioDriver();
    if (gOpenDevices > 0 || (current && std::strcmp(current, "dummy") == 0))
        return false;
    stop();
    gStarted = startWith("dummy");
    return gStarted;
}

const char* driverName()
{
    const char* name = gStarted ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

std::vector<std::string> deviceNames()
{
    std::vector<std::string> names;
    if (!start())
        return names;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.emplace_back(name ? name : "");
    }
    return names;
}

} // namespace Sdl

std::unique_ptr<SdlOutput> SdlOutput::open(const std::string& name, RenderFunction render, int rate)
{
    if (!Sdl::start())
        return nullptr;
    std::unique_ptr<SdlOutput> output(new SdlOutput(std::move(render), rate));
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 20 ms per block: short enough for key clicks, long enough to
    // keep the mixing thread mostly asleep.
    want.samples = uint16_t(rate >= 32000 ? 1024 : 512);
    want.callback = &SdlOutput::callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    // No format changes allowed: SDL converts our float stereo to whatever
    // the hardware wants.
    auto openDevice = [&](const char* device) { return SDL_OpenAudioDevice(device, 0, &want, &have, 0); };
    output->FDevice = openDevice(name.empty() ? nullptr : name.c_str());
    if (output->FDevice == 0 && Sdl::fallBackToDummy())
        output->FDevice = openDevice(nullptr);
    if (output->FDevice == 0)
        return nullptr;
    ++Sdl::gOpenDevices;
    SDL_PauseAudioDevice(output->FDevice, 0);
    return output;
}

SdlOutput::~SdlOutput()
{
    SDL_CloseAudioDevice(FDevice);
    --Sdl::gOpenDevices;
}

void SdlOutput::callback(void* self, unsigned char* stream, int bytes)
{
    static_cast<SdlOutput*>(self)->render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

} // namespace Platform::Audio
