// Colour arithmetic and the colour sets' resolution per mode.

#include "FluentTestSupport.h"

#include "fluent_kit/QFX.ThemeManager.h"

using namespace FluentTest;

namespace {

// One signature for three operations lets them share a table. n is the amount added per channel or
// the blend weight from 0 to 255; operands an operation ignores are 0 in the rows.
struct ArithmeticCase {
    const char* name;
    FXColor (*op)(FXColor, FXColor, int);
    FXColor a;
    FXColor b;
    int n;
    FXColor expected;
};

// Adapts a two-argument call to the table's signature by dropping the second colour; gray below
// drops n as well.
FXColor change(FXColor a, FXColor, int n)
{
    return FXChangeColor(a, n);
}

FXColor blend(FXColor a, FXColor b, int n)
{
    return FXBlendColor(a, b, n);
}

FXColor gray(FXColor a, FXColor, int)
{
    return FXGrayColor(a);
}

TEST(ColorArithmetic, Table)
{
    // Worked rows: D47800 plus 50 gives blue 212 + 50 = 262, clamped to 255, green 120 + 50 = 170
    // (AA) and red 50 (32). Blending at 100 moves each channel by its difference * 100 / 255,
    // truncated: from 255 to 0 that is 155 (9B). Gray of D47800 is (212 + 120 + 0) / 3 = 110 (6E).
    const ArithmeticCase cases[] = {
        {"brighten clamps at white", change, 0xFBFBFB, 0, 5, 0xFFFFFF},
        {"darken clamps at black", change, 0x030201, 0, -5, 0x000000},
        {"accent plus 50 clamps blue only", change, 0xD47800, 0, 50, 0xFFAA32},
        {"negative change per channel", change, 0x2B2B2B, 0, -10, 0x212121},
        {"blend 0 keeps a", blend, 0x123456, 0xABCDEF, 0, 0x123456},
        {"blend 255 reaches b", blend, 0x123456, 0xABCDEF, 255, 0xABCDEF},
        {"blend up truncates", blend, 0x000000, 0xFFFFFF, 100, 0x646464},
        {"blend down truncates toward a", blend, 0xFFFFFF, 0x000000, 100, 0x9B9B9B},
        {"blend mixed directions", blend, 0xF3F3F3, 0xFFAA32, 100, 0xF7D7A8},
        {"gray is the channel average", gray, 0xD47800, 0, 0, 0x6E6E6E},
        {"gray of white", gray, 0xFFFFFF, 0, 0, 0xFFFFFF},
    };
    for (const ArithmeticCase& c : cases)
        EXPECT_EQ(Hex(c.op(c.a, c.b, c.n)), Hex(c.expected)) << c.name;
}

TEST(ColorArithmetic, QColorRoundTripKeepsChannelOrder)
{
    // Three different channels, so swapping red and blue cannot go unnoticed: blue 212 (D4) lands
    // in the high byte.
    const QColor rgb(0, 120, 212);
    EXPECT_EQ(Hex(FXFromQColor(rgb)), Hex(0xD47800));
    EXPECT_EQ(FXToQColor(0xD47800), rgb);
}

TEST(ColorSets, DefaultsAndResolution)
{
    const FXColorSets plain;
    // The flag selects the interior shade as the background, the same pair that the complete sets
    // return as BackGroundInterior.
    const FXColorSets focusable(true);
    EXPECT_EQ(Hex(plain.LightBackGround), Hex(0xF3F3F3));
    EXPECT_EQ(Hex(plain.DarkBackGround), Hex(0x202020));
    EXPECT_EQ(Hex(focusable.LightBackGround), Hex(0xFBFBFB));
    EXPECT_EQ(Hex(focusable.DarkBackGround), Hex(0x2B2B2B));

    const FXCompleteColorSets complete;
    const FXCompleteColorSet light(complete, false);
    const FXCompleteColorSet dark(complete, true);
    EXPECT_EQ(Hex(light.BackGround), Hex(0xF3F3F3));
    EXPECT_EQ(Hex(light.ForeGround), Hex(0x1B1B1A));
    EXPECT_EQ(Hex(light.BackGroundInterior), Hex(0xFBFBFB));
    EXPECT_EQ(Hex(dark.BackGround), Hex(0x202020));
    EXPECT_EQ(Hex(dark.ForeGround), Hex(0xFFFFFF));
    EXPECT_EQ(Hex(dark.BackGroundInterior), Hex(0x2B2B2B));
    EXPECT_EQ(Hex(dark.Accent), Hex(0xD47800));
}

TEST(ColorSets, StateSetsPickPerModeAndState)
{
    const FXSingleColorStateSets gray;
    struct Row {
        bool dark;
        FXControlState state;
        FXColor expected;
    };
    const Row rows[] = {
        {false, FXControlState::None, 0x8B8B8B},  {false, FXControlState::Hover, 0x9F9F9F},
        {false, FXControlState::Press, 0x757575}, {true, FXControlState::None, 0xA29F9D},
        {true, FXControlState::Hover, 0xB7B5B3},  {true, FXControlState::Press, 0x8D8987},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Hex(gray.GetColor(r.dark, r.state)), Hex(r.expected));
        // The same colour by two routes: looked up with the mode given per call, and from a set
        // already resolved for one mode. Both must agree.
        EXPECT_EQ(Hex(FXSingleColorStateSet(gray, r.dark).GetColor(r.state)), Hex(r.expected));
    }

    FXColorStateSets states;
    // Four distinct values in four different fields, so a mix-up of mode, layer or state returns a
    // wrong colour. The second argument of GetColor picks the foreground when true.
    states.LightBackGroundHover = 0x111111;
    states.LightForeGroundPress = 0x222222;
    states.DarkBackGroundNone = 0x333333;
    states.DarkForeGroundHover = 0x444444;
    EXPECT_EQ(Hex(states.GetColor(false, false, FXControlState::Hover)), Hex(0x111111));
    EXPECT_EQ(Hex(states.GetColor(false, true, FXControlState::Press)), Hex(0x222222));
    const FXColorStateSet dark(states, true);
    EXPECT_EQ(Hex(dark.BackGround(FXControlState::None)), Hex(0x333333));
    EXPECT_EQ(Hex(dark.ForeGround(FXControlState::Hover)), Hex(0x444444));
}

// These tests read the mode from the shared manager, so unlike the plain tests above they need the
// reset.
class ThemeColors : public KitTest {};

TEST_F(ThemeColors, ThemeColorFollowsTheManagersMode)
{
    const FXCompleteColorSets sets;
    EXPECT_EQ(Hex(sets.ThemeColor(2)), Hex(0xF3F3F3));
    EXPECT_EQ(Hex(sets.ThemeColor(3)), Hex(0xFBFBFB));
    // Called through the base type, index 3 yields 0, though the same object gave the interior
    // colour above: the call goes by the static type, and the base knows no interior.
    EXPECT_EQ(Hex(static_cast<const FXColorSets&>(sets).ThemeColor(3)), Hex(0));
    ThemeManager()->SetDarkThemeMode(FXDarkSetting::ForceDark);
    // The same object now answers in dark, so the mode is read at each call. The indices run
    // accent, foreground, background, interior.
    EXPECT_EQ(Hex(sets.ThemeColor(0)), Hex(0xD47800));
    EXPECT_EQ(Hex(sets.ThemeColor(1)), Hex(0xFFFFFF));
    EXPECT_EQ(Hex(sets.ThemeColor(2)), Hex(0x202020));
    EXPECT_EQ(Hex(sets.ThemeColor(3)), Hex(0x2B2B2B));
}

} // namespace
