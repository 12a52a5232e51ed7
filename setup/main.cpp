// Setup: placeholder entry until the installer lands.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Reactorium 1986 - Setup"));
    label.show();
    return app.exec();
}
