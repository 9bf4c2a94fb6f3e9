#ifndef QFT_TESTS_DFUSIM_TESTS_RAW_HOST_H
#define QFT_TESTS_DFUSIM_TESTS_RAW_HOST_H

// Raw requests to the simulated device, written out byte by byte so that
// the tests do not lean on the USB library they will later check.

#include "dfusim/sim_device.h"

#include <cstdint>
#include <vector>

namespace NDfuSimTest
{

// Start of the flash region of the default configuration.
constexpr std::uint32_t FLASH_START = 0x00030000;
// For the waits of the raw sequences where the test's clock need not move.
const auto NO_SLEEP = [](std::uint32_t) {};

struct CStatus
{
    std::uint8_t m_ui8Status = 0xFF;
    std::uint32_t m_ui32PollTimeoutMs = 0;
    std::uint8_t m_ui8State = 0xFF;
    std::uint8_t m_ui8String = 0xFF;
};

// A clock the test moves by hand; the simulator's sleeps move it too.
struct CManualClock
{
    std::uint64_t m_ui64Now = 1000;
    std::vector<std::uint32_t> m_oSleeps;

    void install(NDfuSim::CDfuSimConfig& a_roConfig)
    {
        a_roConfig.m_oClock = [this]() { return m_ui64Now; };
        a_roConfig.m_oSleep = [this](std::uint32_t a_ui32Ms) {
            m_oSleeps.push_back(a_ui32Ms);
            m_ui64Now += a_ui32Ms;
        };
    }
};

class CRawHost
{
public:
    explicit CRawHost(NDfuSim::CDfuSimDevice& a_roDevice) : m_roDevice(a_roDevice) {}

    int m_iAlternateSetting = 0;
    std::uint32_t m_ui32Connection = NDfuSim::ANY_CONNECTION;
    std::uint16_t m_ui16Interface = 0;

    int transfer(std::uint8_t a_ui8Type, std::uint8_t a_ui8Request, std::uint16_t a_ui16Value,
                 std::vector<std::uint8_t>& a_roData, std::uint16_t a_ui16Index)
    {
        NDfuSim::CControlSetup oSetup;
        oSetup.m_ui8RequestType = a_ui8Type;
        oSetup.m_ui8Request = a_ui8Request;
        oSetup.m_ui16Value = a_ui16Value;
        oSetup.m_ui16Index = a_ui16Index;
        oSetup.m_ui16Length = static_cast<std::uint16_t>(a_roData.size());
        NDfuSim::CSelection oSelection;
        oSelection.m_iAlternateSetting = m_iAlternateSetting;
        oSelection.m_ui32Connection = m_ui32Connection;
        const int iResult = m_roDevice.controlTransfer(oSetup, a_roData.empty() ? nullptr : a_roData.data(), oSelection);
        if ((a_ui8Type & 0x80) != 0)
        {
            a_roData.resize(iResult > 0 ? static_cast<std::size_t>(iResult) : 0);
        }
        return iResult;
    }
    int dfu(std::uint8_t a_ui8Request, std::uint16_t a_ui16Value, std::vector<std::uint8_t>& a_roData)
    {
        const bool bIn = a_ui8Request == NDfuSim::E_DFU_UPLOAD || a_ui8Request == NDfuSim::E_DFU_GETSTATUS ||
                         a_ui8Request == NDfuSim::E_DFU_GETSTATE;
        return transfer(bIn ? 0xA1 : 0x21, a_ui8Request, a_ui16Value, a_roData, m_ui16Interface);
    }

    int getStatus(CStatus* a_poStatus = nullptr, std::uint16_t a_ui16Length = 6)
    {
        std::vector<std::uint8_t> oData(a_ui16Length);
        const int iResult = dfu(NDfuSim::E_DFU_GETSTATUS, 0, oData);
        if (a_poStatus != nullptr && oData.size() == 6)
        {
            a_poStatus->m_ui8Status = oData[0];
            a_poStatus->m_ui32PollTimeoutMs = oData[1] | (oData[2] << 8) | (oData[3] << 16);
            a_poStatus->m_ui8State = oData[4];
            a_poStatus->m_ui8String = oData[5];
        }
        return iResult;
    }
    // The state a GETSTATUS reports, or -1 when it failed.
    int statusState()
    {
        CStatus oStatus;
        return getStatus(&oStatus) == 6 ? oStatus.m_ui8State : -1;
    }
    int getState()
    {
        std::vector<std::uint8_t> oData(1);
        return dfu(NDfuSim::E_DFU_GETSTATE, 0, oData) == 1 ? oData[0] : -1;
    }
    int abort()
    {
        std::vector<std::uint8_t> oNone;
        return dfu(NDfuSim::E_DFU_ABORT, 0, oNone);
    }
    int clearStatus()
    {
        std::vector<std::uint8_t> oNone;
        return dfu(NDfuSim::E_DFU_CLRSTATUS, 0, oNone);
    }
    int detach(std::uint16_t a_ui16TimeoutMs)
    {
        std::vector<std::uint8_t> oNone;
        return dfu(NDfuSim::E_DFU_DETACH, a_ui16TimeoutMs, oNone);
    }
    int dnload(std::uint16_t a_ui16Block, std::vector<std::uint8_t> a_oData)
    {
        return dfu(NDfuSim::E_DFU_DNLOAD, a_ui16Block, a_oData);
    }
    int upload(std::uint16_t a_ui16Block, std::uint16_t a_ui16Length, std::vector<std::uint8_t>* a_poData = nullptr)
    {
        std::vector<std::uint8_t> oData(a_ui16Length);
        const int iResult = dfu(NDfuSim::E_DFU_UPLOAD, a_ui16Block, oData);
        if (a_poData != nullptr)
        {
            *a_poData = oData;
        }
        return iResult;
    }

    static std::vector<std::uint8_t> addressCommand(std::uint8_t a_ui8Command, std::uint32_t a_ui32Address)
    {
        return {a_ui8Command, static_cast<std::uint8_t>(a_ui32Address), static_cast<std::uint8_t>(a_ui32Address >> 8),
                static_cast<std::uint8_t>(a_ui32Address >> 16), static_cast<std::uint8_t>(a_ui32Address >> 24)};
    }

    // A DNLOAD followed by GETSTATUS polls, each after the poll time-out the
    // device asked for (a_roSleep moves the clock), until the device is no
    // longer busy; returns the final state, -1 when a request failed.
    template <typename TSleep>
    int dnloadAndWait(std::uint16_t a_ui16Block, std::vector<std::uint8_t> a_oData, TSleep a_oSleep)
    {
        if (dnload(a_ui16Block, std::move(a_oData)) < 0)
        {
            return -1;
        }
        CStatus oStatus;
        for (int iPoll = 0; iPoll < 1000; ++iPoll)
        {
            if (getStatus(&oStatus) != 6)
            {
                return -1;
            }
            if (oStatus.m_ui8State != NDfuSim::E_STATE_DNBUSY && oStatus.m_ui8State != NDfuSim::E_STATE_MANIFEST)
            {
                return oStatus.m_ui8State;
            }
            a_oSleep(oStatus.m_ui32PollTimeoutMs);
        }
        return -1;
    }

    // The register sequences of the vendor's boot program: select the
    // register (DfuSe set address pointer, wait, abort to idle), then
    // write or read it with block 2.
    template <typename TSleep>
    bool selectRegister(std::uint8_t a_ui8Register, TSleep a_oSleep)
    {
        return dnloadAndWait(0, addressCommand(NDfuSim::DFUSE_CMD_SET_ADDRESS_POINTER, a_ui8Register), a_oSleep) ==
                   NDfuSim::E_STATE_DNLOAD_IDLE &&
               abort() == 0 && statusState() == NDfuSim::E_STATE_IDLE;
    }
    // The state after the write and its polls (then aborted to idle when
    // that state is dfuDNLOAD-IDLE).
    template <typename TSleep>
    int writeRegister(std::uint8_t a_ui8Register, std::vector<std::uint8_t> a_oValue, TSleep a_oSleep)
    {
        if (!selectRegister(a_ui8Register, a_oSleep))
        {
            return -1;
        }
        const int iState = dnloadAndWait(2, std::move(a_oValue), a_oSleep);
        if (iState == NDfuSim::E_STATE_DNLOAD_IDLE)
        {
            abort();
            statusState();
        }
        return iState;
    }
    // The bytes read, or nothing when a step failed; the device is idle again.
    template <typename TSleep>
    std::vector<std::uint8_t> readRegister(std::uint8_t a_ui8Register, std::uint16_t a_ui16Length, TSleep a_oSleep)
    {
        std::vector<std::uint8_t> oData;
        if (!selectRegister(a_ui8Register, a_oSleep) || upload(2, a_ui16Length, &oData) < 0)
        {
            return {};
        }
        if (statusState() == NDfuSim::E_STATE_UPLOAD_IDLE)
        {
            abort();
            statusState();
        }
        return oData;
    }

private:
    NDfuSim::CDfuSimDevice& m_roDevice;
};

} // namespace NDfuSimTest

#endif
