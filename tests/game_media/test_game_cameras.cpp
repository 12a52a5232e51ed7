// The camera page of the terminal: switching cameras while a feed plays,
// leaving the page, cameras without a feed, a feed that fails or is damaged,
// short feeds that loop without a gap, the date and clock over the picture,
// and the scan line around a feed.
//
// A feed plays inside LoadCamera, which returns only when the feed ends, so
// each test acts from a timer: its ticks run inside the feed's own event
// processing, as the player's clicks do.
#include "AudioTestSupport.h"
#include "../components/Watchdog.h"
#include "../game/GameTestWait.h"
#include "support/HermeticEnvironment.h"

#include "components/Tav.Visual.Button.h"
#include "game/Engine32.h"
#include "game/EngineGlobal.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"
#include "game_media/Tav.Audio.h"
#include "game_media/UTools.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using AudioTest::fixture;

enum class TColour { Black, Red, Green, Blue, Other };

TColour ColourOf(QRgb pixel)
{
    const auto high = [](int v) { return v > 200; };
    const auto low = [](int v) { return v < 60; };
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (low(r) && low(g) && low(b))
        return TColour::Black;
    if (high(r) && low(g) && low(b))
        return TColour::Red;
    if (low(r) && high(g) && low(b))
        return TColour::Green;
    if (low(r) && low(g) && high(b))
        return TColour::Blue;
    return TColour::Other;
}

// Counts the paint events of the feed's pictures on the screen: those of the
// video panel's children other than the loading overlay.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(TWindow* window) : FWindow(window) { qApp->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() == FWindow->PanVideo && watched != FWindow->Cam_Loading)
            ++Paints;
        return false;
    }

private:
    TWindow* FWindow;
};

class CameraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The feeds' sound plays on SDL's dummy output.
        InitializeDevice(-1, 48000);
    }

    void SetUp() override
    {
        // The game finds its feeds below its current folder.
        const QString game = TestSupport::HermeticRoot() + QStringLiteral("/camera_game");
        const QString cameras = game + QStringLiteral("/Assets/Video/cameras");
        ASSERT_TRUE(QDir().mkpath(cameras));
        for (const char* name : {"feed_red.mp4", "feed_green_blue.mp4", "clip.mp4"}) {
            const QString target = cameras + QLatin1Char('/') + QString::fromLatin1(name);
            ASSERT_TRUE(QFile::exists(target) || QFile::copy(fixture(name), target));
        }
        QFile broken(cameras + QStringLiteral("/broken.mp4"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a video\n");
        broken.close();
        QFile damaged(cameras + QStringLiteral("/damaged.mp4"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(AudioTest::feedCutAfterHeader());
        damaged.close();
        FOldCurrent = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(game));

        DebugMode = false;
        engine = std::make_unique<TEngine>();
        engine->resize(1063, 650);
        engine->show();
        QCoreApplication::processEvents();
        window = engine->Window();
        window->SkipWaits = true;
        window->CameraFiles = {QStringLiteral("feed_red"), QStringLiteral("feed_green_blue"), QStringLiteral("clip"),
                               QStringLiteral("broken")};
        // The camera page is open, its first camera not loaded yet: the tests
        // load the cameras themselves, as the page's buttons do.
        window->SelectPage(TPage::PageSecurityCam);
        window->CamLoader->stop();
        QObject::connect(window, &TWindow::TaskPosted, window, [this](TTaskID task, const QString& data) {
            if (task == TTaskID::Cams_CheckCam)
                checkedCameras.append(data);
        });
        ticker.setInterval(10);
    }

    void TearDown() override
    {
        ticker.stop();
        window->StopCameras();
        engine.reset();
        QDir::setCurrent(FOldCurrent);
    }

    // Calls step on every tick of the ticker until it returns true.
    void Every10Ms(std::function<bool()> step)
    {
        ticker.disconnect();
        QObject::connect(&ticker, &QTimer::timeout, [this, step = std::move(step)] {
            if (step())
                ticker.stop();
        });
        ticker.start();
    }

    TColour PanelColour() const
    {
        const QImage image = window->PanVideo->grab().toImage();
        return ColourOf(image.pixel(image.rect().center()));
    }

    bool PanelShowsAny(TColour colour) const
    {
        const QImage image = window->PanVideo->grab().toImage();
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                if (ColourOf(image.pixel(x, y)) == colour)
                    return true;
        return false;
    }

    QString TopLog() const
    {
        return window->ListBox1->count() ? window->ListBox1->item(0)->text() : QString();
    }

    std::unique_ptr<TEngine> engine;
    TWindow* window = nullptr;
    QTimer ticker;
    QStringList checkedCameras;

private:
    QString FOldCurrent;
};

TEST_F(CameraTest, AnotherCameraTakesOverWithinOneProgressInterval)
{
    Watchdog watchdog("camera switch", std::chrono::seconds(60));
    QElapsedTimer sinceClick;
    TColour firstSeen = TColour::Other;
    qint64 seenAfterMs = -1;
    Every10Ms([&] {
        if (!sinceClick.isValid()) {
            if (!window->VideoPlaying || PanelColour() != TColour::Red)
                return false;
            sinceClick.start();
            window->CameraButtons[1]->Click();  // camera 2, while camera 1's six seconds play
            return false;
        }
        const TColour colour = PanelColour();
        if (colour != TColour::Green && colour != TColour::Blue)
            return false;
        firstSeen = colour;
        seenAfterMs = sinceClick.elapsed();
        window->StopCameras();
        return true;
    });
    window->LoadCamera(1);

    EXPECT_FALSE(window->VideoPlaying);
    // Camera 2 shows from its start (green for its first 1.5 s), long before
    // camera 1's file would have ended: the first look after the switch comes
    // one progress interval (0.8 s) into the new feed.
    EXPECT_EQ(firstSeen, TColour::Green);
    EXPECT_GT(seenAfterMs, 0);
    EXPECT_LT(seenAfterMs, 3000);
    EXPECT_EQ(window->Cam_Number->text(), QStringLiteral("2"));
    EXPECT_EQ(checkedCameras, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(TopLog().endsWith(QStringLiteral("Incarcare camera 2"))) << TopLog().toStdString();
}

TEST_F(CameraTest, LeavingThePageStopsPictureAndSound)
{
    Watchdog watchdog("leaving the camera page", std::chrono::seconds(60));
    HSTREAM sound = 0;
    bool lineHiddenWhilePlaying = false;
    TPaintCounter counter(window);
    int paintsWhilePlaying = 0;
    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Red || !window->CameraSound())
            return false;
        sound = window->CameraSound();
        paintsWhilePlaying = counter.Paints;
        EXPECT_EQ(BASS_ChannelIsActive(sound), DWORD(BASS_ACTIVE_PLAYING));
        lineHiddenWhilePlaying = window->Err_line->isHidden();
        window->Frame_Back->Click();  // "[ INAPOI ]" to the terminal menu
        return true;
    });
    window->SelectPage(TPage::PageSecurityCam);  // its first tick loads camera 1
    ASSERT_TRUE(WaitFor([&] { return sound && !window->VideoPlaying && window->CurrentPage == TPage::MainMenu; }, 15000));

    // The first look comes 20 packets (0.8 s) into the feed; most of those
    // pictures reached the screen.
    EXPECT_GE(paintsWhilePlaying, 10);
    EXPECT_TRUE(lineHiddenWhilePlaying);
    EXPECT_FALSE(window->Err_line->isHidden());
    EXPECT_EQ(BASS_ChannelIsActive(sound), DWORD(BASS_ACTIVE_STOPPED));
    EXPECT_EQ(window->CameraSound(), 0u);
    EXPECT_TRUE(window->CameraVideoPath.isEmpty());
    EXPECT_FALSE(PanelShowsAny(TColour::Red));

    // Coming back starts camera 1 again.
    window->Cam_Number->setText(QStringLiteral("4"));
    bool playedAgain = false;
    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Red)
            return false;
        playedAgain = window->Cam_Number->text() == QStringLiteral("1");
        window->SelectPage(TPage::MainMenu);
        return true;
    });
    window->SelectPage(TPage::PageSecurityCam);
    ASSERT_TRUE(WaitFor([&] { return !ticker.isActive() && !window->VideoPlaying; }, 15000));
    EXPECT_TRUE(playedAgain);
}

TEST_F(CameraTest, CamerasWithoutAPlayableFileKeepTheOverlay)
{
    struct Case {
        int cam;
        QString name;
        QString path;
    };
    const Case cases[] = {
        // What the campaign sets after the explosion: no feed.
        {3, QString(), QString()},
        {4, QStringLiteral("cam_missing"), QStringLiteral("./Assets/Video/cameras/cam_missing.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cam);
        window->CameraFiles[c.cam - 1] = c.name;
        window->Cam_Loading->hide();
        checkedCameras.clear();
        window->LoadCamera(c.cam);  // returns at once: nothing plays
        EXPECT_FALSE(window->VideoPlaying);
        EXPECT_FALSE(window->Cam_Loading->isHidden());
        EXPECT_EQ(window->CameraVideoPath, c.path);
        EXPECT_EQ(window->Cam_Number->text(), QString::number(c.cam));
        EXPECT_EQ(checkedCameras, QStringList{QString::number(c.cam)});
        EXPECT_TRUE(TopLog().endsWith(QStringLiteral("Incarcare camera %1").arg(c.cam)));
    }
}

TEST_F(CameraTest, AFailedFeedLetsTheNextCameraStart)
{
    Watchdog watchdog("failed feed", std::chrono::seconds(60));
    // The failure is reported in a message box; close it as the player would.
    TMessageBoxAnswerer player;

    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Red)
            return false;
        window->CameraButtons[3]->Click();  // the broken feed
        return true;
    });
    window->LoadCamera(1);
    EXPECT_TRUE(player.Text.contains(QStringLiteral("broken.mp4"))) << player.Text.toStdString();
    EXPECT_FALSE(window->VideoPlaying);
    EXPECT_EQ(window->CameraSound(), 0u);

    bool secondPlayed = false;
    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Green)
            return false;
        secondPlayed = true;
        window->StopCameras();
        return true;
    });
    window->LoadCamera(2);
    EXPECT_TRUE(secondPlayed);
}

// A feed whose header is whole but whose pictures cannot be decoded once
// took the whole game down; now it is reported like any broken file and the
// game goes on.
TEST_F(CameraTest, ADamagedFeedIsReportedAndTheGameGoesOn)
{
    Watchdog watchdog("damaged feed", std::chrono::seconds(60));
    window->CameraFiles[3] = QStringLiteral("damaged");
    TMessageBoxAnswerer player;
    window->LoadCamera(4);
    EXPECT_TRUE(player.Text.contains(QStringLiteral("damaged.mp4"))) << player.Text.toStdString();
    EXPECT_FALSE(window->VideoPlaying);

    bool played = false;
    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Red)
            return false;
        played = true;
        window->StopCameras();
        return true;
    });
    window->LoadCamera(1);
    EXPECT_TRUE(played);
}

// The last picture of a play stays until the first of the next one replaces
// it: the panel never shows black between plays of a looping feed.
TEST_F(CameraTest, ALoopingFeedNeverBlinksBlack)
{
    Watchdog watchdog("looping feed", std::chrono::seconds(60));
    QElapsedTimer clock;
    clock.start();
    QList<TColour> seen;
    Every10Ms([&] {
        if (clock.elapsed() > 3000) {
            window->StopCameras();
            return true;
        }
        const TColour colour = PanelColour();
        if (!seen.isEmpty() || colour != TColour::Black)  // from the first picture on
            seen.append(colour);
        return false;
    });
    window->LoadCamera(3);  // the grey clip, half a second a play
    EXPECT_GE(seen.size(), 5);
    EXPECT_FALSE(seen.contains(TColour::Black));
    // Leaving the feed does take the picture away.
    EXPECT_EQ(PanelColour(), TColour::Black);
}

// Over the picture, in the camera's lettering: the day's date and the game
// clock, running on from the current task's time.
TEST_F(CameraTest, TheDateAndClockOfTheDayShowOverThePicture)
{
    window->LoadDay(2);
    window->LoadTask(7);  // "Urmareste CAM_04", 16:55
    window->TaskSeconds = 5;
    EXPECT_EQ(window->CameraOsdText(), QStringLiteral("22.04.1986  16:55:05"));
    window->CameraFiles = {QStringLiteral("feed_red"), QString(), QString(), QString()};

    QImage picture;
    Every10Ms([&] {
        if (!window->VideoPlaying || PanelColour() != TColour::Red)
            return false;
        picture = window->PanVideo->grab().toImage();
        window->StopCameras();
        return true;
    });
    window->LoadCamera(1);
    ASSERT_FALSE(picture.isNull());
    // White figures with a dark rim in the bottom band of the (red) picture,
    // and nothing but red in its top half.
    const QRect fitted = FitVideoRect(window->PanVideo->contentsRect(), 96, 54);
    const auto count = [&](int fromY, int toY, auto test) {
        int n = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fitted.left(); x <= fitted.right(); ++x)
                n += test(picture.pixel(x, y));
        return n;
    };
    const auto white = [](QRgb p) { return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200; };
    const auto rim = [](QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; };
    const auto notRed = [](QRgb p) { return ColourOf(p) != TColour::Red; };
    const int bottomBand = fitted.top() + fitted.height() * 2 / 3;
    EXPECT_GT(count(bottomBand, fitted.bottom() + 1, white), 20);
    EXPECT_GT(count(bottomBand, fitted.bottom() + 1, rim), 20);
    EXPECT_EQ(count(fitted.top(), fitted.top() + fitted.height() / 2, notRed), 0);
}

TEST_F(CameraTest, AShortFeedLoopsWithoutDeepeningTheStack)
{
    // The clip has 13 video packets, fewer than one progress interval: the
    // window still gets its events once per play, and each play starts from
    // the same stack depth.
    Watchdog watchdog("short feed", std::chrono::seconds(60));
    QElapsedTimer clock;
    clock.start();
    std::vector<const void*> frames;
    Every10Ms([&] {
        if (window->VideoPlaying)
            frames.push_back(__builtin_frame_address(0));
        if (clock.elapsed() < 3000)
            return false;
        window->StopCameras();
        return true;
    });
    window->LoadCamera(3);

    EXPECT_FALSE(window->VideoPlaying);
    ASSERT_GE(frames.size(), 4u);  // 0.52 s a play
    const auto [lowest, highest] = std::minmax_element(frames.begin(), frames.end());
    EXPECT_EQ(*lowest, *highest);
}

TEST_F(CameraTest, TheScanLineFollowsTheFeedAndTheVisualEffectsOption)
{
    for (const bool effects : {true, false}) {
        SCOPED_TRACE(effects);
        window->SetVisualEffects(effects);
        bool hiddenWhilePlaying = false;
        Every10Ms([&] {
            if (!window->VideoPlaying)
                return false;
            hiddenWhilePlaying = window->Err_line->isHidden() && !window->AnLine->isActive();
            window->StopCameras();
            return true;
        });
        window->LoadCamera(2);
        EXPECT_TRUE(hiddenWhilePlaying);
        // Stopping the feed brings the line back only when the option is on.
        EXPECT_EQ(window->Err_line->isHidden(), !effects);
        EXPECT_EQ(window->AnLine->isActive(), effects);
    }
}

} // namespace
