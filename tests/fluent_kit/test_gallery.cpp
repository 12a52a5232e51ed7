// The gallery photographed in light and dark (build/test-output/fluent_gallery),
// and the icon font as the programs load it: from the packed program's
// "FONT_SEGOE" resource, holding every glyph the windows draw.

#include "FluentTestSupport.h"
#include "support/HermeticEnvironment.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.ThemeManager.h"
#include "fluent_kit/gallery/GalleryWindow.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>
#include <QTest>
#include <QTimer>

using namespace FluentTest;

namespace {

class Gallery : public KitTest {};

TEST_F(Gallery, PhotographedInLightAndDark)
{
    FluentGallery::GalleryWindow window;
    const QString dir = TestSupport::TestOutputDir(QStringLiteral("fluent_gallery"));

    // Let the check marks and the progress glides finish before each photograph.
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceLight);
    Render(&window);
    QTest::qWait(400);
    const QImage light = Render(&window);
    ASSERT_TRUE(light.save(dir + QStringLiteral("/gallery-light.png")));
    EXPECT_EQ(Hex(PixelAt(light, 5, 300)), Hex(FXPalette::LightBackground));

    // The gallery's own switch flips the whole process to dark.
    window.DarkSwitch()->Click();
    EXPECT_TRUE(ThemeManager()->DarkTheme());
    QTest::qWait(200);
    const QImage dark = Render(&window);
    ASSERT_TRUE(dark.save(dir + QStringLiteral("/gallery-dark.png")));
    EXPECT_EQ(Hex(PixelAt(dark, 5, 300)), Hex(FXPalette::DarkBackground));
}

TEST_F(Gallery, DialogsPhotographedInLightAndDark)
{
    const QString dir = TestSupport::TestOutputDir(QStringLiteral("fluent_gallery"));
    for (bool dark : {false, true}) {
        ThemeManager()->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QImage question;
        QImage error;
        auto photograph = [](QImage* into) {
            auto* poll = new QTimer;
            poll->setInterval(20);
            QObject::connect(poll, &QTimer::timeout, poll, [poll, into] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->windowType() == Qt::Dialog) {
                        poll->deleteLater();
                        poll->stop();
                        QTest::qWait(250); // the buttons' fades
                        *into = w->grab().toImage();
                        w->close();
                        return;
                    }
                }
            });
            poll->start();
        };
        photograph(&question);
        FXShowMessageDialog(QStringLiteral("Folder exists"),
                            QStringLiteral("The folder you typed already exists. Install into a new folder "
                                           "\"Reactorium 1986\" inside it?"),
                            {FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel});
        photograph(&error);
        ThemeManager()->ShowException(QStringLiteral("Access violation at address 00000000."));
        ASSERT_FALSE(question.isNull());
        ASSERT_FALSE(error.isNull());
        EXPECT_TRUE(question.save(dir + QStringLiteral("/dialog-question-%1.png").arg(mode)));
        EXPECT_TRUE(error.save(dir + QStringLiteral("/dialog-error-%1.png").arg(mode)));
        EXPECT_EQ(Hex(PixelAt(question, 2, question.height() / 2)), Hex(dark ? 0x202020 : 0xF3F3F3));
    }
}

TEST(IconFont, LoadedFromThePackedProgramWithEveryGlyph)
{
    // Start from a process without the font, as a program does.
    QFontDatabase::removeAllApplicationFonts();
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Segoe Fluent Icons")));
    const Platform::ResourceFile gallery(QStringLiteral(TAV_BIN_DIR "/FluentGallery"));
    ASSERT_TRUE(gallery.contains(QStringLiteral("font_segoe")));
    ASSERT_TRUE(LoadIconFontResource(gallery));
    EXPECT_EQ(ThemeManager()->IconFont(), QStringLiteral("Segoe Fluent Icons"));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Segoe Fluent Icons")));

    QRawFont font = QRawFont::fromFont(ThemeManager()->IconFontAt(32));
    ASSERT_EQ(font.familyName(), QStringLiteral("Segoe Fluent Icons"));
    // Every glyph the wizards, the dialogs, the kit's controls and the game draw.
    const char32_t needed[] = {0xE003, 0xE005, 0xE100, 0xE101, 0xE102, 0xE107, 0xE10A, 0xE118, 0xE16F, 0xE70D,
                               0xE734, 0xE73B, 0xE73C, 0xE73E, 0xE74E, 0xE76C, 0xE7BA, 0xE8A6, 0xE8C8, 0xE91F,
                               0xE946, 0xE977, 0xE97C, 0xE9CE, 0xEA39, 0xEA3A, 0xECCA, 0xECCC, 0xECE4, 0xF0AF,
                               0xF0E3, 0xF259, 0xF2B7};
    for (char32_t c : needed)
        EXPECT_TRUE(font.supportsCharacter(c)) << "U+" << std::hex << unsigned(c);
    EXPECT_FALSE(font.supportsCharacter(char32_t(0xE000)));
}

} // namespace
