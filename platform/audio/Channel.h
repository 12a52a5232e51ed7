#pragma once
// One stream of the audio library: where its sound comes from (a decoded file
// or URL, or data pushed by its owner), its play state and attributes, and
// how it is resampled and added into an output device's stereo mix.
//
// A channel is touched only with its own lock held: by calls from the
// user-interface thread and by the mixing threads. Decoding happens under
// that lock, so a slow file holds up calls on its own channel only.

#include "platform/audio/Decoder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct SwrContext;

namespace Platform::Audio {

class Channel {
public:
    enum class State { Stopped, Playing, Paused };

    // A stream over a decoded file or URL.
    Channel(std::unique_ptr<Decoder> decoder, uint32_t flags, int device);
    // A push stream of `rate` Hz and `channels` channels.
    Channel(int rate, int channels, uint32_t flags, int device);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    std::mutex& mutex() { return FMutex; }

    bool isPush() const { return !FDecoder; }
    bool isDecodeOnly() const;
    uint32_t flags() const { return FFlags; }
    void setLoop(bool loop);
    int rate() const { return FRate; }
    int channels() const { return FChannels; }
    int bitsPerSample() const;
    int bytesPerFrame() const { return FChannels * FBytesPerSample; }
    int device() const { return FDevice; }
    void setDevice(int device);
    Decoder* decoder() const { return FDecoder.get(); }

    // The name the stream was opened with, kept in both encodings for
    // BASS_ChannelGetInfo.
    void setName(std::string utf8, std::u16string utf16, bool unicode);
    const char* infoName() const;

    State state() const { return FState; }
    // BASS_ACTIVE_* of a playable channel, or of a decode-only one.
    int activity() const;
    void play(bool restart);
    void stop() { FState = State::Stopped; }
    bool pause();

    float frequency() const { return FFrequency; }
    void setFrequency(float hz);
    float volume() const { return FVolume; }
    void setVolume(float volume) { FVolume = volume; }
    float pan() const { return FPan; }
    void setPan(float pan) { FPan = pan; }

    // Frames; -1 when not known.
    int64_t lengthFrames() const;
    int64_t positionFrames() const;
    bool seek(int64_t frame);
    bool decodeTo(int64_t frame);

    // Push streams: queues `bytes` of samples in the stream's format; `end`
    // marks the last data. No data and no end flag empties the queue.
    // Returns the bytes now queued.
    uint32_t putData(const void* data, uint32_t bytes, bool end);

    // Decode-only streams: reads `frames` frames and returns their peaks
    // (0..32768 each, left in the low word); -1 when the stream has ended.
    int64_t readLevel(int frames);
    // Level of what a playing channel last added to the mix.
    uint32_t lastLevel() const { return FLastLevel; }

    // Adds `frames` stereo frames of this channel at `outputRate` into `mix`.
    void mixInto(float* mix, int frames, int outputRate);

private:
    // Up to `frames` source frames; fewer when the source has ended or a push
    // stream waits for data (FStalled).
    int pull(float* out, int frames);
    bool prepareResampler(int outputRate);
    void resetOutput();
    void rewind();
    void convertPushed(const void* data, uint32_t frames, std::vector<float>& out) const;

    std::mutex FMutex;
    std::unique_ptr<Decoder> FDecoder;
    uint32_t FFlags = 0;
    int FDevice = 0;
    int FRate = 0;
    int FChannels = 0;
    int FBytesPerSample = 2;
    State FState = State::Stopped;
    bool FStalled = false;
    bool FSourceEnded = false;
    float FFrequency = 0;
    float FVolume = 1;
    float FPan = 0;

    std::vector<float> FQueue; // push data, interleaved float
    size_t FQueueRead = 0;
    bool FPushEnded = false;
    int64_t FPushPosition = 0;

    SwrContext* FSwr = nullptr;
    int FSwrInRate = 0;
    int FSwrOutRate = 0;
    std::vector<float> FSource;
    std::vector<float> FOut;
    uint32_t FLastLevel = 0;

    std::string FName8;
    std::u16string FName16;
    bool FUnicodeName = false;
};

} // namespace Platform::Audio
