/*
 * Hands sleep times and debug text to the platform layer without checking or converting them.
 */
#include "utilities/os_wrapper.h"

#include "platform/clock.h"
#include "platform/debug_output.h"

namespace NUtilities
{

void sleep(quint32 a_ui32Milliseconds)
{
    NPlatform::sleepMs(a_ui32Milliseconds);
}

void debugOutput(const wchar_t* a_pwcText)
{
    NPlatform::writeDebugOutput(a_pwcText);
}

} // namespace NUtilities
