/*
 * Passes the test bed's USB callbacks on to the simulator and turns its results into transfer
 * results or errno values. The simulator's restart notes travel the other way and become unplug
 * and replug requests. Both directions share the present node's connection and the queue of plugs
 * due, guarded by one mutex: a restart queues its new connection, and the plug that follows takes
 * it out.
 */
#include "dfusim/usbmock_adapter/sim_mock_handler.h"

#include <libusb.h>

#include <algorithm>
#include <cerrno>

namespace NDfuSim
{

CDfuSimMockHandler::CDfuSimMockHandler(CDfuSimDevice& a_roDevice, std::uint32_t a_ui32MinAbsentMs)
    : m_roDevice(a_roDevice)
{
    // The minimum only raises the configured time: with 100, an absent time of 30 becomes 100 and
    // one of 250 stays.
    m_roDevice.configure([a_ui32MinAbsentMs](CDfuSimConfig& a_roConfig) {
        a_roConfig.m_ui32AbsentMs = std::max(a_roConfig.m_ui32AbsentMs, a_ui32MinAbsentMs);
        // A negative value is left as it is; the cast to unsigned below would turn it into a huge
        // delay.
        if (a_roConfig.m_iStartAbsentMs >= 0)
        {
            a_roConfig.m_iStartAbsentMs =
                static_cast<int>(std::max(static_cast<std::uint32_t>(a_roConfig.m_iStartAbsentMs), a_ui32MinAbsentMs));
        }
    });
    m_roDevice.setReenumerationHandler([this](const CReenumeration& a_roNote) { onReenumeration(a_roNote); });
}

CDfuSimMockHandler::~CDfuSimMockHandler()
{
    // The callback holds this handler's pointer, so it has to go before the handler does.
    m_roDevice.setReenumerationHandler(nullptr);
}

NUsbMock::CMockDeviceSettings CDfuSimMockHandler::settings(std::uint8_t a_ui8Bus) const
{
    NUsbMock::CMockDeviceSettings oSettings;
    oSettings.m_ui8Bus = a_ui8Bus;
    oSettings.m_ui8Address = m_roDevice.busAddress();
    oSettings.m_eSpeed = NUsbMock::E_SPEED_FULL;
    oSettings.m_oDescriptors = m_roDevice.descriptors();
    return oSettings;
}

NUsbMock::CTransferResult CDfuSimMockHandler::controlTransfer(const NUsbMock::CSetupPacket& a_roSetup,
                                                              std::uint8_t* a_pui8Data)
{
    CControlSetup oSetup;
    oSetup.m_ui8RequestType = a_roSetup.m_ui8RequestType;
    oSetup.m_ui8Request = a_roSetup.m_ui8Request;
    oSetup.m_ui16Value = a_roSetup.m_ui16Value;
    oSetup.m_ui16Index = a_roSetup.m_ui16Index;
    oSetup.m_ui16Length = a_roSetup.m_ui16Length;
    const int iResult = m_roDevice.controlTransfer(oSetup, a_pui8Data, nodeSelection());
    if (iResult >= 0)
    {
        // Zero or more is the number of bytes moved, so an empty transfer counts as success too.
        return NUsbMock::CTransferResult::ok(static_cast<std::uint32_t>(iResult));
    }
    switch (iResult)
    {
    case LIBUSB_ERROR_PIPE:
        return NUsbMock::CTransferResult::stall();
    case LIBUSB_ERROR_NO_DEVICE:
        return NUsbMock::CTransferResult::noDevice();
    case LIBUSB_ERROR_TIMEOUT:
        return NUsbMock::CTransferResult::timeout();
    default:
        return NUsbMock::CTransferResult::ioError();
    }
}

int CDfuSimMockHandler::onSetInterface(std::uint8_t a_ui8Interface, std::uint8_t a_ui8AlternateSetting)
{
    return m_roDevice.selectAlternateSetting(a_ui8Interface, a_ui8AlternateSetting) ? 0 : EINVAL;
}

int CDfuSimMockHandler::onSetConfiguration(std::uint8_t a_ui8Configuration)
{
    CControlSetup oSetup;
    oSetup.m_ui8Request = E_STD_SET_CONFIGURATION;
    oSetup.m_ui16Value = a_ui8Configuration;
    const int iResult = m_roDevice.controlTransfer(oSetup, nullptr, nodeSelection());
    // A vanished device keeps its own error, ENODEV; other failures become EINVAL.
    return iResult == LIBUSB_ERROR_NO_DEVICE ? ENODEV : (iResult < 0 ? EINVAL : 0);
}

int CDfuSimMockHandler::onReset()
{
    // libusb reports ENODEV from the reset as "not found": the device has
    // to be looked for again, as after a real re-enumeration.
    const int iResult = m_roDevice.usbReset(nodeConnection());
    if (iResult == 0)
    {
        return 0;
    }
    return iResult == LIBUSB_ERROR_NOT_FOUND || iResult == LIBUSB_ERROR_NO_DEVICE ? ENODEV : EIO;
}

void CDfuSimMockHandler::onPlugged()
{
    std::lock_guard<std::mutex> oLock(m_oMutex);
    if (m_oPlugsDue.empty())
    {
        // A plug the test makes itself: the node serves whatever it plugs
        // the simulator in as, before or after.
        m_ui32NodeConnection = ANY_CONNECTION;
        return;
    }
    // Plugs arrive in the order of their restarts: with connections 2 and 3 queued, the first plug
    // serves 2 and the next 3.
    m_ui32NodeConnection = m_oPlugsDue.front();
    m_oPlugsDue.pop_front();
}

void CDfuSimMockHandler::onTransferGivenUp()
{
    m_roDevice.noteGivenUp();
}

std::uint32_t CDfuSimMockHandler::nodeConnection() const
{
    // The lock ends with this read, so the callers enter the simulator without holding the mutex,
    // which is not recursive and which onReenumeration takes as well.
    std::lock_guard<std::mutex> oLock(m_oMutex);
    return m_ui32NodeConnection;
}

CSelection CDfuSimMockHandler::nodeSelection() const
{
    CSelection oSelection;
    oSelection.m_ui32Connection = nodeConnection();
    return oSelection;
}

void CDfuSimMockHandler::onReenumeration(const CReenumeration& a_roNote)
{
    // The present node belongs to the connection that ends; a plug is
    // noted before the bed can make it.
    {
        std::lock_guard<std::mutex> oLock(m_oMutex);
        // While a plug is still due, the present node belongs to an earlier connection and must
        // keep it. If 1 restarts as 2 and then as 3 before any plug, the node stays at 1 and the
        // queue holds 2, 3.
        if (m_oPlugsDue.empty())
        {
            m_ui32NodeConnection = a_roNote.m_ui32OldConnection;
        }
        if (a_roNote.m_bComesBack)
        {
            m_oPlugsDue.push_back(a_roNote.m_ui32NewConnection);
        }
    }
    // The node goes once the host has let go of the listing too; until
    // then it serves the old connection, which answers "no device".
    const std::uint32_t ui32UnplugDelayMs = a_roNote.m_ui32DisconnectDelayMs + a_roNote.m_ui32ListedAfterMs;
    if (!a_roNote.m_bComesBack)
    {
        requestUnplug(ui32UnplugDelayMs);
        return;
    }
    // The descriptors are those of the mode the device comes back in. Delays of 20 and 30 ms add
    // up to an unplug after 50 ms, and the absent time is passed separately.
    requestReplug(a_roNote.m_ui8NewAddress, ui32UnplugDelayMs, a_roNote.m_ui32AbsentMs,
                  m_roDevice.descriptors(a_roNote.m_eNewMode));
}

} // namespace NDfuSim
