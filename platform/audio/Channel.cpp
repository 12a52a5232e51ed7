/*
 * Turns a channel's source, either a decoder or a queue of pushed samples, into interleaved float
 * frames, then measures them or adds them to a stereo mix. Both mixInto() and readLevel() draw
 * their samples through pull(), which also records whether the source has ended or is waiting for
 * data. activity() and play() read that record back. The resampler is built when mixing first
 * needs it and thrown away whenever the position or device changes. No method here takes the lock,
 * so callers must hold mutex() around each call.
 */
#include "platform/audio/Channel.h"

#include "platform/audio/AudioLibrary.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

namespace Platform::Audio {

namespace {

int bytesPerSample(uint32_t flags)
{
    // The float flag wins when both format flags are set; with neither, samples are 16-bit.
    if (flags & BASS_SAMPLE_FLOAT)
        return 4;
    return (flags & BASS_SAMPLE_8BITS) ? 1 : 2;
}

} // namespace

// Needs a non-null decoder. FDecoder is declared before FRate and FChannels, so it already owns
// the decoder when they are read from it. The playback frequency starts at the source's own rate,
// which means normal speed.
Channel::Channel(std::unique_ptr<Decoder> decoder, uint32_t flags, int device)
    : FDecoder(std::move(decoder))
    , FFlags(flags)
    , FDevice(device)
    , FRate(FDecoder->sampleRate())
    , FChannels(FDecoder->channels())
    , FBytesPerSample(bytesPerSample(flags))
    , FFrequency(float(FRate))
{
}

Channel::Channel(int rate, int channels, uint32_t flags, int device)
    : FFlags(flags)
    , FDevice(device)
    , FRate(rate)
    , FChannels(channels)
    , FBytesPerSample(bytesPerSample(flags))
    , FFrequency(float(rate))
{
}

Channel::~Channel()
{
    swr_free(&FSwr);
}

bool Channel::isDecodeOnly() const
{
    return FFlags & BASS_STREAM_DECODE;
}

// Changes the creation flags themselves, so flags() reports the current loop setting and pull()
// obeys it the next time the track runs out.
void Channel::setLoop(bool loop)
{
    FFlags = loop ? (FFlags | BASS_SAMPLE_LOOP) : (FFlags & ~BASS_SAMPLE_LOOP);
}

// For a decoded stream this describes the source, not the sample format chosen by the flags.
int Channel::bitsPerSample() const
{
    return FDecoder ? FDecoder->bitsPerSample() : FBytesPerSample * 8;
}

void Channel::setDevice(int device)
{
    FDevice = device;
    // Samples held in the resampler were meant for the old device's mix, so they are dropped.
    resetOutput();
}

void Channel::setName(std::string utf8, std::u16string utf16, bool unicode)
{
    FName8 = std::move(utf8);
    FName16 = std::move(utf16);
    FUnicodeName = unicode;
}

// The pointer leads into this channel's own string and lasts only until the next setName() or the
// channel's destruction. With a Unicode name it must be read as char16_t, despite its type.
const char* Channel::infoName() const
{
    if (isPush())
        return nullptr;
    return FUnicodeName ? reinterpret_cast<const char*>(FName16.c_str()) : FName8.c_str();
}

int Channel::activity() const
{
    // A decode-only channel has no play state, so its activity follows from the source alone. A
    // push stream counts as ended only when its end was marked and its queue is used up; an empty
    // queue without the mark still reads as playing.
    if (isDecodeOnly()) {
        const bool ended = FSourceEnded || (FDecoder && FDecoder->atEnd())
                           || (isPush() && FPushEnded && FQueueRead >= FQueue.size());
        return ended ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING;
    }
    switch (FState) {
    case State::Playing:
        return FStalled ? BASS_ACTIVE_STALLED : BASS_ACTIVE_PLAYING;
    case State::Paused:
        return BASS_ACTIVE_PAUSED;
    case State::Stopped:
        break;
    }
    return BASS_ACTIVE_STOPPED;
}

// On a push stream, restart throws away the queued data through rewind(), including what has not
// been played. Without restart, a paused channel goes on where it was.
void Channel::play(bool restart)
{
    // A file that has played to its end starts again from the beginning,
    // as if it had been rewound; one still sounding its last block goes on.
    const bool fileEnded = FState == State::Stopped && FDecoder && (FSourceEnded || FDecoder->atEnd());
    if (restart || fileEnded)
        rewind();
    FState = State::Playing;
}

bool Channel::pause()
{
    if (FState != State::Playing)
        return false;
    FState = State::Paused;
    return true;
}

void Channel::setFrequency(float hz)
{
    FFrequency = hz;
}

int64_t Channel::lengthFrames() const
{
    return FDecoder ? FDecoder->lengthFrames() : -1;
}

// Counts source frames taken so far, which can run slightly ahead of what has been mixed while the
// resampler holds some back.
int64_t Channel::positionFrames() const
{
    return FDecoder ? FDecoder->position() : FPushPosition;
}

// Fails on push streams. The play state stays as it is, but the end mark is cleared so that a
// finished source can be read again, and the resampler is emptied so that no sound from the old
// position follows the jump.
bool Channel::seek(int64_t frame)
{
    if (!FDecoder || !FDecoder->seek(frame))
        return false;
    FSourceEnded = false;
    resetOutput();
    return true;
}

// Reaches the frame by reading and discarding, going back to the start first when the target lies
// behind. From 0 to 10000 it reads 4096, 4096 and 1808 frames. A track that ends early stops the
// loop and still returns true.
bool Channel::decodeTo(int64_t frame)
{
    if (!FDecoder)
        return false;
    if (frame < FDecoder->position() && !FDecoder->seek(0))
        return false;
    std::vector<float> scratch(size_t(4096) * FChannels);
    while (FDecoder->position() < frame) {
        const int want = int(std::min<int64_t>(4096, frame - FDecoder->position()));
        if (FDecoder->read(scratch.data(), want) < want)
            break;
    }
    FSourceEnded = false;
    resetOutput();
    return true;
}

void Channel::rewind()
{
    if (FDecoder) {
        FDecoder->seek(0);
    } else {
        FQueue.clear();
        FQueueRead = 0;
        FPushEnded = false;
        FPushPosition = 0;
    }
    FSourceEnded = false;
    FStalled = false;
    resetOutput();
}

// Appends to the queue as floats from -1 to just under 1 for integer input: 16-bit 16384 becomes
// 0.5, and 8-bit 128, the unsigned midpoint, becomes 0. Float input is copied unscaled.
void Channel::convertPushed(const void* data, uint32_t frames, std::vector<float>& out) const
{
    const size_t samples = size_t(frames) * FChannels;
    const size_t start = out.size();
    out.resize(start + samples);
    float* to = out.data() + start;
    if (FBytesPerSample == 4) {
        const float* from = static_cast<const float*>(data);
        std::copy(from, from + samples, to);
    } else if (FBytesPerSample == 2) {
        const int16_t* from = static_cast<const int16_t*>(data);
        for (size_t i = 0; i < samples; ++i)
            to[i] = float(from[i]) / 32768.0f;
    } else {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < samples; ++i)
            to[i] = float(int(from[i]) - 128) / 128.0f;
    }
}

uint32_t Channel::putData(const void* data, uint32_t bytes, bool end)
{
    if (!data && bytes == 0 && !end) {
        FQueue.clear();
        FQueueRead = 0;
    }
    // Drop what has been played before the queue grows again.
    if (FQueueRead > 0 && FQueueRead * 2 >= FQueue.size()) {
        // Waiting until at least half the queue is played means an erase never moves more samples
        // than it removes: with 600 of 1000 played, 400 move.
        FQueue.erase(FQueue.begin(), FQueue.begin() + std::ptrdiff_t(FQueueRead));
        FQueueRead = 0;
    }
    // The division keeps whole frames only: 10 bytes of 16-bit stereo, at 4 bytes a frame, queue 2
    // frames.
    if (data && bytes > 0)
        convertPushed(data, bytes / uint32_t(bytesPerFrame()), FQueue);
    if (end)
        FPushEnded = true;
    // The queue holds floats, so its size is converted back to the stream's own format: 960 stereo
    // values are 480 frames, or 1920 bytes in 16-bit.
    return uint32_t((FQueue.size() - FQueueRead) / FChannels * bytesPerFrame());
}

int Channel::pull(float* out, int frames)
{
    FStalled = false;
    int done = 0;
    if (FDecoder) {
        bool rewound = false;
        while (done < frames) {
            const int got = FDecoder->read(out + size_t(done) * FChannels, frames - done);
            done += got;
            if (done == frames)
                break;
            // The end of the track: a looping stream goes on from the start,
            // unless the track gives nothing at all after a rewind.
            if (!(FFlags & BASS_SAMPLE_LOOP) || (rewound && got == 0) || !FDecoder->seek(0)) {
                // Also reached when the rewind fails. The check for an empty read after a rewind
                // keeps an empty looping track from spinning here forever.
                FSourceEnded = true;
                break;
            }
            rewound = true;
        }
        return done;
    }
    const size_t available = (FQueue.size() - FQueueRead) / FChannels;
    done = int(std::min<size_t>(available, size_t(frames)));
    std::copy_n(FQueue.data() + FQueueRead, size_t(done) * FChannels, out);
    FQueueRead += size_t(done) * FChannels;
    FPushPosition += done;
    if (done < frames) {
        // Running dry ends a push stream only once its end was marked; otherwise it is stalled,
        // and the next pull() clears that and tries again.
        if (FPushEnded)
            FSourceEnded = true;
        else
            FStalled = true;
    }
    return done;
}

// Consumes the frames it measures, so repeated calls walk through the stream. The 64-bit result
// keeps -1 apart from every packed level.
int64_t Channel::readLevel(int frames)
{
    FSource.resize(size_t(frames) * FChannels);
    const int got = pull(FSource.data(), frames);
    if (got == 0)
        return -1;
    float peak[2] = {0, 0};
    for (int i = 0; i < got; ++i)
        for (int c = 0; c < FChannels; ++c)
            peak[c] = std::max(peak[c], std::fabs(FSource[size_t(i) * FChannels + c]));
    if (FChannels == 1)
        peak[1] = peak[0];
    // Clamping to 1.0 limits each side to 32768, which fits its 16 bits; a peak of 0.5 gives
    // 16384.
    auto scale = [](float value) { return uint32_t(std::lround(std::min(value, 1.0f) * 32768.0f)); };
    return int64_t(scale(peak[0]) | (scale(peak[1]) << 16));
}

bool Channel::prepareResampler(int outputRate)
{
    // FFrequency stands in for the source's real rate, which is how speed and pitch change: a
    // 44100 Hz stream set to 88200 is used up twice as fast. The lower bound keeps the rate given
    // to the resampler positive.
    const int inRate = std::max(1, int(std::lround(FFrequency)));
    if (FSwr && inRate == FSwrInRate && outputRate == FSwrOutRate)
        return true;
    swr_free(&FSwr);
    AVChannelLayout in{};
    AVChannelLayout out{};
    av_channel_layout_default(&in, FChannels);
    av_channel_layout_default(&out, 2);
    if (swr_alloc_set_opts2(&FSwr, &out, AV_SAMPLE_FMT_FLT, outputRate, &in, AV_SAMPLE_FMT_FLT, inRate, 0, nullptr) < 0)
        return false;
    // FFmpeg's default mono-to-stereo matrix lowers the level by 3 dB; a mono
    // stream plays at full level on both sides, like a centred stereo one.
    if (FChannels == 1) {
        // One gain per output side. The matrix has to be set before swr_init(), which otherwise
        // builds its own.
        const double unit[2] = {1.0, 1.0};
        swr_set_matrix(FSwr, unit, 1);
    }
    if (swr_init(FSwr) < 0) {
        swr_free(&FSwr);
        return false;
    }
    FSwrInRate = inRate;
    FSwrOutRate = outputRate;
    return true;
}

void Channel::resetOutput()
{
    swr_free(&FSwr);
}

// Adds to what is already in the mix, so several channels can share it. When the source falls
// short, the remaining frames are left untouched.
void Channel::mixInto(float* mix, int frames, int outputRate)
{
    if (FState != State::Playing || isDecodeOnly() || !prepareResampler(outputRate))
        return;
    FOut.resize(size_t(frames) * 2);
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(FOut.data())};
    auto outAt = [this](int frame) { return reinterpret_cast<uint8_t*>(FOut.data() + size_t(frame) * 2); };

    // What the resampler still holds from the last pass comes first.
    uint8_t* out = outAt(0);
    int got = FSwrInRate == FSwrOutRate ? 0 : std::max(0, swr_convert(FSwr, &out, frames, in, 0));
    bool finished = false;
    while (got < frames) {
        const int need = frames - got;
        // Source frames needed to fill the gap, rounded up: 100 frames at 48000 Hz from a 44100 Hz
        // source need 91.875, so 92 are pulled. Any surplus stays in the resampler for the next
        // pass.
        const int want = FSwrInRate == FSwrOutRate
                             ? need
                             : int((int64_t(need) * FSwrInRate + FSwrOutRate - 1) / FSwrOutRate);
        FSource.resize(size_t(want) * FChannels);
        const int pulled = pull(FSource.data(), want);
        out = outAt(got);
        int made = 0;
        if (pulled > 0) {
            in[0] = reinterpret_cast<const uint8_t*>(FSource.data());
            made = swr_convert(FSwr, &out, need, in, pulled);
        } else if (FSourceEnded) {
            made = swr_convert(FSwr, &out, need, nullptr, 0); // the resampler's tail
            // The channel is finished only when the flush yields nothing more, so the last held
            // samples are heard before it stops.
            finished = made <= 0;
        }
        // Input without output is not a reason to stop, since the resampler may first need to fill
        // up.
        if (made <= 0 && pulled <= 0)
            break; // ended, or a push stream waiting for data
        got += std::max(made, 0);
    }

    // Pan only lowers the opposite side: volume 0.8 with pan 0.5 gives 0.4 left and 0.8 right.
    const float left = FVolume * (FPan > 0 ? 1 - FPan : 1);
    const float right = FVolume * (FPan < 0 ? 1 + FPan : 1);
    float peak[2] = {0, 0};
    for (int i = 0; i < got; ++i) {
        const float l = FOut[size_t(i) * 2];
        const float r = FOut[size_t(i) * 2 + 1];
        // Peaks are taken before volume and pan, so the reported level does not drop when the
        // channel is turned down.
        peak[0] = std::max(peak[0], std::fabs(l));
        peak[1] = std::max(peak[1], std::fabs(r));
        mix[size_t(i) * 2] += l * left;
        mix[size_t(i) * 2 + 1] += r * right;
    }
    auto scale = [](float value) { return uint32_t(std::lround(std::min(value, 1.0f) * 32768.0f)); };
    FLastLevel = scale(peak[0]) | (scale(peak[1]) << 16);

    if (finished) {
        FState = State::Stopped;
        resetOutput();
    }
}

} // namespace Platform::Audio
