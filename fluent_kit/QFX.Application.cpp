/*
 * Creates the program's application object and routes its events through a guard that turns an
 * escaped exception into a displayed message. The startup handler is a plain function without user
 * data, so its text and the previous handler reach it through two globals. The handler is in place
 * only while the application object is constructed; afterwards the previous one is put back.
 */
#include "fluent_kit/QFX.Application.h"

#include "fluent_kit/QFX.ThemeManager.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QByteArray gNoDisplayMessage;
QtMessageHandler gQtHandler = nullptr;

// Qt reports a window system it cannot reach as a fatal message and then
// aborts; that message is replaced by the program's own.
void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (gQtHandler)
            gQtHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", gNoDisplayMessage.constData());
    // _Exit need not flush stdio buffers, so the text is pushed out first.
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

FXApplication::FXApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

std::unique_ptr<FXApplication> FXApplication::CreateForProgram(int& argc, char** argv, const QString& noDisplayMessage)
{
    gNoDisplayMessage = noDisplayMessage.toLocal8Bit();
    gQtHandler = qInstallMessageHandler(startupMessageHandler);
    auto application = std::make_unique<FXApplication>(argc, argv);
    qInstallMessageHandler(gQtHandler);
    LoadIconFontResource();
    return application;
}

bool FXApplication::notify(QObject* receiver, QEvent* event)
{
    return NotifyGuarded(this, receiver, event);
}

bool FXApplication::NotifyGuarded(QApplication* app, QObject* receiver, QEvent* event)
{
    try {
        // The qualified call skips virtual dispatch; a plain call on an FXApplication would come
        // back here through its override and recurse without end.
        return app->QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowUnhandled(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowUnhandled(QStringLiteral("Unknown exception."));
    }
    return false;
}

void FXApplication::ShowUnhandled(const QString& message)
{
    if (ThemeManager()->HandleApplicationExceptions())
        ThemeManager()->ShowException(message);
    else
        QMessageBox::critical(nullptr, QString(), message);
}
