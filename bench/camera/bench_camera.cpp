// CPU use of camera playback in the real game window (offscreen): decoding,
// converting and painting the feed of camera 1, with its sound on SDL's
// output (choose the driver with SDL_AUDIODRIVER; dummy by default).
// Usage: bench_camera <game folder with Assets> [seconds] [host width] [host height]
// Prints the process's CPU time over wall time on the camera page without a
// feed and while the feed plays, and the pictures painted per second.

#include "game/Engine32.h"
#include "game/GameWindow.h"
#include "game/TerminalLayout.h"
#include "game_media/EngineAudio.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the paints of the feed's pictures: every child of the video panel
// but the loading overlay.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(TWindow* window) : FWindow(window) {}
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->parent() == FWindow->PanVideo &&
            watched != FWindow->Cam_Loading)
            ++Paints;
        return false;
    }

private:
    TWindow* FWindow;
};

struct TMeasure {
    double Cpu = 0;
    QElapsedTimer Wall;
    int Paints = 0;

    void Start(const TPaintCounter& counter)
    {
        Cpu = CpuSeconds();
        Wall.start();
        Paints = counter.Paints;
    }
    void Print(const char* what, const TPaintCounter& counter) const
    {
        const double wall = Wall.elapsed() / 1000.0;
        std::printf("  %-22s %6.2f %% of one core, %5.1f pictures/s over %.1f s\n", what,
                    (CpuSeconds() - Cpu) / wall * 100.0, (counter.Paints - Paints) / wall, wall);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <game folder> [seconds] [width] [height]\n", argv[0]);
        return 2;
    }
    if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 8;
    const QSize host(argc > 3 ? std::atoi(argv[3]) : 1920, argc > 4 ? std::atoi(argv[4]) : 1080);

    InitializeEngineAudio();
    int result = 0;
    {
        TEngine engine;
        engine.resize(host);
        engine.show();
        TWindow* window = engine.Window();
        window->SkipWaits = true;
        TPaintCounter counter(window);
        app.installEventFilter(&counter);

        // The camera page with no feed: what the window costs anyway.
        const QString feed = window->CameraFiles.value(0);
        window->CameraFiles[0].clear();
        window->SelectPage(TPage::PageSecurityCam);
        TMeasure measure;
        measure.Start(counter);
        // A loop of its own: quitting the application would close the window.
        QEventLoop idle;
        QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        std::printf("host %dx%d, terminal %dx%d, video panel %dx%d, feed %s\n", host.width(), host.height(),
                    window->width(), window->height(), window->PanVideo->width(), window->PanVideo->height(),
                    qPrintable(feed));
        measure.Print("page without feed:", counter);

        // The feed: one second to settle, then the measured stretch. The
        // timers run inside the feed's progress calls.
        window->CameraFiles[0] = feed;
        QTimer::singleShot(1000, [&] { measure.Start(counter); });
        QTimer::singleShot((1 + seconds) * 1000, [&] {
            measure.Print("feed playing:", counter);
            window->StopCameras();
        });
        window->LoadCamera(1);
        if (counter.Paints == 0) {
            std::fprintf(stderr, "the feed painted nothing (missing %s?)\n", qPrintable(window->CameraVideoPath));
            result = 1;
        }
        app.removeEventFilter(&counter);
    }
    FinalizeEngineAudio();
    return result;
}
