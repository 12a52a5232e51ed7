// CPU use of the audio library while eight looping streams play.
// Usage: bench_audio <device> <seconds> <file>...
//   device 0 is the no-sound device; 1 the default output (choose SDL's
//   driver with SDL_AUDIODRIVER, e.g. dummy or disk). The files are opened
//   in turn until eight streams play.
// Prints the process's CPU time over wall time with no stream and with the
// eight, and the library's own figure (BASS_GetCPU).

#include "platform/audio/AudioLibrary.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Share of one core the process used over `seconds` of waiting.
double measure(double seconds)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    return (cpuSeconds() - cpuStart) / wall * 100.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <device> <seconds> <file>...\n", argv[0]);
        return 2;
    }
    const int device = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    if (!BASS_Init(device, 48000, 0, nullptr, nullptr)) {
        std::fprintf(stderr, "BASS_Init(%d) failed: error %d\n", device, BASS_ErrorGetCode());
        return 1;
    }
    BASS_DEVICEINFO info{};
    BASS_GetDeviceInfo(DWORD(device), &info);
    std::printf("device %d (%s, driver \"%s\"), %.1f s per measurement\n", device, info.name, info.driver, seconds);

    const double idle = measure(seconds);
    std::printf("  no stream:     %6.2f %% of one core\n", idle);

    std::vector<DWORD> streams;
    for (int i = 0; streams.size() < 8; ++i) {
        const char* file = argv[3 + i % (argc - 3)];
        const DWORD stream = BASS_StreamCreateFile(false, file, 0, 0, BASS_SAMPLE_LOOP | BASS_SAMPLE_FLOAT);
        if (!stream) {
            std::fprintf(stderr, "cannot open %s: error %d\n", file, BASS_ErrorGetCode());
            return 1;
        }
        BASS_CHANNELINFO channel{};
        BASS_ChannelGetInfo(stream, &channel);
        if (streams.empty() || i < argc - 3)
            std::printf("  stream: %s (%u Hz, %u channels)\n", file, channel.freq, channel.chans);
        BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, 0.1f);
        BASS_ChannelPlay(stream, false);
        streams.push_back(stream);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double playing = measure(seconds);
    std::printf("  eight streams: %6.2f %% of one core (library's figure %.2f %%)\n", playing, BASS_GetCPU());
    std::printf("  mixing eight streams costs %.2f %% of one core (target: under 3 %%)\n", playing - idle);
    for (const DWORD stream : streams)
        if (BASS_ChannelIsActive(stream) != BASS_ACTIVE_PLAYING)
            std::printf("  warning: stream %u is not playing\n", stream);
    BASS_Free();
    return 0;
}
