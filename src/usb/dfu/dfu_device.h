#ifndef QFT_USB_DFU_DFU_DEVICE_H
#define QFT_USB_DFU_DFU_DEVICE_H

#include "firmware/header.h"
#include "usb/dfu/dfu_status.h"
#include "usb/dfu/usb_interface_dfu_if.h"
#include "usb/dfu/visitor_interface_dfu.h"
#include "usb/interfaces/usb_configuration_if.h"
#include "usb/interfaces/usb_device_if.h"
#include "usb/interfaces/usb_interface_unit_if.h"

#include <QSharedPointer>

#include <cstdint>

namespace qx_usb
{
namespace dfu
{

class ProgressCallBackIf;

// One engine-control device that offers the vendor's USB boot program: one
// DFU interface with two alternate settings, the firmware unit (memory
// "ZOV_FIRMWARE", erased and downloaded with DFU and DfuSe requests) and the
// Cic unit (memory "ZOV_CIC", the boot program's small vendor registers).
//
// Results are int: 0 success, negative libusb codes or -1 for failures,
// and a few positive counts or values where a function says so. Callers
// read status and firmwareHeader after an operation. The object has no
// lock: one thread uses it at a time. Copies share the device and units.
class DfuDevice
{
public:
    DfuDevice();

    // Set-up (findDfuDevices).
    void setUsbDevice(const QSharedPointer<qx_usb::interfaces::UsbDeviceIf>& a_device);
    void setUsbConfiguration(const QSharedPointer<qx_usb::interfaces::UsbConfigurationIf>& a_configuration);
    // 0 when the unit has a DFU face (recorded), 1 when not.
    int setFirmwareUnit(const QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf>& a_unit);
    int setCicUnit(const QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf>& a_unit);
    bool hasCicInterface() const;

    // Unit selection: the two units are alternate settings of one
    // interface, so only one of them is active at a time.
    int setConfigurationOnce();
    int selectCicInterface();
    int selectFirmwareInterface();
    int claimFirmwareInterface();

    // Cic side.
    // 0 when the session is open (the device is then dfuIDLE), -1 when the
    // key was refused or a step failed, or the selection's error.
    int openSession();
    // The upgrader type register (a four-letter magic), or negative.
    int getUpgraderType();
    // The device-address register, 0..255, or negative.
    int getDeviceAddress();
    int setDeviceAddress(uint8_t a_address);
    // The device address stamped into string descriptor 20: the code of
    // its single character, 0 when it does not hold exactly one.
    int readDeviceAddressDescriptor();
    // Stamps the present bus address into string descriptor 20; the bytes
    // sent, or negative.
    int writeDeviceAddressDescriptor();
    // Fills firmwareHeader from the firmware header register: 0, or
    // negative when the header was not read (firmwareHeader unchanged).
    int readFirmwareHeader();
    // Writes the file's header to the unlock register: 0 when the boot
    // program accepted it; non-zero (possibly the positive 6) otherwise.
    int unlockDownload(const NFirmware::CHeader& a_fileHeader);
    // Refreshes bootloaderStatus and processingStatus: 0 or -1.
    int readBootloaderStatus();
    uint16_t getBootloaderStatus() const;
    // Whether the latest refresh read register 4 itself. A register that
    // could not be selected leaves OtherError, which the boot program may
    // also report: only this tells the two apart.
    bool isBootloaderStatusRead() const;
    int32_t getProcessingStatus() const;
    // Command 1 (start the firmware), then the cached statuses are
    // refreshed; the result of the command.
    int resetToFirmware();
    // Status through the Cic unit: 6, or negative.
    int getCicStatus();
    // The result of the latest request sent through the Cic unit (the
    // register operations fold their errors into -1; this keeps the USB
    // stack's code); 0 before the first or without a Cic unit.
    int lastCicRequestResult() const;
    // Gives both units back, Cic unit first: 0, or the first failing
    // release's result (the other unit is released all the same).
    int close();

    // Firmware side.
    // 1 firmware running (DFU run-time), 2 boot program (DFU mode), 0 when
    // the firmware unit has no DFU face. No traffic.
    uint8_t getInterfaceProtocol() const;
    // 0 when the 6 status bytes came back, else the request's result or
    // the selection's error.
    int getFirmwareStatus();
    // 0 when there was no dfuERROR or it cleared to dfuIDLE, -1 when not,
    // or a negative step result.
    int clearErrorState();
    // Mass erase, reporting progress (a_progress may not be null): 0 when
    // it ended in dfuDNLOAD_IDLE within about 10 s, -1 otherwise, or the
    // selection's error.
    int erase(ProgressCallBackIf* a_progress);
    // 0 or -1.
    int setDownloadAddress(uint32_t a_address);
    // Data block a_blockIndex (counted from 0) as DfuSe block number
    // a_blockIndex + 2; a_length 0 ends the download. The byte count of the
    // last status reply when the requests went through (the device's state
    // in status tells the outcome), negative otherwise. Indexes above 65533
    // have no block number and are refused with -1.
    int downloadBlock(const uint8_t* a_data, uint16_t a_length, uint16_t a_blockIndex);
    // wTransferSize of the firmware interface's functional descriptor; 0
    // when the interface has no DFU face.
    uint16_t getTransferSize();
    // DFU_DETACH with the descriptor's detach time-out: 0 when sent (also
    // when the device stalled it), -1 without a DFU face, or negative.
    int detach();

    // The largest data block index downloadBlock accepts.
    static constexpr uint16_t MaxBlockIndex = 65533;
    // The longest poll time-out a device may name: it is waited for in full
    // (the device is never asked before), one above it makes the device
    // count as faulty.
    static constexpr uint32_t MaxPollTimeoutMs = 60000;

    QSharedPointer<qx_usb::interfaces::UsbDeviceIf> device;
    QSharedPointer<qx_usb::interfaces::UsbConfigurationIf> configuration;
    // -1 none, 0 firmware unit, 1 Cic unit.
    int8_t claimedUnit;
    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> firmwareUnit;
    QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf> cicUnit;
    qx_usb::dfu::interfaces::VisitorInterfaceDfu cicVisitor;
    qx_usb::dfu::interfaces::VisitorInterfaceDfu firmwareVisitor;
    // The latest status reply through either unit.
    DfuStatus status;
    bool configurationSet;
    // Cached bootloader status register (dfu_cic::BootloaderStatus values).
    uint16_t bootloaderStatus;
    // The latest refresh read register 4.
    bool bootloaderStatusRead;
    // Cached processing status register, -1 while not read.
    int32_t processingStatus;
    // The header the boot program reported.
    NFirmware::CHeader firmwareHeader;

private:
    int selectUnit(const QSharedPointer<qx_usb::interfaces::UsbInterfaceUnitIf>& a_unit, int8_t a_which);
    // Points a_cic at the Cic unit and makes it the active one: 0, -1
    // without a Cic unit, or the selection's error.
    int enterCicUnit(qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf*& a_cic);
    // The DFU face of the interface that holds the firmware unit, or none.
    qx_usb::dfu::interfaces::UsbInterfaceDfuIf* firmwareInterfaceFace();
    // Reads both status registers into the cache; 0, or -1 when a
    // register could not be selected.
    int refreshStatusRegisters();
    // Before block 0: selects the firmware unit and clears a dfuERROR left
    // by an earlier download. Negative when the block must not go out.
    int prepareFirstBlock();
    // Before any later block: polls the status, within the block limit,
    // until the device is back in dfuDNLOAD_IDLE, each time after the whole
    // poll time-out the device named. 0; -1 for a time-out above
    // MaxPollTimeoutMs; or the failing status request's result.
    int waitForDownloadIdle(qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf& a_firmware);
};

} // namespace dfu
} // namespace qx_usb

#endif
