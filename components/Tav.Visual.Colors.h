#pragma once
// Colour arithmetic and the accent colour shared by the visual components.

#include <QColor>

enum class CAccentColor : quint8 { None, Accent, AccentAdjust, AccentCustom };

// Adds `amount` to each of red, green and blue, clamped to 0..255; a negative
// amount darkens.
QColor ChangeColorLight(const QColor& colour, int amount);
// (R + G + B) div 3 in all three channels.
QColor GreyOf(const QColor& colour);
// from + (to - from) × alpha ÷ 255 per channel.
QColor BlendColors(const QColor& from, const QColor& to, int alpha);

// The system accent: the current user's "AccentColor" registry value under
// "Software\Microsoft\Windows\DWM\" without its alpha byte, else RGB 0,120,215.
// Read again when the remembered value is older than 30 seconds.
QColor SystemAccentColor();
// Forgets the remembered value, so the next call reads it again.
void RefreshSystemAccentColor();
// The colour shifted evenly so that the average of its channels lies within
// 110..155.
QColor AdjustAccentColor(const QColor& colour);
// The program-wide colour of AccentCustom.
QColor CustomAccentColor();
void SetCustomAccentColor(const QColor& colour);
// The accent of that kind; None gives an invalid colour.
QColor GetAccentColor(CAccentColor kind);
