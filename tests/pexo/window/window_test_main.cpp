#include <QApplication>
#include <gtest/gtest.h>

#include "window_test_env.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    NPexoTest::setUpProcess();
    return RUN_ALL_TESTS();
}
