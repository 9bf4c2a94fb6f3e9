#ifndef QFT_TESTS_DFUSIM_FAULT_H
#define QFT_TESTS_DFUSIM_FAULT_H

#include <cstdint>

namespace NDfuSim
{

enum EFaultAction
{
    // The request is not acted on: a stall (LIBUSB_ERROR_PIPE), the device
    // state stays as it was.
    E_FAULT_STALL,
    E_FAULT_NO_DEVICE, // LIBUSB_ERROR_NO_DEVICE, once
    E_FAULT_TIMEOUT,   // LIBUSB_ERROR_TIMEOUT
    E_FAULT_IO,        // LIBUSB_ERROR_IO
    // Handled as usual, but a device-to-host reply is cut to m_ui16Length.
    E_FAULT_SHORT_REPLY,
    // Instead of handling the request the device falls into dfuERROR with
    // m_ui8Status; a GETSTATUS is answered with that state, anything else
    // stalls.
    E_FAULT_DFU_ERROR,
    // A DNLOAD is accepted, but the operation it starts ends in dfuERROR
    // with m_ui8Status once its poll time-out has passed.
    E_FAULT_FAIL_OPERATION,
    // The operation a DNLOAD starts reports m_ui32PollTimeoutMs and stays
    // busy for m_ui32BusyMs.
    E_FAULT_POLL_TIMEOUT,
    // The device is gone from this request on (until plugIn).
    E_FAULT_UNPLUG,
    // Handled as usual; a boot program that holds back its restart after
    // the start command (CDfuSimConfig::m_bStartLeavesOnCue) begins it now.
    E_FAULT_LEAVE,
    // A stall, until m_ui32BusyMs after the fault's first hit: the first
    // request it hits from then on is left unanswered (LIBUSB_ERROR_TIMEOUT),
    // and so is every DFU class request after it on this connection. A
    // device that refuses something for a moment and then hangs.
    E_FAULT_HANG
};

// One injected fault: which requests it hits and what it does to them.
// Match fields of -1 match anything.
struct CFault
{
    int m_iRequestType = -1;      // bmRequestType
    int m_iRequest = -1;          // bRequest
    int m_iValue = -1;            // wValue
    int m_iAlternateSetting = -1;
    // A register transfer (UPLOAD/DNLOAD block 2 or more on the Cic
    // memory) to this register, or a DfuSe command with this first byte
    // (DNLOAD block 0; -1 for none).
    int m_iRegister = -1;
    int m_iCommand = -1;
    // Armed only once the boot program has taken the start command on the
    // present connection (a boot program that stayed and went wrong).
    bool m_bAfterStartCommand = false;
    // Armed only on a connection that the restart after a start command
    // brought up (a boot program just back).
    bool m_bBackFromStart = false;
    std::uint32_t m_ui32Skip = 0;  // matching requests let through first
    std::uint32_t m_ui32Count = 1; // how many it hits; 0: all that follow

    EFaultAction m_eAction = E_FAULT_STALL;
    std::uint16_t m_ui16Length = 0;
    std::uint8_t m_ui8Status = 0x0E; // errUNKNOWN
    std::uint32_t m_ui32PollTimeoutMs = 0;
    std::uint32_t m_ui32BusyMs = 0; // also the stalls before an E_FAULT_HANG

    // Builders for the usual cases.
    static CFault on(int a_iRequest, EFaultAction a_eAction)
    {
        CFault oFault;
        oFault.m_iRequest = a_iRequest;
        oFault.m_eAction = a_eAction;
        return oFault;
    }
    static CFault onRegister(int a_iRegister, EFaultAction a_eAction)
    {
        CFault oFault;
        oFault.m_iRegister = a_iRegister;
        oFault.m_eAction = a_eAction;
        return oFault;
    }
    static CFault onCommand(int a_iCommand, EFaultAction a_eAction)
    {
        CFault oFault;
        oFault.m_iCommand = a_iCommand;
        oFault.m_eAction = a_eAction;
        return oFault;
    }
    CFault& afterStartCommand()
    {
        m_bAfterStartCommand = true;
        return *this;
    }
    CFault& backFromStart()
    {
        m_bBackFromStart = true;
        return *this;
    }
    CFault& alternateSetting(int a_iAlternateSetting)
    {
        m_iAlternateSetting = a_iAlternateSetting;
        return *this;
    }
    CFault& skip(std::uint32_t a_ui32Count)
    {
        m_ui32Skip = a_ui32Count;
        return *this;
    }
    CFault& times(std::uint32_t a_ui32Count)
    {
        m_ui32Count = a_ui32Count;
        return *this;
    }
    CFault& always()
    {
        m_ui32Count = 0;
        return *this;
    }
    CFault& status(std::uint8_t a_ui8Status)
    {
        m_ui8Status = a_ui8Status;
        return *this;
    }
    CFault& length(std::uint16_t a_ui16Length)
    {
        m_ui16Length = a_ui16Length;
        return *this;
    }
    CFault& pollTimeout(std::uint32_t a_ui32PollTimeoutMs, std::uint32_t a_ui32BusyMs)
    {
        m_ui32PollTimeoutMs = a_ui32PollTimeoutMs;
        m_ui32BusyMs = a_ui32BusyMs;
        return *this;
    }
};

} // namespace NDfuSim

#endif
