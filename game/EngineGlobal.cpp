#include "game/EngineGlobal.h"

#include <QDir>
#include <QStandardPaths>

bool DebugMode = false;
QString SaveFolder;
QLocale RomanianFormat(QLocale::Romanian, QLocale::Romania);

QString MakeSaveFolder()
{
    // The roaming application-data folder of Windows is the XDG data home here.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString folder = base + QStringLiteral("/Tarvel Software/Reactorium/");
    QDir().mkpath(folder);
    return folder;
}
