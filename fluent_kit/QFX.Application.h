#pragma once
// The application object of the kit's programs: errors that escape an event
// handler end up in the theme manager's application-error display (or the
// platform's standard error box when its error handling is off) instead of
// tearing the program down.

#include <QApplication>

class FXApplication : public QApplication {
    Q_OBJECT

public:
    FXApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers event through app, showing any error that escapes it.
    static bool NotifyGuarded(QApplication* app, QObject* receiver, QEvent* event);
    // Shows message the way the kit shows an unhandled error.
    static void ShowUnhandled(const QString& message);
};
