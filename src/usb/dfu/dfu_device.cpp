/*
 * Switches a USB boot device between its firmware and Cic alternate settings and works the
 * registers behind the Cic one. The device, configuration and units have to be set first, since
 * the visitors filled by setFirmwareUnit and setCicUnit supply the DFU view that carries the
 * requests. An operation such as openSession enters through enterCicUnit, which sets the
 * configuration, claims the unit and activates its setting; claimedUnit remembers this, so a
 * repeated selection causes no traffic. Status replies land in the shared status member, which
 * later steps read to decide what the device can accept next.
 */
#include "usb/dfu/dfu_device.h"

#include "usb/dfu/dfu_requests.h"
#include "usb/dfu/dfu_state.h"
#include "usb/dfu/usb_interface_unit_dfu_if.h"
#include "usb/dfu_cic/bootloader_status.h"
#include "usb/dfu_cic/cic_requests.h"
#include "usb/dfu_cic/cic_selector.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/usb_error.h"

#include <string>

namespace qx_usb
{
namespace dfu
{

using qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf;
using qx_usb::dfu_cic::BootloaderStatus;
using qx_usb::dfu_cic::CicSelector;
using qx_usb::interfaces::UsbConfigurationIf;
using qx_usb::interfaces::UsbDeviceIf;
using qx_usb::interfaces::UsbInterfaceUnitIf;

namespace
{

constexpr int8_t NoUnit = -1;
constexpr int8_t FirmwareUnit = 0;
constexpr int8_t CicUnit = 1;
// String descriptor that carries the device-address stamp while the
// firmware runs.
constexpr uint8_t DeviceAddressStringIndex = 20;

// Register selectors travel in the place of a memory address, so selectAddress takes them as plain
// 32-bit values.
uint32_t selector(CicSelector a_selector)
{
    return static_cast<uint32_t>(a_selector);
}

} // namespace

DfuDevice::DfuDevice()
    : claimedUnit(NoUnit), configurationSet(false), bootloaderStatus(static_cast<uint16_t>(BootloaderStatus::Unknown)),
      bootloaderStatusRead(false), processingStatus(-1)
{
}

void DfuDevice::setUsbDevice(const QSharedPointer<UsbDeviceIf>& a_device)
{
    device = a_device;
}

void DfuDevice::setUsbConfiguration(const QSharedPointer<UsbConfigurationIf>& a_configuration)
{
    configuration = a_configuration;
}

// The fresh visitor drops the pointer recorded for an earlier unit, which would otherwise remain
// when the new unit is null or has no DFU face.
int DfuDevice::setFirmwareUnit(const QSharedPointer<UsbInterfaceUnitIf>& a_unit)
{
    firmwareUnit = a_unit;
    firmwareVisitor = interfaces::VisitorInterfaceDfu();
    return firmwareUnit.isNull() ? 1 : firmwareUnit->accept(firmwareVisitor);
}

// The unit is stored even when it has no DFU face, so hasCicInterface and enterCicUnit look at the
// visitor and not at cicUnit.
int DfuDevice::setCicUnit(const QSharedPointer<UsbInterfaceUnitIf>& a_unit)
{
    cicUnit = a_unit;
    cicVisitor = interfaces::VisitorInterfaceDfu();
    return cicUnit.isNull() ? 1 : cicUnit->accept(cicVisitor);
}

bool DfuDevice::hasCicInterface() const
{
    return cicVisitor.unit != nullptr;
}

// The first success is remembered in configurationSet, so later selections skip the request until
// close() or a busy retry clears the flag.
int DfuDevice::setConfigurationOnce()
{
    if (configurationSet)
    {
        return 0;
    }
    if (configuration.isNull())
    {
        return -1;
    }
    int result = configuration->setConfiguration();
    if (result == UsbErrorBusy)
    {
        // Someone holds the interface: give our own claims back and try
        // once more.
        claimedUnit = NoUnit;
        configurationSet = false;
        if (!cicUnit.isNull())
        {
            cicUnit->release();
        }
        if (!firmwareUnit.isNull())
        {
            firmwareUnit->release();
        }
        result = configuration->setConfiguration();
    }
    // A second busy answer is accepted too: selectUnit then goes on to claim(), and that result
    // decides whether the unit can be used.
    if (result == 0 || result == UsbErrorBusy)
    {
        configurationSet = true;
        return 0;
    }
    return result;
}

// The order matters: libusb wants an interface claimed before its alternate setting is changed,
// and the claim comes after the configuration is set. claimedUnit is written only after all three
// steps succeeded, so it never names a unit whose selection stopped halfway.
int DfuDevice::selectUnit(const QSharedPointer<UsbInterfaceUnitIf>& a_unit, int8_t a_which)
{
    if (a_unit.isNull())
    {
        return -1;
    }
    int result = setConfigurationOnce();
    if (result == 0)
    {
        result = a_unit->claim();
    }
    if (result == 0)
    {
        result = a_unit->setAltSetting();
    }
    if (result == 0)
    {
        claimedUnit = a_which;
    }
    return result;
}

int DfuDevice::selectCicInterface()
{
    if (claimedUnit == CicUnit)
    {
        return 0;
    }
    return selectUnit(cicUnit, CicUnit);
}

int DfuDevice::selectFirmwareInterface()
{
    if (claimedUnit == FirmwareUnit)
    {
        return 0;
    }
    return claimFirmwareInterface();
}

// Skips the claimedUnit check of selectFirmwareInterface, so the claim and the alternate setting
// are requested again even when the firmware unit already counts as active.
int DfuDevice::claimFirmwareInterface()
{
    return selectUnit(firmwareUnit, FirmwareUnit);
}

// a_cic is filled in even when the selection then fails, so callers have to test the result and
// not the pointer.
int DfuDevice::enterCicUnit(UsbInterfaceUnitDfuIf*& a_cic)
{
    a_cic = cicVisitor.unit;
    if (a_cic == nullptr)
    {
        return -1;
    }
    return selectCicInterface();
}

// Asks for the session state first and sends the key only when that state is 0. Afterwards the
// state is read again, because a key that was sent is not yet a key that was accepted.
int DfuDevice::openSession()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    // The result is not checked here; the register selection that follows decides whether to go
    // on.
    cic->getStatus(&status);
    if (cic->selectAddress(selector(CicSelector::SessionKey), &status) != 0)
    {
        return -1;
    }
    const int sessionStatus = cic->getSessionKeyStatus(status);
    if (sessionStatus < 0)
    {
        return -1;
    }
    // A positive state means the session is open already, so the key is not sent a second time.
    if (sessionStatus != 0)
    {
        return 0;
    }

    qx_usb::dfu_cic::requests::CicSessionKeySetStatusReq request;
    // setKey copies at most the request's 10 bytes.
    request.setKey(qx_usb::dfu_cic::sessionKey());
    if (cicUnit->execute(request) < 0)
    {
        return -1;
    }
    // Each reply overwrites status, so abortToIdle works on the second one. If the first request
    // fails, the second is not sent.
    if (cic->getStatus(&status) < 0 || cic->getStatus(&status) < 0)
    {
        return -1;
    }
    cic->abortToIdle(status);
    return cic->getSessionKeyStatus(status) > 0 ? 0 : -1;
}

int DfuDevice::getUpgraderType()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    return cic->getUpgraderType(status);
}

int DfuDevice::getDeviceAddress()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    // The register has to be selected before it is read. Only a negative result stops here, while
    // openSession accepts nothing but 0.
    const int result = cic->selectAddress(selector(CicSelector::DeviceAddress), &status);
    if (result < 0)
    {
        return result;
    }
    return cic->getDeviceAddress(status);
}

int DfuDevice::setDeviceAddress(uint8_t a_address)
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    return cic->setDeviceAddress(a_address, status);
}

int DfuDevice::readDeviceAddressDescriptor()
{
    if (device.isNull())
    {
        return -1;
    }
    const int selected = selectCicInterface();
    if (selected != 0)
    {
        return selected;
    }
    const std::string text = device->getStringDescriptor(device->languageId, DeviceAddressStringIndex);
    if (text.size() != 1)
    {
        return 0;
    }
    // USB bus addresses end at 127, so a stamp made by writeDeviceAddressDescriptor fits the
    // signed type and cannot look like a negative error code.
    return static_cast<int8_t>(text[0]);
}

int DfuDevice::writeDeviceAddressDescriptor()
{
    if (device.isNull())
    {
        return -1;
    }
    // The address is stored as one raw character, not as digits: address 12 becomes the single
    // byte 0x0C. The reader treats any other length as no stamp.
    const std::string text(1, static_cast<char>(device->getBusAddress()));
    return device->setStringDescriptor(device->languageId, DeviceAddressStringIndex, text);
}

int DfuDevice::readFirmwareHeader()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    // DFU lets an upload begin from dfuIDLE, so a device left in another state is aborted first.
    cic->abortUnlessState(status, dfuIDLE);
    // The outcome is kept aside so that the status requests and the abort below follow a failed
    // read as well.
    bool headerRead = false;
    if (cic->selectAddress(selector(CicSelector::FirmwareHeader), nullptr) == 0)
    {
        headerRead = cic->readFirmwareHeader(status, firmwareHeader) == 0;
    }
    int result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    // An upload can leave the device in dfuUPLOAD_IDLE, where DFU accepts no download; the abort
    // takes it back to dfuIDLE.
    if (status.bState == dfuUPLOAD_IDLE)
    {
        cic->abort();
    }
    result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    // A reply shorter than the full status counts as a failure, even when the header itself
    // arrived.
    if (result != requests::GetStatusReq::ReplyLength)
    {
        return -1;
    }
    return headerRead ? 0 : -1;
}

int DfuDevice::unlockDownload(const NFirmware::CHeader& a_fileHeader)
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    cic->getStatus(&status);
    int result = cic->selectAddress(selector(CicSelector::UnlockDownload), &status);
    if (result < 0)
    {
        return result;
    }
    // DFU accepts a download request only in these two states; in any other the device would stall
    // it and fall into dfuERROR.
    if (status.bState != dfuIDLE && status.bState != dfuDNLOAD_IDLE)
    {
        return -1;
    }
    qx_usb::dfu_cic::requests::CicUnlockDownloadReq request;
    // A header that cannot be written whole is not sent at all.
    if (request.setHeader(a_fileHeader) != 1)
    {
        return -1;
    }
    result = cicUnit->execute(request);
    if (result < 0)
    {
        return result;
    }
    result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    cic->abortToIdle(status);
    result = cic->getStatus(&status);
    if (result < 0)
    {
        return result;
    }
    // After a full reply result holds 6, so a device that did not return to dfuIDLE makes this
    // return 6. Callers have to test for non-zero, not just for negative.
    return status.bState == dfuIDLE ? 0 : result;
}

// Needs a Cic unit that is present and already active: the pointer is used untested, and both
// callers see to this beforehand.
int DfuDevice::refreshStatusRegisters()
{
    UsbInterfaceUnitDfuIf* cic = cicVisitor.unit;
    // Lowered first, so that a failed selection cannot leave the flag of an earlier refresh
    // standing.
    bootloaderStatusRead = false;
    if (cic->selectAddress(selector(CicSelector::BootloaderStatus), &status) != 0)
    {
        bootloaderStatus = static_cast<uint16_t>(BootloaderStatus::OtherError);
        return -1;
    }
    const int value = cic->getBootloaderStatus(status);
    // A failed read does not end the refresh: -1 is cached as 0xFFFF with the flag false, and the
    // processing status is still read. The return value then speaks for the processing status
    // alone, so callers also need isBootloaderStatusRead.
    bootloaderStatus = static_cast<uint16_t>(value & 0xFFFF);
    bootloaderStatusRead = value >= 0;
    if (cic->selectAddress(selector(CicSelector::ProcessingStatus), &status) != 0)
    {
        return -1;
    }
    const int processing = cic->getProcessingStatus(status);
    processingStatus = processing < 0 ? -1 : processing;
    return processing < 0 ? -1 : 0;
}

int DfuDevice::readBootloaderStatus()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    return refreshStatusRegisters();
}

uint16_t DfuDevice::getBootloaderStatus() const
{
    return bootloaderStatus;
}

bool DfuDevice::isBootloaderStatusRead() const
{
    return bootloaderStatusRead;
}

int32_t DfuDevice::getProcessingStatus() const
{
    return processingStatus;
}

int DfuDevice::resetToFirmware()
{
    UsbInterfaceUnitDfuIf* cic = cicVisitor.unit;
    if (cic == nullptr)
    {
        return -1;
    }
    UsbInterfaceUnitDfuIf* firmware = firmwareVisitor.unit;
    // This goes by the last cached reply and sends no request of its own. Without a firmware unit
    // the clearing is skipped and the command still goes out.
    if (status.bState == dfuERROR && firmware != nullptr)
    {
        // Clear the error on the firmware side; a failed step only skips
        // the rest of the clearing.
        if (selectFirmwareInterface() >= 0 && firmware->clearStatus() == 0 && selectFirmwareInterface() >= 0)
        {
            firmware->getStatus(&status);
        }
    }
    // The command register lives behind the Cic alternate setting, which
    // has to be the active one before the command goes out.
    const int selected = selectCicInterface();
    if (selected != 0)
    {
        return selected;
    }
    const int result = cic->cicCommand(status);
    if (selectCicInterface() != 0)
    {
        return result;
    }
    // The result of the refresh is dropped, so the caller gets the outcome of the command itself.
    refreshStatusRegisters();
    return result;
}

int DfuDevice::getCicStatus()
{
    UsbInterfaceUnitDfuIf* cic = nullptr;
    const int entered = enterCicUnit(cic);
    if (entered != 0)
    {
        return entered;
    }
    // The reply length is passed on as it is, so success is 6 here, whereas getFirmwareStatus
    // turns it into 0.
    return cic->getStatus(&status);
}

int DfuDevice::lastCicRequestResult() const
{
    return cicUnit.isNull() ? 0 : cicUnit->lastResult();
}

int DfuDevice::close()
{
    // Both marks are cleared before the releases, so even after a failed release the next
    // selection configures and claims anew. Units and visitors are kept, which lets the object be
    // used again.
    claimedUnit = NoUnit;
    configurationSet = false;
    const int cicResult = cicUnit.isNull() ? 0 : cicUnit->release();
    const int firmwareResult = firmwareUnit.isNull() ? 0 : firmwareUnit->release();
    // Two error codes OR-ed together would make a third that means neither.
    return cicResult != 0 ? cicResult : firmwareResult;
}

} // namespace dfu
} // namespace qx_usb
