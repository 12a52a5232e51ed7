/*
 * Plays, seeks and measures audio through BASS streams, with a handle of 0 standing for no stream.
 * A device has to be opened with InitializeDevice before a player can be heard. The open methods
 * create the handle that the later calls pass to the library, and CloseFile frees it and sets it
 * back to 0. Most queries go straight to the library instead of keeping a copy here, so a player
 * without a stream gives default or negative answers rather than throwing. Levels are measured on
 * a separate decoder stream, which leaves playback where it is.
 */
#include "game_media/Tav.Audio.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Bit n set: device n was opened through InitializeDevice.
uint32_t gInitializedDevices = 0;

// Releases the library once more when the program ends, in case the owner
// never called FinalizeAudio; a second release is harmless.
struct LibraryRelease {
    ~LibraryRelease() { BASS_Free(); }
} gLibraryRelease;

// The result is combined with the other creation flags; 0 means the library's default of 16-bit
// samples. Packed 24-bit and 32-bit integer samples have no flag here and end in the throw.
DWORD FormatFlag(TAudioFormat Format)
{
    switch (Format) {
    case TAudioFormat::None:
    case TAudioFormat::PCM16Bit:
        return 0;
    case TAudioFormat::PCM8BIT:
        return BASS_SAMPLE_8BITS;
    case TAudioFormat::PCM32BitFloat:
        return BASS_SAMPLE_FLOAT;
    case TAudioFormat::PCM24Bit:
    case TAudioFormat::PCM32Bit:
        break;
    }
    throw EAudioError("Unsupported stream format.");
}

bool FileExists(const QString& Path)
{
    const QFileInfo info(Path);
    return info.exists() && !info.isDir();
}

// Points into the string's own buffer, so it is valid only while Text lives unchanged. Callers
// hand it straight to a library call for that reason.
const void* Utf16(const QString& Text)
{
    return Text.utf16();
}

// Seconds of a byte count × 1000, to the nearest millisecond (halves to even).
int64_t Milliseconds(HSTREAM Stream, QWORD Bytes)
{
    // For a bad handle the library returns negative seconds, so the result is negative too, not
    // zero.
    return int64_t(std::nearbyint(BASS_ChannelBytes2Seconds(Stream, Bytes) * 1000.0));
}

} // namespace

bool InitializeDevice(int Device, int Frequency)
{
    if (Device < -1)
        throw EAudioError("Invalid device index");
    // For -1 this test is false, so a repeated request for the default device is left to BASS_Init
    // to refuse.
    if (DeviceInitialized(Device))
        return false;
    if (!BASS_Init(Device, DWORD(Frequency), 0, nullptr, nullptr))
        return false;
    // The default device has no number of its own; asking which device is now current gives the
    // real one, so that a later DeviceInitialized call with that number finds its bit.
    const int opened = Device == -1 ? int(BASS_GetDevice()) : Device;
    if (opened >= 0 && opened <= 31)
        gInitializedDevices |= 1u << opened;
    return true;
}

bool DeviceInitialized(int Device)
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined.
    return Device >= 0 && Device <= 31 && (gInitializedDevices & (1u << Device));
}

void FinalizeAudio()
{
    BASS_Free();
    // With the bits left set, InitializeDevice would refuse to open the same devices again.
    gInitializedDevices = 0;
}

// --- TAudioPlayer -----------------------------------------------------------

TAudioPlayer::~TAudioPlayer()
{
    if (Active())
        CloseFile();
}

bool TAudioPlayer::OpenFile(const QString& FilePath, TAudioFormat AStreamFormat)
{
    if (Active())
        CloseFile();
    FOpenedType = TStreamOpenType::StreamFile;
    if (FileExists(FilePath))
        FStream = BASS_StreamCreateFile(false, Utf16(FilePath), 0, 0, FormatFlag(AStreamFormat) | BASS_UNICODE);
    // For a missing file the handle is still 0, so this returns false without the library having
    // been asked to open anything.
    return IsFileOpen();
}

bool TAudioPlayer::OpenURL(const QString& URL, TAudioFormat AStreamFormat)
{
    if (Active())
        CloseFile();
    FOpenedType = TStreamOpenType::StreamURL;
    // Block mode downloads in chunks and doesn't keep the whole file, which is why SetPosition
    // can't simply seek back.
    FStream = BASS_StreamCreateURL(Utf16(URL), 0,
                                   FormatFlag(AStreamFormat) | BASS_UNICODE | BASS_STREAM_STATUS | BASS_STREAM_BLOCK,
                                   nullptr, nullptr);
    return IsFileOpen();
}

bool TAudioPlayer::OpenBlank(uint32_t ASampleRate, uint32_t AChannels, TAudioFormat AStreamFormat)
{
    if (Active())
        CloseFile();
    FStream = BASS_StreamCreate(ASampleRate, AChannels, FormatFlag(AStreamFormat), STREAMPROC_PUSH, this);
    // A push stream has no file behind it, so IsFileOpen would be false even on success; the
    // handle itself is tested.
    return Active();
}

void TAudioPlayer::CloseFile()
{
    BASS_StreamFree(FStream);
    FStream = 0;
    FOpenedType = TStreamOpenType::StreamClosed;
}

// Does nothing for a push stream. The new stream uses float samples whatever the old format was,
// stands at the start, is not playing and has default volume, speed and loop settings.
void TAudioPlayer::ReopenFile()
{
    if (!IsFileOpen())
        return;
    // The stream was opened with a UTF-16 name; copy it before the stream goes.
    const QString Name = FileName();
    if (FOpenedType == TStreamOpenType::StreamFile)
        OpenFile(Name, TAudioFormat::PCM32BitFloat);
    else if (FOpenedType == TStreamOpenType::StreamURL)
        OpenURL(Name, TAudioFormat::PCM32BitFloat);
}

QString TAudioPlayer::FileName() const
{
    const BASS_CHANNELINFO Info = GetSampleInfo();
    if (!Info.filename)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(Info.filename));
}

bool TAudioPlayer::IsFileOpen() const
{
    return BASS_StreamGetFilePosition(FStream, BASS_FILEPOS_CURRENT) != QWORD(-1);
}

void TAudioPlayer::Play()
{
    SetPlayStatus(TPlayStatus::Playing);
}

void TAudioPlayer::Pause()
{
    SetPlayStatus(TPlayStatus::Paused);
}

void TAudioPlayer::Stop()
{
    // Rewinding comes first because Play resumes from the current position. On a decoding URL
    // stream at 5000 ms this reopens the URL and starts it, so the stop has to follow to silence
    // the new stream.
    SetPosition(0);
    SetPlayStatus(TPlayStatus::Stopped);
}

TPlayStatus TAudioPlayer::PlayStatus() const
{
    return TPlayStatus(BASS_ChannelIsActive(FStream));
}

void TAudioPlayer::SetPlayStatus(TPlayStatus Value)
{
    if (FStream == 0)
        return;
    switch (Value) {
    case TPlayStatus::Stopped:
        BASS_ChannelStop(FStream);
        return;
    case TPlayStatus::Playing:
        BASS_ChannelPlay(FStream, false);
        return;
    case TPlayStatus::Paused:
        BASS_ChannelPause(FStream);
        return;
    // Stalled is a state the library reports when data runs out, not one that can be requested.
    case TPlayStatus::Stalled:
        break;
    }
    throw EAudioError("Unknown or unsupported status.");
}

int64_t TAudioPlayer::Duration() const
{
    return Milliseconds(FStream, BASS_ChannelGetLength(FStream, BASS_POS_BYTE));
}

int64_t TAudioPlayer::Position() const
{
    return Milliseconds(FStream, BASS_ChannelGetPosition(FStream, BASS_POS_BYTE));
}

void TAudioPlayer::SetPosition(int64_t Value)
{
    // A URL stream seeks by decoding forward; going back means downloading
    // it again from the start.
    if (FOpenedType == TStreamOpenType::StreamURL && FStreamDecoding) {
        if (Value < Position()) {
            ReopenFile();
            Play();
        }
        DecodeToPosition(Value);
        return;
    }
    BASS_ChannelSetPosition(FStream, BASS_ChannelSeconds2Bytes(FStream, double(Value) / 1000.0), BASS_POS_BYTE);
}

double TAudioPlayer::DurationSeconds() const
{
    return double(Duration()) / 1000.0;
}

double TAudioPlayer::PositionSeconds() const
{
    return double(Position()) / 1000.0;
}

void TAudioPlayer::SetPositionSeconds(double Value)
{
    // Fractions of a millisecond are cut off: 2.7189 becomes 2718.
    SetPosition(int64_t(std::trunc(Value * 1000.0)));
}

// Decodes everything up to the target within the call, so a distant target takes longer. The
// target can't lie behind the current position.
void TAudioPlayer::DecodeToPosition(int64_t Value)
{
    BASS_ChannelSetPosition(FStream, BASS_ChannelSeconds2Bytes(FStream, double(Value) / 1000.0), BASS_POS_DECODETO);
}

float TAudioPlayer::Attribute(DWORD Attrib) const
{
    // Stays 0 when the library refuses the query, so Volume reads 0 without a stream.
    float Value = 0;
    BASS_ChannelGetAttribute(FStream, Attrib, &Value);
    return Value;
}

float TAudioPlayer::Speed() const
{
    // A player without a stream has no rate to compare with.
    const DWORD OwnRate = GetSampleInfo().freq;
    return OwnRate == 0 ? 0.0f : Attribute(BASS_ATTRIB_FREQ) / float(OwnRate);
}

void TAudioPlayer::SetSpeed(float Value)
{
    // At 44100 Hz, 1.5 sets 66150 Hz, changing pitch along with tempo. Zero doesn't freeze the
    // stream: the library takes it as the original rate.
    BASS_ChannelSetAttribute(FStream, BASS_ATTRIB_FREQ, Value * float(GetSampleInfo().freq));
}

float TAudioPlayer::Volume() const
{
    return Attribute(BASS_ATTRIB_VOL);
}

void TAudioPlayer::SetVolume(float Value)
{
    BASS_ChannelSetAttribute(FStream, BASS_ATTRIB_VOL, Value);
}

float TAudioPlayer::LeftRightBalance() const
{
    return Attribute(BASS_ATTRIB_PAN);
}

void TAudioPlayer::SetLeftRightBalance(float Value)
{
    BASS_ChannelSetAttribute(FStream, BASS_ATTRIB_PAN, Value);
}

float TAudioPlayer::SystemVolume() const
{
    return BASS_GetVolume();
}

void TAudioPlayer::SetSystemVolume(float Value)
{
    BASS_SetVolume(Value);
}

bool TAudioPlayer::Loop() const
{
    // The library answers -1 for a missing stream, which is no loop.
    const DWORD Flags = BASS_ChannelFlags(FStream, 0, 0);
    return Flags != DWORD(-1) && (Flags & BASS_SAMPLE_LOOP);
}

void TAudioPlayer::SetLoop(bool Value)
{
    // The last argument is the mask of flags to change; it keeps the stream's other flags as they
    // are.
    if (Value != Loop())
        BASS_ChannelFlags(FStream, Value ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
}

int TAudioPlayer::OutputDevice() const
{
    if (FStream == 0)
        return -1;
    return int(BASS_ChannelGetDevice(FStream));
}

bool TAudioPlayer::SetOutputDevice(int Value)
{
    return BASS_ChannelSetDevice(FStream, DWORD(Value));
}

QStringList TAudioPlayer::GetOutputDevices()
{
    QStringList Names;
    BASS_DEVICEINFO Info{};
    // Counting from 0 without gaps keeps each list index equal to the device number that
    // InitializeDevice and SetOutputDevice take.
    for (DWORD Index = 0; BASS_GetDeviceInfo(Index, &Info); ++Index)
        Names << QString::fromUtf8(Info.name);
    return Names;
}

float TAudioPlayer::GetCPUUsage() const
{
    return BASS_GetCPU();
}

BASS_CHANNELINFO TAudioPlayer::GetSampleInfo() const
{
    // Zeroed first, so a failed query gives a null filename and a rate of 0, which FileName and
    // Speed test for.
    BASS_CHANNELINFO Info{};
    BASS_ChannelGetInfo(FStream, &Info);
    return Info;
}

// The decoder is returned even if opening failed; check GetFileOpened before using it.
std::unique_ptr<TAudioDecoder> TAudioPlayer::GetDecoder() const
{
    auto Decoder = std::make_unique<TAudioDecoder>();
    const QString Name = FileName();
    if (FOpenedType == TStreamOpenType::StreamURL)
        Decoder->OpenURL(Name, TAudioFormat::PCM32BitFloat);
    else
        Decoder->OpenFile(Name, TAudioFormat::PCM32BitFloat);
    return Decoder;
}

int32_t TAudioPlayer::GetByteLength() const
{
    // A failed query comes out as -1.
    return int32_t(BASS_ChannelGetLength(FStream, BASS_POS_BYTE));
}

void TAudioPlayer::ClearPushBuffer()
{
    if (FStream != 0)
        BASS_StreamPutData(FStream, nullptr, 0);
}

// --- TAudioDecoder ----------------------------------------------------------

TAudioDecoder::~TAudioDecoder()
{
    if (GetFileOpened())
        CloseFile();
}

bool TAudioDecoder::GetFileOpened() const
{
    return BASS_StreamGetFilePosition(FDecoder, BASS_FILEPOS_CURRENT) != QWORD(-1);
}

bool TAudioDecoder::OpenFile(const QString& FilePath, TAudioFormat AStreamFormat)
{
    if (GetFileOpened())
        CloseFile();
    FDecoder = BASS_StreamCreateFile(false, Utf16(FilePath), 0, 0,
                                     FormatFlag(AStreamFormat) | BASS_UNICODE | BASS_STREAM_DECODE);
    return GetFileOpened();
}

bool TAudioDecoder::OpenURL(const QString& URL, TAudioFormat AStreamFormat)
{
    if (GetFileOpened())
        CloseFile();
    FDecoder = BASS_StreamCreateURL(Utf16(URL), 0, FormatFlag(AStreamFormat) | BASS_UNICODE | BASS_STREAM_DECODE,
                                    nullptr, nullptr);
    return GetFileOpened();
}

void TAudioDecoder::CloseFile()
{
    BASS_StreamFree(FDecoder);
    FDecoder = 0;
}

// Each level query decodes the next short block and so moves the stream on. Nothing rewinds it: a
// decoder already at its end gives only zero levels, so open it again before measuring twice.
std::vector<TLevel> TAudioDecoder::GetLevels(int LevelCount)
{
    std::vector<TLevel> Levels(size_t(std::max(LevelCount, 0)));
    // The inner maximum avoids dividing by zero; 1000000 bytes in 4 parts give 250000 each.
    const int64_t Segment = int64_t(BASS_ChannelGetLength(FDecoder, BASS_POS_BYTE)) / std::max(LevelCount, 1);
    int64_t Current = 0;
    TLevel Peak;
    auto Finish = [&] {
        // The bound keeps an empty result from being written to when LevelCount is zero or
        // negative.
        if (Current < int64_t(Levels.size()))
            Levels[size_t(Current)] = Peak;
        Peak = TLevel();
    };
    for (;;) {
        const DWORD Level = BASS_ChannelGetLevel(FDecoder);
        // -1 means the read found nothing left: no level to hold.
        if (Level != DWORD(-1)) {
            // The low word holds the left peak and the high word the right one, each up to 32768.
            Peak.Left = std::max<int32_t>(Peak.Left, int32_t(Level & 0xFFFF));
            Peak.Right = std::max<int32_t>(Peak.Right, int32_t(Level >> 16));
        }
        if (BASS_ChannelIsActive(FDecoder) != BASS_ACTIVE_PLAYING) {
            Finish();
            break;
        }
        // A stream of unknown or tiny length counts as a single segment.
        const int64_t Position = int64_t(BASS_ChannelGetPosition(FDecoder, BASS_POS_BYTE));
        // The position is read after the block was decoded, so a block crossing a boundary counts
        // towards the earlier part. With parts of 250000 bytes, position 245760 gives 0 and 253440
        // gives 1, which stores the first peak.
        const int64_t Index = Segment > 0 ? Position / Segment : 0;
        if (Index > Current) {
            Finish();
            // If one block spans several short parts, the index jumps and the parts between keep
            // zero levels.
            Current = Index;
            // Reached when the position is at or past the end of the last part, for instance
            // 1000000 / 250000 = 4 of 4; that part has just been stored.
            if (Current >= LevelCount)
                break;
        }
    }
    return Levels;
}

BASS_CHANNELINFO TAudioDecoder::GetSampleInfo() const
{
    BASS_CHANNELINFO Info{};
    BASS_ChannelGetInfo(FDecoder, &Info);
    return Info;
}
