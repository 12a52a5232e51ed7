#pragma once
// Small classes over the audio library: TAudioPlayer, one playable stream (a
// file, a URL or a push buffer) with its play state and sound attributes, and
// TAudioDecoder, a decode-only stream for measuring levels; plus the routines
// that open and release output devices.

#include "platform/audio/AudioLibrary.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

// Same numbers as the library's channel activity codes.
enum class TPlayStatus : uint8_t { Stopped, Playing, Stalled, Paused };
enum class TStreamOpenType : uint8_t { StreamClosed, StreamFile, StreamURL };
enum class TAudioFormat : uint8_t { None, PCM8BIT, PCM16Bit, PCM24Bit, PCM32Bit, PCM32BitFloat };

struct TLevel {
    int32_t Left = 0;
    int32_t Right = 0;
};

class EAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens an output device (-1: the system default) at Frequency Hz. False when
// the device was already opened through here or the library refused.
// Throws EAudioError("Invalid device index") for a Device below -1.
bool InitializeDevice(int Device, int Frequency);
bool DeviceInitialized(int Device);
// Releases the library and forgets every opened device.
void FinalizeAudio();

class TAudioDecoder;

class TAudioPlayer {
public:
    TAudioPlayer() = default;
    virtual ~TAudioPlayer();
    TAudioPlayer(const TAudioPlayer&) = delete;
    TAudioPlayer& operator=(const TAudioPlayer&) = delete;

    // Each open closes the stream held before. The format decides the sample
    // size the stream reports its byte positions in.
    bool OpenFile(const QString& FilePath, TAudioFormat AStreamFormat);
    bool OpenURL(const QString& URL, TAudioFormat AStreamFormat);
    // An empty stream its owner fills through BASS_StreamPutData(Stream(), ...).
    bool OpenBlank(uint32_t ASampleRate, uint32_t AChannels, TAudioFormat AStreamFormat);
    void CloseFile();
    void ReopenFile();

    void Play();
    void Pause();
    void Stop();

    TPlayStatus PlayStatus() const;
    void SetPlayStatus(TPlayStatus Value);
    bool Active() const { return FStream != 0; }
    TStreamOpenType OpenedType() const { return FOpenedType; }
    bool StreamDecoding() const { return FStreamDecoding; }
    void SetStreamDecoding(bool Value) { FStreamDecoding = Value; }
    bool IsFileOpen() const;
    HSTREAM Stream() const { return FStream; }

    // Milliseconds.
    int64_t Duration() const;
    int64_t Position() const;
    void SetPosition(int64_t Value);
    double DurationSeconds() const;
    double PositionSeconds() const;
    void SetPositionSeconds(double Value);
    void DecodeToPosition(int64_t Value);

    // 1.0 is the stream's own speed.
    float Speed() const;
    void SetSpeed(float Value);
    float Volume() const;
    void SetVolume(float Value);
    float LeftRightBalance() const;
    void SetLeftRightBalance(float Value);
    // The library's master output volume, not the stream's.
    float SystemVolume() const;
    void SetSystemVolume(float Value);
    bool Loop() const;
    void SetLoop(bool Value);
    int OutputDevice() const;
    bool SetOutputDevice(int Value);

    static QStringList GetOutputDevices();
    float GetCPUUsage() const;
    BASS_CHANNELINFO GetSampleInfo() const;
    BASS_CHANNELINFO ChannelInfo() const { return GetSampleInfo(); }
    // A decoder on the same file or URL; the caller owns it.
    std::unique_ptr<TAudioDecoder> GetDecoder() const;
    int32_t GetByteLength() const;
    void ClearPushBuffer();

private:
    float Attribute(DWORD Attrib) const;
    QString FileName() const;

    HSTREAM FStream = 0;
    TStreamOpenType FOpenedType = TStreamOpenType::StreamClosed;
    bool FStreamDecoding = true;
};

class TAudioDecoder {
public:
    TAudioDecoder() = default;
    virtual ~TAudioDecoder();
    TAudioDecoder(const TAudioDecoder&) = delete;
    TAudioDecoder& operator=(const TAudioDecoder&) = delete;

    bool GetFileOpened() const;
    bool OpenFile(const QString& FilePath, TAudioFormat AStreamFormat);
    bool OpenURL(const QString& URL, TAudioFormat AStreamFormat);
    void CloseFile();
    // Peak levels of LevelCount equal parts of the stream, decoding it to the
    // end (or to the last part) from where it stands.
    std::vector<TLevel> GetLevels(int LevelCount);
    BASS_CHANNELINFO GetSampleInfo() const;
    HSTREAM Decoder() const { return FDecoder; }

private:
    HSTREAM FDecoder = 0;
};
