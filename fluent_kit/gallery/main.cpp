// FluentGallery: shows every control of the kit; the switch at the top
// flips between the light and the dark theme.
#include "fluent_kit/QFX.ThemeManager.h"
#include "fluent_kit/gallery/GalleryWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    LoadIconFontResource();
    FluentGallery::GalleryWindow window;
    window.CenterOnScreen();
    window.show();
    return app.exec();
}
