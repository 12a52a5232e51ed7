/*
 * Rewrites Qt's system locale name with a hyphen: de_DE gives de-DE.
 */
#include "platform/Locale.h"

#include <QLocale>

namespace Platform {

QString UserDefaultLocaleName()
{
    const QLocale system = QLocale::system();
    // Otherwise name() would yield "C", which names no language.
    if (system.language() == QLocale::C)
        return {};
    return system.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace Platform
