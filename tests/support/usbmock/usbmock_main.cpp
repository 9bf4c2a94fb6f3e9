#include <cstdio>

#include <gtest/gtest.h>

#include "usbmock/fd_table_lock.h"
#include "usbmock/test_bed.h"

int main(int a_iArgc, char** a_ppcArgv)
{
    testing::InitGoogleTest(&a_iArgc, a_ppcArgv);
    if (!NUsbMock::CUsbTestBed::isPreloadActive())
    {
        std::fprintf(stderr, "umockdev preload not active: skipping the tests against mocked USB devices\n");
        return 77;
    }
    // Behind the preload the lock does nothing, and the tests fail now and
    // then for no reason of their own.
    if (!qftFdTableLockInFront())
    {
        std::fprintf(stderr, "the fd table lock does not come before the umockdev preload\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
