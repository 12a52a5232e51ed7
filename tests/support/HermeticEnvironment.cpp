#include "HermeticEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

#ifndef TAV_TEST_OUTPUT_ROOT
#define TAV_TEST_OUTPUT_ROOT "."
#endif

namespace TestSupport {

namespace {

QString gRoot;

void removeRoot()
{
    if (!gRoot.isEmpty() && qEnvironmentVariableIsEmpty("TAV_KEEP_TEST_HOME"))
        QDir(gRoot).removeRecursively();
}

void setDir(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(variable, QFile::encodeName(path));
}

// fontconfig writes its cache into the first writable cache folder it is
// given; as root that would be /var/cache/fontconfig. A configuration of our
// own puts the hermetic cache first and keeps the system's caches for reading,
// so installing a font in a test never writes outside the test's folder.
void installFontConfig(const QString& root)
{
    const QString cache = root + QStringLiteral("/home/.cache/fontconfig");
    QDir().mkpath(cache);
    const QString file = root + QStringLiteral("/fonts.conf");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(QStringLiteral(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
        "<fontconfig>\n"
        "  <dir>/usr/share/fonts</dir>\n"
        "  <dir>/usr/local/share/fonts</dir>\n"
        "  <dir prefix=\"xdg\">fonts</dir>\n"
        "  <cachedir>%1</cachedir>\n"
        "  <cachedir>/var/cache/fontconfig</cachedir>\n"
        "  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
        "</fontconfig>\n").arg(cache).toUtf8());
    f.close();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(file));
}

} // namespace

void InstallHermeticEnvironment()
{
    if (!gRoot.isEmpty())
        return;
    QByteArray templ = QDir::tempPath().toLocal8Bit() + "/tav-test-XXXXXX";
    char* made = ::mkdtemp(templ.data());
    if (!made)
        std::abort();
    gRoot = QFile::decodeName(made);
    std::atexit(removeRoot);

    setDir("HOME", gRoot + "/home");
    setDir("XDG_DATA_HOME", gRoot + "/home/.local/share");
    setDir("XDG_CONFIG_HOME", gRoot + "/home/.config");
    setDir("XDG_CACHE_HOME", gRoot + "/home/.cache");
    setDir("XDG_STATE_HOME", gRoot + "/home/.local/state");
    setDir("XDG_RUNTIME_DIR", gRoot + "/run");
    setDir("TMPDIR", gRoot + "/tmp");
    // Moves every machine-wide folder (/opt, /usr/local/share/..., /var/lib/...)
    // below this prefix; see platform/Folders.h.
    setDir("TAV_MACHINE_PREFIX", gRoot + "/machine");

    installFontConfig(gRoot);

    // Windows stay offscreen, unless the test runs on a desktop session made
    // for it alone (tests/support/run-in-session.sh).
    if (qEnvironmentVariableIsEmpty("TAV_TEST_SESSION")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("PKEXEC_UID");
    qunsetenv("SUDO_UID");
}

QString HermeticRoot()
{
    return gRoot;
}

QString TestSession()
{
    const QString session = qEnvironmentVariable("TAV_TEST_SESSION");
    return session.isEmpty() ? QStringLiteral("offscreen") : session;
}

QString TestOutputDir(const QString& name)
{
    const QString dir = QStringLiteral(TAV_TEST_OUTPUT_ROOT) + QLatin1Char('/') + name;
    QDir().mkpath(dir);
    return dir;
}

} // namespace TestSupport
