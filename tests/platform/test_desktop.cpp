#include "platform/Desktop.h"

#include "platform/Folders.h"
#include "support/HermeticEnvironment.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// fontconfig caches where its configuration says (as root, /var/cache), so the
// test gives it a configuration of its own that keeps the cache in the
// hermetic folder.
TEST(Desktop, FontCacheIsRefreshedForTheFolder)
{
    const QString fonts = Platform::UserFontsFolder();
    const QString cache = TestSupport::HermeticRoot() + "/fontconfig-cache";
    const QString config = TestSupport::HermeticRoot() + "/fonts.conf";
    QDir().mkpath(fonts);
    QFile::remove(fonts + "/DejaVuSans.ttf");
    ASSERT_TRUE(QFile::copy("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts + "/DejaVuSans.ttf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig><dir>" + fonts
                + "</dir><cachedir>" + cache + "</cachedir></fontconfig>\n").toUtf8());
    file.close();
    TestSupport::ScopedEnvironment env;
    env.set("FONTCONFIG_FILE", QFile::encodeName(config));

    EXPECT_TRUE(Platform::RefreshFontCache(fonts));
    EXPECT_FALSE(QDir(cache).entryList({"*cache*"}, QDir::Files).isEmpty());
}

} // namespace
