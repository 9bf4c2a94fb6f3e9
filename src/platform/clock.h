#ifndef QFT_PLATFORM_CLOCK_H
#define QFT_PLATFORM_CLOCK_H

#include <cstdint>

namespace NPlatform
{

// Milliseconds since an arbitrary fixed point, never going backwards and
// 64 bits wide, so interval arithmetic never sees a wrap.
std::uint64_t tickMs();

// Suspends the calling thread; restarts after signals until the full time
// has passed.
void sleepMs(std::uint32_t a_ui32Milliseconds);

} // namespace NPlatform

#endif
