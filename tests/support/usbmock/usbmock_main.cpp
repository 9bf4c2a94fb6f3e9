#include <cstdio>

#include <gtest/gtest.h>

#include "usbmock/test_bed.h"

int main(int a_iArgc, char** a_ppcArgv)
{
    testing::InitGoogleTest(&a_iArgc, a_ppcArgv);
    if (!NUsbMock::CUsbTestBed::isPreloadActive())
    {
        std::fprintf(stderr, "umockdev preload not active: skipping the tests against mocked USB devices\n");
        return 77;
    }
    return RUN_ALL_TESTS();
}
