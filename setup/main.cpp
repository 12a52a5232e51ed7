// Setup: placeholder entry until the installer lands.
#include "localization/Tav.Languages.AppLocalizations.Global.h"

#include <QApplication>
#include <QLabel>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        ChooseStartupLanguage();
    } catch (const ELanguageError& error) {
        // The message separates its lines with a lone CR, which a terminal would overprint.
        std::fprintf(stderr, "%s\n", qPrintable(error.Message().replace(u'\r', u'\n')));
        return 1;
    }
    QLabel label(QStringLiteral("Reactorium 1986 - Setup"));
    label.show();
    return app.exec();
}
