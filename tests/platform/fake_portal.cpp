// A stand-in for the desktop's settings portal, for the theme test. It serves
// org.freedesktop.appearance "color-scheme" and "accent-color" on the bus named
// by DBUS_SESSION_BUS_ADDRESS, prints "ready" once it owns its name, and takes
// commands on stdin, each announced with SettingChanged:
//   scheme <n>           accent <r> <g> <b>           quit
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

// Colour channels as doubles, sent over D-Bus as one structure of three doubles.
struct Rgb {
    double r = 0, g = 0, b = 0;
};
// Lets an Rgb travel inside a QVariant, as valueOf returns it.
Q_DECLARE_METATYPE(Rgb)

QDBusArgument& operator<<(QDBusArgument& out, const Rgb& rgb)
{
    // Groups the three numbers into a single value; without the structure they would be three
    // separate ones.
    out.beginStructure();
    out << rgb.r << rgb.g << rgb.b;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, Rgb& rgb)
{
    // Must read the fields in the order in which they are written above.
    in.beginStructure();
    in >> rgb.r >> rgb.g >> rgb.b;
    in.endStructure();
    return in;
}

// QDBusContext gives Read access to the call being served, so it can answer with a D-Bus error
// instead of a value.
class Settings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    Rgb accent;

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        const QVariant inner = valueOf(nameSpace, key);
        if (!inner.isValid()) {
            // Once the error is sent, the empty value returned below is not used as a reply.
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("no such setting"));
            return {};
        }
        // The reply is wrapped twice: the returned variant holds another variant, and that one
        // holds the value. SettingChanged carries only one layer.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(inner)));
    }

signals:
    void SettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

public:
    // Shared by Read and the change signal, so both report the same value. It is not a slot and so
    // is not exported on the bus. An invalid QVariant means that the setting is unknown.
    QVariant valueOf(const QString& nameSpace, const QString& key) const
    {
        if (nameSpace != QLatin1String("org.freedesktop.appearance"))
            return {};
        if (key == QLatin1String("color-scheme"))
            return QVariant::fromValue(scheme);
        if (key == QLatin1String("accent-color"))
            return QVariant::fromValue(accent);
        return {};
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Qt must know how to marshal Rgb before the first accent colour is sent.
    qDBusRegisterMetaType<Rgb>();
    Settings settings;
    // Initial values are taken only when all four are given: "1 0.5 0 0.25" starts with scheme 1
    // and that accent. Otherwise everything starts at 0.
    if (argc == 5) {
        settings.scheme = QString::fromLatin1(argv[1]).toUInt();
        settings.accent = {std::stod(argv[2]), std::stod(argv[3]), std::stod(argv[4])};
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name, so a client that sees the name appear already
    // finds the object behind it.
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &settings,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake_portal: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a process waiting for "ready" would not
    // see it yet.
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string command;
        // The end of input counts as "quit", so the program also ends when the process feeding it
        // closes the pipe.
        if (!(std::cin >> command) || command == "quit") {
            app.quit();
            return;
        }
        QString key;
        if (command == "scheme") {
            std::cin >> settings.scheme;
            key = QStringLiteral("color-scheme");
        } else if (command == "accent") {
            std::cin >> settings.accent.r >> settings.accent.g >> settings.accent.b;
            key = QStringLiteral("accent-color");
        }
        const QString nameSpace = QStringLiteral("org.freedesktop.appearance");
        // The new value is stored first and read back through valueOf, so a client that calls Read
        // after the signal gets the same one. "scheme 1" announces color-scheme with the unsigned
        // value 1.
        emit settings.SettingChanged(nameSpace, key, QDBusVariant(settings.valueOf(nameSpace, key)));
    });
    return app.exec();
}

#include "fake_portal.moc"
