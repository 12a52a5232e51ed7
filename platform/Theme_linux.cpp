/*
 * Merges three theme sources into one dark flag and one accent colour, and announces a change only
 * when the merged answer differs. Each source fills its own optional fields, and apply() chooses
 * among them by fixed priority, so a source that loses its value lets the next one show through.
 * The registry hive is polled on a timer; the portal is read at construction and then followed by
 * its signal. GNOME is asked just at construction, after the portal, because it matters only when
 * the portal gave no scheme.
 */
#include "platform/Theme.h"

#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace Platform {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
const QString kAccentColor = QStringLiteral("accent-color");

const QString kPersonalizeKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize");
const QString kDwmKey = QStringLiteral("Software\\Microsoft\\Windows\\DWM");

// The portal's Read wraps the value in one variant more than its newer
// ReadOne and its signal do; unwrap as many as there are.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// Only 1 is dark, so any other number is an answer of light. A value that is no number gives no
// answer at all, which leaves the decision to the next source.
std::optional<bool> darkFromColorScheme(const QVariant& value)
{
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme == 1;
}

// The portal's (ddd) sRGB triple, each 0..1; out of range means "not set".
std::optional<quint32> accentFromPortal(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = qvariant_cast<QDBusArgument>(value);
    // The signature is checked before extraction, since the reads below take it for granted that
    // three doubles follow.
    if (argument.currentSignature() != QLatin1String("(ddd)"))
        return std::nullopt;
    double red = -1, green = -1, blue = -1;
    argument.beginStructure();
    argument >> red >> green >> blue;
    argument.endStructure();
    for (double channel : {red, green, blue}) {
        // Written as a negated range so that NaN, which fails every comparison, is turned away
        // too.
        if (!(channel >= 0.0 && channel <= 1.0))
            return std::nullopt;
    }
    // Blue goes in the high byte: red 0, green 120/255 and blue 215/255 give 0xD77800.
    return quint32(qRound(blue * 255)) << 16 | quint32(qRound(green * 255)) << 8 | quint32(qRound(red * 255));
}

} // namespace

SystemTheme& SystemTheme::instance()
{
    static QPointer<SystemTheme> theme;
    // The application object owns the theme and deletes it; the QPointer then reads as null, so a
    // later call makes a new one instead of returning a dangling reference.
    if (!theme)
        theme = new SystemTheme(QCoreApplication::instance());
    return *theme;
}

SystemTheme::SystemTheme(QObject* parent)
    : SystemTheme(QDBusConnection::sessionBus(), parent)
{
}

SystemTheme::SystemTheme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), FBus(bus)
{
    pollRegistry();
    readPortal();
    // Also taken when the portal replied but its scheme could not be used.
    if (!FPortalDark)
        readGnome();
    if (FBus.isConnected()) {
        FBus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                     SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    }
    apply();
    FRegistryTimer.setInterval(250);
    connect(&FRegistryTimer, &QTimer::timeout, this, [this] {
        pollRegistry();
        apply();
    });
    FRegistryTimer.start();
}

void SystemTheme::refresh()
{
    // No file has size -1, so the poll below reads the values even if the hive's size and time
    // look the same.
    FHiveSize = -1;
    pollRegistry();
    apply();
}

// Reads the registry values again only when the hive file changed, so that
// watching it costs one stat() per tick.
void SystemTheme::pollRegistry()
{
    const QFileInfo hive(Registry::hiveFileName(RegistryHive::CurrentUser));
    const QDateTime modified = hive.exists() ? hive.lastModified() : QDateTime();
    // A missing hive counts as size 0 with an invalid time. The first poll still gets past the
    // check, as FHiveSize starts at -1, and later ones stop there until the file appears.
    const qint64 size = hive.exists() ? hive.size() : 0;
    if (size == FHiveSize && modified == FHiveModified)
        return;
    // The stamp was taken before the values are read, so a write in between leaves a newer file
    // and is picked up by a later tick.
    FHiveSize = size;
    FHiveModified = modified;

    const Registry registry(RegistryHive::CurrentUser);
    const std::optional<quint32> light = registry.openKey(kPersonalizeKey).readNumber(QStringLiteral("AppsUseLightTheme"));
    FRegistryDark = light ? std::optional<bool>(*light != 1) : std::nullopt;
    const std::optional<quint32> accent = registry.openKey(kDwmKey).readNumber(QStringLiteral("AccentColor"));
    // The top byte is dropped to keep the 0x00BBGGRR form: 0xFFD77800 becomes 0x00D77800.
    FRegistryAccent = accent ? std::optional<quint32>(*accent & 0x00FFFFFF) : std::nullopt;
}

void SystemTheme::readPortal()
{
    if (!FBus.isConnected())
        return;
    // Each call blocks for up to 2 seconds, so a silent portal can hold up construction for twice
    // that. An error reply and an empty one both count as no answer.
    auto read = [this](const QString& key) -> std::optional<QVariant> {
        QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("Read"));
        call << kAppearance << key;
        const QDBusMessage reply = FBus.call(call, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        return unwrapped(reply.arguments().constFirst());
    };
    if (const std::optional<QVariant> scheme = read(kColorScheme))
        FPortalDark = darkFromColorScheme(*scheme);
    if (const std::optional<QVariant> accent = read(kAccentColor))
        FPortalAccent = accentFromPortal(*accent);
}

void SystemTheme::readGnome()
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), kColorScheme});
    // Also false when the program could not be started, so every failure leaves FGnomeDark empty.
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(1000);
        return;
    }
    // gsettings prints the string with its single quotes, so they are part of the comparison. Any
    // other output is an answer of light.
    FGnomeDark = process.readAllStandardOutput().trimmed() == "'prefer-dark'";
}

void SystemTheme::onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value)
{
    if (nameSpace != kAppearance)
        return;
    // An unusable value empties the field rather than keeping the old one, and apply() then falls
    // back to the next source.
    if (key == kColorScheme)
        FPortalDark = darkFromColorScheme(unwrapped(value.variant()));
    else if (key == kAccentColor)
        FPortalAccent = accentFromPortal(unwrapped(value.variant()));
    apply();
}

void SystemTheme::apply()
{
    // An answer of light also wins: registry light with portal dark gives light, while no registry
    // value with portal dark gives dark whatever GNOME said.
    const bool dark = FRegistryDark.value_or(FPortalDark.value_or(FGnomeDark.value_or(false)));
    const quint32 accent = FRegistryAccent.value_or(FPortalAccent.value_or(DefaultAccentColor));
    if (dark == FDark && accent == FAccentColor)
        return;
    // Both fields are set before the signal, so a slot that reads either sees the new pair.
    FDark = dark;
    FAccentColor = accent;
    emit changed();
}

} // namespace Platform
