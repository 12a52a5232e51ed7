/*
 * Does the colour arithmetic for the controls and supplies the accent colour for a given kind. The
 * system accent comes from Platform::SystemTheme and is cached for 30 seconds, while the custom
 * accent is a separate global. RefreshSystemAccentColor only marks the cache stale; the next
 * SystemAccentColor call does the reading.
 */
#include "components/Tav.Visual.Colors.h"

#include "platform/Theme.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

const QColor DefaultAccent(0, 120, 215);
QColor gCustomAccent = DefaultAccent;

struct AccentCache {
    QColor Colour;
    QElapsedTimer Age; // invalid until the first read
};

AccentCache& Cache()
{
    static AccentCache cache;
    return cache;
}

// The desktop's accent (registry store, then the settings portal), as the
// control kit sees it.
QColor ReadSystemAccent()
{
    Platform::SystemTheme& theme = Platform::SystemTheme::instance();
    theme.refresh();
    const quint32 value = theme.accentColor(); // 0x00BBGGRR
    // Red is in the low byte: 0x00D77800 unpacks to (0, 120, 215).
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int Clamp(int channel)
{
    return std::clamp(channel, 0, 255);
}

} // namespace

QColor ChangeColorLight(const QColor& colour, int amount)
{
    return QColor(Clamp(colour.red() + amount), Clamp(colour.green() + amount), Clamp(colour.blue() + amount));
}

QColor GreyOf(const QColor& colour)
{
    const int grey = (colour.red() + colour.green() + colour.blue()) / 3;
    return QColor(grey, grey, grey);
}

QColor BlendColors(const QColor& from, const QColor& to, int alpha)
{
    // Alpha 0 gives from and 255 gives to. Multiplying before dividing keeps the fraction: 0 to
    // 200 at alpha 128 is 25600 / 255 = 100.
    auto mix = [alpha](int a, int b) { return Clamp(a + (b - a) * alpha / 255); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue()));
}

QColor SystemAccentColor()
{
    AccentCache& cache = Cache();
    if (!cache.Age.isValid() || cache.Age.hasExpired(30000)) {
        cache.Colour = ReadSystemAccent();
        cache.Age.start();
    }
    return cache.Colour;
}

void RefreshSystemAccentColor()
{
    Cache().Age.invalidate();
}

QColor AdjustAccentColor(const QColor& colour)
{
    const int average = (colour.red() + colour.green() + colour.blue()) / 3;
    // Moves the average towards 110..155; (0, 120, 215) averages 111 and stays. Clamping can leave
    // it outside: (255, 255, 0) averages 170 and becomes (240, 240, 0), averaging 160.
    const int shift = average < 110 ? 110 - average : (average > 155 ? 155 - average : 0);
    return ChangeColorLight(colour, shift);
}

QColor CustomAccentColor()
{
    return gCustomAccent;
}

void SetCustomAccentColor(const QColor& colour)
{
    gCustomAccent = colour;
}

QColor GetAccentColor(CAccentColor kind)
{
    switch (kind) {
    case CAccentColor::None:
        break;
    case CAccentColor::Accent:
        return SystemAccentColor();
    case CAccentColor::AccentAdjust:
        return AdjustAccentColor(SystemAccentColor());
    case CAccentColor::AccentCustom:
        return gCustomAccent;
    }
    // Reached for None: an invalid colour, so callers test isValid().
    return {};
}
