#include "game_media/UTools.h"

#include <QFile>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

namespace {

// Pictures are written straight into the bitmap by the scaler, whose vector
// code wants rows on this boundary.
constexpr int RowAlignment = 64;
// A video packet out of this many hands control back to the caller.
constexpr int PacketsPerProgress = 20;
// The longest a single picture is waited for.
constexpr int64_t MaxWaitMs = 2000;
constexpr AVRational Milliseconds{1, 1000};

// Nearest integer, halves to the even one (the default rounding mode).
int Nearest(double value)
{
    return int(std::nearbyint(value));
}

QString ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

struct FormatCloser {
    void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
};
struct DecoderCloser {
    void operator()(AVCodecContext* decoder) const { avcodec_free_context(&decoder); }
};
struct ScalerCloser {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};
struct FrameCloser {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketCloser {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using TFormat = std::unique_ptr<AVFormatContext, FormatCloser>;
using TDecoder = std::unique_ptr<AVCodecContext, DecoderCloser>;
using TScaler = std::unique_ptr<SwsContext, ScalerCloser>;
using TFrame = std::unique_ptr<AVFrame, FrameCloser>;
using TPacket = std::unique_ptr<AVPacket, PacketCloser>;

// Opens the file (its name in the system's 8-bit encoding) and reads its
// stream information.
TFormat OpenInput(const QString& path)
{
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (const int error = avformat_open_input(&raw, name.constData(), nullptr, nullptr); error < 0)
        throw EVideoError(QStringLiteral("Cannot open %1: %2").arg(path, ErrorText(error)).toStdString());
    TFormat format(raw);
    if (const int error = avformat_find_stream_info(format.get(), nullptr); error < 0)
        throw EVideoError(QStringLiteral("Cannot read the streams of %1: %2").arg(path, ErrorText(error)).toStdString());
    return format;
}

int64_t StreamDurationMs(const AVFormatContext* format, const AVStream* stream)
{
    if (stream->duration != AV_NOPTS_VALUE)
        return std::llround(double(stream->duration) * av_q2d(stream->time_base) * 1000);
    if (format->duration != AV_NOPTS_VALUE)
        return std::llround(double(format->duration) / 1000000 * 1000);
    return 0;
}

bool MeaningfulFrameRate(int rate)
{
    return rate >= 1 && rate <= 480;
}

int FrameRateOf(AVRational rate)
{
    return Nearest(double(rate.num) / rate.den);
}

int StreamFrameRate(const AVStream* stream, int64_t durationMs)
{
    int rate = 0;
    if (stream->avg_frame_rate.den > 0)
        rate = FrameRateOf(stream->avg_frame_rate);
    else if (stream->r_frame_rate.den > 0)
        rate = FrameRateOf(stream->r_frame_rate);
    if (!MeaningfulFrameRate(rate)) {
        if (stream->r_frame_rate.den > 0)
            rate = FrameRateOf(stream->r_frame_rate);
        else if (stream->nb_frames > 0 && durationMs > 0)
            rate = Nearest(double(stream->nb_frames) / (double(durationMs) / 1000));
    }
    if (!MeaningfulFrameRate(rate))
        throw EVideoError("No meaningful frame rate could be determined");
    return rate;
}

// 32-bit pictures of a fixed size in memory of our own, so the scaler can
// write into it and a QImage can show it without a copy.
class TBitmap {
public:
    explicit TBitmap(QSize size)
        : FStride(FFALIGN(size.width() * 4, RowAlignment)),
          FData(static_cast<uint8_t*>(av_malloc(size_t(FStride) * size.height())))
    {
        if (!FData)
            throw std::bad_alloc();
        Image = QImage(FData, size.width(), size.height(), FStride, QImage::Format_RGB32);
    }
    ~TBitmap()
    {
        Image = QImage();
        av_free(FData);
    }
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    uint8_t* Rows() const { return FData; }
    int Stride() const { return FStride; }
    QImage Image;

private:
    int FStride;
    uint8_t* FData;
};

// One play of a file: the open file, its video decoder and the scaler into
// the bitmap. The members are declared so that they are freed in the order
// frame, decoder, scaler, file and bitmap.
class TVideoPlayback {
public:
    TVideoPlayback(TVideoCanvas& canvas, const QRect& target, const QString& path, int64_t startMs, int frameRate);
    ~TVideoPlayback() { FCanvas.Release(); }

    void SkipToStart();
    void Play(const TVideoStartCallback& onStart, const TVideoProgressCallback& onProgress);

private:
    void OpenDecoder();
    // The packet's time in milliseconds from the start position; packets
    // without time stamps keep the time of the one before.
    int64_t PacketTime(const AVPacket* packet, int64_t previous) const;
    // Shows every picture the decoder has ready, each at its own time;
    // packetMs stands in for a picture without a time stamp.
    void ShowPictures(int64_t packetMs);
    void DrawFrame();
    int64_t ElapsedMs() const;

    TVideoCanvas& FCanvas;
    QRect FTarget;
    QString FPath;
    int64_t FStartMs;
    int64_t FThresholdMs = 0;
    int64_t FFrameMs;
    int FVideoIndex = -1;
    AVStream* FStream = nullptr;
    std::chrono::steady_clock::time_point FTimeZero;
    int FPictures = 0;

    TBitmap FBitmap;
    TFormat FFormat;
    TScaler FScaler;
    TDecoder FDecoder;
    TFrame FFrame;
    TPacket FPacket;
};

TVideoPlayback::TVideoPlayback(TVideoCanvas& canvas, const QRect& target, const QString& path, int64_t startMs,
                               int frameRate)
    : FCanvas(canvas), FTarget(target), FPath(path), FStartMs(startMs), FFrameMs(1000 / frameRate),
      FBitmap(target.size())
{
    FFormat = OpenInput(path);
    const int64_t fileStartMs =
        FFormat->start_time == AV_NOPTS_VALUE ? 0 : av_rescale_q(FFormat->start_time, AV_TIME_BASE_Q, Milliseconds);
    FThresholdMs = fileStartMs + startMs;
    OpenDecoder();
    FFrame.reset(av_frame_alloc());
    FPacket.reset(av_packet_alloc());
    if (!FFrame || !FPacket)
        throw std::bad_alloc();
}

void TVideoPlayback::OpenDecoder()
{
    const AVCodec* codec = nullptr;
    FVideoIndex = av_find_best_stream(FFormat.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (FVideoIndex < 0 || !codec)
        throw EVideoError(QStringLiteral("No decoder for the video of %1: %2").arg(FPath, ErrorText(FVideoIndex)).toStdString());
    FStream = FFormat->streams[FVideoIndex];

    FDecoder.reset(avcodec_alloc_context3(codec));
    if (!FDecoder)
        throw std::bad_alloc();
    if (const int error = avcodec_parameters_to_context(FDecoder.get(), FStream->codecpar); error < 0)
        throw EVideoError(QStringLiteral("Cannot set up the decoder for %1: %2").arg(FPath, ErrorText(error)).toStdString());
    FDecoder->pkt_timebase = FStream->time_base;
    if (const int error = avcodec_open2(FDecoder.get(), codec, nullptr); error < 0)
        throw EVideoError(QStringLiteral("Cannot open the decoder for %1: %2").arg(FPath, ErrorText(error)).toStdString());
    // The scaler is made from the first picture, not from what the file's
    // header announces: a damaged file may announce no picture format at all.
}

int64_t TVideoPlayback::PacketTime(const AVPacket* packet, int64_t previous) const
{
    const int64_t stamp = packet->dts < 0 ? packet->pts : packet->dts;
    if (stamp == AV_NOPTS_VALUE)
        return previous;
    return av_rescale_q(stamp, FStream->time_base, Milliseconds) - FThresholdMs;
}

int64_t TVideoPlayback::ElapsedMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - FTimeZero).count();
}

void TVideoPlayback::SkipToStart()
{
    // Nothing before the start position is decoded.
    int64_t packetMs = -FStartMs;
    while (packetMs < 0 && av_read_frame(FFormat.get(), FPacket.get()) >= 0) {
        if (FPacket->stream_index == FVideoIndex)
            packetMs = PacketTime(FPacket.get(), packetMs);
        av_packet_unref(FPacket.get());
    }
}

void TVideoPlayback::Play(const TVideoStartCallback& onStart, const TVideoProgressCallback& onProgress)
{
    if (onStart)
        onStart();
    FTimeZero = std::chrono::steady_clock::now();

    int64_t packetMs = 0;
    int videoPackets = 0;
    bool stopped = false;
    while (!stopped && av_read_frame(FFormat.get(), FPacket.get()) >= 0) {
        if (FPacket->stream_index != FVideoIndex) {
            av_packet_unref(FPacket.get());
            continue;
        }
        packetMs = PacketTime(FPacket.get(), packetMs);
        // A packet the decoder refuses is lost like a damaged picture; the
        // feed goes on with the next one.
        avcodec_send_packet(FDecoder.get(), FPacket.get());
        av_packet_unref(FPacket.get());
        ShowPictures(packetMs);
        stopped = ++videoPackets % PacketsPerProgress == 0 && onProgress && onProgress(FStartMs + packetMs);
    }
    if (stopped)
        return;
    // The decoder may still hold the last pictures (threaded decoding hands
    // them out a few packets late): they belong to the play too.
    avcodec_send_packet(FDecoder.get(), nullptr);
    ShowPictures(packetMs);
    if (FPictures == 0)
        throw EVideoError(QStringLiteral("No picture could be decoded from %1").arg(FPath).toStdString());
}

void TVideoPlayback::ShowPictures(int64_t packetMs)
{
    while (avcodec_receive_frame(FDecoder.get(), FFrame.get()) == 0) {
        ++FPictures;
        const int64_t stamp = FFrame->best_effort_timestamp;
        const int64_t dueMs =
            stamp == AV_NOPTS_VALUE ? packetMs : av_rescale_q(stamp, FStream->time_base, Milliseconds) - FThresholdMs;
        const int64_t wait = dueMs - ElapsedMs();
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, MaxWaitMs)));
        // A picture counts as late, and is dropped so the picture keeps pace
        // with the sound that started at time zero, once the one after it is
        // due; the first picture is not lost to the moment decoding it took.
        if (wait > -FFrameMs)
            DrawFrame();
    }
}

void TVideoPlayback::DrawFrame()
{
    const auto format = AVPixelFormat(FFrame->format);
    if (FFrame->width <= 0 || FFrame->height <= 0 || !sws_isSupportedInput(format))
        throw EVideoError(QStringLiteral("Cannot convert the pictures of %1").arg(FPath).toStdString());
    // Made for the first picture, and again should a picture change its size
    // or format mid-stream.
    FScaler.reset(sws_getCachedContext(FScaler.release(), FFrame->width, FFrame->height, format, FTarget.width(),
                                       FTarget.height(), AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr,
                                       nullptr));
    if (!FScaler)
        throw EVideoError(QStringLiteral("Cannot convert the pictures of %1").arg(FPath).toStdString());
    uint8_t* rows[4] = {FBitmap.Rows(), nullptr, nullptr, nullptr};
    const int strides[4] = {FBitmap.Stride(), 0, 0, 0};
    sws_scale(FScaler.get(), FFrame->data, FFrame->linesize, 0, FFrame->height, rows, strides);
    FCanvas.Draw(FBitmap.Image, FTarget.topLeft());
}

} // namespace

// Paints the pictures on a panel, at the fitted rectangle only: the widget
// covers exactly that rectangle and every pixel of it, so a new picture costs
// one copy and nothing behind it is repainted.
class TVideoSurface : public QWidget {
public:
    explicit TVideoSurface(QWidget* panel)
        : QWidget(panel)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
        // Beneath the panel's other children (the loading overlay).
        lower();
    }

    void Show(const QImage* picture, const QPoint& topLeft)
    {
        FPicture = picture;
        const QRect area(topLeft, picture->size());
        if (geometry() != area)
            setGeometry(area);
        if (isHidden())
            show();
        repaint();
    }

    // The picture on show is going away: a copy of it stays on the panel.
    void Keep()
    {
        if (!FPicture || FPicture == &FKept)
            return;
        FKept = FPicture->copy();
        FPicture = &FKept;
    }

    void Clear()
    {
        FPicture = nullptr;
        FKept = QImage();
        hide();
    }

    TPanelCanvas::TOverlay Overlay;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!FPicture)
            return;
        QPainter painter(this);
        painter.drawImage(0, 0, *FPicture);
        if (Overlay)
            Overlay(painter, rect());
    }

private:
    const QImage* FPicture = nullptr;
    QImage FKept;
};

TPanelCanvas::TPanelCanvas(QWidget* panel)
    : FSurface(new TVideoSurface(panel))
{
}

TPanelCanvas::~TPanelCanvas()
{
    delete FSurface.data();
}

void TPanelCanvas::Draw(const QImage& picture, const QPoint& topLeft)
{
    // The panel may go away while the caller processes events.
    if (FSurface)
        FSurface->Show(&picture, topLeft);
}

void TPanelCanvas::Release()
{
    if (FSurface)
        FSurface->Keep();
}

void TPanelCanvas::Clear()
{
    if (FSurface)
        FSurface->Clear();
}

void TPanelCanvas::SetOverlay(TOverlay overlay)
{
    if (FSurface)
        FSurface->Overlay = std::move(overlay);
}

void SilenceMediaLog()
{
    av_log_set_level(AV_LOG_QUIET);
}

TVideoInfo GetVideoInfo(const QString& path)
{
    const TFormat format = OpenInput(path);

    TVideoInfo info;
    const AVStream* video = nullptr;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++info.VideoStreamCount;
            video = format->streams[i];
        }
    }
    if (!video)
        throw EAssertionFailed(QStringLiteral("No video stream found in %1").arg(path).toStdString());

    const AVCodecParameters* parameters = video->codecpar;
    info.Width = parameters->width;
    info.Height = parameters->height;
    const AVRational aspect = parameters->sample_aspect_ratio;
    info.CorrectedHeight = aspect.num > 0 && aspect.den > 0
                               ? Nearest(double(info.Height) * aspect.den / aspect.num)
                               : info.Height;
    info.DurationMs = StreamDurationMs(format.get(), video);
    info.FrameRate = StreamFrameRate(video, info.DurationMs);
    info.TimeBaseNum = video->time_base.num;
    info.TimeBaseDen = video->time_base.den;
    return info;
}

QRect FitVideoRect(const QRect& display, int width, int correctedHeight)
{
    const double ratio = double(width) / correctedHeight;
    int w = display.width();
    int h = display.height();
    if (double(w) / h > ratio)
        w = Nearest(h * ratio);
    else
        h = Nearest(w / ratio);
    // Odd sizes only. A side that a very thin display rounds to nothing keeps
    // one pixel, so there is still a picture to make.
    if (w % 2 == 0)
        w = std::max(w - 1, 1);
    if (h % 2 == 0)
        h = std::max(h - 1, 1);
    return QRect(display.left() + (display.width() - w) / 2, display.top() + (display.height() - h) / 2, w, h);
}

void TImageCanvas::Draw(const QImage& picture, const QPoint& topLeft)
{
    QPainter(&FImage).drawImage(topLeft, picture);
}

void PlayVideo(TVideoCanvas& canvas, const QRect& display, const QString& path, int64_t startMs,
               const TVideoStartCallback& onStart, const TVideoProgressCallback& onProgress)
{
    if (display.width() <= 0 || display.height() <= 0)
        throw EAssertionFailed("Video Display must have positive width, height");
    const TVideoInfo info = GetVideoInfo(path);
    if (info.Width <= 0 || info.CorrectedHeight <= 0)
        throw EVideoError(QStringLiteral("The video of %1 has no picture size").arg(path).toStdString());
    const QRect target = FitVideoRect(display, info.Width, info.CorrectedHeight);

    TVideoPlayback playback(canvas, target, path, startMs, info.FrameRate);
    playback.SkipToStart();
    playback.Play(onStart, onProgress);
}

void PlayVideo(QWidget* panel, const QString& path, int64_t startMs, const TVideoStartCallback& onStart,
               const TVideoProgressCallback& onProgress)
{
    TPanelCanvas canvas(panel);
    PlayVideo(canvas, panel->contentsRect(), path, startMs, onStart, onProgress);
}
