#ifndef QFT_PLATFORM_DEBUG_OUTPUT_H
#define QFT_PLATFORM_DEBUG_OUTPUT_H

#include <functional>
#include <string>

namespace NPlatform
{

// The OS debug output: text goes to standard error as it is given (callers
// add their own line feeds). Wide texts are UTF-32 on this platform and are
// written as UTF-8.
void writeDebugOutput(const char* a_pcText);
void writeDebugOutput(const wchar_t* a_pwcText);

// Encodes a NUL-terminated wide text as UTF-8; code points that are not
// valid Unicode scalar values become U+FFFD.
std::string wideToUtf8(const wchar_t* a_pwcText);

// Lets tests see what is written. While a sink is installed it receives
// every text instead of standard error; an empty function restores stderr.
using TDebugSink = std::function<void(const std::string&)>;
void setDebugOutputSink(TDebugSink a_oSink);

} // namespace NPlatform

#endif
