#pragma once
// The system's light or dark app theme and its accent colour.
//
// Sources, first one that answers wins:
// 1. the registry store (user hive): "AppsUseLightTheme" under
//    Software\Microsoft\Windows\CurrentVersion\Themes\Personalize (dark when
//    present and not 1) and "AccentColor" under Software\Microsoft\Windows\DWM;
// 2. the desktop's settings portal over D-Bus (org.freedesktop.portal.Settings,
//    namespace org.freedesktop.appearance: "color-scheme" 1 dark, 0 or 2
//    light; "accent-color" as sRGB 0..1), followed live through its
//    SettingChanged signal;
// 3. GNOME's org.gnome.desktop.interface color-scheme ("prefer-dark"), read
//    once when no portal answers;
// else light, with the default accent colour.

#include <QDBusConnection>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class QDBusVariant;

namespace Platform {

class SystemTheme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    Q_PROPERTY(quint32 accentColor READ accentColor NOTIFY changed)

public:
    // RGB 0, 120, 215 as 0x00BBGGRR.
    static constexpr quint32 DefaultAccentColor = 0xD77800;

    // The process's instance, made on first use on the calling thread.
    static SystemTheme& instance();

    // Watches the given session bus (the process's session bus by default).
    explicit SystemTheme(QObject* parent = nullptr);
    SystemTheme(const QDBusConnection& bus, QObject* parent);

    bool isDark() const { return FDark; }
    // 0x00BBGGRR, the form the programs keep colours in.
    quint32 accentColor() const { return FAccentColor; }

    // Reads the registry store again (it is also watched every 250 ms) and
    // emits changed() when the answer differs.
    void refresh();

signals:
    void changed();

private slots:
    void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void readPortal();
    void readGnome();
    void pollRegistry();
    void apply();

    QDBusConnection FBus;
    QTimer FRegistryTimer;
    QDateTime FHiveModified;
    qint64 FHiveSize = -1;

    std::optional<bool> FRegistryDark;
    std::optional<quint32> FRegistryAccent;
    std::optional<bool> FPortalDark;
    std::optional<quint32> FPortalAccent;
    std::optional<bool> FGnomeDark;

    bool FDark = false;
    quint32 FAccentColor = DefaultAccentColor;
};

} // namespace Platform
