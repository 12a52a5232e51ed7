// The audio library on its own: what reaches the speakers (through SDL's disk
// driver, which writes the mix to a file), decoding, positions, looping,
// push streams, the no-sound device and the error codes.

#include "AudioTestSupport.h"
#include "../components/Watchdog.h"
#include "support/HermeticEnvironment.h"
#include "platform/audio/AudioLibrary.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

using namespace AudioTest;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool isActive(DWORD handle, DWORD state)
{
    return BASS_ChannelIsActive(handle) == state;
}

// Runs `scenario` with device 1 on SDL's disk driver at 48000 Hz and returns
// the interleaved stereo floats the driver wrote.
std::vector<float> renderThroughDisk(const std::function<void()>& scenario, float masterVolume = 1.0f)
{
    const QString file = TestSupport::HermeticRoot() + QStringLiteral("/disk-output.raw");
    QFile::remove(file);
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", file.toUtf8());
    const bool opened = BASS_Init(1, 48000, 0, nullptr, nullptr);
    qputenv("SDL_AUDIODRIVER", "dummy");
    EXPECT_TRUE(opened) << "disk driver: error " << BASS_ErrorGetCode();
    if (!opened)
        return {};
    BASS_SetVolume(masterVolume);
    scenario();
    sleepMs(150); // let the driver write the blocks after the end
    BASS_Free();

    QFile raw(file);
    EXPECT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// Index of the first stereo frame that is not silent, or -1.
long firstSound(const std::vector<float>& mix)
{
    for (size_t i = 0; i + 1 < mix.size(); i += 2)
        if (mix[i] != 0.0f || mix[i + 1] != 0.0f)
            return long(i / 2);
    return -1;
}

// Pushes `data`, marks its end, plays and waits until the stream has ended.
void playPushed(DWORD stream, const void* data, DWORD bytes)
{
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    BASS_StreamPutData(stream, data, bytes | BASS_STREAMPROC_END);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_TRUE(WaitFor([&] { return isActive(stream, BASS_ACTIVE_STOPPED); }));
}

// Any test that opens a device releases the library again.
class AudioLibrary : public ::testing::Test {
protected:
    void TearDown() override { BASS_Free(); }
};

} // namespace

// --- what is heard ----------------------------------------------------------

struct MixCase {
    const char* name;
    int channels;
    float volume;
    float pan;
    float master;
    float leftGain;  // of the left (or only) input channel
    float rightGain; // of the right (or only) input channel
};

class MixedOutput : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixedOutput, EachSampleIsTheInputTimesItsGains)
{
    const MixCase c = GetParam();
    // 0.1 s of distinct, never-silent samples; the right channel differs
    // from the left so that a swap would show.
    const int frames = 4800;
    std::vector<float> input(size_t(frames) * c.channels);
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            input[size_t(i) * c.channels + ch] = 0.1f + 0.5f * float((i * 37 + ch * 11) % 101) / 101.0f;

    const std::vector<float> mix = renderThroughDisk(
        [&] {
            const DWORD stream = BASS_StreamCreate(48000, DWORD(c.channels), BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, c.volume);
            BASS_ChannelSetAttribute(stream, BASS_ATTRIB_PAN, c.pan);
            playPushed(stream, input.data(), DWORD(input.size() * sizeof(float)));
        },
        c.master);

    const long start = firstSound(mix);
    ASSERT_GE(start, 0) << "nothing was heard";
    ASSERT_GE(mix.size(), size_t(start + frames + 100) * 2);
    for (int i = 0; i < frames; ++i) {
        const float inLeft = input[size_t(i) * c.channels];
        const float inRight = input[size_t(i) * c.channels + (c.channels - 1)];
        ASSERT_FLOAT_EQ(mix[size_t(start + i) * 2], inLeft * c.leftGain) << "left, frame " << i;
        ASSERT_FLOAT_EQ(mix[size_t(start + i) * 2 + 1], inRight * c.rightGain) << "right, frame " << i;
    }
    for (int i = frames; i < frames + 100; ++i)
        ASSERT_EQ(mix[size_t(start + i) * 2], 0.0f) << "sound after the end, frame " << i;
}

INSTANTIATE_TEST_SUITE_P(
    VolumeAndPan, MixedOutput,
    ::testing::Values(
        // A mono stream is heard at full level on both sides, not 3 dB down.
        MixCase{"MonoCentred", 1, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f},
        MixCase{"MonoHalfVolumeHalfRight", 1, 0.5f, 0.5f, 1.0f, 0.25f, 0.5f},
        MixCase{"StereoFullLeft", 2, 1.0f, -1.0f, 1.0f, 1.0f, 0.0f},
        MixCase{"StereoQuarterLeftQuietMaster", 2, 1.0f, -0.25f, 0.5f, 0.5f, 0.375f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MixedOutputFormats, SixteenAndEightBitPushDataAreScaledToFullRange)
{
    const std::vector<int16_t> pcm16 = {16384, -16384, 8192, -32768};
    const std::vector<uint8_t> pcm8 = {192, 64, 160, 0};
    const std::vector<float> expected = {0.5f, -0.5f, 0.25f, -1.0f};
    for (const bool eightBit : {false, true}) {
        // Repeat the four values so the block is long enough to find.
        std::vector<uint8_t> bytes;
        for (int r = 0; r < 200; ++r) {
            if (eightBit)
                bytes.insert(bytes.end(), pcm8.begin(), pcm8.end());
            else
                bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(pcm16.data()),
                             reinterpret_cast<const uint8_t*>(pcm16.data() + pcm16.size()));
        }
        const std::vector<float> mix = renderThroughDisk([&] {
            const DWORD stream =
                BASS_StreamCreate(48000, 1, eightBit ? BASS_SAMPLE_8BITS : 0, STREAMPROC_PUSH, nullptr);
            playPushed(stream, bytes.data(), DWORD(bytes.size()));
        });
        const long start = firstSound(mix);
        ASSERT_GE(start, 0);
        for (int i = 0; i < 800; ++i)
            ASSERT_FLOAT_EQ(mix[size_t(start + i) * 2], expected[size_t(i) % 4]) << (eightBit ? "8" : "16") << "-bit " << i;
    }
}

TEST(MixedOutputSpeed, DoubleRatePlaysTwiceAsFastAnOctaveUp)
{
    const int frames = 9600; // 0.2 s of 1000 Hz at 48000 Hz
    std::vector<float> tone(frames);
    for (int i = 0; i < frames; ++i)
        tone[size_t(i)] = 0.5f * float(std::sin(2 * kPi * 1000 * i / 48000.0 + 0.3));

    const std::vector<float> mix = renderThroughDisk([&] {
        const DWORD stream = BASS_StreamCreate(48000, 1, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
        ASSERT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, 96000));
        playPushed(stream, tone.data(), DWORD(tone.size() * sizeof(float)));
    });

    const long start = firstSound(mix);
    ASSERT_GE(start, 0);
    long last = start;
    for (size_t i = size_t(start); i < mix.size() / 2; ++i)
        if (std::fabs(mix[i * 2]) > 1e-3f)
            last = long(i);
    EXPECT_NEAR(last - start, 4800, 40) << "0.2 s at double speed lasts 0.1 s";

    // Away from the ends, each output sample is the input taken at twice the
    // pace: a 2000 Hz tone with the same phase (allowing the resampler a
    // sample of delay either way).
    double best = 1e9;
    for (int lag = -2; lag <= 2; ++lag) {
        double error = 0;
        for (int k = 200; k < 4600; ++k)
            error = std::max(error, std::fabs(mix[size_t(start + k) * 2]
                                              - 0.5 * std::sin(2 * kPi * 2000 * (k + lag) / 48000.0 + 0.3)));
        best = std::min(best, error);
    }
    EXPECT_LT(best, 0.02);
}

// --- streams, decoding and positions ----------------------------------------

TEST_F(AudioLibrary, DecodesMp3AndTheSoundTrackOfAnMp4)
{
    const QByteArray mp3 = fixture8("tone.mp3");
    const DWORD tone = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    ASSERT_NE(tone, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO info{};
    ASSERT_TRUE(BASS_ChannelGetInfo(tone, &info));
    EXPECT_EQ(info.freq, 44100u);
    EXPECT_EQ(info.chans, 1u);
    EXPECT_STREQ(info.filename, mp3.constData());
    // The container's estimate counts the encoder's padding...
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(tone, BASS_ChannelGetLength(tone, BASS_POS_BYTE)), 1.0, 0.06);
    // ...the decoded sound is the exact second, and so is the length then.
    ASSERT_TRUE(BASS_ChannelSetPosition(tone, BASS_ChannelSeconds2Bytes(tone, 1.0), BASS_POS_DECODETO));
    EXPECT_FALSE(isActive(tone, BASS_ACTIVE_PLAYING));
    EXPECT_EQ(BASS_ChannelGetLength(tone, BASS_POS_BYTE), BASS_ChannelSeconds2Bytes(tone, 1.0));

    // The camera feeds open their sound with an 8-bit path and no flags.
    const QByteArray mp4 = fixture8("clip.mp4");
    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    const DWORD clip = BASS_StreamCreateFile(false, mp4.constData(), 0, 0, 0);
    ASSERT_NE(clip, 0u) << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_ChannelGetInfo(clip, &info));
    EXPECT_EQ(info.freq, 48000u);
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(clip, BASS_ChannelGetLength(clip, BASS_POS_BYTE)), 0.5, 0.05);
    EXPECT_NE(BASS_StreamGetFilePosition(clip, BASS_FILEPOS_CURRENT), QWORD(-1));
    ASSERT_TRUE(BASS_ChannelSetPosition(clip, BASS_ChannelSeconds2Bytes(clip, 0), BASS_POS_BYTE));
    ASSERT_TRUE(BASS_ChannelPlay(clip, false));
    EXPECT_TRUE(WaitFor([&] { return isActive(clip, BASS_ACTIVE_STOPPED); }));
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(clip, BASS_ChannelGetPosition(clip, BASS_POS_BYTE)), 0.5, 0.05);
}

TEST_F(AudioLibrary, DecodeOnlyLevelsFollowTheSound)
{
    // tone.mp3: half level for 0.6 s, then full level.
    const QByteArray mp3 = fixture8("tone.mp3");
    const DWORD tone = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, BASS_STREAM_DECODE);
    ASSERT_NE(tone, 0u);
    std::vector<std::pair<double, DWORD>> levels;
    while (isActive(tone, BASS_ACTIVE_PLAYING)) {
        const DWORD level = BASS_ChannelGetLevel(tone);
        levels.emplace_back(BASS_ChannelBytes2Seconds(tone, BASS_ChannelGetPosition(tone, BASS_POS_BYTE)), level);
    }
    ASSERT_GT(levels.size(), 40u); // 20 ms per read
    for (const auto& [seconds, level] : levels) {
        if (level == DWORD(-1))
            continue;
        const int left = int(level & 0xFFFF);
        EXPECT_EQ(left, int(level >> 16)) << "mono reads the same on both sides";
        if (seconds > 0.1 && seconds < 0.55) {
            EXPECT_NEAR(left, 15200, 1500) << seconds;
        } else if (seconds > 0.65 && seconds < 0.95) {
            EXPECT_NEAR(left, 30400, 1500) << seconds;
        }
    }
    EXPECT_EQ(BASS_ChannelGetLevel(tone), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
}

TEST_F(AudioLibrary, PositionsAreExactFramesInTheStreamsSampleSize)
{
    const QByteArray mp3 = fixture8("tone.mp3");
    struct Format {
        DWORD flags;
        QWORD bytesPerFrame;
    };
    for (const Format format : {Format{0, 2}, Format{BASS_SAMPLE_8BITS, 1}, Format{BASS_SAMPLE_FLOAT, 4}}) {
        const DWORD tone = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, BASS_STREAM_DECODE | format.flags);
        ASSERT_NE(tone, 0u);
        EXPECT_EQ(BASS_ChannelSeconds2Bytes(tone, 0.1), 4410 * format.bytesPerFrame);
        EXPECT_DOUBLE_EQ(BASS_ChannelBytes2Seconds(tone, 22050 * format.bytesPerFrame), 0.5);

        const QWORD late = BASS_ChannelSeconds2Bytes(tone, 0.7);
        ASSERT_TRUE(BASS_ChannelSetPosition(tone, late, BASS_POS_BYTE));
        EXPECT_EQ(BASS_ChannelGetPosition(tone, BASS_POS_BYTE), late);
        // Just after the seek the sound is the full-level part.
        BASS_ChannelGetLevel(tone);
        EXPECT_NEAR(int(BASS_ChannelGetLevel(tone) & 0xFFFF), 30400, 1500);

        // Decoding forward to a point, and back to an earlier one.
        const QWORD quarter = BASS_ChannelSeconds2Bytes(tone, 0.25);
        for (const QWORD target : {BASS_ChannelSeconds2Bytes(tone, 0.8), quarter}) {
            ASSERT_TRUE(BASS_ChannelSetPosition(tone, target, BASS_POS_DECODETO));
            EXPECT_EQ(BASS_ChannelGetPosition(tone, BASS_POS_BYTE), target);
        }
        EXPECT_NEAR(int(BASS_ChannelGetLevel(tone) & 0xFFFF), 15200, 1500);

        EXPECT_FALSE(BASS_ChannelSetPosition(tone, BASS_ChannelSeconds2Bytes(tone, 5.0), BASS_POS_BYTE));
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
        BASS_StreamFree(tone);
    }
}

TEST_F(AudioLibrary, NoSoundDeviceAdvancesInRealTimeAndLoopsGoOn)
{
    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_GetDevice(), 0u);

    std::vector<float> quarterSecond(12000, 0.25f);
    const DWORD pushed = BASS_StreamCreate(48000, 1, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    BASS_StreamPutData(pushed, quarterSecond.data(), DWORD(quarterSecond.size() * sizeof(float)) | BASS_STREAMPROC_END);
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    ASSERT_TRUE(BASS_ChannelPlay(pushed, false));
    sleepMs(100);
    // Never ahead of the clock, and not standing still.
    const double seconds = BASS_ChannelBytes2Seconds(pushed, BASS_ChannelGetPosition(pushed, BASS_POS_BYTE));
    EXPECT_GT(seconds, 0.04);
    EXPECT_LE(seconds, elapsed() + 0.001);
    EXPECT_TRUE(WaitFor([&] { return isActive(pushed, BASS_ACTIVE_STOPPED); }));
    EXPECT_GE(elapsed(), 0.2);

    // A 0.3 s file that loops is still playing after 0.45 s.
    const QByteArray mp3 = fixture8("left.mp3");
    const DWORD loop = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, BASS_SAMPLE_LOOP);
    ASSERT_NE(loop, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(loop, false));
    sleepMs(450);
    EXPECT_TRUE(isActive(loop, BASS_ACTIVE_PLAYING));
    EXPECT_LT(BASS_ChannelGetPosition(loop, BASS_POS_BYTE), BASS_ChannelGetLength(loop, BASS_POS_BYTE));
    // Without the loop flag it ends at its end.
    EXPECT_EQ(BASS_ChannelFlags(loop, 0, BASS_SAMPLE_LOOP) & BASS_SAMPLE_LOOP, 0u);
    EXPECT_TRUE(WaitFor([&] { return isActive(loop, BASS_ACTIVE_STOPPED); }, 600));
}

TEST_F(AudioLibrary, PushStreamsStallWithoutDataAndClearOnRequest)
{
    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    const DWORD stream = BASS_StreamCreate(48000, 2, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_CURRENT), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTFILE);

    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    EXPECT_TRUE(WaitFor([&] { return isActive(stream, BASS_ACTIVE_STALLED); }));
    std::vector<float> second(96000, 0.1f); // 1 s of stereo
    EXPECT_EQ(BASS_StreamPutData(stream, second.data(), DWORD(second.size() * sizeof(float))),
              DWORD(second.size() * sizeof(float)));
    EXPECT_TRUE(WaitFor([&] { return isActive(stream, BASS_ACTIVE_PLAYING); }));
    // No data and no length empties what is queued: the stream stalls again
    // long before the second would have played.
    EXPECT_EQ(BASS_StreamPutData(stream, nullptr, 0), 0u);
    EXPECT_TRUE(WaitFor([&] { return isActive(stream, BASS_ACTIVE_STALLED); }, 300));
    // Partial frames are refused.
    EXPECT_EQ(BASS_StreamPutData(stream, second.data(), 6), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
}

TEST_F(AudioLibrary, ErrorsAreReportedThroughTheErrorCode)
{
    const QByteArray mp3 = fixture8("tone.mp3");
    const QByteArray missing = (TestSupport::HermeticRoot() + "/missing.mp3").toUtf8();
    const QByteArray broken = fixture8("broken.mp3");

    // Playable streams need a device first.
    EXPECT_EQ(BASS_StreamCreateFile(false, mp3.constData(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_EQ(BASS_GetDevice(), DWORD(-1));

    ASSERT_TRUE(BASS_Init(-1, 48000, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_GetDevice(), 1u);
    EXPECT_FALSE(BASS_Init(1, 48000, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
    EXPECT_FALSE(BASS_Init(-2, 48000, 0, nullptr, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);

    EXPECT_EQ(BASS_StreamCreateFile(false, missing.constData(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    EXPECT_EQ(BASS_StreamCreateFile(false, broken.constData(), 0, 0, 0), 0u);
    EXPECT_NE(BASS_ErrorGetCode(), BASS_OK);

    // Handle 0 is ignored, with an error and the usual failure values.
    EXPECT_FALSE(BASS_ChannelPlay(0, false));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelIsActive(0), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(BASS_ChannelFlags(0, 0, 0), DWORD(-1));
    EXPECT_EQ(BASS_StreamGetFilePosition(0, BASS_FILEPOS_CURRENT), QWORD(-1));
    EXPECT_LT(BASS_ChannelBytes2Seconds(0, 100), 0.0);

    const DWORD decoder = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, BASS_STREAM_DECODE);
    EXPECT_FALSE(BASS_ChannelPlay(decoder, false));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);

    const DWORD stream = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, 0);
    EXPECT_FALSE(BASS_ChannelPause(stream));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
    EXPECT_FALSE(BASS_ChannelSetDevice(stream, 0));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(BASS_StreamFree(stream));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(AudioLibrary, DevicesListTheNoSoundDeviceFirstAndMoveChannels)
{
    BASS_DEVICEINFO info{};
    ASSERT_TRUE(BASS_GetDeviceInfo(0, &info));
    EXPECT_STREQ(info.name, "No sound");
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_DEFAULT);
    EXPECT_FALSE(info.flags & BASS_DEVICE_INIT);
    DWORD count = 0;
    while (BASS_GetDeviceInfo(count, &info))
        ++count;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
    EXPECT_GE(count, 2u);

    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    ASSERT_TRUE(BASS_GetDeviceInfo(1, &info));
    EXPECT_TRUE(info.flags & BASS_DEVICE_INIT);
    const QByteArray mp3 = fixture8("tone.mp3");
    const DWORD stream = BASS_StreamCreateFile(false, mp3.constData(), 0, 0, 0);
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 1u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, false));
    ASSERT_TRUE(BASS_ChannelSetDevice(stream, 0));
    EXPECT_EQ(BASS_ChannelGetDevice(stream), 0u);
    // It keeps playing on the other device.
    const QWORD before = BASS_ChannelGetPosition(stream, BASS_POS_BYTE);
    EXPECT_TRUE(WaitFor([&] { return BASS_ChannelGetPosition(stream, BASS_POS_BYTE) > before; }));

    EXPECT_TRUE(BASS_SetVolume(0.25f));
    EXPECT_FLOAT_EQ(BASS_GetVolume(), 0.25f);
    EXPECT_FALSE(BASS_SetVolume(1.5f));
    EXPECT_GE(BASS_GetCPU(), 0.0f);
}

// --- sample rates and the lock ------------------------------------------------

namespace {

// The header of a 16-bit PCM WAV file that claims `rate` Hz and `dataBytes`
// of sound.
QByteArray WavHeader(quint32 rate, quint32 dataBytes, quint16 channels = 1)
{
    QByteArray h(44, '\0');
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    auto put16 = [&](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    std::memcpy(h.data(), "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);  // PCM
    put16(22, channels);
    put32(24, rate);
    put32(28, rate * 2 * channels);
    put16(32, quint16(2 * channels));
    put16(34, 16);
    std::memcpy(h.data() + 36, "data", 4);
    put32(40, dataBytes);
    return h;
}

} // namespace

TEST_F(AudioLibrary, SampleRatesAreCheckedAlikeEverywhere)
{
    Watchdog watchdog("sample rates", std::chrono::seconds(60));
    struct Case {
        const char* name;
        DWORD rate;
        bool accepted;
    };
    // A device: 0 asks for the usual rate. Every one opened is freed again,
    // promptly (an absurd rate once hung the release of the device).
    for (const Case& c : {Case{"usual", 0, true}, Case{"low", 8000, true}, Case{"highest", 384000, true},
                          Case{"tooHigh", 384001, false}, Case{"allBits", 0xFFFFFFFF, false},
                          Case{"signBit", 0x80000000, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BASS_Init(1, c.rate, 0, nullptr, nullptr) != 0, c.accepted);
        if (!c.accepted)
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FREQ);
        EXPECT_EQ(BASS_Free() != 0, c.accepted);
    }

    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    // A push stream.
    for (const Case& c : {Case{"none", 0, false}, Case{"one", 1, true}, Case{"highest", 384000, true},
                          Case{"tooHigh", 384001, false}, Case{"allBits", 0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.name);
        const HSTREAM stream = BASS_StreamCreate(c.rate, 1, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
        EXPECT_EQ(stream != 0, c.accepted);
        if (!c.accepted)
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FREQ);
        BASS_StreamFree(stream);
    }
    // A stream's playback rate (0 goes back to its own).
    const HSTREAM stream = BASS_StreamCreate(48000, 1, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    for (const float rate : {0.0f, 96000.0f, 384000.0f}) {
        EXPECT_TRUE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, rate)) << rate;
    }
    for (const float rate : {-1.0f, 384001.0f, 2e9f, 4294967295.0f}) {
        EXPECT_FALSE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_FREQ, rate)) << rate;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    }
    // A file: its header may claim any rate.
    for (const Case& c : {Case{"cd", 44100, true}, Case{"absurd", 2000000000, false}}) {
        SCOPED_TRACE(c.name);
        const QString path = TestSupport::HermeticRoot() + QStringLiteral("/rate.wav");
        QFile wav(path);
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly | QIODevice::Truncate));
        wav.write(WavHeader(c.rate, 96000) + QByteArray(96000, '\x10'));
        wav.close();
        const HSTREAM file = BASS_StreamCreateFile(false, QFile::encodeName(path).constData(), 0, 0, 0);
        EXPECT_EQ(file != 0, c.accepted);
        if (!c.accepted)
            EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
        BASS_StreamFree(file);
    }
}

TEST_F(AudioLibrary, AStreamWaitingForItsFileHoldsUpNoOtherCall)
{
    Watchdog watchdog("a stream waiting for its file", std::chrono::seconds(60));
    ASSERT_TRUE(BASS_Init(0, 48000, 0, nullptr, nullptr));
    // A WAV file that arrives through a pipe: the first 400 kB (opening the
    // file reads part of it; at 192 kHz stereo the rest plays in well under
    // a second), then nothing until the test lets the rest come. The mixing
    // thread plays what came and then waits inside the decoder for more.
    const QByteArray fifo = QFile::encodeName(TestSupport::HermeticRoot() + QStringLiteral("/slow.wav"));
    ::unlink(fifo.constData());
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    std::promise<void> release;
    std::thread writer([&fifo, done = release.get_future()] {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        const QByteArray start = WavHeader(192000, 10 * 768000, 2) + QByteArray(400000, '\x10');
        for (qsizetype at = 0; at < start.size();) {
            const ssize_t written = ::write(fd, start.constData() + at, size_t(start.size() - at));
            if (written <= 0)
                break;
            at += written;
        }
        done.wait();
        ::close(fd);
    });
    const HSTREAM slow = BASS_StreamCreateFile(false, fifo.constData(), 0, 0, 0);
    ASSERT_NE(slow, 0u) << BASS_ErrorGetCode();
    const HSTREAM other = BASS_StreamCreate(48000, 1, BASS_SAMPLE_FLOAT, STREAMPROC_PUSH, nullptr);
    ASSERT_TRUE(BASS_ChannelPlay(slow, false));
    sleepMs(1500);

    // Calls on the library and on other streams go on meanwhile.
    auto calls = std::async(std::launch::async, [other] {
        return BASS_ChannelIsActive(other) == BASS_ACTIVE_STOPPED && BASS_GetDevice() == 0 &&
               BASS_ChannelSetAttribute(other, BASS_ATTRIB_VOL, 0.5f);
    });
    const bool answered = calls.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    release.set_value();
    writer.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(calls.get());
    BASS_StreamFree(slow);
}
