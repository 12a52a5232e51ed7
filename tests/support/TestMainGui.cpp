// gtest main for tests with widgets: an offscreen QApplication in a hermetic home.
#include "HermeticEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestSupport::InstallHermeticEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
