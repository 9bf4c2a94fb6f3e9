/*
 * Converts between milliseconds and the seconds and nanoseconds of timespec for the monotonic
 * clock and nanosleep.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace NPlatform
{

std::uint64_t tickMs()
{
    timespec oNow {};
    clock_gettime(CLOCK_MONOTONIC, &oNow);
    return static_cast<std::uint64_t>(oNow.tv_sec) * 1000u
         + static_cast<std::uint64_t>(oNow.tv_nsec) / 1000000u;
}

void sleepMs(std::uint32_t a_ui32Milliseconds)
{
    timespec oRemaining {};
    // 1500 ms becomes 1 s and 500000000 ns.
    oRemaining.tv_sec = static_cast<time_t>(a_ui32Milliseconds / 1000u);
    oRemaining.tv_nsec = static_cast<long>(a_ui32Milliseconds % 1000u) * 1000000L;
    // An interrupted call stores the time left in oRemaining, so the next one sleeps just the
    // rest.
    while (nanosleep(&oRemaining, &oRemaining) != 0 && errno == EINTR)
    {
    }
}

} // namespace NPlatform
