#pragma once
// The process-wide theme manager: whether the kit draws dark, which accent it
// uses, which fonts its controls take, and the re-theming of every open
// window when the system setting changes.

#include "fluent_kit/QFX.Colors.h"

#include <QElapsedTimer>
#include <QFont>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>

class FXPopupMenu;
namespace Platform {
class ResourceFile;
}

enum class FXDarkSetting : std::uint8_t { Auto, ForceLight, ForceDark };
// Why a window's theme changed.
enum class FXThemeType : std::uint8_t { Redraw, Colorization, AppTheme };
// How a pop-up menu opens.
enum class FXAnimateSelection : std::uint8_t { Instant, Opacity, Linear, Square };

// Every themed window, control and non-visual component of the kit.
class IFXComponent {
public:
    virtual ~IFXComponent() = default;
    virtual void UpdateTheme(bool updateChildren) = 0;
};

// UpdateTheme(true) on every kit component among the children of parent,
// looking through plain Qt containers (scroll-area viewports and the like).
void FXUpdateChildrenTheme(QObject* parent);

// The system's appearance as the manager sees it: the dark flag and the raw
// accent colour (before the manager brightens it). The platform layer keeps
// it current; tests set it directly.
class FXThemeSource : public QObject {
    Q_OBJECT
public:
    explicit FXThemeSource(QObject* parent = nullptr);

    bool Dark() const { return FDark; }
    FXColor Accent() const { return FAccent; }
    void SetDark(bool dark);
    void SetAccent(FXColor accent);

signals:
    void Changed();

private:
    bool FDark = false;
    FXColor FAccent = FXPalette::SystemAccentFallback;
};

class FXThemeManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool DarkTheme READ DarkTheme WRITE SetDarkTheme)
    Q_PROPERTY(FXColor AccentColor READ AccentColor WRITE SetAccentColor)
    Q_PROPERTY(bool AutoAccentColor READ AutoAccentColor WRITE SetAutoAccentColor)
    Q_PROPERTY(QString FormFont READ FormFont)
    Q_PROPERTY(QString IconFont READ IconFont WRITE SetIconFont)
    Q_PROPERTY(bool HandleApplicationExceptions READ HandleApplicationExceptions WRITE SetHandleApplicationExceptions)
    Q_PROPERTY(bool ExceptionDisplayHalt READ ExceptionDisplayHalt WRITE SetExceptionDisplayHalt)

public:
    static constexpr int MonitorInterval = 100;

    explicit FXThemeManager(FXThemeSource* source, QObject* parent = nullptr);

    FXThemeSource* Source() const { return FSource; }

    bool DarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool dark);
    FXDarkSetting DarkThemeMode() const { return FDarkThemeMode; }
    void SetDarkThemeMode(FXDarkSetting mode);
    FXColor AccentColor() const { return FAccentColor; }
    void SetAccentColor(FXColor color);
    bool AutoAccentColor() const { return FAutoAccentColor; }
    void SetAutoAccentColor(bool automatic);

    // Family names as the kit asks for them; Font() resolves them on this system.
    QString FormFont() const { return FFormFont; }
    QString IconFont() const { return FIconFont; }
    void SetIconFont(const QString& family);
    int FormFontHeight() const { return FFormFontHeight; }
    int SmallFontHeight() const { return FSmallFontHeight; }
    int LargeFontHeight() const { return FLargeFontHeight; }

    // A font of the kit: "Segoe UI", "Segoe UI Bold", "Segoe UI Semibold" or
    // any other family, in points, for text in language (the program's, the
    // default locale, unless told otherwise). The system's sans-serif stands
    // in for "Segoe UI" where that is not installed; for Chinese, Japanese
    // and Korean the language's own Noto Sans CJK face comes first.
    static QFont Font(const QString& family, qreal pointSize, const QLocale& language = QLocale());
    // The icon font at a pixel size.
    QFont IconFontAt(int pixelSize) const;

    FXAnimateSelection SystemMenuAnimation() const { return FSystemMenuAnimation; }
    bool SystemMenuFlat() const { return FSystemMenuFlat; }
    bool SystemMenuEnableRadius() const { return FSystemMenuEnableRadius; }
    bool SystemMenuEnableBorder() const { return FSystemMenuEnableBorder; }

    bool HandleApplicationExceptions() const { return FHandleApplicationExceptions; }
    void SetHandleApplicationExceptions(bool on) { FHandleApplicationExceptions = on; }
    bool ExceptionDisplayHalt() const { return FExceptionDisplayHalt; }
    void SetExceptionDisplayHalt(bool on) { FExceptionDisplayHalt = on; }
    // The exit code the process ends with when the user halts it from the
    // application-error display: whatever the program has set so far.
    int ExitCode() const { return FExitCode; }
    void SetExitCode(int code) { FExitCode = code; }

    const FXCompleteColorSets& SystemColorSet() const { return FSystemColorSet; }
    const FXCompleteColorSet& SystemColor() const { return FSystemColor; }
    const FXSingleColorStateSets& SystemGrayControl() const { return FSystemGrayControl; }
    const FXSingleColorStateSet& SystemAccentInteractStates() const { return FSystemAccentInteractStates; }
    const FXCompleteColorSets& SystemToolTip() const { return FSystemToolTip; }

    // Copies the system set of that kind into set.
    void LoadColorSet(FXColorSets& set) const;
    void LoadColorSet(FXCompleteColorSets& set) const;
    void LoadColorSet(FXSingleColorStateSets& set) const;
    void LoadColorSet(FXSingleColorStateSet& set) const;

    // 0xFFFFFF when light, 0 when dark.
    FXColor GetThemePrimaryColor() const;

    void UpdateThemeInformation();
    void UpdateColors();
    void UpdateSettings();
    void NotifyUpdate();
    void MeasuredUpdateSettings();
    void ProcessSystemMenu(FXPopupMenu* menu) const;

    // The application-error display; falls back to the platform's error box.
    void ShowException(const QString& message);

signals:
    // After every open window has been re-themed.
    void ThemeUpdated();

private:
    void LoadFontSettings();
    void SourceChanged();

    QTimer* FRegistryMonitor = nullptr;
    FXThemeSource* FSource = nullptr;
    bool FDarkTheme = false;
    FXDarkSetting FDarkThemeMode = FXDarkSetting::Auto;
    QString FFormFont = QStringLiteral("Segoe UI");
    QString FIconFont;
    int FFormFontHeight = 22;
    int FSmallFontHeight = 16;
    int FLargeFontHeight = 28;
    FXAnimateSelection FSystemMenuAnimation = FXAnimateSelection::Linear;
    bool FSystemMenuFlat = false;
    bool FSystemMenuEnableRadius = true;
    bool FSystemMenuEnableBorder = true;
    FXColor FAccentColor = FXPalette::Accent;
    bool FAutoAccentColor = true;
    bool FLegacyFontColor = false;
    bool FHandleApplicationExceptions = true;
    bool FExceptionDisplayHalt = true;
    int FExitCode = 0;
    QElapsedTimer LastUpdate;
    FXColor FLastSystemAccent = 0;

    FXCompleteColorSets FSystemColorSet;
    FXCompleteColorSet FSystemColor;
    FXSingleColorStateSets FSystemGrayControl;
    FXSingleColorStateSet FSystemAccentInteractStates;
    FXCompleteColorSets FSystemToolTip;
};

// The process-wide manager, made on first use (a QGuiApplication must exist).
FXThemeManager* ThemeManager();

// Loads the icon font from the named resource "FONT_SEGOE" of the running
// program as a font private to this process, unless "Segoe Fluent Icons" is
// installed already, and makes it the kit's icon font. Does nothing without
// a QGuiApplication (the silent paths). Returns whether the font is usable.
bool LoadIconFontResource();
bool LoadIconFontResource(const Platform::ResourceFile& file);
// The same from font data in memory.
bool LoadIconFontData(const QByteArray& data);
