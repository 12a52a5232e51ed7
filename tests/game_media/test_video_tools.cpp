// The camera feeds' video routines: probing files, fitting the picture into
// a display, and playing a file onto a canvas (letterboxing, callbacks,
// stopping, errors, damaged files, the first picture's timing), and FFmpeg's
// own log kept off standard error. The clips are made by
// data/make_video_fixtures.sh.
#include "AudioTestSupport.h"
#include "support/HermeticEnvironment.h"

#include "game_media/UTools.h"
#include "platform/audio/AudioLibrary.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using AudioTest::fixture;

// --- fitting --------------------------------------------------------------------------

struct FitCase {
    const char* name;
    QRect display;
    int width, correctedHeight;
    QRect fitted;
};

class FitVideoRectTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitVideoRectTest, FitsOddSizedAndCentred)
{
    const FitCase& c = GetParam();
    EXPECT_EQ(FitVideoRect(c.display, c.width, c.correctedHeight), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, FitVideoRectTest,
    ::testing::Values(
        // Wider panel than picture: full height (300, even, drawn 299), width
        // nearest(300 x 16/9) = 533, centred with (800 - 533) div 2 = 133.
        FitCase{"wideVideoWidePanel", QRect(0, 0, 800, 300), 640, 360, QRect(133, 0, 533, 299)},
        // Letterbox: full width (drawn 299), height nearest(300 x 9/16) = 169,
        // bands of 215 above and 216 below.
        FitCase{"wideVideoTallPanel", QRect(0, 0, 300, 600), 640, 360, QRect(0, 215, 299, 169)},
        FitCase{"tallVideoWidePanel", QRect(0, 0, 800, 300), 360, 640, QRect(315, 0, 169, 299)},
        FitCase{"tallVideoTallPanel", QRect(0, 0, 300, 900), 360, 640, QRect(0, 183, 299, 533)},
        // The same ratio counts as not wider: full width.
        FitCase{"sameRatio", QRect(0, 0, 640, 360), 640, 360, QRect(0, 0, 639, 359)},
        // 48 x 27 (non-square pixels corrected): 200 / (48/27) = 112.5 rounds
        // to the even 112, drawn 111.
        FitCase{"halfRoundsToEven", QRect(0, 0, 200, 200), 48, 27, QRect(0, 44, 199, 111)},
        // The display's own offset carries over; 101 / 2 = 50.5 rounds to 50.
        FitCase{"offsetDisplay", QRect(10, 20, 101, 51), 100, 50, QRect(10, 21, 101, 49)},
        // A side that rounds to nothing keeps one pixel.
        FitCase{"thinDisplay", QRect(0, 0, 1, 100), 100, 10, QRect(0, 49, 1, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// --- probing ---------------------------------------------------------------------------

TEST(GetVideoInfoTest, ReadsTheVideoStream)
{
    const TVideoInfo wide = GetVideoInfo(fixture("wide_sar.mp4"));
    EXPECT_EQ(wide.Width, 48);
    EXPECT_EQ(wide.Height, 36);
    EXPECT_EQ(wide.CorrectedHeight, 27);  // 36 x 3 / 4 for 4:3 pixels
    EXPECT_EQ(wide.FrameRate, 25);
    EXPECT_EQ(wide.VideoStreamCount, 1);
    EXPECT_EQ(wide.DurationMs, 1000);
    EXPECT_GT(wide.TimeBaseDen, 0);

    // Square pixels, and a file with a sound track beside the picture.
    const TVideoInfo feed = GetVideoInfo(fixture("feed_red.mp4"));
    EXPECT_EQ(feed.Width, 96);
    EXPECT_EQ(feed.CorrectedHeight, 54);
    EXPECT_EQ(feed.VideoStreamCount, 1);
    EXPECT_EQ(feed.DurationMs, 6000);
}

TEST(GetVideoInfoTest, RefusesFilesWithoutPicture)
{
    const QString soundOnly = fixture("sound_only.m4a");
    try {
        GetVideoInfo(soundOnly);
        FAIL() << "no exception";
    } catch (const EAssertionFailed& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("No video stream found in ") + soundOnly);
    }
    EXPECT_THROW(GetVideoInfo(fixture("missing.mp4")), EVideoError);
    EXPECT_THROW(GetVideoInfo(fixture("broken.mp3")), EVideoError);
}

// --- playing ---------------------------------------------------------------------------

const QRgb Marker = qRgb(255, 0, 255);

// Every pixel of the image outside rect still holds the marker.
bool UntouchedOutside(const QImage& image, const QRect& rect)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!rect.contains(x, y) && image.pixel(x, y) != Marker)
                return false;
    return true;
}

bool Near(QRgb pixel, QRgb expected)
{
    return std::abs(qRed(pixel) - qRed(expected)) < 24 && std::abs(qGreen(pixel) - qGreen(expected)) < 24 &&
           std::abs(qBlue(pixel) - qBlue(expected)) < 24;
}

TEST(PlayVideoTest, LetterboxesTheWholeFileIntoTheFittedRectangle)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Marker);
    TImageCanvas canvas(image);
    int starts = 0;
    std::vector<int64_t> progress;
    PlayVideo(canvas, image.rect(), fixture("wide_sar.mp4"), 0, [&] { ++starts; },
              [&](int64_t ms) {
                  progress.push_back(ms);
                  return false;
              });

    EXPECT_EQ(starts, 1);
    // 25 packets: one progress call, after the 20th (at 19 x 40 ms).
    EXPECT_EQ(progress, std::vector<int64_t>{760});
    // 16:9 in a square: equal bands above and below, odd sizes.
    const QRect fitted(0, 44, 199, 111);
    EXPECT_TRUE(UntouchedOutside(image, fitted));
    for (const QPoint& p : {fitted.topLeft(), fitted.center(), fitted.bottomRight()})
        EXPECT_TRUE(Near(image.pixel(p), qRgb(255, 255, 0))) << p.x() << "," << p.y();
}

TEST(PlayVideoTest, StopsWhenTheProgressCallbackSaysSo)
{
    QImage image(96, 54, QImage::Format_RGB32);
    image.fill(Marker);
    TImageCanvas canvas(image);
    std::vector<int64_t> progress;
    PlayVideo(canvas, image.rect(), fixture("feed_red.mp4"), 0, nullptr, [&](int64_t ms) {
        progress.push_back(ms);
        return progress.size() == 2;
    });
    // The six-second file would have called seven times.
    EXPECT_EQ(progress, (std::vector<int64_t>{760, 1560}));
    EXPECT_TRUE(Near(image.pixel(48, 27), qRgb(255, 0, 0)));
}

TEST(PlayVideoTest, StartsAtTheStartPosition)
{
    QImage image(96, 54, QImage::Format_RGB32);
    TImageCanvas canvas(image);
    std::vector<int64_t> progress;
    // The first second is read past without decoding; the packet at 1000 ms
    // ends the skip and the 20th packet after it is at 1800 ms.
    PlayVideo(canvas, image.rect(), fixture("feed_red.mp4"), 1000, nullptr, [&](int64_t ms) {
        progress.push_back(ms);
        return true;
    });
    EXPECT_EQ(progress, std::vector<int64_t>{1800});
}

TEST(PlayVideoTest, RefusesAnEmptyDisplayAndBadFiles)
{
    QImage image(10, 10, QImage::Format_RGB32);
    TImageCanvas canvas(image);
    for (const QRect& display : {QRect(0, 0, 0, 10), QRect(0, 0, 10, 0), QRect(5, 5, -3, 10)}) {
        try {
            PlayVideo(canvas, display, fixture("tall.mp4"), 0, nullptr, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const EAssertionFailed& error) {
            EXPECT_STREQ(error.what(), "Video Display must have positive width, height");
        }
    }
    EXPECT_THROW(PlayVideo(canvas, image.rect(), fixture("missing.mp4"), 0, nullptr, nullptr), EVideoError);
    EXPECT_THROW(PlayVideo(canvas, image.rect(), fixture("sound_only.m4a"), 0, nullptr, nullptr), EAssertionFailed);
}

// --- damaged files --------------------------------------------------------------------

QString WriteDamaged(const char* name, const QByteArray& bytes)
{
    const QString path = TestSupport::HermeticRoot() + QLatin1Char('/') + QString::fromLatin1(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

// A feed whose header is whole but whose pictures cannot be decoded used to
// abort the whole program inside the scaler; now it is an error the caller
// reports. (A crash ends this test binary, which fails it.)
TEST(PlayVideoTest, DamagedPicturesAreAnErrorNotACrash)
{
    const QByteArray feed = AudioTest::shippedFeed();
    const qsizetype pictures = AudioTest::picturesStart(feed);
    ASSERT_GT(pictures, 0);
    QByteArray garbled = feed;
    for (qsizetype i = pictures + 16; i < garbled.size(); ++i)
        garbled[i] = char(0xFF - (i % 7));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut_after_header.mp4", AudioTest::feedCutAfterHeader()},
        {"pictures_garbled.mp4", garbled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteDamaged(c.name, c.bytes);
        QImage image(64, 48, QImage::Format_RGB32);
        TImageCanvas canvas(image);
        try {
            PlayVideo(canvas, image.rect(), path, 0, nullptr, nullptr);
            ADD_FAILURE() << "played without a picture";
        } catch (const EVideoError& error) {
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
        }
    }
}

// Records when each picture arrives and what it shows at its centre.
class TRecordingCanvas : public TVideoCanvas {
public:
    struct TDraw {
        QRgb centre;
        int64_t atMs;
    };
    void Start() { FStart = std::chrono::steady_clock::now(); }
    void Draw(const QImage& picture, const QPoint&) override
    {
        const auto at = std::chrono::steady_clock::now() - FStart;
        Draws.push_back({picture.pixel(picture.rect().center()),
                         std::chrono::duration_cast<std::chrono::milliseconds>(at).count()});
    }
    std::vector<TDraw> Draws;

private:
    std::chrono::steady_clock::time_point FStart;
};

TEST(PlayVideoTest, TheFirstPictureShowsOnTime)
{
    // Two pictures half a second apart: white at 0 s, black at 0.5 s. The
    // first one is due the moment the play starts, so by the time it is
    // decoded it is a little late; it must be shown all the same.
    TRecordingCanvas canvas;
    PlayVideo(canvas, QRect(0, 0, 32, 32), fixture("first_white.mp4"), 0, [&] { canvas.Start(); }, nullptr);
    ASSERT_EQ(canvas.Draws.size(), 2u);
    EXPECT_TRUE(Near(canvas.Draws[0].centre, qRgb(255, 255, 255)));
    EXPECT_LT(canvas.Draws[0].atMs, 500);
    EXPECT_TRUE(Near(canvas.Draws[1].centre, qRgb(0, 0, 0)));
    EXPECT_GE(canvas.Draws[1].atMs, 490);
}

// --- FFmpeg's own log ----------------------------------------------------------------

// What the calls write to standard error (file descriptor 2).
template <typename Calls>
std::string StandardErrorOf(Calls calls)
{
    const QString path = TestSupport::HermeticRoot() + QStringLiteral("/stderr.txt");
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    calls();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    return written.readAll().toStdString();
}

TEST(MediaLogTest, DamagedFilesLeaveStandardErrorAlone)
{
    const QByteArray feed = AudioTest::shippedFeed();
    const QString cut = WriteDamaged("cut_feed.mp4", feed.left(feed.size() / 2));
    QByteArray mp3;
    {
        QFile tone(fixture("tone.mp3"));
        ASSERT_TRUE(tone.open(QIODevice::ReadOnly));
        mp3 = tone.readAll();
    }
    for (qsizetype i = mp3.size() / 3; i < mp3.size(); i += 97)
        mp3[i] = char(0x55);
    const QByteArray damagedMp3 = QFile::encodeName(WriteDamaged("damaged.mp3", mp3));
    const auto useDamagedFiles = [&] {
        QImage image(64, 48, QImage::Format_RGB32);
        TImageCanvas canvas(image);
        try {
            PlayVideo(canvas, image.rect(), cut, 0, nullptr, nullptr);
        } catch (const std::exception&) {
        }
        const HSTREAM sound = BASS_StreamCreateFile(false, damagedMp3.constData(), 0, 0, BASS_STREAM_DECODE);
        while (sound && BASS_ChannelGetLevel(sound) != DWORD(-1)) {
        }
        BASS_StreamFree(sound);
    };

    // FFmpeg has something to say about these files...
    EXPECT_NE(StandardErrorOf(useDamagedFiles), "");
    // ...which the game keeps to itself.
    SilenceMediaLog();
    EXPECT_EQ(StandardErrorOf(useDamagedFiles), "");
}

} // namespace
