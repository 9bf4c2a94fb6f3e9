/*
 * Routes debug text through a collecting sink and expects a wide and a narrow write to arrive in
 * order as one UTF-8 string.
 */
#include "platform/debug_output.h"

#include <gtest/gtest.h>

TEST(DebugOutput, WideTextReachesTheSinkAsUtf8)
{
    std::string sSeen;
    NPlatform::setDebugOutputSink([&](const std::string& a_rsText) { sSeen += a_rsText; });
    NPlatform::writeDebugOutput(L"Gr\u00fc\u00dfe \u20ac \U0001F600\n");
    NPlatform::writeDebugOutput("plain");
    // The sink holds sSeen by reference, so it is taken out before the string dies.
    NPlatform::setDebugOutputSink(NPlatform::TDebugSink());
    // The literal is split after \x9f because the e behind it would be read as a further hex
    // digit.
    EXPECT_EQ(sSeen, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80\nplain");
}
