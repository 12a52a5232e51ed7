/*
 * Holds the process-wide colours and fonts of the kit and passes changes on to the open windows.
 * The platform's dark flag and accent are mirrored into an FXThemeSource; its signal, backed by a
 * timer, reaches the manager, which decides by its mode and accent settings whether to react.
 * UpdateSettings then reloads fonts, recomputes colours and notifies the windows, in that order.
 * ThemeManager() creates the manager on first use and needs a QGuiApplication by then. Icon font
 * loading and the error dialog live here too.
 */
#include "fluent_kit/QFX.ThemeManager.h"

#include "fluent_kit/QFX.Dialogs.h"
#include "fluent_kit/QFX.Forms.h"
#include "fluent_kit/QFX.PopupMenu.h"
#include "platform/Resources.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <cstdlib>
#include <exception>

namespace {

const QString IconFontFamily = QStringLiteral("Segoe Fluent Icons");
const QString IconFontFallback = QStringLiteral("Segoe MDL2 Assets");

bool familyInstalled(const QString& family)
{
    // The list includes fonts added by the application itself, so a font loaded from data counts
    // as installed from then on.
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

// The family that stands in for "Segoe UI": the real one when installed,
// else whatever fontconfig gives for the generic sans-serif.
QString formFamily()
{
    // Looked up once and kept for the life of the process.
    static const QString family = [] {
        if (familyInstalled(QStringLiteral("Segoe UI")))
            return QStringLiteral("Segoe UI");
        QFont sans(QStringLiteral("sans-serif"));
        sans.setStyleHint(QFont::SansSerif);
        // QFontInfo names the family actually matched, not the generic name asked for.
        return QFontInfo(sans).family();
    }();
    return family;
}

// The Noto Sans CJK face of the language locale speaks, empty for languages
// that do not write with Han characters. One code point has different glyph
// forms in Japanese and in Simplified or Traditional Chinese; left to
// fontconfig's fallback, a character takes whichever CJK face the machine's
// own locale prefers.
QString hanFamily(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return QStringLiteral("Noto Sans CJK JP");
    case QLocale::Korean:
        return QStringLiteral("Noto Sans CJK KR");
    case QLocale::Chinese:
        // The script decides, not the country: zh_TW is written in Traditional Han and gets TC,
        // zh_CN gets SC.
        return locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("Noto Sans CJK TC")
                                                                : QStringLiteral("Noto Sans CJK SC");
    default:
        return QString();
    }
}

// The families that stand in for "Segoe UI" in a language. A CJK language
// takes its own face first, for the Latin words between its characters too:
// they then share one height and one real bold weight instead of a bold
// Latin word beside lighter, lower characters of a fallback face.
QStringList formFamilies(const QLocale& locale)
{
    // Answers are kept per locale name, so a font installed later does not change a list already
    // built.
    static QHash<QString, QStringList> known;
    auto found = known.constFind(locale.name());
    if (found != known.cend())
        return *found;
    QStringList families;
    const QString han = hanFamily(locale);
    // A face that is not installed is left out. For ja_JP with both fonts present the list is
    // "Noto Sans CJK JP", "Segoe UI"; for en_US it is just the form family.
    if (!han.isEmpty() && familyInstalled(han))
        families << han;
    families << formFamily();
    known.insert(locale.name(), families);
    return families;
}

} // namespace

// Walks down through plain objects and stops at each component it meets, which gets
// UpdateTheme(true); the walk itself does not go below that component.
void FXUpdateChildrenTheme(QObject* parent)
{
    for (QObject* child : parent->children()) {
        if (auto* component = dynamic_cast<IFXComponent*>(child))
            component->UpdateTheme(true);
        else
            FXUpdateChildrenTheme(child);
    }
}

FXThemeSource::FXThemeSource(QObject* parent)
    : QObject(parent)
{
}

void FXThemeSource::SetDark(bool dark)
{
    // Changed is emitted only for a real difference, so the mirror can set both values each time
    // without causing needless refreshes.
    if (FDark == dark)
        return;
    FDark = dark;
    emit Changed();
}

void FXThemeSource::SetAccent(FXColor accent)
{
    if (FAccent == accent)
        return;
    FAccent = accent;
    emit Changed();
}

FXThemeManager::FXThemeManager(FXThemeSource* source, QObject* parent)
    : QObject(parent)
    , FSource(source)
{
    FDarkTheme = FSource->Dark();
    // The starting point SourceChanged compares with, so that an unchanged accent causes no
    // refresh.
    FLastSystemAccent = FSource->Accent();
    LoadFontSettings();
    UpdateColors();
    LastUpdate.start();

    FRegistryMonitor = new QTimer(this);
    FRegistryMonitor->setInterval(MonitorInterval);
    // The timer compares only the dark flag, and only in Auto mode; accent changes come in through
    // the signal.
    connect(FRegistryMonitor, &QTimer::timeout, this, [this] {
        if (FDarkThemeMode == FXDarkSetting::Auto)
            UpdateThemeInformation();
    });
    FRegistryMonitor->start();
    // The platform layer tells about changes as they happen; the monitor
    // still catches a source that only changes silently.
    connect(FSource, &FXThemeSource::Changed, this, &FXThemeManager::SourceChanged);
}

void FXThemeManager::SourceChanged()
{
    if (FDarkThemeMode == FXDarkSetting::Auto && FSource->Dark() != FDarkTheme) {
        // This refresh recomputes the automatic accent as well, so the accent is noted and the
        // method returns instead of refreshing twice. When the mirror changes both values, the
        // dark flag arrives first with the old accent, and the second signal brings the new one.
        UpdateThemeInformation();
        FLastSystemAccent = FSource->Accent();
        return;
    }
    if (FSource->Accent() != FLastSystemAccent) {
        // Noted even when a fixed accent is in use, where no refresh follows.
        FLastSystemAccent = FSource->Accent();
        if (FAutoAccentColor)
            UpdateSettings();
    }
}

// Leaves the mode alone, so in Auto mode the next timer tick brings back the source's value.
void FXThemeManager::SetDarkTheme(bool dark)
{
    if (FDarkTheme == dark)
        return;
    FDarkTheme = dark;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting mode)
{
    if (FDarkThemeMode == mode)
        return;
    FDarkThemeMode = mode;
    // Switching to Auto keeps the present theme here; the next tick or signal takes over the
    // source's value.
    bool wanted = FDarkTheme;
    if (mode == FXDarkSetting::ForceDark)
        wanted = true;
    else if (mode == FXDarkSetting::ForceLight)
        wanted = false;
    if (wanted != FDarkTheme) {
        FDarkTheme = wanted;
        UpdateSettings();
    }
}

void FXThemeManager::SetAccentColor(FXColor color)
{
    // Must be off, or UpdateColors would replace the chosen colour with the system's.
    FAutoAccentColor = false;
    FAccentColor = color;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool automatic)
{
    FAutoAccentColor = automatic;
    // Turning it off keeps the accent in use, so nothing needs refreshing.
    if (automatic)
        UpdateSettings();
}

void FXThemeManager::SetIconFont(const QString& family)
{
    // Only stored; open windows learn of it through NotifyUpdate.
    FIconFont = family;
}

QFont FXThemeManager::Font(const QString& family, qreal pointSize, const QLocale& language)
{
    QString name = family;
    QFont::Weight weight = QFont::Normal;
    // The two style names become a family plus a weight, so the check below sees "Segoe UI" for
    // them too and gives them the families of the language. Other names are used as they are.
    if (family.compare(QLatin1String("Segoe UI Bold"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Segoe UI");
        weight = QFont::Bold;
    } else if (family.compare(QLatin1String("Segoe UI Semibold"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Segoe UI");
        weight = QFont::DemiBold;
    }
    QFont font(name);
    if (name.compare(QLatin1String("Segoe UI"), Qt::CaseInsensitive) == 0)
        font.setFamilies(formFamilies(language));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QFont FXThemeManager::IconFontAt(int pixelSize) const
{
    QFont font(FIconFont);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(qMax(1, pixelSize));
    // A glyph missing from the icon font must not be drawn from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void FXThemeManager::LoadFontSettings()
{
    // Runs again with each UpdateSettings, so the choice is made anew from the installed families
    // and replaces a name given to SetIconFont.
    FIconFont = familyInstalled(IconFontFamily) ? IconFontFamily : IconFontFallback;
    FFormFont = QStringLiteral("Segoe UI");
    FFormFontHeight = 22;
    FSmallFontHeight = 16;
    FLargeFontHeight = 28;
}

// The type of the argument selects the overload and with it which of the manager's sets is handed
// out.
void FXThemeManager::LoadColorSet(FXColorSets& set) const
{
    static_cast<FXColorSets&>(set) = FSystemColorSet;
}

void FXThemeManager::LoadColorSet(FXCompleteColorSets& set) const
{
    set = FSystemColorSet;
}

void FXThemeManager::LoadColorSet(FXSingleColorStateSets& set) const
{
    set = FSystemGrayControl;
}

void FXThemeManager::LoadColorSet(FXSingleColorStateSet& set) const
{
    set = FSystemAccentInteractStates;
}

FXColor FXThemeManager::GetThemePrimaryColor() const
{
    return FDarkTheme ? 0x000000 : 0xFFFFFF;
}

void FXThemeManager::UpdateThemeInformation()
{
    // The mode is not tested here; the timer and SourceChanged check for Auto before calling.
    const bool dark = FSource->Dark();
    if (dark != FDarkTheme)
        SetDarkTheme(dark);
}

void FXThemeManager::UpdateColors()
{
    // Built before the new accent is known, so the accent is written over it below.
    FSystemColor = FXCompleteColorSet(FSystemColorSet, FDarkTheme);
    if (FAutoAccentColor)
        FAccentColor = FXChangeColor(FSource->Accent(), 50);
    FSystemColor.Accent = FAccentColor;
    // Frameless kit windows draw their own frames, so there is no system
    // frame to switch to dark here.
    FSystemColorSet.Accent = FAccentColor;
    FSystemGrayControl.Accent = FAccentColor;
    FSystemAccentInteractStates = FXSingleColorStateSet(FAccentColor, FXChangeColor(FAccentColor, 25),
                                                        FXChangeColor(FAccentColor, -25), FAccentColor);
    // Tool tips (the wizards' hints) are one class for the whole process.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const FXColorSet tips(FSystemToolTip, FDarkTheme);
        // Starts from the current palette so that the other roles keep their colours.
        QPalette colors = QToolTip::palette();
        colors.setColor(QPalette::ToolTipBase, FXToQColor(tips.BackGround));
        colors.setColor(QPalette::ToolTipText, FXToQColor(tips.ForeGround));
        QToolTip::setPalette(colors);
    }
}

void FXThemeManager::UpdateSettings()
{
    // Restarted on each refresh, whatever caused it, because MeasuredUpdateSettings counts from
    // here.
    LastUpdate.restart();
    LoadFontSettings();
    UpdateColors();
    // Comes last, since windows may read the new fonts and colours while they update.
    NotifyUpdate();
}

void FXThemeManager::MeasuredUpdateSettings()
{
    // A call less than 1000 ms after the last refresh is dropped, not postponed: one after 400 ms
    // does nothing, one after 1000 ms refreshes.
    if (LastUpdate.elapsed() >= 1000)
        UpdateSettings();
}

void FXThemeManager::NotifyUpdate()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window that is a component is told directly; any other window is searched for
        // components inside it.
        if (auto* component = dynamic_cast<IFXComponent*>(window))
            component->UpdateTheme(true);
        else
            FXUpdateChildrenTheme(window);
    }
    // Listeners run after the windows have been updated.
    emit ThemeUpdated();
}

void FXThemeManager::ProcessSystemMenu(FXPopupMenu* menu) const
{
    if (!menu)
        return;
    menu->SetAnimationStyle(FSystemMenuAnimation);
    menu->SetEnableBorder(FSystemMenuEnableBorder);
    menu->SetEnableRadius(FSystemMenuEnableRadius);
    menu->SetFlatMenu(FSystemMenuFlat);
}

void FXThemeManager::ShowException(const QString& message)
{
    // Building or running the kit's dialog can itself throw; a plain message box then reports that
    // failure.
    try {
        QApplication::beep();
        FXIconDialog dialog;
        dialog.SetTitle(QStringLiteral("Application error"));
        dialog.SetKind(FXDialogKind::Error);
        dialog.SetText(message);
        dialog.AddButton(QStringLiteral("Close"), QString(), true, 0);
        const int copy = dialog.AddButton(QStringLiteral("Copy"), QString(QChar(0xE8C8)), false, 1);
        // Stays -1 when the Halt button is not offered. The halt >= 0 test below keeps a result of
        // -1 from being taken for that button.
        int halt = -1;
        if (FExceptionDisplayHalt)
            halt = dialog.AddButton(QStringLiteral("Halt"), QString(QChar(0xECE4)), false, 2);
        const int pressed = dialog.Execute();
        if (pressed == copy) {
            QGuiApplication::clipboard()->setText(message);
        } else if (pressed == halt && halt >= 0) {
            FXModalDialog ask;
            ask.SetTitle(QStringLiteral("Are you sure?"));
            ask.SetText(QStringLiteral("Are you sure you want to halt the application? Data may be lost or corrupted."));
            ask.SetButtons({FXMsgButton::Yes, FXMsgButton::No});
            ask.SetParent(FXActiveVisibleWindow());
            // _Exit ends the process at once, without destructors, exit handlers or flushing of
            // open streams, hence the second question before it.
            if (ask.Execute() == FXModalResult::Yes)
                std::_Exit(FExitCode);
        }
    } catch (const std::exception& failure) {
        QMessageBox::critical(nullptr, QString(),
                              QStringLiteral("Could not display error.\n") + QString::fromUtf8(failure.what()));
    }
}

FXThemeManager* ThemeManager()
{
    // The application owns the manager and deletes it; the QPointer then turns null, and a later
    // application gets a new manager.
    static QPointer<FXThemeManager> manager;
    if (!manager) {
        Q_ASSERT_X(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), "ThemeManager",
                   "the theme manager needs a QGuiApplication");
        // The manager reads the system's appearance through its own source,
        // which mirrors the platform's; tests drive the source directly.
        auto* source = new FXThemeSource;
        const Platform::SystemTheme& system = Platform::SystemTheme::instance();
        auto mirror = [source, &system] {
            source->SetDark(system.isDark());
            source->SetAccent(system.accentColor());
        };
        // Fills the source before the manager exists, so its constructor starts with the real
        // values.
        mirror();
        // With the source as context object, the connection ends when the source is deleted.
        QObject::connect(&system, &Platform::SystemTheme::changed, source, mirror);
        manager = new FXThemeManager(source, QCoreApplication::instance());
        // Created without a parent because the manager needs the source first; from here on the
        // manager owns it.
        source->setParent(manager);
    }
    return manager;
}

bool LoadIconFontData(const QByteArray& data)
{
    // Qt's font database needs a QGuiApplication, and so does ThemeManager().
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // An installed font wins and the data is not used.
    if (familyInstalled(IconFontFamily)) {
        ThemeManager()->SetIconFont(IconFontFamily);
        return true;
    }
    // A negative id means Qt could not load the data; the icon font in use stays as it was.
    if (QFontDatabase::addApplicationFontFromData(data) < 0)
        return false;
    // Kit windows already open pick the new font up with their next theme update.
    ThemeManager()->SetIconFont(IconFontFamily);
    ThemeManager()->NotifyUpdate();
    return true;
}

bool LoadIconFontResource(const Platform::ResourceFile& file)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Tested here as well, so the resource is not read when the font is already installed.
    if (familyInstalled(IconFontFamily)) {
        ThemeManager()->SetIconFont(IconFontFamily);
        return true;
    }
    const auto data = file.readAll(QStringLiteral("FONT_SEGOE"));
    // A resource that cannot be read gives false, just like data that is not a usable font.
    return data && LoadIconFontData(*data);
}

bool LoadIconFontResource()
{
    return LoadIconFontResource(Platform::ResourceFile::own());
}
