#ifndef QFT_TESTS_BOOTSIM_LINE_RATE_H
#define QFT_TESTS_BOOTSIM_LINE_RATE_H

#include <cstdint>

namespace NBootSim
{

// Sets the line's rate (both directions) from the master side, as any
// number: tests preset a rate the program never uses, so that the master
// shows whether the program has set its own since.
bool setLineRate(int a_iMaster, std::uint32_t a_ui32Baud);

} // namespace NBootSim

#endif
