#ifndef QFT_USB_DFU_CIC_CIC_REQUESTS_H
#define QFT_USB_DFU_CIC_CIC_REQUESTS_H

#include "firmware/header.h"
#include "usb/dfu/dfu_requests.h"

#include <cstdint>
#include <string>

namespace qx_usb
{
namespace dfu_cic
{
namespace requests
{

// Register transfers of the "ZOV_CIC" memory. They all use block number 2,
// which DfuSe maps onto the address pointer itself: the register is the
// selector last written into the address pointer, so the caller selects it
// before sending one of these. Multi-byte values are little-endian.
constexpr uint16_t CicBlockNumber = 2;

// Length of the session key buffer.
constexpr uint16_t CicSessionKeyLength = 10;

class CicSessionKeySetStatusReq : public qx_usb::dfu::requests::DownloadReq
{
public:
    CicSessionKeySetStatusReq();
    // The key goes out as its bytes without a terminator. A text longer
    // than the buffer is cut to the buffer's length.
    void setKey(const std::string& a_key);
};

class CicSessionKeyGetStatusReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicSessionKeyGetStatusReq();
    uint8_t getStatus() const;
};

class CicUnlockDownloadReq : public qx_usb::dfu::requests::DownloadReq
{
public:
    CicUnlockDownloadReq();
    // The header's 48-byte big-endian record; the header's serialize result
    // (1 when written).
    uint32_t setHeader(const NFirmware::CHeader& a_header);
};

class CicBootloaderGetStatusReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicBootloaderGetStatusReq();
    uint16_t getStatus() const;
};

class CicBootloaderProcessingGetStatusReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicBootloaderProcessingGetStatusReq();
    uint8_t getStatus() const;
};

class CicBootloaderGetFirmwareHeaderReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicBootloaderGetFirmwareHeaderReq();
    const uint8_t* getHeaderData() const;
};

class CicBootloaderGetDeviceAddressReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicBootloaderGetDeviceAddressReq();
    uint8_t getAddress() const;
};

class CicBootloaderSetDeviceAddressReq : public qx_usb::dfu::requests::DownloadReq
{
public:
    CicBootloaderSetDeviceAddressReq();
    void setAddress(uint8_t a_address);
};

class CicBootloaderGetUpgraderTypeReq : public qx_usb::dfu::requests::UploadReq
{
public:
    CicBootloaderGetUpgraderTypeReq();
    uint32_t getType() const;
};

class CicCommandReq : public qx_usb::dfu::requests::DownloadReq
{
public:
    CicCommandReq();
    void setCommand(uint8_t a_command);
};

} // namespace requests
} // namespace dfu_cic
} // namespace qx_usb

#endif
