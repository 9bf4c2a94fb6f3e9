#include <QCoreApplication>
#include <gtest/gtest.h>

// The program runs in processes of its own; this one only starts them.
int main(int argc, char** argv)
{
    QCoreApplication oApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
