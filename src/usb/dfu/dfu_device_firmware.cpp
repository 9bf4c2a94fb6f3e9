// The operations of DfuDevice on the firmware unit: status, error clearing,
// detach, mass erase, download address and blocks.

#include "usb/dfu/dfu_device.h"

#include "platform/clock.h"
#include "usb/dfu/dfu_requests.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/progress_callback.h"
#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/dfu/usb_interface_unit_dfu_if.h"
#include "usb/interfaces/current_interface.h"
#include "utilities/os_wrapper.h"

namespace qx_usb
{
namespace dfu
{

using qx_usb::dfu::interfaces::UsbInterfaceDfuIf;
using qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf;

namespace
{

// Limits of the waits that follow the device's poll time-out.
constexpr uint64_t EraseLimitSeconds = 10;
constexpr uint64_t BlockLimitSeconds = 5;
constexpr uint32_t EraseStepMs = 10;
// DfuSe data blocks start at block number 2 (0 is the command block).
constexpr uint16_t FirstDataBlockNumber = 2;

// The limits count in whole seconds of a clock that never goes back, so a
// change of the wall clock can neither stretch nor cut them.
uint64_t nowSeconds()
{
    return NPlatform::tickMs() / 1000;
}

bool isDownloadBusy(uint8_t a_state)
{
    return a_state == dfuDNLOAD_SYNC || a_state == dfuDNBUSY;
}

} // namespace

uint8_t DfuDevice::getInterfaceProtocol() const
{
    const UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    return firmware == nullptr ? 0 : firmware->descriptor.bInterfaceProtocol;
}

int DfuDevice::getFirmwareStatus()
{
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    if (firmware == nullptr)
    {
        return -1;
    }
    const int selected = selectFirmwareInterface();
    if (selected != 0)
    {
        return selected;
    }
    const int result = firmware->getStatus(&status);
    return result == requests::GetStatusReq::ReplyLength ? 0 : result;
}

int DfuDevice::clearErrorState()
{
    if (status.bState != dfuERROR)
    {
        return 0;
    }
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    if (firmware == nullptr)
    {
        return -1;
    }
    int result = 0;
    if ((result = selectFirmwareInterface()) < 0)
    {
        return result;
    }
    result = firmware->clearStatus();
    if (result != 0)
    {
        return result;
    }
    if ((result = selectFirmwareInterface()) < 0)
    {
        return result;
    }
    result = firmware->getStatus(&status);
    if (result == requests::GetStatusReq::ReplyLength || result == 0)
    {
        return status.bState == dfuIDLE ? 0 : -1;
    }
    return result;
}

int DfuDevice::erase(ProgressCallBackIf* a_progress)
{
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    if (firmware == nullptr || a_progress == nullptr)
    {
        return -1;
    }
    int result = 0;
    if ((result = selectFirmwareInterface()) < 0)
    {
        return result;
    }
    if (firmware->abortUnlessState(status, dfuDNLOAD_IDLE) != 0)
    {
        return -1;
    }
    qx_usb::dfu::requests::EraseReq request;
    request.setMassErase();
    // A command that never reached the device erased nothing.
    if (firmwareUnit->execute(request) < 0)
    {
        return -1;
    }

    const uint64_t start = nowSeconds();
    const auto limitReached = [start]() { return nowSeconds() - start >= EraseLimitSeconds; };
    a_progress->onProgress(0);
    getFirmwareStatus();
    getFirmwareStatus();
    a_progress->onProgress(1);
    for (int step = 2; isDownloadBusy(status.bState) && !limitReached(); ++step)
    {
        a_progress->onProgress(step);
        // The device names its own poll time-out; the erase limit bounds
        // it, so a device asking for hours cannot hold the tool.
        for (uint32_t waited = 0; waited < status.bwPollTimeout && !limitReached(); waited += EraseStepMs)
        {
            NUtilities::sleep(EraseStepMs);
            a_progress->onProgress(step + 1);
        }
        if (selectFirmwareInterface() == 0)
        {
            firmware->getStatus(&status);
        }
    }
    if (status.bState == dfuDNLOAD_IDLE)
    {
        return 0;
    }
    firmware->abortToIdle(status);
    return -1;
}

int DfuDevice::setDownloadAddress(uint32_t a_address)
{
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    if (firmware == nullptr)
    {
        return -1;
    }
    if (selectFirmwareInterface() != 0)
    {
        return -1;
    }
    return firmware->selectAddress(a_address, &status) == 0 ? 0 : -1;
}

int DfuDevice::downloadBlock(const uint8_t* a_data, uint16_t a_length, uint16_t a_blockIndex)
{
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    // Beyond MaxBlockIndex the block number would wrap onto the DfuSe
    // command block.
    if (firmware == nullptr || a_blockIndex > MaxBlockIndex)
    {
        return -1;
    }
    const uint16_t blockNumber = static_cast<uint16_t>(a_blockIndex + FirstDataBlockNumber);
    const int result = a_blockIndex == 0 ? prepareFirstBlock() : waitForDownloadIdle(*firmware);
    if (result < 0)
    {
        return result;
    }
    return firmware->download(status, a_data, a_length, blockNumber);
}

int DfuDevice::prepareFirstBlock()
{
    const int result = selectFirmwareInterface();
    if (result < 0)
    {
        return result;
    }
    // A positive result of the clearing steps is no reason to hold the
    // block back: its own status reply tells the outcome.
    return clearErrorState();
}

int DfuDevice::waitForDownloadIdle(UsbInterfaceUnitDfuIf& a_firmware)
{
    const uint64_t start = nowSeconds();
    while (status.bState != dfuDNLOAD_IDLE && nowSeconds() < start + BlockLimitSeconds)
    {
        // A device asked before the time it named may stall the request and
        // fall into dfuERROR, so the whole time is waited; hours are not a
        // time-out but a fault.
        if (status.bwPollTimeout > MaxPollTimeoutMs)
        {
            return -1;
        }
        NUtilities::sleep(status.bwPollTimeout);
        const int result = a_firmware.getStatus(&status);
        if (result < 0)
        {
            return result;
        }
    }
    return 0;
}

UsbInterfaceDfuIf* DfuDevice::firmwareInterfaceFace()
{
    if (configuration.isNull() || firmwareUnit.isNull())
    {
        return nullptr;
    }
    const uint8_t number = firmwareUnit->descriptor.bInterfaceNumber;
    for (const QSharedPointer<qx_usb::interfaces::UsbInterfaceIf>& interface : configuration->interfaces)
    {
        if (interface.isNull() || interface->units.empty() || interface->units.front().isNull() ||
            interface->units.front()->descriptor.bInterfaceNumber != number)
        {
            continue;
        }
        return qx_usb::interfaces::getDfuInterface(*interface);
    }
    return nullptr;
}

uint16_t DfuDevice::getTransferSize()
{
    const UsbInterfaceDfuIf* face = firmwareInterfaceFace();
    return face == nullptr ? 0 : face->functionalDescriptor.wTransferSize;
}

int DfuDevice::detach()
{
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    if (firmware == nullptr)
    {
        return -1;
    }
    int result = 0;
    if ((result = selectFirmwareInterface()) < 0)
    {
        return result;
    }
    const UsbInterfaceDfuIf* face = firmwareInterfaceFace();
    if (face == nullptr)
    {
        return -1;
    }
    return firmware->detach(face->functionalDescriptor.wDetachTimeOut);
}

} // namespace dfu
} // namespace qx_usb
