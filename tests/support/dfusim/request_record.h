#ifndef QFT_TESTS_DFUSIM_REQUEST_RECORD_H
#define QFT_TESTS_DFUSIM_REQUEST_RECORD_H

#include "dfusim/sim_config.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NDfuSim
{

// One control transfer as the simulated device received it.
struct CRequestRecord
{
    std::uint64_t m_ui64TimeMs = 0;
    std::uint32_t m_ui32Connection = 0; // which enumeration of the device
    std::uint8_t m_ui8BusAddress = 0;
    EMode m_eMode = E_MODE_BOOT;
    std::uint8_t m_ui8AlternateSetting = 0;

    std::uint8_t m_ui8RequestType = 0;
    std::uint8_t m_ui8Request = 0;
    std::uint16_t m_ui16Value = 0;
    std::uint16_t m_ui16Index = 0;
    std::uint16_t m_ui16Length = 0;
    std::vector<std::uint8_t> m_oOut; // data stage of a host-to-device request
    std::vector<std::uint8_t> m_oIn;  // bytes the device returned

    int m_iResult = 0;
    // A request left unanswered (LIBUSB_ERROR_TIMEOUT): when the host gave
    // up on it, on the device's clock (0: not yet, or it never did).
    std::uint64_t m_ui64GivenUpMs = 0;
    std::uint8_t m_ui8StateBefore = 0;
    std::uint8_t m_ui8StateAfter = 0;
    bool m_bFault = false; // an injected fault hit it

    // Short text for sequence assertions, e.g. "GETSTATUS",
    // "DNLOAD 0 SETADDRESS 0x00030000", "DNLOAD 0 ERASE mass",
    // "DNLOAD 2 [1024]", "UPLOAD 2 [48]", "DETACH 1000", "ABORT",
    // "GET_DESCRIPTOR 0x0314 0x0407", "SET_DESCRIPTOR 0x0314 0x0407 [4]".
    std::string describe() const;
};

} // namespace NDfuSim

#endif
