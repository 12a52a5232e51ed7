#pragma once
// Reads the audio track of a file or URL as interleaved 32-bit float frames
// at the track's own rate, mono or stereo (more channels are mixed down to
// stereo). Positions are exact frame counts from the start of the track.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

namespace Platform::Audio {

class Decoder {
public:
    // Opens `location` (a local path, or a network URL when `isUrl`); null on
    // failure with `error` set to a BASS_ERROR_* code.
    static std::unique_ptr<Decoder> open(const std::string& location, bool isUrl, int& error);
    ~Decoder();

    int sampleRate() const { return FRate; }
    int channels() const { return FChannels; }
    int bitsPerSample() const { return FBits; }
    // Track length in frames as the container tells it (-1 when it does
    // not), and exact once the end has been decoded.
    int64_t lengthFrames() const { return FLength; }
    int64_t position() const { return FPosition; }
    // Bytes read from the file so far.
    int64_t filePosition() const;

    // Up to `frames` frames into `out`; fewer only at the end of the track.
    int read(float* out, int frames);
    bool atEnd() const { return FEnded && FPendingRead >= FPending.size(); }
    // Moves to `frame` exactly: a container seek, then decoding forward.
    bool seek(int64_t frame);

private:
    Decoder() = default;
    bool init(const std::string& location, bool isUrl, int& error);
    // Decodes the next frame into FPending; false at the end of the track.
    bool decodeNext();
    bool convert(AVFrame* frame);
    int64_t frameStart(const AVFrame* frame) const;

    AVFormatContext* FFormat = nullptr;
    AVCodecContext* FCodec = nullptr;
    SwrContext* FSwr = nullptr;
    AVPacket* FPacket = nullptr;
    AVFrame* FFrame = nullptr;
    int FStream = -1;
    int FRate = 0;
    int FChannels = 0;
    int FBits = 0;
    int64_t FLength = -1;
    int64_t FPosition = 0;
    // Time stamp of the first decoded frame, in frames: positions count from it.
    int64_t FOrigin = 0;
    bool FEnded = false;
    bool FFlushing = false;
    std::vector<float> FPending;
    size_t FPendingRead = 0;
    // First frame position of FPending, when known (-1 otherwise).
    int64_t FPendingStart = -1;
};

} // namespace Platform::Audio
