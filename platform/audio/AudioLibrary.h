#pragma once
// The game's audio library: decoding (FFmpeg), per-channel volume, pan, rate
// and loop, push and decode-only streams, and mixing to an output device on
// the library's own threads. Built as the shared library libtavaudio.so and
// shipped beside the game.
//
// Handles are 32-bit; 0 means failure, and BASS_ErrorGetCode tells why. Every
// call is meant to come from one thread (the user-interface thread); the
// library mixes on threads of its own and guards its state itself.
//
// Devices: 0 is the no-sound device, whose channels still play and advance in
// real time; 1 is the system's default output; 2 and up are the system's
// other outputs. -1 asks for the default.

#include <cstdint>

#if defined(TAV_AUDIO_BUILD)
#define TAV_AUDIO_API extern "C" __attribute__((visibility("default")))
#else
#define TAV_AUDIO_API extern "C"
#endif

typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int BOOL;
typedef DWORD HSTREAM;

// Stream and sample flags.
#define BASS_SAMPLE_8BITS 1u       // 8-bit unsigned samples
#define BASS_SAMPLE_LOOP 4u        // start again at the end
#define BASS_SAMPLE_FLOAT 256u     // 32-bit floating-point samples (else 16-bit)
#define BASS_STREAM_DECODE 0x200000u // decode only: read, never played
#define BASS_STREAM_BLOCK 0x100000u  // URL: download in blocks
#define BASS_STREAM_STATUS 0x800000u // URL: keep download status
#define BASS_UNICODE 0x80000000u     // the path is UTF-16 (else the local 8-bit encoding)

// BASS_StreamCreate's procedure argument for a stream fed by BASS_StreamPutData.
#define STREAMPROC_PUSH ((void*)-1)
// Or'ed into BASS_StreamPutData's length: no more data follows.
#define BASS_STREAMPROC_END 0x80000000u

// Channel activity.
#define BASS_ACTIVE_STOPPED 0
#define BASS_ACTIVE_PLAYING 1
#define BASS_ACTIVE_STALLED 2
#define BASS_ACTIVE_PAUSED 3

// Channel attributes.
#define BASS_ATTRIB_FREQ 1 // playback rate in Hz
#define BASS_ATTRIB_VOL 2  // 0 silent .. 1 full
#define BASS_ATTRIB_PAN 3  // -1 left .. +1 right

// Position modes.
#define BASS_POS_BYTE 0u
#define BASS_POS_DECODETO 0x20000000u // decode forward to the position instead of seeking

// BASS_StreamGetFilePosition modes.
#define BASS_FILEPOS_CURRENT 0u

// Device flags of BASS_DEVICEINFO.
#define BASS_DEVICE_ENABLED 1u
#define BASS_DEVICE_DEFAULT 2u
#define BASS_DEVICE_INIT 4u

// Error codes (BASS_ErrorGetCode).
#define BASS_OK 0
#define BASS_ERROR_MEM 1        // out of memory
#define BASS_ERROR_FILEOPEN 2   // the file or URL could not be opened
#define BASS_ERROR_DRIVER 3     // no usable output driver
#define BASS_ERROR_HANDLE 5     // no such handle
#define BASS_ERROR_FORMAT 6     // unsupported sample format
#define BASS_ERROR_POSITION 7   // position out of range
#define BASS_ERROR_INIT 8       // the device is not initialised
#define BASS_ERROR_ALREADY 14   // the device is already initialised
#define BASS_ERROR_ILLTYPE 19   // wrong kind of handle for this call
#define BASS_ERROR_ILLPARAM 20  // invalid parameter
#define BASS_ERROR_DEVICE 23    // no such device
#define BASS_ERROR_NOPLAY 24    // the channel is not playing
#define BASS_ERROR_FREQ 25      // invalid rate
#define BASS_ERROR_NOTFILE 27   // the stream has no file
#define BASS_ERROR_NOTAVAIL 37  // not available for this stream
#define BASS_ERROR_DECODE 38    // a decode-only channel cannot be played
#define BASS_ERROR_FILEFORM 41  // no audio track, or a format the decoders do not know
#define BASS_ERROR_ENDED 45     // the decode-only channel has ended
#define BASS_ERROR_UNKNOWN -1

struct BASS_DEVICEINFO {
    const char* name;   // UTF-8
    const char* driver; // the output driver's name
    DWORD flags;        // BASS_DEVICE_*
};

struct BASS_CHANNELINFO {
    DWORD freq;  // the stream's own sample rate
    DWORD chans; // 1 or 2
    DWORD flags; // the creation flags, with BASS_SAMPLE_LOOP as it is now
    DWORD ctype; // 0
    DWORD origres; // bits per sample of the source, 0 when not known
    DWORD plugin;  // 0
    DWORD sample;  // 0
    // The file or URL: UTF-16 (char16_t, zero-terminated) when the stream was
    // created with BASS_UNICODE, else 8-bit; null for push streams.
    const char* filename;
};

// Devices and the library.
TAV_AUDIO_API BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* dsguid);
TAV_AUDIO_API DWORD BASS_GetDevice(void);
TAV_AUDIO_API BOOL BASS_Free(void);
TAV_AUDIO_API BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info);
TAV_AUDIO_API int BASS_ErrorGetCode(void);
TAV_AUDIO_API float BASS_GetVolume(void);
TAV_AUDIO_API BOOL BASS_SetVolume(float volume);
TAV_AUDIO_API float BASS_GetCPU(void);

// Streams.
TAV_AUDIO_API HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
TAV_AUDIO_API HSTREAM BASS_StreamCreateURL(const void* url, DWORD offset, DWORD flags, void* proc, void* user);
TAV_AUDIO_API HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, void* proc, void* user);
TAV_AUDIO_API DWORD BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length);
TAV_AUDIO_API BOOL BASS_StreamFree(HSTREAM handle);
TAV_AUDIO_API QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode);

// Channels.
TAV_AUDIO_API BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
TAV_AUDIO_API BOOL BASS_ChannelStop(DWORD handle);
TAV_AUDIO_API BOOL BASS_ChannelPause(DWORD handle);
TAV_AUDIO_API DWORD BASS_ChannelIsActive(DWORD handle);
TAV_AUDIO_API DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
TAV_AUDIO_API BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value);
TAV_AUDIO_API BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value);
TAV_AUDIO_API QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
TAV_AUDIO_API QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
TAV_AUDIO_API BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
TAV_AUDIO_API double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
TAV_AUDIO_API QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);
TAV_AUDIO_API BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);
TAV_AUDIO_API DWORD BASS_ChannelGetLevel(DWORD handle);
TAV_AUDIO_API DWORD BASS_ChannelGetDevice(DWORD handle);
TAV_AUDIO_API BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device);
