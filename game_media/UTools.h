#pragma once
// Video routines of the camera feeds: probing a file and playing its picture
// onto a canvas, decoded with FFmpeg on the calling thread. Playback paces
// itself by the packets' time stamps against the clock and skips pictures
// that are already late, so it keeps pace with a sound track started at the
// same moment.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QPainter;
class QWidget;

// A programming or data error the routines check for ("No video stream
// found in ...", "Video Display must have positive width, height").
class EAssertionFailed : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Any other failure: the file cannot be opened or decoded, or it has no
// meaningful frame rate.
class EVideoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TVideoInfo {
    int Width = 0;
    int Height = 0;
    // The height corrected for non-square pixels.
    int CorrectedHeight = 0;
    int FrameRate = 0;
    int VideoStreamCount = 0;
    int64_t DurationMs = 0;
    // The time base of the chosen (last) video stream.
    int TimeBaseNum = 0;
    int TimeBaseDen = 1;
};

// FFmpeg writes its own warnings about damaged files ("Header missing" and
// the like) to standard error; the game reports failures its own way, so the
// program start drops them.
void SilenceMediaLog();

// Reads the properties of the last video stream of the file at path.
TVideoInfo GetVideoInfo(const QString& path);

// The odd-sized rectangle, centred in display, that the picture fills while
// keeping the aspect ratio width : corrected height.
QRect FitVideoRect(const QRect& display, int width, int correctedHeight);

// Where the decoded pictures go. The picture handed to Draw stays valid and
// unchanged until the next Draw or Release, so a canvas may keep showing it
// without copying it.
class TVideoCanvas {
public:
    virtual ~TVideoCanvas() = default;
    virtual void Draw(const QImage& picture, const QPoint& topLeft) = 0;
    // The picture is going away; nothing of it may be used after this.
    virtual void Release() {}
};

// A canvas over an image: every picture is painted into it.
class TImageCanvas : public TVideoCanvas {
public:
    explicit TImageCanvas(QImage& image) : FImage(image) {}
    void Draw(const QImage& picture, const QPoint& topLeft) override;

private:
    QImage& FImage;
};

class TVideoSurface;

// A canvas on a panel: the pictures are painted by a child widget placed at
// the fitted rectangle, so the panel's own background shows around them.
// One canvas may serve many plays: the last picture of a play stays on the
// panel until the next one replaces it, so a looping feed shows no gap.
class TPanelCanvas : public TVideoCanvas {
public:
    explicit TPanelCanvas(QWidget* panel);
    ~TPanelCanvas() override;
    void Draw(const QImage& picture, const QPoint& topLeft) override;
    // Keeps a copy of the picture on show.
    void Release() override;
    // Takes the picture away; the panel's background shows again.
    void Clear();
    // Painted over every picture, in the picture's own coordinates.
    using TOverlay = std::function<void(QPainter& painter, const QRect& picture)>;
    void SetOverlay(TOverlay overlay);

private:
    QPointer<TVideoSurface> FSurface;
};

using TVideoStartCallback = std::function<void()>;
// Receives the play time in milliseconds; returns true to stop.
using TVideoProgressCallback = std::function<bool(int64_t playTimeMs)>;

// Decodes the file at path from startMs on and draws it into display on the
// canvas, picture by picture, until the file ends or onProgress (called after
// every 20th video packet) asks to stop. onStart runs once, just before the
// first picture is due. A file that ends without one decodable picture is an
// EVideoError.
void PlayVideo(TVideoCanvas& canvas, const QRect& display, const QString& path, int64_t startMs,
               const TVideoStartCallback& onStart, const TVideoProgressCallback& onProgress);

// The same onto a panel, through a TPanelCanvas of its own whose client area
// is the display; the picture goes away at the end.
void PlayVideo(QWidget* panel, const QString& path, int64_t startMs,
               const TVideoStartCallback& onStart, const TVideoProgressCallback& onProgress);
