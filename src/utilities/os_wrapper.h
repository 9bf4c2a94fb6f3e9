#ifndef QFT_UTILITIES_OS_WRAPPER_H
#define QFT_UTILITIES_OS_WRAPPER_H

#include <QtGlobal>

namespace NUtilities
{

void sleep(quint32 a_ui32Milliseconds);

// Hands the text to the OS debug output unchanged; callers end it with a
// line feed where they want one.
void debugOutput(const wchar_t* a_pwcText);

} // namespace NUtilities

#endif
