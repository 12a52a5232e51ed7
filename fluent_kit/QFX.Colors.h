#pragma once
// Colours of the control kit and the small colour-set records the controls
// resolve them from. A set holds a light and a dark variant; a control
// resolves it for the theme manager's current mode into the colours it draws.
//
// Colours are 0x00BBGGRR values, the layout the window descriptions store.

#include <QColor>
#include <QtGlobal>

#include <cstdint>

using FXColor = std::uint32_t;

enum class FXControlState : std::uint8_t { None, Hover, Press };

namespace FXPalette {
constexpr FXColor Accent = 0xD47800;
constexpr FXColor LightBackground = 0xF3F3F3;
constexpr FXColor LightBackgroundInterior = 0xFBFBFB;
constexpr FXColor LightForeground = 0x1B1B1A;
constexpr FXColor DarkBackground = 0x202020;
constexpr FXColor DarkBackgroundInterior = 0x2B2B2B;
constexpr FXColor DarkForeground = 0xFFFFFF;
constexpr FXColor SystemAccentFallback = 0xD77800;
constexpr FXColor DisabledGray = 0x808080;
} // namespace FXPalette

constexpr int FXRed(FXColor c) { return int(c & 0xFF); }
constexpr int FXGreen(FXColor c) { return int((c >> 8) & 0xFF); }
constexpr int FXBlue(FXColor c) { return int((c >> 16) & 0xFF); }
constexpr FXColor FXRgb(int r, int g, int b)
{
    return FXColor(r & 0xFF) | FXColor(g & 0xFF) << 8 | FXColor(b & 0xFF) << 16;
}

QColor FXToQColor(FXColor c);
FXColor FXFromQColor(const QColor& c);

// Every channel plus n (n may be negative), clamped to 0..255.
FXColor FXChangeColor(FXColor c, int n);
// Moves every channel of a toward b by amount/255 of the difference, truncated.
FXColor FXBlendColor(FXColor a, FXColor b, int amount);
// The average of the three channels in every channel.
FXColor FXGrayColor(FXColor c);

// Shared by every set: a control uses its own set only while it is enabled.
struct FXPersistentColor {
    bool Enabled = false;
};

// Light and dark pair.
struct FXColorSets : FXPersistentColor {
    explicit FXColorSets(bool focusable = false);

    FXColor Accent = FXPalette::Accent;
    FXColor LightBackGround = FXPalette::LightBackground;
    FXColor LightForeGround = FXPalette::LightForeground;
    FXColor DarkBackGround = FXPalette::DarkBackground;
    FXColor DarkForeGround = FXPalette::DarkForeground;

    // kind 0 accent, 1 foreground, 2 background for the manager's current mode; 0 otherwise.
    FXColor ThemeColor(int kind) const;
};

struct FXCompleteColorSets : FXColorSets {
    FXColor LightBackGroundInterior = FXPalette::LightBackgroundInterior;
    FXColor DarkBackGroundInterior = FXPalette::DarkBackgroundInterior;

    // As FXColorSets, and kind 3 the interior background.
    FXColor ThemeColor(int kind) const;
};

// One mode, resolved.
struct FXColorSet {
    FXColorSet() = default;
    FXColorSet(const FXColorSets& sets, bool dark);

    FXColor Accent = FXPalette::Accent;
    FXColor BackGround = FXPalette::LightBackground;
    FXColor ForeGround = FXPalette::LightForeground;
};

struct FXCompleteColorSet : FXColorSet {
    FXCompleteColorSet() = default;
    FXCompleteColorSet(const FXCompleteColorSets& sets, bool dark);
    // A pair without interior colours resolves its interior to the background.
    FXCompleteColorSet(const FXColorSets& sets, bool dark);

    FXColor BackGroundInterior = FXPalette::LightBackgroundInterior;
};

// Background and foreground per interaction state, both modes.
struct FXColorStateSets : FXPersistentColor {
    FXColor Accent = FXPalette::Accent;
    FXColor LightBackGroundNone = 0, LightBackGroundHover = 0, LightBackGroundPress = 0;
    FXColor LightForeGroundNone = 0, LightForeGroundHover = 0, LightForeGroundPress = 0;
    FXColor DarkBackGroundNone = 0, DarkBackGroundHover = 0, DarkBackGroundPress = 0;
    FXColor DarkForeGroundNone = 0, DarkForeGroundHover = 0, DarkForeGroundPress = 0;

    FXColor GetColor(bool dark, bool foreground, FXControlState state) const;
};

// Background and foreground per interaction state, one mode.
struct FXColorStateSet {
    FXColorStateSet() = default;
    FXColorStateSet(const FXColorStateSets& sets, bool dark);

    FXColor Accent = FXPalette::Accent;
    FXColor BackGroundNone = 0, BackGroundHover = 0, BackGroundPress = 0;
    FXColor ForeGroundNone = 0, ForeGroundHover = 0, ForeGroundPress = 0;

    FXColor BackGround(FXControlState state) const;
    FXColor ForeGround(FXControlState state) const;
};

// One colour per interaction state, both modes.
struct FXSingleColorStateSets : FXPersistentColor {
    FXColor Accent = FXPalette::Accent;
    FXColor LightNone = 0x8B8B8B, LightHover = 0x9F9F9F, LightPress = 0x757575;
    FXColor DarkNone = 0xA29F9D, DarkHover = 0xB7B5B3, DarkPress = 0x8D8987;

    FXColor GetColor(bool dark, FXControlState state) const;
};

// One colour per interaction state, one mode.
struct FXSingleColorStateSet {
    FXSingleColorStateSet() = default;
    FXSingleColorStateSet(FXColor none, FXColor hover, FXColor press, FXColor accent = FXPalette::Accent);
    FXSingleColorStateSet(const FXSingleColorStateSets& sets, bool dark);

    FXColor Accent = FXPalette::Accent;
    FXColor None = 0, Hover = 0, Press = 0;

    FXColor GetColor(FXControlState state) const;
};
