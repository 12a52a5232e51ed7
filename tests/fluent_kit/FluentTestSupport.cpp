/*
 * Puts the theme manager into a light baseline and turns shown widgets into images that tests
 * sample by pixel. Render feeds PixelAt and HasColor, while Hex makes failed colour checks
 * readable. The theme manager is shared, so a test's changes last until the next reset.
 */
#include "FluentTestSupport.h"

#include "fluent_kit/QFX.ThemeManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QWidget>

namespace FluentTest {

void ResetTheme()
{
    // Runs once per process: a failed load is remembered, and each later reset reports it again.
    static const bool fontLoaded = [] {
        QFile font(QStringLiteral(TAV_SOURCE_DIR "/resources/fonts/SegoeIcons.ttf"));
        return font.open(QIODevice::ReadOnly) && LoadIconFontData(font.readAll());
    }();
    EXPECT_TRUE(fontLoaded);
    FXThemeManager* manager = ThemeManager();
    manager->Source()->SetDark(false);
    manager->Source()->SetAccent(FXPalette::SystemAccentFallback);
    manager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    manager->SetDarkThemeMode(FXDarkSetting::Auto);
    manager->SetAutoAccentColor(true);
}

QImage Render(QWidget* w)
{
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return w->grab().toImage();
}

FXColor PixelAt(const QImage& image, int x, int y)
{
    return FXFromQColor(image.pixelColor(x, y));
}

bool HasColor(const QImage& image, const QRect& area, FXColor c, int tolerance)
{
    auto near = [&](FXColor p) {
        return qAbs(FXRed(p) - FXRed(c)) <= tolerance && qAbs(FXGreen(p) - FXGreen(c)) <= tolerance
               && qAbs(FXBlue(p) - FXBlue(c)) <= tolerance;
    };
    // An area wholly outside the image clips to an empty rectangle, so the loops do not run.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (near(PixelAt(image, x, y)))
                return true;
        }
    }
    return false;
}

QString Hex(FXColor c)
{
    // toUpper raises the prefix too: 0x1b1b1a becomes 0X1B1B1A.
    return QStringLiteral("0x%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace FluentTest
