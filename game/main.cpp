// Reactorium: placeholder entry until the game shell lands.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Reactorium 1986"));
    label.show();
    return app.exec();
}
