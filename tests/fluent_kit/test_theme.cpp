// The theme manager: accent, dark modes, the monitor, and live re-theming
// of open windows.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.Layouts.h"
#include "fluent_kit/QFX.TextBox.h"
#include "fluent_kit/QFX.ThemeManager.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace FluentTest;

namespace {

// Tests how a change of accent or dark mode travels from the theme source through the theme
// manager to open windows and their children. The source stands for the system's settings: tests
// change it and then read the manager's colours or rendered pixels. A change arrives by signal, or
// at the latest by the manager's periodic monitor, so tests that depend on the monitor wait for
// it. A forced mode or an accent set by hand takes precedence over the source.
class Theme : public KitTest {};

TEST_F(Theme, AccentIsTheSystemAccentBrightenedBy50)
{
    ThemeManager()->Source()->SetAccent(0xD47800); // RGB 0, 120, 212
    // Each channel gains 50 and stops at 255: 212 + 50 = 262 becomes 255, while 120 gives 170 and
    // 0 gives 50.
    EXPECT_EQ(Hex(ThemeManager()->AccentColor()), Hex(0xFFAA32)); // RGB 50, 170, 255
    EXPECT_EQ(Hex(ThemeManager()->SystemColor().Accent), Hex(0xFFAA32));
    EXPECT_EQ(Hex(ThemeManager()->SystemColorSet().Accent), Hex(0xFFAA32));
    const FXSingleColorStateSet& states = ThemeManager()->SystemAccentInteractStates();
    EXPECT_EQ(Hex(states.None), Hex(0xFFAA32));
    // Hover adds 25 to each channel and Press takes 25 away, within 0 to 255. Green 0xAA becomes
    // 0xC3 and 0x91, and blue 0xFF stays 0xFF on hover.
    EXPECT_EQ(Hex(states.Hover), Hex(0xFFC34B));
    EXPECT_EQ(Hex(states.Press), Hex(0xE69119));
}

TEST_F(Theme, HandSetAccentStopsTheAutomaticOneUntilRestored)
{
    // A colour set by hand is used as given, without the brightening, and switches the automatic
    // accent off.
    ThemeManager()->SetAccentColor(0x0000FF);
    EXPECT_FALSE(ThemeManager()->AutoAccentColor());
    ThemeManager()->Source()->SetAccent(0x00FF00);
    EXPECT_EQ(Hex(ThemeManager()->AccentColor()), Hex(0x0000FF));
    ThemeManager()->SetAutoAccentColor(true);
    // Switching back takes up the accent the source received in the meantime, now brightened:
    // 0x00FF00 becomes 0x32FF32.
    EXPECT_EQ(Hex(ThemeManager()->AccentColor()), Hex(0x32FF32));
}

TEST_F(Theme, ForcedModesIgnoreTheSystem)
{
    FXThemeManager* manager = ThemeManager();
    manager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_TRUE(manager->DarkTheme());
    EXPECT_EQ(Hex(manager->GetThemePrimaryColor()), Hex(0x000000));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0x20, 0x20, 0x20));
    manager->Source()->SetDark(false);
    // Three intervals give the monitor time to tick, so the check covers its polling as well as
    // the signal.
    QTest::qWait(3 * FXThemeManager::MonitorInterval);
    EXPECT_TRUE(manager->DarkTheme());

    // Back to automatic: the next monitor tick brings the system's light theme.
    manager->SetDarkThemeMode(FXDarkSetting::Auto);
    EXPECT_TRUE(WaitFor([&] { return !manager->DarkTheme(); }));
    EXPECT_EQ(Hex(manager->GetThemePrimaryColor()), Hex(0xFFFFFF));
}

TEST_F(Theme, MonitorNoticesASilentChange)
{
    FXThemeSource* source = ThemeManager()->Source();
    // With its signals blocked the source cannot announce the change, which leaves the monitor as
    // the way to find it. The theme is therefore still light right after the change.
    source->blockSignals(true);
    source->SetDark(true);
    source->blockSignals(false);
    EXPECT_FALSE(ThemeManager()->DarkTheme());
    EXPECT_TRUE(WaitFor([] { return ThemeManager()->DarkTheme(); }));
}

TEST_F(Theme, SwitchRecoloursAnOpenWindow)
{
    FXForm window;
    window.resize(300, 200);
    auto* group = new FXLayout(&window);
    group->setGeometry(20, 60, 260, 100);
    group->SetBackgroundColor(FXBackgroundColor::Content);
    auto* label = new FXTextBox(group);
    label->move(10, 10);
    label->setFont(FXThemeManager::Font(QStringLiteral("Segoe UI Bold"), 20));
    label->SetText(QStringLiteral("MMMM"));
    QSignalSpy changes(&window, &FXForm::ThemeChange);

    QImage before = Render(&window);
    // The first point lies outside the group and shows the window's background. The second is in
    // the group's lower left corner, clear of the label, and shows the content colour.
    EXPECT_EQ(Hex(PixelAt(before, 5, 190)), Hex(0xF3F3F3));
    EXPECT_EQ(Hex(PixelAt(before, 25, 155)), Hex(0xFBFBFB));

    ThemeManager()->Source()->SetDark(true);
    ASSERT_TRUE(WaitFor([] { return ThemeManager()->DarkTheme(); }, 200));
    const QImage after = Render(&window);
    EXPECT_EQ(Hex(PixelAt(after, 5, 190)), Hex(0x202020));
    EXPECT_EQ(Hex(PixelAt(after, 25, 155)), Hex(0x2B2B2B));
    // The label's geometry is relative to the group, so it is moved by the group's position to
    // match the window's image.
    EXPECT_TRUE(HasColor(after, label->geometry().translated(group->pos()), 0xFFFFFF));
    // White is absent from the same area in the light theme, which shows that the white found
    // afterwards comes from the recoloured text.
    EXPECT_FALSE(HasColor(before, label->geometry().translated(group->pos()), 0xFFFFFF));
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).value<FXThemeType>(), FXThemeType::AppTheme);
}

TEST_F(Theme, WindowsThatAllowItFadeToTheNewBackground)
{
    FXForm window;
    window.resize(100, 100);
    window.SetAllowThemeChangeAnimation(true);
    Render(&window);
    ThemeManager()->Source()->SetDark(true);
    // The target colour changes at once while the painted one starts from the old background and
    // reaches the target over time.
    EXPECT_EQ(Hex(window.BackgroundColorValue()), Hex(0x202020));
    EXPECT_EQ(Hex(window.PaintedBackground()), Hex(0xF3F3F3));
    ASSERT_TRUE(WaitFor([&] { return window.PaintedBackground() == 0x202020; }));
    EXPECT_EQ(Hex(PixelAt(window.grab().toImage(), 50, 80)), Hex(0x202020));
}

TEST_F(Theme, OwnColoursSwitchBetweenTheirOwnPair)
{
    FXLayout layout;
    layout.resize(50, 50);
    // Once enabled, the layout's own pair replaces the theme's backgrounds, and the colours are
    // drawn exactly as given in either mode.
    FXColorSets own;
    own.Enabled = true;
    own.LightBackGround = 0x0000AA;
    own.DarkBackGround = 0x00AA00;
    layout.SetCustomColors(own);
    EXPECT_EQ(Hex(PixelAt(Render(&layout), 25, 25)), Hex(0x0000AA));
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(Hex(PixelAt(Render(&layout), 25, 25)), Hex(0x00AA00));
}

TEST_F(Theme, KitFontsResolveOnThisSystem)
{
    const QFont bold = FXThemeManager::Font(QStringLiteral("Segoe UI Bold"), 14);
    // The weight comes from the end of the requested name: Bold gives QFont::Bold and Semibold
    // gives QFont::DemiBold.
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_EQ(bold.pointSizeF(), 14);
    EXPECT_EQ(FXThemeManager::Font(QStringLiteral("Segoe UI Semibold"), 9).weight(), QFont::DemiBold);
    // The stand-in is a real installed family, not a fallback guess.
    EXPECT_EQ(QFontInfo(bold).family(), bold.family());
    EXPECT_EQ(ThemeManager()->FormFont(), QStringLiteral("Segoe UI"));
}

} // namespace
