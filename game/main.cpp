// Reactorium: the launcher is created first; unless "--config" is given it
// starts the game at once and is never seen.
#include "game/Config32.h"
#include "game_media/EngineAudio.h"
#include "game_media/UTools.h"
#include "resources/icon/AppIcon.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The name is also the class of the windows under X11, and the desktop
    // file name the application id under Wayland: the installed launchers
    // ("Reactorium 1986.desktop", StartupWMClass=Reactorium) claim the
    // running game by them, so the dock shows it under its own icon.
    QApplication::setApplicationName(QStringLiteral("Reactorium"));
    QGuiApplication::setDesktopFileName(QStringLiteral("Reactorium 1986"));
    QApplication::setWindowIcon(AppIcon::Icon());
    SilenceMediaLog();
    InitializeEngineAudio();
    int result = 0;
    {
        TConfig config;
        if (!config.StartsImmediately())
            config.show();
        result = app.exec();
    }
    FinalizeEngineAudio();
    return result;
}
