// Uninstall: placeholder entry until the uninstaller lands.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Reactorium 1986 - Uninstall"));
    label.show();
    return app.exec();
}
