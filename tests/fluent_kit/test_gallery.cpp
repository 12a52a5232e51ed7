// The gallery photographed in light and dark (build/test-output/fluent_gallery),
// each picture checked for what it must show, and the icon font as the
// programs load it: from the packed program's "FONT_SEGOE" resource,
// holding every glyph the windows draw.

#include "FluentTestSupport.h"
#include "support/HermeticEnvironment.h"
#include "support/WindowDriving.h"

#include "fluent_kit/QFX.Button.h"
#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.IconView.h"
#include "fluent_kit/QFX.ThemeManager.h"
#include "fluent_kit/gallery/GalleryWindow.h"
#include "platform/Resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QRawFont>

#include <memory>
#include <optional>

using namespace FluentTest;

namespace {

// Adds nothing to KitTest; the test cases choose light or dark themselves before each picture.
class Gallery : public KitTest {};

// The enabled accent button ("Next") of the gallery.
FXButton* accentButton(QWidget* window)
{
    // Disabled accent buttons are passed over, because the pictures are searched for the accent
    // colour within the button found here. Null when there is none.
    for (FXButton* button : window->findChildren<FXButton*>()) {
        if (button->ButtonKind() == FXButtonKind::Accent && button->isEnabled())
            return button;
    }
    return nullptr;
}

TEST_F(Gallery, PhotographedInLightAndDark)
{
    FluentGallery::GalleryWindow window;
    const QString dir = TestSupport::TestOutputDir(QStringLiteral("fluent_gallery"));
    // Looked up once and used for both pictures; it belongs to the window, which outlives them.
    FXButton* accent = accentButton(&window);
    ASSERT_NE(accent, nullptr);

    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceLight);
    Render(&window);
    // The first Render only brings the window up. The picture is taken by a second one, after the
    // window has stopped changing, so no half-finished transition is saved.
    ASSERT_TRUE(TestSupport::WaitUntilStill(&window));
    EXPECT_EQ(TestSupport::LayoutFaults(&window), QStringList());
    const QImage light = Render(&window);
    ASSERT_TRUE(light.save(dir + QStringLiteral("/gallery-light.png")));
    // A point close to the left edge, where the bare background shows.
    EXPECT_EQ(Hex(PixelAt(light, 5, 300)), Hex(FXPalette::LightBackground));
    EXPECT_TRUE(HasColor(light, accent->geometry(), ThemeManager()->AccentColor(), 2));

    // The gallery's own switch flips the whole process to dark.
    window.DarkSwitch()->Click();
    // Checked before the picture, so a switch that fails to work is told apart from a window that
    // is not repainted.
    EXPECT_TRUE(ThemeManager()->DarkTheme());
    ASSERT_TRUE(TestSupport::WaitUntilStill(&window));
    const QImage dark = Render(&window);
    ASSERT_TRUE(dark.save(dir + QStringLiteral("/gallery-dark.png")));
    EXPECT_EQ(Hex(PixelAt(dark, 5, 300)), Hex(FXPalette::DarkBackground));
    EXPECT_TRUE(HasColor(dark, accent->geometry(), ThemeManager()->AccentColor(), 2));
    // Looks through a strip 20 pixels wide along the left edge, below the title band, for light
    // background that survived the change.
    EXPECT_FALSE(HasColor(dark, QRect(0, 60, 20, 600), FXPalette::LightBackground));
}

TEST_F(Gallery, DialogsPhotographedInLightAndDark)
{
    const QString dir = TestSupport::TestOutputDir(QStringLiteral("fluent_gallery"));
    for (bool dark : {false, true}) {
        // Set before the dialogs are built, so they open in the right theme and need not change
        // over.
        ThemeManager()->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        const FXColor background = dark ? FXPalette::DarkBackground : FXPalette::LightBackground;
        // Photographs the dialog that opens once it has drawn, after checking
        // that it shows its title and its buttons, the highlighted one in the
        // accent colour, and an icon of the kind's colour where it has one.
        auto photograph = [&](const QString& file, const QString& title, const QStringList& captions,
                              std::optional<FXColor> iconColour) {
            // Everything is captured by value: the callback runs after photograph has returned,
            // when its reference parameters may be gone. The caller must hold the returned object
            // until the dialog has closed.
            return std::make_unique<TestSupport::OnDialog>([=](FXForm* dialog) {
                // A picture taken too early would show an unexposed or still moving dialog, so in
                // that case nothing is checked and false is returned.
                if (!TestSupport::WaitFor([dialog] { return dialog->windowHandle()->isExposed(); })
                    || !TestSupport::WaitUntilStill(dialog))
                    return false;
                QStringList texts;
                for (FXTextBox* text : dialog->findChildren<FXTextBox*>())
                    texts << text->Text();
                EXPECT_TRUE(texts.contains(title)) << texts.join(" | ").toStdString();
                QStringList shown;
                FXButton* highlighted = nullptr;
                for (FXButton* button : dialog->findChildren<FXButton*>()) {
                    shown << button->Text();
                    if (button->ButtonKind() == FXButtonKind::Accent)
                        highlighted = button;
                }
                // Sorted so that the order of the buttons does not matter. The expected captions
                // must therefore be given alphabetically, as in Cancel, No, Yes.
                shown.sort();
                EXPECT_EQ(shown, captions);
                EXPECT_EQ(TestSupport::LayoutFaults(dialog), QStringList());
                const QImage picture = dialog->grab().toImage();
                EXPECT_TRUE(picture.save(file));
                EXPECT_EQ(Hex(PixelAt(picture, 2, picture.height() / 2)), Hex(background));
                // An ASSERT macro cannot be used in a callback that returns a value, so the
                // pointer is checked again before use.
                EXPECT_NE(highlighted, nullptr);
                // Translates a part's place into the dialog's own coordinates, which are those of
                // the picture, even if the part sits inside another widget.
                auto area = [dialog](const QWidget* part) { return QRect(part->mapTo(dialog, QPoint()), part->size()); };
                if (highlighted)
                    EXPECT_TRUE(HasColor(picture, area(highlighted), ThemeManager()->AccentColor(), 2));
                // The question passes no colour and skips this. The error display passes one that
                // differs between light and dark.
                if (iconColour) {
                    auto* icon = dialog->findChild<FXIconView*>();
                    EXPECT_NE(icon, nullptr);
                    if (icon)
                        EXPECT_TRUE(HasColor(picture, area(icon), *iconColour, 24));
                }
                dialog->close();
                return true;
            });
        };
        {
            // The inner scope ends this helper before the error display opens, so it cannot act on
            // the wrong dialog.
            auto question = photograph(dir + QStringLiteral("/dialog-question-%1.png").arg(mode), "Folder exists",
                                       {"Cancel", "No", "Yes"}, std::nullopt);
            FXShowMessageDialog(QStringLiteral("Folder exists"),
                                QStringLiteral("The folder you typed already exists. Install into a new folder "
                                               "\"Reactorium 1986\" inside it?"),
                                {FXMsgButton::Yes, FXMsgButton::No, FXMsgButton::Cancel});
            // Shows that the callback did its work; without this, a dialog that was never
            // photographed would pass unnoticed.
            EXPECT_TRUE(question->taken());
        }
        {
            // Halt is one of the three captions expected below, so it is switched on explicitly.
            ThemeManager()->SetExceptionDisplayHalt(true);
            auto error = photograph(dir + QStringLiteral("/dialog-error-%1.png").arg(mode), "Application error",
                                    {"Close", "Copy", "Halt"}, dark ? 0xA499FF : 0x1C2BC4);
            ThemeManager()->ShowException(QStringLiteral("Access violation at address 00000000."));
            EXPECT_TRUE(error->taken());
        }
    }
}

// Uses no fixture, because it needs a process in which nothing has loaded the icon font for it.
TEST(IconFont, LoadedFromThePackedProgramWithEveryGlyph)
{
    // Start from a process without the font, as a program does.
    QFontDatabase::removeAllApplicationFonts();
    // If the system itself had this font installed, the later checks would succeed without the
    // resource, so the test stops here.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Segoe Fluent Icons")));
    const Platform::ResourceFile gallery(QStringLiteral(TAV_BIN_DIR "/FluentGallery"));
    // Asked for in lower case, while the resource is stored as FONT_SEGOE: the lookup must ignore
    // case.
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
    // Each missing glyph is reported by its code in hexadecimal, and the loop goes on, so one run
    // lists them all.
    for (char32_t c : needed)
        EXPECT_TRUE(font.supportsCharacter(c)) << "U+" << std::hex << unsigned(c);
    // The counter-check: a code the font lacks must be denied, or the answers above would prove
    // nothing.
    EXPECT_FALSE(font.supportsCharacter(char32_t(0xE000)));
}

} // namespace
