/*
 * Fills the buffers of the boot program's register downloads and decodes those of its uploads.
 * Each constructor fixes the transfer size and sets the shared block number. Setters must run
 * before a download is sent, and getters mean something only after the upload has filled the
 * buffer.
 */
#include "usb/dfu_cic/cic_requests.h"

#include <algorithm>
#include <cstring>

namespace qx_usb
{
namespace dfu_cic
{
namespace requests
{

CicSessionKeySetStatusReq::CicSessionKeySetStatusReq() : DownloadReq(CicSessionKeyLength)
{
    setBlockNumber(CicBlockNumber);
}

void CicSessionKeySetStatusReq::setKey(const std::string& a_key)
{
    // The smaller size bounds the copy: a 12-character text copies 10 bytes, an empty one none.
    const size_t length = std::min<size_t>(a_key.size(), CicSessionKeyLength);
    std::memcpy(data(), a_key.data(), length);
    // The length follows the bytes copied, so a 4-character key sets 4 and the unused tail of the
    // buffer does not count.
    wLength = static_cast<uint16_t>(length);
}

CicSessionKeyGetStatusReq::CicSessionKeyGetStatusReq() : UploadReq(1)
{
    setBlockNumber(CicBlockNumber);
}

uint8_t CicSessionKeyGetStatusReq::getStatus() const
{
    return data()[0];
}

CicUnlockDownloadReq::CicUnlockDownloadReq() : DownloadReq(48)
{
    setBlockNumber(CicBlockNumber);
}

uint32_t CicUnlockDownloadReq::setHeader(const NFirmware::CHeader& a_header)
{
    return a_header.serialize(data(), 48);
}

CicBootloaderGetStatusReq::CicBootloaderGetStatusReq() : UploadReq(2)
{
    setBlockNumber(CicBlockNumber);
}

uint16_t CicBootloaderGetStatusReq::getStatus() const
{
    const uint8_t* bytes = data();
    // Low byte first: 0x02 0x00 gives 2, FirmwareCorrupted.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

CicBootloaderProcessingGetStatusReq::CicBootloaderProcessingGetStatusReq() : UploadReq(1)
{
    setBlockNumber(CicBlockNumber);
}

uint8_t CicBootloaderProcessingGetStatusReq::getStatus() const
{
    return data()[0];
}

CicBootloaderGetFirmwareHeaderReq::CicBootloaderGetFirmwareHeaderReq() : UploadReq(48)
{
    setBlockNumber(CicBlockNumber);
}

const uint8_t* CicBootloaderGetFirmwareHeaderReq::getHeaderData() const
{
    // Hands out the request's buffer without a copy, so the request has to outlive the use of the
    // pointer.
    return data();
}

CicBootloaderGetDeviceAddressReq::CicBootloaderGetDeviceAddressReq() : UploadReq(1)
{
    setBlockNumber(CicBlockNumber);
}

uint8_t CicBootloaderGetDeviceAddressReq::getAddress() const
{
    return data()[0];
}

CicBootloaderSetDeviceAddressReq::CicBootloaderSetDeviceAddressReq() : DownloadReq(1)
{
    setBlockNumber(CicBlockNumber);
}

void CicBootloaderSetDeviceAddressReq::setAddress(uint8_t a_address)
{
    data()[0] = a_address;
}

CicBootloaderGetUpgraderTypeReq::CicBootloaderGetUpgraderTypeReq() : UploadReq(4)
{
    setBlockNumber(CicBlockNumber);
}

uint32_t CicBootloaderGetUpgraderTypeReq::getType() const
{
    const uint8_t* bytes = data();
    // Each byte is widened to unsigned before its shift, since a promoted int is signed and a top
    // byte of 0x80 or more would reach its sign bit. The bytes 01 02 00 00 give 0x00000201.
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

CicCommandReq::CicCommandReq() : DownloadReq(1)
{
    setBlockNumber(CicBlockNumber);
}

void CicCommandReq::setCommand(uint8_t a_command)
{
    data()[0] = a_command;
}

} // namespace requests
} // namespace dfu_cic
} // namespace qx_usb
