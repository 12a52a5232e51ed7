// TAudioPlayer, TAudioDecoder and the device routines, on SDL's dummy driver.

#include "AudioTestSupport.h"
#include "support/HermeticEnvironment.h"
#include "game_media/Tav.Audio.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

using namespace AudioTest;

namespace {

// Expects `action` to throw EAudioError with exactly `message`.
void expectAudioError(const std::function<void()>& action, const char* message)
{
    // An exception of another type is not caught here, so it escapes the helper and fails the test
    // through the framework. A missing throw is recorded without stopping, and the rest of the
    // case still runs.
    try {
        action();
        ADD_FAILURE() << "no exception, expected \"" << message << "\"";
    } catch (const EAudioError& error) {
        // Compares the text itself, not the pointers, so a single changed character in a message
        // breaks the cases that expect it.
        EXPECT_STREQ(error.what(), message);
    }
}

// One row of the table below. The name ends up in the generated test name, so it must be unique
// and made of letters and digits; check gets a player that has no stream yet.
struct PlayerCase {
    const char* name;
    std::function<void(TAudioPlayer&)> check;
};

// The device is opened once for the whole suite and released after its last case. The device test
// further down needs to start with nothing open, which is why the release matters.
class PlayerBehaviour : public ::testing::TestWithParam<PlayerCase> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(InitializeDevice(-1, 48000)); }
    static void TearDownTestSuite() { FinalizeAudio(); }
};

// Built during static initialisation, before main runs, so fixture must not depend on anything
// that main sets up.
const QString Tone = fixture("tone.mp3");

} // namespace

TEST_P(PlayerBehaviour, Case)
{
    // A new player for each case keeps streams and settings from leaking between cases. Being
    // local, it is destroyed before the suite releases the device.
    TAudioPlayer player;
    GetParam().check(player);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PlayerBehaviour,
    ::testing::Values(
        PlayerCase{"MissingFileOpensNothingEvenInAnUnsupportedFormat",
                   [](TAudioPlayer& p) {
                       const QString missing = TestSupport::HermeticRoot() + "/missing.mp3";
                       // The same format raises for a file that exists, as the case
                       // UnsupportedFormatsRaise shows. A plain false here means the missing file
                       // is noticed before the format is judged.
                       EXPECT_FALSE(p.OpenFile(missing, TAudioFormat::PCM24Bit));
                       EXPECT_FALSE(p.Active());
                       EXPECT_EQ(p.Stream(), 0u);
                       // The type records what was attempted and is set even though the open
                       // failed, so only Active and Stream tell whether there is something to
                       // play.
                       EXPECT_EQ(p.OpenedType(), TStreamOpenType::StreamFile);
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Stopped);
                   }},
        PlayerCase{"UnreachableUrlOpensNothing",
                   [](TAudioPlayer& p) {
                       // The loopback address with a port that normally has no listener makes the
                       // connection fail without needing a network.
                       EXPECT_FALSE(p.OpenURL(QStringLiteral("http://127.0.0.1:1/none.mp3"), TAudioFormat::None));
                       EXPECT_FALSE(p.Active());
                       EXPECT_EQ(p.OpenedType(), TStreamOpenType::StreamURL);
                   }},
        PlayerCase{"UnsupportedFormatsRaise",
                   [](TAudioPlayer& p) {
                       // The integer 32-bit format is refused although 32-bit float is accepted.
                       // The call sits in a lambda so that the exception is raised inside the
                       // helper's try block.
                       expectAudioError([&] { p.OpenFile(Tone, TAudioFormat::PCM32Bit); }, "Unsupported stream format.");
                       expectAudioError([&] { p.OpenFile(Tone, TAudioFormat::PCM24Bit); }, "Unsupported stream format.");
                       expectAudioError([&] { p.OpenBlank(48000, 2, TAudioFormat::PCM24Bit); },
                                        "Unsupported stream format.");
                   }},
        PlayerCase{"FormatsSetTheSampleSizeOfByteLengths",
                   [](TAudioPlayer& p) {
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM8BIT));
                       const int32_t eight = p.GetByteLength();
                       // With one byte per sample the length equals the number of samples. About
                       // one second at 44100 Hz gives some 44100 even for a single channel, so
                       // 40000 is a cautious lower bound.
                       ASSERT_GT(eight, 40000);
                       // Opening again without CloseFile replaces the stream. None gives the same
                       // length as PCM16Bit, two bytes per sample.
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::None));
                       EXPECT_EQ(p.GetByteLength(), eight * 2);
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM16Bit));
                       EXPECT_EQ(p.GetByteLength(), eight * 2);
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       EXPECT_EQ(p.GetByteLength(), eight * 4);
                       // MP3 audio comes in whole frames of 1152 samples, about 26 ms at 44100 Hz,
                       // so the decoded length need not be exactly one second.
                       EXPECT_NEAR(double(p.Duration()), 1000, 60);
                       EXPECT_DOUBLE_EQ(p.DurationSeconds(), double(p.Duration()) / 1000);
                   }},
        PlayerCase{"StalledStatusRaisesOnlyWithAStream",
                   [](TAudioPlayer& p) {
                       p.SetPlayStatus(TPlayStatus::Stalled); // no stream: nothing happens
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       expectAudioError([&] { p.SetPlayStatus(TPlayStatus::Stalled); },
                                        "Unknown or unsupported status.");
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Stopped);
                   }},
        PlayerCase{"StopThenPlayStartsAgainAtZero",
                   [](TAudioPlayer& p) {
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       p.Play();
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Playing);
                       // Playing well past 100 ms first is what gives the later bound its meaning:
                       // had Play resumed instead of restarting, the position would be at least
                       // 150.
                       ASSERT_TRUE(WaitFor([&] { return p.Position() >= 150; }));
                       p.Stop();
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Stopped);
                       EXPECT_EQ(p.Position(), 0);
                       p.Play();
                       // Not compared with zero, because playback may already have moved on by the
                       // time the position is read.
                       EXPECT_LT(p.Position(), 100);
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Playing);
                   }},
        PlayerCase{"PauseThenPlayResumes",
                   [](TAudioPlayer& p) {
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       p.Play();
                       ASSERT_TRUE(WaitFor([&] { return p.Position() >= 150; }));
                       p.Pause();
                       EXPECT_EQ(p.PlayStatus(), TPlayStatus::Paused);
                       const int64_t paused = p.Position();
                       sleepMs(100);
                       EXPECT_EQ(p.Position(), paused);
                       p.Play();
                       // Right after resuming, the position may still equal the paused one; the
                       // wait that follows proves that it really advances.
                       EXPECT_GE(p.Position(), paused);
                       EXPECT_TRUE(WaitFor([&] { return p.Position() > paused; }));
                   }},
        PlayerCase{"LoopIsWrittenOnlyWhenItChanges",
                   [](TAudioPlayer& p) {
                       EXPECT_FALSE(p.Loop()); // no stream: no loop
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       // A zero mask changes nothing and returns the current flags, so this is a
                       // pure read and the baseline for the comparisons below.
                       const DWORD flags = BASS_ChannelFlags(p.Stream(), 0, 0);
                       p.SetLoop(false);
                       EXPECT_EQ(BASS_ChannelFlags(p.Stream(), 0, 0), flags);
                       p.SetLoop(true);
                       EXPECT_TRUE(p.Loop());
                       EXPECT_EQ(BASS_ChannelFlags(p.Stream(), 0, 0), flags | BASS_SAMPLE_LOOP);
                       p.SetLoop(true);
                       EXPECT_EQ(BASS_ChannelFlags(p.Stream(), 0, 0), flags | BASS_SAMPLE_LOOP);
                       p.SetLoop(false);
                       EXPECT_FALSE(p.Loop());
                   }},
        PlayerCase{"OutputDeviceIsMinusOneWithoutAStream",
                   [](TAudioPlayer& p) {
                       EXPECT_EQ(p.OutputDevice(), -1);
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
                       EXPECT_EQ(p.OutputDevice(), 1); // the default device
                       // The suite opened only the default device, so moving the stream to device
                       // 0 fails and reports false rather than raising.
                       EXPECT_FALSE(p.SetOutputDevice(0)); // not opened
                       p.CloseFile();
                       EXPECT_EQ(p.OutputDevice(), -1);
                       EXPECT_EQ(p.OpenedType(), TStreamOpenType::StreamClosed);
                   }},
        PlayerCase{"PositionSpeedVolumeAndBalance",
                   [](TAudioPlayer& p) {
                       EXPECT_EQ(p.Speed(), 0.0f); // no stream, no rate
                       ASSERT_TRUE(p.OpenFile(Tone, TAudioFormat::PCM16Bit));
                       p.SetPosition(500);
                       EXPECT_EQ(p.Position(), 500);
                       // 0.2509 s is 250.9 ms and reads back as 250: the fraction is cut off,
                       // where rounding would give 251.
                       p.SetPositionSeconds(0.2509);
                       EXPECT_EQ(p.Position(), 250);
                       EXPECT_DOUBLE_EQ(p.PositionSeconds(), 0.25);
                       p.DecodeToPosition(750);
                       EXPECT_EQ(p.Position(), 750);
                       EXPECT_FLOAT_EQ(p.Speed(), 1.0f);
                       p.SetSpeed(2.0f);
                       EXPECT_FLOAT_EQ(p.Speed(), 2.0f);
                       float rate = 0;
                       BASS_ChannelGetAttribute(p.Stream(), BASS_ATTRIB_FREQ, &rate);
                       // Speed is a factor on the file's own rate, so double speed on a 44100 Hz
                       // file is 88200 Hz, whatever rate the device was opened with.
                       EXPECT_FLOAT_EQ(rate, 88200.0f);
                       p.SetVolume(0.5f);
                       EXPECT_FLOAT_EQ(p.Volume(), 0.5f);
                       p.SetLeftRightBalance(-0.75f);
                       EXPECT_FLOAT_EQ(p.LeftRightBalance(), -0.75f);
                       p.SetSystemVolume(0.5f);
                       EXPECT_FLOAT_EQ(p.SystemVolume(), 0.5f);
                       // The system volume is not a setting of this one stream, so it is put back
                       // to full for whatever runs next.
                       p.SetSystemVolume(1.0f);
                   }},
        PlayerCase{"ReopenTakesTheNameFromTheStreamAndUsesFloat",
                   [](TAudioPlayer& p) {
                       // The space, the accented letters and the character outside Latin-1 would
                       // expose any step that squeezes the path through a narrower encoding.
                       const QString name = TestSupport::HermeticRoot() + QStringLiteral("/Ton \u00e9t\u00e9 \u65e5.mp3");
                       ASSERT_TRUE(QFile::copy(Tone, name));
                       ASSERT_TRUE(p.OpenFile(name, TAudioFormat::PCM16Bit));
                       const int32_t sixteen = p.GetByteLength();
                       // The library holds the name as UTF-16 behind a char pointer, hence the
                       // cast. It is copied into a QString before ReopenFile replaces the stream
                       // that it came from.
                       EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(p.ChannelInfo().filename)), name);
                       p.ReopenFile();
                       EXPECT_TRUE(p.IsFileOpen());
                       EXPECT_EQ(p.OpenedType(), TStreamOpenType::StreamFile);
                       // ReopenFile is given neither name nor format: it finds the file again by
                       // itself and switches from 16-bit to float, which doubles the byte length.
                       EXPECT_EQ(p.GetByteLength(), sixteen * 2);
                       const auto decoder = p.GetDecoder();
                       EXPECT_TRUE(decoder->GetFileOpened());
                       EXPECT_EQ(decoder->GetSampleInfo().freq, 44100u);
                   }},
        PlayerCase{"BlankStreamIsActiveWithoutAFile",
                   [](TAudioPlayer& p) {
                       ASSERT_TRUE(p.OpenBlank(22050, 2, TAudioFormat::PCM16Bit));
                       EXPECT_TRUE(p.Active());
                       EXPECT_FALSE(p.IsFileOpen());
                       // A blank stream leaves the type at StreamClosed, so that value alone does
                       // not prove that no stream exists.
                       EXPECT_EQ(p.OpenedType(), TStreamOpenType::StreamClosed);
                       EXPECT_EQ(p.ChannelInfo().freq, 22050u);
                       const std::vector<int16_t> data(400, 1000);
                       // 400 samples of two bytes make 800 bytes. The call returns the amount
                       // queued, and nothing has been consumed because the stream is not playing.
                       EXPECT_EQ(BASS_StreamPutData(p.Stream(), data.data(), 800), 800u);
                       p.ClearPushBuffer();
                       // Putting zero bytes adds nothing and just reports the queue, which must be
                       // empty after the clear.
                       EXPECT_EQ(BASS_StreamPutData(p.Stream(), data.data(), 0), 0u);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioDevices, InitialisationRulesAndDeviceList)
{
    expectAudioError([] { InitializeDevice(-2, 48000); }, "Invalid device index");
    EXPECT_FALSE(DeviceInitialized(0));
    EXPECT_FALSE(DeviceInitialized(-1));
    EXPECT_FALSE(DeviceInitialized(32));

    ASSERT_TRUE(InitializeDevice(-1, 48000));
    EXPECT_TRUE(DeviceInitialized(1)); // the default device the library chose
    // The default device is already open, so asking for it again gives false, both as -1 and by
    // its real index 1. Device 0 can still be opened beside it.
    EXPECT_FALSE(InitializeDevice(-1, 48000));
    EXPECT_FALSE(InitializeDevice(1, 48000));
    ASSERT_TRUE(InitializeDevice(0, 48000));
    EXPECT_TRUE(DeviceInitialized(0));
    EXPECT_FALSE(InitializeDevice(0, 48000));

    const QStringList devices = TAudioPlayer::GetOutputDevices();
    ASSERT_GE(devices.size(), 2);
    EXPECT_EQ(devices.first(), QStringLiteral("No sound"));

    FinalizeAudio();
    EXPECT_FALSE(DeviceInitialized(0));
    EXPECT_FALSE(DeviceInitialized(1));
    // Opening succeeds again only if the release forgot the earlier state. The second release
    // leaves no device open for other tests.
    EXPECT_TRUE(InitializeDevice(0, 48000)); // the library was released too
    FinalizeAudio();
}

TEST(AudioDecoderLevels, SegmentsHoldTheirPeaks)
{
    // tone.mp3: half level for 0.6 s, then full level.
    struct Row {
        int count;
        std::vector<int> expected; // left peaks, roughly
    };
    // With two segments the first covers 0 to 0.5 s and stays at half level, while the second
    // contains the rise at 0.6 s and so peaks at full. With four, the third, 0.5 to 0.75 s,
    // contains it.
    for (const Row& row : {Row{0, {}}, Row{1, {30400}}, Row{2, {15200, 30400}}, Row{4, {15200, 15200, 30400, 30400}}}) {
        SCOPED_TRACE(row.count);
        TAudioDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(Tone, TAudioFormat::PCM32BitFloat));
        const std::vector<TLevel> levels = decoder.GetLevels(row.count);
        ASSERT_EQ(levels.size(), row.expected.size());
        for (size_t i = 0; i < levels.size(); ++i) {
            // The tolerance absorbs the losses of MP3 coding yet stays far below the 15200 between
            // the two levels, so they cannot be confused.
            EXPECT_NEAR(levels[i].Left, row.expected[i], 1500) << "segment " << i;
            EXPECT_EQ(levels[i].Right, levels[i].Left);
        }
        // This includes a count of zero: the result is empty, but the stream has still been read
        // to its end. A decoding channel counts as playing until then.
        if (row.count <= 1) { // the whole stream was decoded
            EXPECT_NE(BASS_ChannelIsActive(decoder.Decoder()), DWORD(BASS_ACTIVE_PLAYING));
        }
    }

    TAudioDecoder missing;
    EXPECT_FALSE(missing.OpenFile(TestSupport::HermeticRoot() + "/missing.mp3", TAudioFormat::None));
    // Even without an open file the result has the requested number of entries, so a caller can
    // index it by segment.
    EXPECT_EQ(missing.GetLevels(3).size(), 3u);
}
