/*
 * Brings narrow and wide texts to a single exit: both overloads skip a null pointer, wide text is
 * first encoded as UTF-8, and emit() passes the result to the installed sink or to standard error.
 * One mutex guards the sink and stays held during the whole delivery, so texts from several
 * threads come out one after another.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace NPlatform
{

namespace
{

// A function-local static is built on first use, so the mutex is ready even for output during
// static initialization elsewhere.
std::mutex& sinkMutex()
{
    static std::mutex s_oMutex;
    return s_oMutex;
}

TDebugSink& sink()
{
    static TDebugSink s_oSink;
    return s_oSink;
}

void appendUtf8(std::string& a_rsOut, char32_t a_c32CodePoint)
{
    // A negative wchar_t turns into a value above 0x10FFFF when cast to char32_t, so it is caught
    // here too.
    if (a_c32CodePoint > 0x10FFFF || (a_c32CodePoint >= 0xD800 && a_c32CodePoint <= 0xDFFF))
        a_c32CodePoint = 0xFFFD;
    if (a_c32CodePoint < 0x80)
    {
        a_rsOut.push_back(static_cast<char>(a_c32CodePoint));
    }
    else if (a_c32CodePoint < 0x800)
    {
        a_rsOut.push_back(static_cast<char>(0xC0 | (a_c32CodePoint >> 6)));
        a_rsOut.push_back(static_cast<char>(0x80 | (a_c32CodePoint & 0x3F)));
    }
    else if (a_c32CodePoint < 0x10000)
    {
        // U+20AC, for example, gives E2 82 AC: the top 4 bits, then two groups of 6.
        a_rsOut.push_back(static_cast<char>(0xE0 | (a_c32CodePoint >> 12)));
        a_rsOut.push_back(static_cast<char>(0x80 | ((a_c32CodePoint >> 6) & 0x3F)));
        a_rsOut.push_back(static_cast<char>(0x80 | (a_c32CodePoint & 0x3F)));
    }
    else
    {
        a_rsOut.push_back(static_cast<char>(0xF0 | (a_c32CodePoint >> 18)));
        a_rsOut.push_back(static_cast<char>(0x80 | ((a_c32CodePoint >> 12) & 0x3F)));
        a_rsOut.push_back(static_cast<char>(0x80 | ((a_c32CodePoint >> 6) & 0x3F)));
        a_rsOut.push_back(static_cast<char>(0x80 | (a_c32CodePoint & 0x3F)));
    }
}

void emit(const std::string& a_rsText)
{
    std::lock_guard<std::mutex> oGuard(sinkMutex());
    if (sink())
    {
        // The sink runs with the mutex held and must not call writeDebugOutput() or
        // setDebugOutputSink(), which would lock it again.
        sink()(a_rsText);
        return;
    }
    // One write per text keeps lines from different threads whole.
    const char* pcData = a_rsText.data();
    size_t uRemaining = a_rsText.size();
    // A partial write continues with the remaining bytes; a failed one abandons them.
    while (uRemaining > 0)
    {
        const ssize_t iWritten = ::write(STDERR_FILENO, pcData, uRemaining);
        if (iWritten <= 0)
            break;
        pcData += iWritten;
        uRemaining -= static_cast<size_t>(iWritten);
    }
}

} // namespace

std::string wideToUtf8(const wchar_t* a_pwcText)
{
    std::string sOut;
    if (a_pwcText == nullptr)
        return sOut;
    for (const wchar_t* pwc = a_pwcText; *pwc != L'\0'; ++pwc)
        appendUtf8(sOut, static_cast<char32_t>(*pwc));
    return sOut;
}

void writeDebugOutput(const char* a_pcText)
{
    if (a_pcText != nullptr)
        emit(std::string(a_pcText));
}

void writeDebugOutput(const wchar_t* a_pwcText)
{
    if (a_pwcText != nullptr)
        emit(wideToUtf8(a_pwcText));
}

void setDebugOutputSink(TDebugSink a_oSink)
{
    std::lock_guard<std::mutex> oGuard(sinkMutex());
    sink() = std::move(a_oSink);
}

} // namespace NPlatform
