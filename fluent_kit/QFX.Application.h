#pragma once
// The application object of the kit's programs: errors that escape an event
// handler end up in the theme manager's application-error display (or the
// platform's standard error box when its error handling is off) instead of
// tearing the program down.

#include <QApplication>

#include <memory>

class FXApplication : public QApplication {
    Q_OBJECT

public:
    FXApplication(int& argc, char** argv);

    // The application object of a program with windows, ready for its first
    // dialog: the program's own icon font is loaded at once, so no dialog
    // shows empty boxes for its glyphs. Where Qt cannot reach the window
    // system (a DISPLAY with no server behind it) it would abort; the program
    // writes noDisplayMessage to standard error and ends with exit code 1
    // instead.
    static std::unique_ptr<FXApplication> CreateForProgram(int& argc, char** argv, const QString& noDisplayMessage);

    bool notify(QObject* receiver, QEvent* event) override;

    // Delivers event through app, showing any error that escapes it.
    static bool NotifyGuarded(QApplication* app, QObject* receiver, QEvent* event);
    // Shows message the way the kit shows an unhandled error.
    static void ShowUnhandled(const QString& message);
};
