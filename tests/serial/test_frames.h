#ifndef QFT_TESTS_SERIAL_TEST_FRAMES_H
#define QFT_TESTS_SERIAL_TEST_FRAMES_H

#include "recording_driver.h"

#include "serialsim/link_frame.h"

#include <initializer_list>

namespace NSerialTest
{

// A data frame with the given header byte; the payload bytes not named
// are zero.
inline TFrame dataFrame(quint8 a_ui8Header, std::initializer_list<quint8> a_oPayload)
{
    quint8 aui8Payload[12] = {};
    quint32 ui32 = 0;
    for (quint8 ui8Byte : a_oPayload)
        aui8Payload[ui32++] = ui8Byte;
    return NSerialSim::makeFrame(a_ui8Header, aui8Payload);
}

} // namespace NSerialTest

#endif
