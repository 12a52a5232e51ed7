/*
 * Converts and mixes packed colours and reduces two-mode colour sets to the values for one mode.
 * The resolving constructors take the mode as an argument and copy the matching half, while
 * ThemeColor asks the theme manager on each call. Resolved sets are plain snapshots, so they have
 * to be built again after a mode change. Lookups by interaction state all go through one selector,
 * which keeps the none, hover, press order the same everywhere.
 */
#include "fluent_kit/QFX.Colors.h"

#include "fluent_kit/QFX.ThemeManager.h"

#include <algorithm>

namespace {

// FXRgb masks each channel to eight bits, so an unclamped 260 would wrap round to 4 instead of
// staying at 255.
int clampChannel(int v)
{
    return std::clamp(v, 0, 255);
}

FXColor pickState(FXControlState state, FXColor none, FXColor hover, FXColor press)
{
    switch (state) {
    case FXControlState::Hover:
        return hover;
    case FXControlState::Press:
        return press;
    case FXControlState::None:
        break;
    }
    // Reached for None and also for a value outside the enumeration, so the resting colour is the
    // fallback.
    return none;
}

} // namespace

QColor FXToQColor(FXColor c)
{
    // Red sits in the lowest byte: 0xD47800 becomes red 0, green 0x78, blue 0xD4. Passing the
    // number directly to QColor would swap red and blue.
    return QColor(FXRed(c), FXGreen(c), FXBlue(c));
}

FXColor FXFromQColor(const QColor& c)
{
    // Alpha is dropped, since FXColor has no place for it.
    return FXRgb(c.red(), c.green(), c.blue());
}

FXColor FXChangeColor(FXColor c, int n)
{
    return FXRgb(clampChannel(FXRed(c) + n), clampChannel(FXGreen(c) + n), clampChannel(FXBlue(c) + n));
}

FXColor FXBlendColor(FXColor a, FXColor b, int amount)
{
    // The product is formed before the division, as amount / 255 alone would be 0 for nearly every
    // amount. From 139 to 243 with amount 140: 104 * 140 / 255 = 57, giving 196. Amount 0 yields
    // a, 255 yields b.
    auto channel = [amount](int from, int to) { return clampChannel(from + (to - from) * amount / 255); };
    return FXRgb(channel(FXRed(a), FXRed(b)), channel(FXGreen(a), FXGreen(b)), channel(FXBlue(a), FXBlue(b)));
}

FXColor FXGrayColor(FXColor c)
{
    // Integer division rounds down: 0xD47800 has channels 0, 120 and 212, whose sum 332 gives 110.
    const int v = (FXRed(c) + FXGreen(c) + FXBlue(c)) / 3;
    return FXRgb(v, v, v);
}

FXColorSets::FXColorSets(bool focusable)
{
    // The member defaults are already in place here, so only the two backgrounds are replaced;
    // accent and foregrounds stay as declared.
    if (focusable) {
        LightBackGround = FXPalette::LightBackgroundInterior;
        DarkBackGround = FXPalette::DarkBackgroundInterior;
    }
}

FXColor FXColorSets::ThemeColor(int kind) const
{
    const bool dark = ThemeManager()->DarkTheme();
    switch (kind) {
    case 0:
        return Accent;
    case 1:
        return dark ? DarkForeGround : LightForeGround;
    case 2:
        return dark ? DarkBackGround : LightBackGround;
    default:
        return 0;
    }
}

// This hides the base method rather than overriding it, because neither is virtual. Called through
// an FXColorSets reference, kind 3 therefore returns 0.
FXColor FXCompleteColorSets::ThemeColor(int kind) const
{
    if (kind == 3)
        return ThemeManager()->DarkTheme() ? DarkBackGroundInterior : LightBackGroundInterior;
    return FXColorSets::ThemeColor(kind);
}

FXColorSet::FXColorSet(const FXColorSets& sets, bool dark)
    : Accent(sets.Accent)
    , BackGround(dark ? sets.DarkBackGround : sets.LightBackGround)
    , ForeGround(dark ? sets.DarkForeGround : sets.LightForeGround)
{
}

FXCompleteColorSet::FXCompleteColorSet(const FXCompleteColorSets& sets, bool dark)
    : FXColorSet(sets, dark)
    , BackGroundInterior(dark ? sets.DarkBackGroundInterior : sets.LightBackGroundInterior)
{
}

// Overload choice follows the static type: a complete set passed as FXColorSets also lands here
// and loses its interior colours. BackGround can be read in the initialiser because the base is
// constructed first.
FXCompleteColorSet::FXCompleteColorSet(const FXColorSets& sets, bool dark)
    : FXColorSet(sets, dark)
    , BackGroundInterior(BackGround)
{
}

FXColor FXColorStateSets::GetColor(bool dark, bool foreground, FXControlState state) const
{
    if (dark) {
        return foreground ? pickState(state, DarkForeGroundNone, DarkForeGroundHover, DarkForeGroundPress)
                          : pickState(state, DarkBackGroundNone, DarkBackGroundHover, DarkBackGroundPress);
    }
    return foreground ? pickState(state, LightForeGroundNone, LightForeGroundHover, LightForeGroundPress)
                      : pickState(state, LightBackGroundNone, LightBackGroundHover, LightBackGroundPress);
}

// Copies the six colours of one mode; the Enabled flag is not carried over, so callers check it on
// the source set.
FXColorStateSet::FXColorStateSet(const FXColorStateSets& sets, bool dark)
    : Accent(sets.Accent)
    , BackGroundNone(sets.GetColor(dark, false, FXControlState::None))
    , BackGroundHover(sets.GetColor(dark, false, FXControlState::Hover))
    , BackGroundPress(sets.GetColor(dark, false, FXControlState::Press))
    , ForeGroundNone(sets.GetColor(dark, true, FXControlState::None))
    , ForeGroundHover(sets.GetColor(dark, true, FXControlState::Hover))
    , ForeGroundPress(sets.GetColor(dark, true, FXControlState::Press))
{
}

FXColor FXColorStateSet::BackGround(FXControlState state) const
{
    return pickState(state, BackGroundNone, BackGroundHover, BackGroundPress);
}

FXColor FXColorStateSet::ForeGround(FXControlState state) const
{
    return pickState(state, ForeGroundNone, ForeGroundHover, ForeGroundPress);
}

FXColor FXSingleColorStateSets::GetColor(bool dark, FXControlState state) const
{
    return dark ? pickState(state, DarkNone, DarkHover, DarkPress) : pickState(state, LightNone, LightHover, LightPress);
}

// Accent comes last in the parameters although it is the first member, so that it can be left out.
FXSingleColorStateSet::FXSingleColorStateSet(FXColor none, FXColor hover, FXColor press, FXColor accent)
    : Accent(accent)
    , None(none)
    , Hover(hover)
    , Press(press)
{
}

FXSingleColorStateSet::FXSingleColorStateSet(const FXSingleColorStateSets& sets, bool dark)
    : Accent(sets.Accent)
    , None(sets.GetColor(dark, FXControlState::None))
    , Hover(sets.GetColor(dark, FXControlState::Hover))
    , Press(sets.GetColor(dark, FXControlState::Press))
{
}

FXColor FXSingleColorStateSet::GetColor(FXControlState state) const
{
    return pickState(state, None, Hover, Press);
}
