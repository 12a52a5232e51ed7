#include "platform/audio/Decoder.h"

#include "platform/audio/AudioLibrary.h"
#include "platform/audio/Rates.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace Platform::Audio {

std::unique_ptr<Decoder> Decoder::open(const std::string& location, bool isUrl, int& error)
{
    std::unique_ptr<Decoder> decoder(new Decoder);
    if (!decoder->init(location, isUrl, error))
        return nullptr;
    return decoder;
}

Decoder::~Decoder()
{
    swr_free(&FSwr);
    av_frame_free(&FFrame);
    av_packet_free(&FPacket);
    avcodec_free_context(&FCodec);
    avformat_close_input(&FFormat);
}

bool Decoder::init(const std::string& location, bool isUrl, int& error)
{
    error = BASS_ERROR_FILEOPEN;
    // A file name goes through FFmpeg's file protocol only, so a name that
    // looks like "http:..." or "concat:..." is still just a local file; a URL
    // stream may use the network protocols and nothing that reads local files.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", isUrl ? "http,https,tls,tcp,ftp" : "file", 0);
    const std::string target = isUrl ? location : "file:" + location;
    const int opened = avformat_open_input(&FFormat, target.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;

    error = BASS_ERROR_FILEFORM;
    if (avformat_find_stream_info(FFormat, nullptr) < 0)
        return false;
    FStream = av_find_best_stream(FFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (FStream < 0)
        return false;
    // Skipping the other tracks keeps the demuxer from reading a camera
    // video's pictures only to throw them away.
    for (unsigned i = 0; i < FFormat->nb_streams; ++i)
        if (int(i) != FStream)
            FFormat->streams[i]->discard = AVDISCARD_ALL;

    AVStream* stream = FFormat->streams[FStream];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    FCodec = avcodec_alloc_context3(codec);
    FPacket = av_packet_alloc();
    FFrame = av_frame_alloc();
    if (!FCodec || !FPacket || !FFrame) {
        error = BASS_ERROR_MEM;
        return false;
    }
    if (avcodec_parameters_to_context(FCodec, stream->codecpar) < 0)
        return false;
    FCodec->pkt_timebase = stream->time_base;
    if (avcodec_open2(FCodec, codec, nullptr) < 0)
        return false;

    FRate = FCodec->sample_rate;
    FChannels = FCodec->ch_layout.nb_channels == 1 ? 1 : 2;
    if (FRate <= 0 || FCodec->ch_layout.nb_channels <= 0)
        return false;
    if (!validRate(FRate)) {
        error = BASS_ERROR_FORMAT;
        return false;
    }
    FBits = FCodec->bits_per_raw_sample > 0 ? FCodec->bits_per_raw_sample
                                            : av_get_bytes_per_sample(FCodec->sample_fmt) * 8;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        FLength = av_rescale_q(stream->duration, stream->time_base, AVRational{1, FRate});
    else if (FFormat->duration != AV_NOPTS_VALUE && FFormat->duration > 0)
        FLength = av_rescale_q(FFormat->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, FRate});

    // Positions count from the first picture of sound the decoder hands out,
    // whatever time stamp the container gives it.
    if (!decodeNext())
        return false;
    FOrigin = FPendingStart;
    FPendingStart = FOrigin >= 0 ? 0 : -1;
    if (FOrigin < 0)
        FOrigin = 0;
    error = BASS_OK;
    return true;
}

int64_t Decoder::filePosition() const
{
    return FFormat && FFormat->pb ? avio_tell(FFormat->pb) : 0;
}

int Decoder::read(float* out, int frames)
{
    int done = 0;
    while (done < frames) {
        if (FPendingRead >= FPending.size() && !decodeNext())
            break;
        const size_t available = (FPending.size() - FPendingRead) / FChannels;
        const size_t take = std::min<size_t>(available, size_t(frames - done));
        std::memcpy(out + size_t(done) * FChannels, FPending.data() + FPendingRead, take * FChannels * sizeof(float));
        FPendingRead += take * FChannels;
        done += int(take);
    }
    // Looking one frame ahead makes the end known as soon as the last
    // sample has been read, not one read later.
    if (FPendingRead >= FPending.size() && !FEnded)
        decodeNext();
    FPosition += done;
    // Containers often count an MP3's padding in its duration; once the
    // decoder has reached the end, the true length is known.
    if (atEnd())
        FLength = FPosition;
    return done;
}

bool Decoder::decodeNext()
{
    FPending.clear();
    FPendingRead = 0;
    FPendingStart = -1;
    while (!FEnded) {
        const int received = avcodec_receive_frame(FCodec, FFrame);
        if (received == 0) {
            const bool ok = convert(FFrame);
            av_frame_unref(FFrame);
            if (ok && !FPending.empty())
                return true;
            continue;
        }
        if (received != AVERROR(EAGAIN)) {
            FEnded = true;
            break;
        }
        if (FFlushing) {
            FEnded = true;
            break;
        }
        if (av_read_frame(FFormat, FPacket) < 0) {
            // End of the file (or a read error): drain what the decoder holds.
            FFlushing = true;
            avcodec_send_packet(FCodec, nullptr);
            continue;
        }
        if (FPacket->stream_index == FStream)
            avcodec_send_packet(FCodec, FPacket); // a damaged packet is skipped
        av_packet_unref(FPacket);
    }
    return false;
}

int64_t Decoder::frameStart(const AVFrame* frame) const
{
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return -1;
    const AVStream* stream = FFormat->streams[FStream];
    return av_rescale_q(frame->best_effort_timestamp, stream->time_base, AVRational{1, FRate}) - FOrigin;
}

bool Decoder::convert(AVFrame* frame)
{
    if (!FSwr) {
        // Stereo stays stereo and mono stays mono; a surround track is mixed
        // down with FFmpeg's standard matrix.
        AVChannelLayout in{};
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&in, &frame->ch_layout);
        AVChannelLayout out{};
        av_channel_layout_default(&out, FChannels);
        const int made = swr_alloc_set_opts2(&FSwr, &out, AV_SAMPLE_FMT_FLT, FRate, &in,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(FSwr) < 0) {
            swr_free(&FSwr);
            return false;
        }
    }
    const int capacity = swr_get_out_samples(FSwr, frame->nb_samples);
    if (capacity <= 0)
        return false;
    FPending.resize(size_t(capacity) * FChannels);
    uint8_t* out = reinterpret_cast<uint8_t*>(FPending.data());
    const int converted = swr_convert(FSwr, &out, capacity, const_cast<const uint8_t**>(frame->extended_data),
                                      frame->nb_samples);
    FPending.resize(size_t(std::max(converted, 0)) * FChannels);
    FPendingStart = frameStart(frame);
    return converted > 0;
}

bool Decoder::seek(int64_t frame)
{
    AVStream* stream = FFormat->streams[FStream];
    // MP3 and AAC frames depend on the frames before them (overlapping
    // transforms, MP3's bit reservoir): land well before the target so the
    // sound there decodes as it does when playing straight through.
    const int64_t preroll = std::max<int64_t>(stream->codecpar->seek_preroll, FRate / 10);
    const int64_t landing = std::max<int64_t>(0, frame - preroll);
    const int64_t ts = av_rescale_q(landing + FOrigin, AVRational{1, FRate}, stream->time_base);
    if (av_seek_frame(FFormat, FStream, ts, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(FFormat, FStream, INT64_MIN, ts, ts, 0) < 0)
        return false;
    avcodec_flush_buffers(FCodec);
    swr_free(&FSwr);
    FEnded = false;
    FFlushing = false;
    FPosition = frame;

    // The container lands on a packet at or before the target; decode forward
    // and drop the frames before it.
    while (decodeNext()) {
        const int64_t count = int64_t(FPending.size() / FChannels);
        if (FPendingStart < 0 || FPendingStart > frame)
            return true; // the container cannot tell better; start here
        if (FPendingStart + count > frame) {
            FPendingRead = size_t(frame - FPendingStart) * FChannels;
            return true;
        }
    }
    return true; // past the end: the next read ends the track
}

} // namespace Platform::Audio
