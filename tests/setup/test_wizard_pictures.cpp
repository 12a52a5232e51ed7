// The wizards' pictures are compiled in and have the sizes their places need.
#include "resources/wizard/WizardPictures.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(WizardPictures, StripsAndLogoHaveTheirSizes)
{
    EXPECT_EQ(WizardPictures::TitleBar().size(), QSize(200, 40));
    EXPECT_EQ(WizardPictures::Side().size(), QSize(200, 396));
    EXPECT_EQ(QImage(QStringLiteral(TAV_SOURCE_DIR "/resources/wizard/applogo.png")).size(), QSize(50, 50));
}
