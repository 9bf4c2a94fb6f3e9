/*
 * Supplies the defaults for a simulated device: transfers on data endpoints stall, requests that
 * can be refused are accepted with 0, and plain notifications do nothing. A derived device
 * overrides just what it cares about. Replug and unplug requests are handed to the test bed
 * through a weak link, which the handler shares with it under a mutex.
 */
#include "usbmock/device_handler.h"

#include "usbmock/bed_state.h"

namespace NUsbMock
{

CDeviceHandler::~CDeviceHandler() = default;

CTransferResult CDeviceHandler::dataTransfer(std::uint8_t, std::uint8_t*, std::uint32_t)
{
    return CTransferResult::stall();
}

int CDeviceHandler::onClaimInterface(std::uint8_t)
{
    return 0;
}

void CDeviceHandler::onReleaseInterface(std::uint8_t)
{
}

int CDeviceHandler::onSetInterface(std::uint8_t, std::uint8_t)
{
    return 0;
}

int CDeviceHandler::onSetConfiguration(std::uint8_t)
{
    return 0;
}

int CDeviceHandler::onReset()
{
    return 0;
}

void CDeviceHandler::onKernelDriverDetached(std::uint8_t)
{
}

void CDeviceHandler::onKernelDriverAttached(std::uint8_t)
{
}

int CDeviceHandler::onClearHalt(std::uint8_t)
{
    return 0;
}

void CDeviceHandler::onPlugged()
{
}

void CDeviceHandler::onTransferGivenUp()
{
}

bool CDeviceHandler::requestReplug(std::uint8_t a_ui8NewAddress, std::uint32_t a_ui32DelayMs,
                                   std::uint32_t a_ui32AbsentMs, std::vector<std::uint8_t> a_oNewDescriptors)
{
    std::shared_ptr<CBedState> poBed;
    int iDevice = -1;
    {
        // The bed and device index are read as a pair under the mutex, which is released before
        // schedule() runs, so no lock is held across that call. An expired or unset link gives
        // false.
        std::lock_guard<std::mutex> oLock(m_oLinkMutex);
        poBed = m_poBed.lock();
        iDevice = m_iDevice;
    }
    return poBed && poBed->schedule(iDevice, true, a_ui8NewAddress, a_ui32DelayMs, a_ui32AbsentMs,
                                    std::move(a_oNewDescriptors));
}

bool CDeviceHandler::requestUnplug(std::uint32_t a_ui32DelayMs)
{
    std::shared_ptr<CBedState> poBed;
    int iDevice = -1;
    {
        std::lock_guard<std::mutex> oLock(m_oLinkMutex);
        poBed = m_poBed.lock();
        iDevice = m_iDevice;
    }
    // With false for a return, address, absence and descriptors carry no information.
    return poBed && poBed->schedule(iDevice, false, 0, a_ui32DelayMs, 0, {});
}

} // namespace NUsbMock
