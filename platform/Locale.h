#pragma once
// The user's default locale.

#include <QString>

namespace Platform {

// The user's default locale name in the "language-REGION" form ("en-US",
// "ro-RO"), as QLocale::system() reads it from LC_ALL, LC_MESSAGES and LANG.
// Empty when no locale is set at all (the "C" and "POSIX" locales).
QString UserDefaultLocaleName();

} // namespace Platform
