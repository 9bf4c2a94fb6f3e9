#include "serial/serial_message.h"

#include <gtest/gtest.h>

// Alone in its binary: nothing has taken a number before.
TEST(SequenceCounter, StartsAtOneAndWrapsAfterFifteen)
{
    for (quint8 ui8Expected = 1; ui8Expected <= 15; ++ui8Expected)
        EXPECT_EQ(NSerialStack::takeSequenceNumber(), ui8Expected);
    EXPECT_EQ(NSerialStack::takeSequenceNumber(), 0);
    EXPECT_EQ(NSerialStack::takeSequenceNumber(), 1);
}
