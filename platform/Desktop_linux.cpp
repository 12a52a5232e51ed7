#include "platform/Desktop.h"

#include <QProcess>
#include <QStandardPaths>

namespace Platform {

namespace {

// Runs a desktop tool and waits for it, but never for long: the programs call
// these on their way through an install step.
bool runTool(const QString& name, const QStringList& arguments)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(tool, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

bool RefreshFontCache(const QString& folder)
{
    return runTool(QStringLiteral("fc-cache"), {folder});
}

bool FontFamilyInstalled(const QString& family)
{
    // "-q": no listing, exit status 1 when nothing matches. In a fontconfig
    // pattern "\", "-", ":" and "," have meanings of their own.
    QString escaped;
    for (const QChar c : family) {
        if (c == u'\\' || c == u'-' || c == u':' || c == u',')
            escaped += u'\\';
        escaped += c;
    }
    return runTool(QStringLiteral("fc-list"), {QStringLiteral("-q"), QStringLiteral(":family=") + escaped});
}

bool MarkDesktopEntryTrusted(const QString& path)
{
    return runTool(QStringLiteral("gio"), {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
}

} // namespace Platform
