// Reactorium: the launcher is created first; unless "--config" is given it
// starts the game at once and is never seen.
#include "game/Config32.h"
#include "game_media/EngineAudio.h"
#include "game_media/UTools.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reactorium"));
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
