// The audio library's entry points: a table of streams by handle and of the
// initialised devices, guarded by one lock that is only ever held to look
// something up in them. Each stream has a lock of its own, under which it is
// decoded and mixed: a slow file or a long seek holds up calls on that stream
// only, never the tables, the other streams or the device threads' mixing of
// them. Opening a file happens with no lock held at all.

#include "platform/audio/AudioLibrary.h"

#include "platform/audio/Channel.h"
#include "platform/audio/Decoder.h"
#include "platform/audio/Output.h"
#include "platform/audio/Rates.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>

using namespace Platform::Audio;

namespace {

// Device 0 is the silent output, 1 the default one, and 2 upwards count through
// Sdl::deviceNames(), so device 3 is names[1].
constexpr int kDefaultDevice = 1;
// The all-ones value marks failure in calls where 0 can be a proper answer.
constexpr DWORD kFail = DWORD(-1);
constexpr QWORD kFail64 = QWORD(-1);

struct Device {
    int rate = 0;
    float volume = 1;
    // Destroying an output waits for its mixing thread, which itself takes the library's lock in
    // render().
    std::unique_ptr<Output> output;
};

// The mutex guards all the fields below it; what is inside a Channel is guarded by that channel's
// own mutex instead.
struct Library {
    std::mutex mutex;
    // Shared ownership lets a call or a mixing thread finish with a stream that has meanwhile been
    // taken out of the table.
    std::map<DWORD, std::shared_ptr<Channel>> channels;
    std::map<int, Device> devices;
    // The device that new streams and the volume calls use: the one initialised last, or -1 before
    // BASS_Init and after BASS_Free.
    int current = -1;
    DWORD lastHandle = 0;
    // Device names handed out stay valid for the life of the process.
    std::set<std::string> names;
};

// Never destroyed: mixing threads of a program that exits without
// BASS_Free must not find the table gone.
Library& lib()
{
    static Library* library = new Library;
    return *library;
}

// Kept per thread, so a call on one thread cannot overwrite the error another thread is about to
// ask for.
thread_local int tError = BASS_OK;

// Hands the value back so that a failure can be recorded within the return statement. The return
// type follows the value, which is why callers write HSTREAM(0) or kFail rather than a bare
// number.
template <typename T>
T fail(int code, T value)
{
    tError = code;
    return value;
}

// Success clears the thread's error, so a code left by an earlier failure does not outlive the
// next call that ends here.
template <typename T>
T ok(T value)
{
    tError = BASS_OK;
    return value;
}

// Runs on the mixing thread of the given device and fills an interleaved stereo block, two floats
// to a frame.
void render(int number, float* out, int frames)
{
    // Cleared first because mixInto() is called for one stream after another on the same block,
    // and because a device not in the table must play silence.
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    Library& l = lib();
    int rate = 0;
    float volume = 1;
    // Each device has its own mixing thread, and so its own list.
    thread_local std::vector<std::shared_ptr<Channel>> mixed;
    {
        std::lock_guard lock(l.mutex);
        const auto device = l.devices.find(number);
        if (device == l.devices.end())
            return;
        rate = device->second.rate;
        volume = device->second.volume;
        // Streams of other devices are copied too: a stream's device may be read only under its
        // own lock, which must not be taken while the table's is held. The copies also keep a
        // stream alive if it is freed during the block.
        for (const auto& [handle, channel] : l.channels)
            mixed.push_back(channel);
    }
    for (const std::shared_ptr<Channel>& channel : mixed) {
        std::lock_guard lock(channel->mutex());
        if (channel->device() == number)
            channel->mixInto(out, frames, rate);
    }
    // Lets go of the references but keeps the vector's memory for the next block. A stream freed
    // meanwhile may be destroyed here, on the mixing thread.
    mixed.clear();
    // The volume is applied to the sum before clipping: two samples of 0.8 at volume 0.5 give 0.8,
    // while at full volume their 1.6 is cut to 1.
    for (size_t i = 0; i < size_t(frames) * 2; ++i)
        out[i] = std::clamp(out[i] * volume, -1.0f, 1.0f);
}

std::string utf8FromUtf16(const char16_t* text)
{
    std::string out;
    for (size_t i = 0; text[i]; ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair: D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600. Looking
        // one unit ahead stays within the text, since the last unit is followed by the terminator,
        // which is no low surrogate. A surrogate without its partner falls through and is encoded
        // alone as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The lead byte takes the top bits and each following byte six more: U+00E9 becomes C3
            // A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A stream with its own lock held, for the length of one call.
class LockedChannel {
public:
    // The empty form holds no lock and tests false; channelOf() returns it for an unknown handle.
    LockedChannel() = default;
    explicit LockedChannel(std::shared_ptr<Channel> channel)
        : FChannel(std::move(channel)), FLock(FChannel->mutex())
    {
    }
    explicit operator bool() const { return bool(FChannel); }
    Channel* operator->() const { return FChannel.get(); }

private:
    // The order of these two members matters. The mutex lives inside the channel, so the pointer
    // must be set before the lock is taken, and on destruction the lock must be released before
    // what may be the last reference goes.
    std::shared_ptr<Channel> FChannel;
    std::unique_lock<std::mutex> FLock;
};

// Looks up a handle; sets BASS_ERROR_HANDLE when unknown. The table's lock is
// let go before the stream's is taken, so no call ever waits for a stream's
// decoding while holding the table.
LockedChannel channelOf(DWORD handle)
{
    std::shared_ptr<Channel> channel;
    {
        Library& l = lib();
        std::lock_guard lock(l.mutex);
        const auto found = l.channels.find(handle);
        if (found != l.channels.end())
            channel = found->second;
    }
    // Only the failure is recorded here; on success the error is left for the caller to set
    // through ok() or fail().
    if (!channel) {
        tError = BASS_ERROR_HANDLE;
        return {};
    }
    // Another thread may free the handle before this lock is obtained. The call then works on a
    // stream that is no longer in the table but still alive.
    return LockedChannel(std::move(channel));
}

// Called by functions that already hold a stream's lock, so the order is stream first, then table.
// Taking a stream's lock with the table's held would turn that round and could deadlock.
bool deviceInitialised(int number)
{
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    return l.devices.count(number) > 0;
}

// The caller must hold the library's lock.
DWORD addChannel(Library& l, std::shared_ptr<Channel> channel)
{
    // Counts on from the last handle, so a freed number does not come back at once. After
    // 0xFFFFFFFF the counter wraps; 0 is skipped because it means failure, and so are handles
    // still in use.
    do {
        ++l.lastHandle;
    } while (l.lastHandle == 0 || l.channels.count(l.lastHandle));
    l.channels.emplace(l.lastHandle, std::move(channel));
    return ok(l.lastHandle);
}

// The device new playable streams go to; -1 (with the error set) when none.
int deviceForNewStream(Library& l, DWORD flags)
{
    if (l.current >= 0 && l.devices.count(l.current))
        return l.current;
    // A decode-only stream can do without a device and gets -1 with no error. A playable one gets
    // -2 with BASS_ERROR_INIT set, and -2 is what the callers test for. The library's lock must be
    // held.
    return (flags & BASS_STREAM_DECODE) ? -1 : fail(BASS_ERROR_INIT, -2);
}

HSTREAM createFromLocation(const void* location, DWORD flags, bool isUrl)
{
    if (!location)
        return fail(BASS_ERROR_FILEOPEN, HSTREAM(0));
    // The flag decides how the untyped pointer is read: as UTF-16 text or as bytes. Either way the
    // name is copied, so the caller's text is not needed after the call.
    const bool unicode = flags & BASS_UNICODE;
    std::u16string name16;
    std::string name8;
    if (unicode) {
        name16 = static_cast<const char16_t*>(location);
        name8 = utf8FromUtf16(name16.c_str());
    } else {
        name8 = static_cast<const char*>(location);
    }
    {
        // Checked before opening so that a playable stream without a device fails at once, without
        // touching the file or the network.
        std::lock_guard lock(lib().mutex);
        if (deviceForNewStream(lib(), flags) == -2)
            return 0;
    }
    int error = BASS_OK;
    std::unique_ptr<Decoder> decoder = Decoder::open(name8, isUrl, error);
    if (!decoder)
        return fail(error, HSTREAM(0));

    Library& l = lib();
    std::lock_guard lock(l.mutex);
    // Asked again because the lock was released while the file was opened, and BASS_Free or
    // BASS_Init may have changed the current device since.
    const int device = deviceForNewStream(l, flags);
    if (device == -2)
        return 0;
    // BASS_UNICODE describes the name and not the stream, so it is taken out of the stored flags
    // and passed to setName() instead.
    auto channel = std::make_shared<Channel>(std::move(decoder), flags & ~BASS_UNICODE, device);
    channel->setName(std::move(name8), std::move(name16), unicode);
    return addChannel(l, std::move(channel));
}

} // namespace

// --- devices and the library ---------------------------------------------

BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* dsguid)
{
    if (device < -1)
        return fail(BASS_ERROR_DEVICE, 0);
    const int number = device == -1 ? kDefaultDevice : device;
    // A rate of 0 asks for the default of 48000 and so skips the range check.
    if (freq != 0 && !validRate(freq))
        return fail(BASS_ERROR_FREQ, 0);
    const int rate = freq != 0 ? int(freq) : 48000;
    Library& l = lib();
    {
        std::lock_guard lock(l.mutex);
        if (l.devices.count(number))
            return fail(BASS_ERROR_ALREADY, 0);
    }

    // Captures just the number, so each block looks the device up afresh. An output that starts
    // calling before the device is entered in the table below gets silence.
    auto renderer = [number](float* out, int frames) { render(number, out, frames); };
    std::unique_ptr<Output> output;
    if (number == 0) {
        output = std::make_unique<NullOutput>(renderer, rate);
    } else {
        std::string name;
        if (number > kDefaultDevice) {
            const std::vector<std::string> names = Sdl::deviceNames();
            // Device 2 is the first name: 2 - 1 - 1 = 0. The list is fetched anew here, so the
            // number must fit the devices present now.
            if (size_t(number - kDefaultDevice - 1) >= names.size())
                return fail(BASS_ERROR_DEVICE, 0);
            name = names[size_t(number - kDefaultDevice - 1)];
        }
        output = SdlOutput::open(name, renderer, rate);
        if (!output)
            return fail(BASS_ERROR_DRIVER, 0);
    }

    // Taken only once the output is open, so opening a slow device does not hold up the table.
    std::lock_guard lock(l.mutex);
    l.devices[number] = Device{rate, 1.0f, std::move(output)};
    l.current = number;
    return ok(1);
}

DWORD BASS_GetDevice(void)
{
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    if (l.current < 0)
        return fail(BASS_ERROR_INIT, kFail);
    return ok(DWORD(l.current));
}

BOOL BASS_Free(void)
{
    Library& l = lib();
    std::map<int, Device> devices;
    std::map<DWORD, std::shared_ptr<Channel>> channels;
    {
        std::lock_guard lock(l.mutex);
        // Swapping empties both tables in one step under the lock, so other calls see either
        // everything or nothing. The contents are destroyed later, outside it.
        channels.swap(l.channels);
        devices.swap(l.devices);
        l.current = -1;
    }
    // Closing an output waits for its mixing thread, which may be waiting
    // for the lock: close them with the lock released. SDL goes too, even
    // when only the device list started it, so the next start reads the
    // driver choice afresh.
    const bool wasInitialised = !devices.empty();
    // The outputs must be closed before SDL is stopped. The streams are let go only when the
    // function returns, after the mixing threads have ended.
    devices.clear();
    Sdl::stop();
    return wasInitialised ? ok(1) : fail(BASS_ERROR_INIT, 0);
}

BOOL BASS_GetDeviceInfo(DWORD device, BASS_DEVICEINFO* info)
{
    if (!info)
        return fail(BASS_ERROR_ILLPARAM, 0);
    Library& l = lib();
    std::string name;
    if (device == 0) {
        name = "No sound";
    } else if (device == kDefaultDevice) {
        name = "Default";
    } else {
        const std::vector<std::string> names = Sdl::deviceNames();
        // The numbers 0 and 1 were handled above, so this unsigned subtraction cannot wrap below
        // zero.
        if (device - kDefaultDevice - 1 >= names.size())
            return fail(BASS_ERROR_DEVICE, 0);
        name = names[device - kDefaultDevice - 1];
    }
    std::lock_guard lock(l.mutex);
    // Inserting a name already in the set returns the stored one, so repeated calls give the same
    // pointer. A set does not move its elements as it grows, which keeps earlier pointers good.
    info->name = l.names.insert(name).first->c_str();
    info->driver = device == 0 ? "" : l.names.insert(Sdl::driverName()).first->c_str();
    info->flags = BASS_DEVICE_ENABLED | (device == kDefaultDevice ? BASS_DEVICE_DEFAULT : 0)
                  | (l.devices.count(int(device)) ? BASS_DEVICE_INIT : 0);
    return ok(1);
}

int BASS_ErrorGetCode(void)
{
    // Reading the error does not clear it.
    return tError;
}

float BASS_GetVolume(void)
{
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    // With no current device this looks for -1, which is never a key in the table, so the one
    // check below covers that case too.
    const auto device = l.devices.find(l.current);
    if (device == l.devices.end())
        return fail(BASS_ERROR_INIT, -1.0f);
    return ok(device->second.volume);
}

BOOL BASS_SetVolume(float volume)
{
    // The negated form also refuses NaN, which would otherwise get into every mixed sample.
    if (!(volume >= 0 && volume <= 1))
        return fail(BASS_ERROR_ILLPARAM, 0);
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    const auto device = l.devices.find(l.current);
    if (device == l.devices.end())
        return fail(BASS_ERROR_INIT, 0);
    device->second.volume = volume;
    return ok(1);
}

float BASS_GetCPU(void)
{
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    float total = 0;
    // With several devices the loads add up: 0.02 and 0.01 give 3. With none the result is 0 and
    // still a success.
    for (const auto& [number, device] : l.devices)
        total += device.output->load();
    return ok(total * 100.0f);
}

// --- streams ----------------------------------------------------------------

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    // Only whole files given by name are supported; a memory block or a part of a file is refused.
    if (mem || offset != 0 || length != 0)
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    return createFromLocation(file, flags, false);
}

HSTREAM BASS_StreamCreateURL(const void* url, DWORD offset, DWORD flags, void* proc, void* user)
{
    // A download callback is refused, while the user value meant for it is ignored.
    if (offset != 0 || proc)
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    return createFromLocation(url, flags, true);
}

HSTREAM BASS_StreamCreate(DWORD freq, DWORD chans, DWORD flags, void* proc, void* user)
{
    if (proc != STREAMPROC_PUSH)
        return fail(BASS_ERROR_NOTAVAIL, HSTREAM(0));
    if (!validRate(freq))
        return fail(BASS_ERROR_FREQ, HSTREAM(0));
    if (chans < 1 || chans > 2)
        return fail(BASS_ERROR_FORMAT, HSTREAM(0));
    Library& l = lib();
    std::lock_guard lock(l.mutex);
    // There is no file to open, so one hold of the lock covers both the device check and the new
    // entry.
    const int device = deviceForNewStream(l, flags);
    if (device == -2)
        return 0;
    return addChannel(l, std::make_shared<Channel>(int(freq), int(chans), flags & ~BASS_UNICODE, device));
}

DWORD BASS_StreamPutData(HSTREAM handle, const void* buffer, DWORD length)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail;
    if (!channel->isPush())
        return fail(BASS_ERROR_NOTAVAIL, kFail);
    // The end mark travels as a bit in the length, so it is split off before the byte count is
    // checked.
    const bool end = length & BASS_STREAMPROC_END;
    const DWORD bytes = length & ~BASS_STREAMPROC_END;
    // Data must come in whole frames: at 4 bytes a frame, 4098 bytes are refused. A null buffer is
    // accepted with 0 bytes, so the end can be marked alone.
    if ((bytes > 0 && !buffer) || bytes % DWORD(channel->bytesPerFrame()) != 0)
        return fail(BASS_ERROR_ILLPARAM, kFail);
    return ok(DWORD(channel->putData(buffer, bytes, end)));
}

BOOL BASS_StreamFree(HSTREAM handle)
{
    // The stream goes once nobody uses it: at the end of this call, or after
    // the block a mixing thread is rendering from it.
    std::shared_ptr<Channel> stream;
    {
        Library& l = lib();
        std::lock_guard lock(l.mutex);
        const auto found = l.channels.find(handle);
        if (found == l.channels.end())
            return fail(BASS_ERROR_HANDLE, 0);
        // Moved out of the table so that the stream is not destroyed under the library's lock;
        // closing its file could take a while.
        stream = std::move(found->second);
        l.channels.erase(found);
    }
    return ok(1);
}

QWORD BASS_StreamGetFilePosition(HSTREAM handle, DWORD mode)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail64;
    // Must come before the decoder is used below, as a push stream is made without one.
    if (channel->isPush())
        return fail(BASS_ERROR_NOTFILE, kFail64);
    if (mode != BASS_FILEPOS_CURRENT)
        return fail(BASS_ERROR_NOTAVAIL, kFail64);
    return ok(QWORD(channel->decoder()->filePosition()));
}

// --- channels ---------------------------------------------------------------

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    if (channel->isDecodeOnly())
        return fail(BASS_ERROR_DECODE, 0);
    // BASS_Free may have emptied the tables after the handle was looked up, in which case this
    // call still holds the stream but no device would play it.
    if (!deviceInitialised(channel->device()))
        return fail(BASS_ERROR_INIT, 0);
    channel->play(restart != 0);
    return ok(1);
}

BOOL BASS_ChannelStop(DWORD handle)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    channel->stop();
    return ok(1);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    if (channel->isDecodeOnly())
        return fail(BASS_ERROR_DECODE, 0);
    return channel->pause() ? ok(1) : fail(BASS_ERROR_NOPLAY, 0);
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    const LockedChannel channel = channelOf(handle);
    // The same value as for a stream that has stopped; the error code tells them apart,
    // BASS_ERROR_HANDLE here and BASS_OK there.
    if (!channel)
        return BASS_ACTIVE_STOPPED;
    return ok(DWORD(channel->activity()));
}

DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail;
    // Only looping can change after a stream is made.
    if (mask & BASS_SAMPLE_LOOP)
        channel->setLoop(flags & BASS_SAMPLE_LOOP);
    // A mask without the loop bit changes nothing, which makes the call a plain query.
    return ok(channel->flags());
}

BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attrib, float* value)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    if (!value)
        return fail(BASS_ERROR_ILLPARAM, 0);
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        *value = channel->frequency();
        return ok(1);
    case BASS_ATTRIB_VOL:
        *value = channel->volume();
        return ok(1);
    case BASS_ATTRIB_PAN:
        *value = channel->pan();
        return ok(1);
    }
    return fail(BASS_ERROR_ILLTYPE, 0);
}

BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attrib, float value)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    // Needed before the limits below, because std::max and std::clamp as used there let a NaN
    // through.
    if (!std::isfinite(value))
        return fail(BASS_ERROR_ILLPARAM, 0);
    switch (attrib) {
    case BASS_ATTRIB_FREQ:
        // 0 returns to the stream's own rate.
        if (value != 0 && !validRate(value))
            return fail(BASS_ERROR_ILLPARAM, 0);
        channel->setFrequency(value == 0 ? float(channel->rate()) : value);
        return ok(1);
    case BASS_ATTRIB_VOL:
        // Only the lower end is limited: -0.2 becomes 0, while 1.5 is kept and amplifies.
        channel->setVolume(std::max(value, 0.0f));
        return ok(1);
    case BASS_ATTRIB_PAN:
        channel->setPan(std::clamp(value, -1.0f, 1.0f));
        return ok(1);
    }
    return fail(BASS_ERROR_ILLTYPE, 0);
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail64;
    const int64_t frames = channel->lengthFrames();
    // A negative frame count stands for an unknown length and must not reach the unsigned
    // multiplication below.
    if (mode != BASS_POS_BYTE || frames < 0)
        return fail(BASS_ERROR_NOTAVAIL, kFail64);
    // Positions and lengths are in bytes outside and in frames inside: 44100 frames of 4 bytes are
    // 176400.
    return ok(QWORD(frames) * QWORD(channel->bytesPerFrame()));
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail64;
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, kFail64);
    return ok(QWORD(channel->positionFrames()) * QWORD(channel->bytesPerFrame()));
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    // BASS_POS_DECODETO is an addition to the byte mode, so it is masked off before the mode is
    // compared.
    if (channel->isPush() || (mode & ~BASS_POS_DECODETO) != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, 0);
    // A position within a frame is rounded down to its start: at 4 bytes a frame, 4099 becomes
    // frame 1024.
    const int64_t frame = int64_t(pos / QWORD(channel->bytesPerFrame()));
    const int64_t length = channel->lengthFrames();
    // The very end is a valid target, and with an unknown length the upper limit is left to the
    // seek itself.
    if (pos > QWORD(INT64_MAX) || (length >= 0 && frame > length))
        return fail(BASS_ERROR_POSITION, 0);
    const bool moved = (mode & BASS_POS_DECODETO) ? channel->decodeTo(frame) : channel->seek(frame);
    return moved ? ok(1) : fail(BASS_ERROR_POSITION, 0);
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return -1;
    // The first division is in whole numbers and drops a partial frame: 176402 bytes at 4 a frame
    // are 44100 frames, which is exactly 1 second at 44100 Hz.
    return ok(double(pos / QWORD(channel->bytesPerFrame())) / channel->rate());
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail64;
    // Refuses NaN as well as negative times, neither of which can be converted to an unsigned
    // count.
    if (!(pos >= 0))
        return fail(BASS_ERROR_ILLPARAM, kFail64);
    // A hair of tolerance so that 0.1 s at 44100 Hz is 4410 frames, not 4409.
    const QWORD frames = QWORD(std::floor(pos * channel->rate() + 1e-6));
    return ok(frames * QWORD(channel->bytesPerFrame()));
}

BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    if (!info)
        return fail(BASS_ERROR_ILLPARAM, 0);
    *info = BASS_CHANNELINFO{};
    info->freq = DWORD(channel->rate());
    info->chans = DWORD(channel->channels());
    info->flags = channel->flags();
    info->origres = DWORD(channel->bitsPerSample());
    info->filename = channel->infoName();
    return ok(1);
}

DWORD BASS_ChannelGetLevel(DWORD handle)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail;
    // A playable stream reports a level kept from earlier, so asking does not take sound away from
    // the mixing thread. When it is paused or stopped the answer is 0.
    if (!channel->isDecodeOnly())
        return ok(channel->state() == Channel::State::Playing ? channel->lastLevel() : 0u);
    // A decode-only stream is measured over the next 20 ms of its sound.
    const int64_t level = channel->readLevel(std::max(1, channel->rate() / 50));
    // A negative level means there was no more sound to measure, so it is reported as the end and
    // not converted to an unsigned value.
    return level < 0 ? fail(BASS_ERROR_ENDED, kFail) : ok(DWORD(level));
}

DWORD BASS_ChannelGetDevice(DWORD handle)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return kFail;
    // A decode-only stream made while no device was initialised carries -1.
    if (channel->device() < 0)
        return fail(BASS_ERROR_NOTAVAIL, kFail);
    return ok(DWORD(channel->device()));
}

BOOL BASS_ChannelSetDevice(DWORD handle, DWORD device)
{
    const LockedChannel channel = channelOf(handle);
    if (!channel)
        return 0;
    if (channel->isDecodeOnly())
        return fail(BASS_ERROR_DECODE, 0);
    // Larger values would turn negative in the conversion to int, so they are refused before it.
    if (device > DWORD(INT32_MAX) || !deviceInitialised(int(device)))
        return fail(BASS_ERROR_INIT, 0);
    // render() compares the device under this same stream lock, so the change falls between two
    // blocks and never in the middle of one.
    channel->setDevice(int(device));
    return ok(1);
}
