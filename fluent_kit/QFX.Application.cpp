#include "fluent_kit/QFX.Application.h"

#include "fluent_kit/QFX.ThemeManager.h"

#include <QMessageBox>

#include <exception>

FXApplication::FXApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool FXApplication::notify(QObject* receiver, QEvent* event)
{
    return NotifyGuarded(this, receiver, event);
}

bool FXApplication::NotifyGuarded(QApplication* app, QObject* receiver, QEvent* event)
{
    try {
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
