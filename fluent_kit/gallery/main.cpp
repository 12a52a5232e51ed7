// FluentGallery: shows every control of the kit; the switch at the top
// flips between the light and the dark theme.
#include "fluent_kit/QFX.Application.h"
#include "fluent_kit/QFX.ThemeManager.h"
#include "fluent_kit/gallery/GalleryWindow.h"

int main(int argc, char** argv)
{
    FXApplication app(argc, argv);
    LoadIconFontResource();
    FluentGallery::GalleryWindow window;
    window.CenterOnScreen();
    window.show();
    return app.exec();
}
