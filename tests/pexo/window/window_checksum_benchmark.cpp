// On demand (ctest -C benchmark -L benchmark -V): the check of a 100-byte
// file whose size field claims 0xFFFFFFD0 bytes, from Return in the path
// edit until the result label shows, against a budget of 50 ms; and the
// peak memory it adds, against the same check with a size that fits.
#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "window_work_fixture.h"

namespace NWindowWork {
namespace {

const double BUDGET_MS = 50.0;
const int ROUNDS = 15;

long peakKiB()
{
    rusage oUsage {};
    getrusage(RUSAGE_SELF, &oUsage);
    return oUsage.ru_maxrss;
}

TEST_F(WindowWorkTest, ChecksumOfAHugeSizeField)
{
    build();
    SFlashFile oFitting;
    oFitting.m_oImage = SFlashFile::imagePattern(52);
    const QString oSmall = writeFlashFile("small.fwf", oFitting);
    SFlashFile oHuge = oFitting;
    oHuge.m_iSize = 0xFFFFFFD0u;
    oHuge.m_iChecksum = 0;
    const QString oLarge = writeFlashFile("huge.fwf", oHuge);
    ASSERT_EQ(readFile(oLarge).size(), 100);

    // Warm up both paths, then measure.
    typePath(oSmall);
    ASSERT_EQ(TAccess::headerResult(m_poWindow), 0);
    const long iPeakBefore = peakKiB();
    std::vector<double> oTimes;
    for (int iRound = 0; iRound < ROUNDS; ++iRound) {
        child<QLabel>("labelHeaderResult")->clear();
        QElapsedTimer oTimer;
        oTimer.start();
        typePath(oLarge);
        ASSERT_TRUE(waitUntil([this] { return !text("labelHeaderResult").isEmpty(); }));
        oTimes.push_back(oTimer.nsecsElapsed() / 1e6);
        ASSERT_EQ(TAccess::headerResult(m_poWindow), 10);
    }
    const long iPeakGrowth = peakKiB() - iPeakBefore;
    std::sort(oTimes.begin(), oTimes.end());
    const double dMedian = oTimes[oTimes.size() / 2];
    std::printf("checksum benchmark: size field 0xFFFFFFD0, 100-byte file: median %.2f ms, worst %.2f ms, "
                "ratio to the %.0f ms budget %.3f; peak memory growth %ld KiB\n",
                dMedian, oTimes.back(), BUDGET_MS, dMedian / BUDGET_MS, iPeakGrowth);
    EXPECT_LT(dMedian, BUDGET_MS);
    // The size field must not turn into memory: well below one block of it.
    EXPECT_LT(iPeakGrowth, 4096);
}

} // namespace
} // namespace NWindowWork
