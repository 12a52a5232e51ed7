// The camera page: the four surveillance feeds, each an MP4 file whose
// picture is painted onto PanVideo and whose sound plays through the audio
// library, looping until the player leaves the camera or the page.
//
// Everything runs on the user-interface thread. The decoding loop processes
// pending events every 20 video packets; clicks and page switches made then
// re-enter this window and leave their requests in VideoStopRequested and
// CameraVideoPath, which the loop reads when the progress call returns.
#include "game/GameWindow.h"

#include "game/TerminalLayout.h"
#include "game_media/UTools.h"
#include "platform/audio/AudioLibrary.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

const QString CamerasFolder = QStringLiteral("./Assets/Video/cameras");

// The feeds' pictures are 640 pixels wide; the label they carry burnt in is
// drawn 20 pixels high, 16 from the left edge, and the date and clock go 34
// from the bottom edge in the same lettering.
constexpr double FeedWidth = 640;
constexpr double OsdPx = 20;
constexpr double OsdLeft = 16;
constexpr double OsdBottom = 34;

// The camera's on-screen display: white monospace figures with a dark rim,
// like the label the feed carries, sized to the picture as it is shown. The
// text changes once a second and the picture 25 times: it is drawn once into
// a picture of its own, which each frame then only copies.
class TCameraOsd {
public:
    void Paint(QPainter& painter, const QRect& picture, const QString& text)
    {
        if (text != FText || picture.size() != FPictureSize)
            Render(picture.size(), text);
        painter.drawImage(picture.topLeft() + FOffset, FImage);
    }

private:
    void Render(const QSize& pictureSize, const QString& text)
    {
        FText = text;
        FPictureSize = pictureSize;
        const double s = pictureSize.width() / FeedWidth;
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setBold(true);
        font.setPixelSize(std::max(6, int(std::lround(OsdPx * s))));
        const double rim = std::max(2.0, 4 * s);
        QPainterPath path;
        const double top = pictureSize.height() - OsdBottom * s;
        path.addText(QPointF(OsdLeft * s, top + QFontMetricsF(font).ascent()), font, text);
        const QRect area = path.boundingRect().adjusted(-rim, -rim, rim, rim).toAlignedRect();
        FOffset = area.topLeft();
        FImage = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        FImage.fill(Qt::transparent);
        QPainter painter(&FImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-FOffset);
        painter.strokePath(path, QPen(QColor(15, 15, 15), rim, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, QColor(235, 235, 235));
    }

    QString FText;
    QSize FPictureSize;
    QPoint FOffset;
    QImage FImage;
};

} // namespace

QString TWindow::CameraOsdText() const
{
    return DateOfSerial(CurrentDay().Date).toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("  ") +
           GameClock(CurrentTask().Time, TaskSeconds);
}

void TWindow::LoadCamera(int cam)
{
    Cam_Loading->show();
    VideoPlaybackStop();

    const QString name = CameraFiles.value(cam - 1);
    AddLog(QStringLiteral("Incarcare camera %1").arg(cam));
    CameraVideoPath.clear();
    if (!name.isEmpty())
        CameraVideoPath = QStringLiteral("%1/%2.mp4").arg(CamerasFolder, name);

    Cam_Number->setText(QString::number(cam));
    PostTask(TTaskID::Cams_CheckCam, QString::number(cam));

    // A camera without a feed keeps showing the loading overlay.
    if (!name.isEmpty())
        VideoPlaybackStart();
}

void TWindow::StopCameras()
{
    CameraVideoPath.clear();
    VideoPlaybackStop();
}

void TWindow::VideoPlaybackStop()
{
    VideoStopRequested = true;
    MiniLine(true);
}

void TWindow::VideoPlaybackStart()
{
    // One canvas for every play of the feed, so the last picture of a play
    // stays until the first of the next one replaces it. It goes, and the
    // panel's background shows again, when the feed ends.
    std::optional<TPanelCanvas> canvas;
    // One round per play of the file. The feed loops, and a camera chosen
    // meanwhile starts, by going round again rather than by calling this
    // again, so hours of playback do not deepen the stack.
    for (;;) {
        if (!QFile::exists(CameraVideoPath) || VideoPlaying)
            return;
        MiniLine(false);
        VideoStopRequested = false;
        VideoPlaying = true;
        Cam_Loading->hide();
        if (!canvas) {
            canvas.emplace(PanVideo);
            canvas->SetOverlay([this, osd = std::make_shared<TCameraOsd>()](QPainter& painter, const QRect& picture) {
                osd->Paint(painter, picture, CameraOsdText());
            });
        }

        if (!PlayCameraFeed(*canvas))
            return;
        if (CameraVideoPath.isEmpty() && VideoStopRequested)
            break;
    }
    // Clears the last picture.
    canvas.reset();
    PanVideo->repaint();
}

bool TWindow::PlayCameraFeed(TPanelCanvas& canvas)
{
    // The feed's own sound track; without one the picture plays silent. The
    // library takes the path in the system's 8-bit encoding.
    FCameraSound = BASS_StreamCreateFile(false, QFile::encodeName(CameraVideoPath).constData(), 0, 0, 0);
    if (FCameraSound)
        BASS_ChannelSetPosition(FCameraSound, BASS_ChannelSeconds2Bytes(FCameraSound, 0), BASS_POS_BYTE);

    const auto startSound = [this] {
        if (FCameraSound)
            BASS_ChannelPlay(FCameraSound, false);
    };
    const auto progress = [this](int64_t) {
        QCoreApplication::processEvents();
        if (VideoStopRequested)
            BASS_ChannelStop(FCameraSound);
        return VideoStopRequested;
    };

    QString failure;
    try {
        PlayVideo(canvas, PanVideo->contentsRect(), CameraVideoPath, 0, startSound, progress);
        // A file shorter than one progress interval would otherwise loop
        // without ever letting the player leave it. The feed still counts as
        // playing here, so a camera chosen now is taken by this loop.
        QCoreApplication::processEvents();
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }

    BASS_StreamFree(FCameraSound);
    FCameraSound = 0;
    // Cleared after a failure too, so the next camera can still start.
    VideoPlaying = false;
    if (failure.isEmpty())
        return true;
    canvas.Clear();
    PanVideo->repaint();
    QMessageBox::critical(this, QCoreApplication::applicationName(), failure);
    return false;
}

void TWindow::CamLoaderTimer()
{
    CamLoader->stop();
    LoadCamera(CamLoaderTag);
}
