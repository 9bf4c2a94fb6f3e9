/*
 * Reads and writes descriptors over the control endpoint, with string and language-id handling on
 * top. The public calls end in descriptorTransfer, which checks the arguments and builds wValue.
 * For strings wIndex carries the language id. Replies are read into a fixed buffer and parsed only
 * as far as both bLength and the received count allow.
 */
#include "usb/libusb/string_descriptors.h"

#include "usb/usb_error.h"

#include <vector>

namespace qx_usb
{
namespace libusb
{

namespace
{

const unsigned TimeoutMs = 1000;
const uint16_t ReplyBufferLength = 100;

int descriptorTransfer(libusb_device_handle* a_handle, uint8_t a_requestType, uint8_t a_request,
                       uint16_t a_descriptorType, uint8_t a_index, uint8_t* a_data, uint16_t a_length,
                       uint16_t a_wIndex)
{
    if (a_handle == nullptr || (a_data == nullptr && a_length != 0))
    {
        return UsbErrorInvalidParam;
    }
    // Type in the high byte, index in the low one: string descriptor (type 3) number 2 gives
    // 0x0302.
    const uint16_t value = static_cast<uint16_t>((a_descriptorType << 8) | a_index);
    return libusb_control_transfer(a_handle, a_requestType, a_request, value, a_wIndex, a_data, a_length, TimeoutMs);
}

} // namespace

int getDescriptor(libusb_device_handle* a_handle, uint16_t a_descriptorType, uint8_t a_index, uint8_t* a_data,
                  uint16_t a_length, uint16_t a_wIndex)
{
    // The standard type and the device recipient are both zero bits in the request type, so the
    // direction alone makes up the whole value.
    return descriptorTransfer(a_handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR, a_descriptorType, a_index,
                              a_data, a_length, a_wIndex);
}

int setDescriptor(libusb_device_handle* a_handle, uint16_t a_descriptorType, uint8_t a_index, uint8_t* a_data,
                  uint16_t a_length, uint16_t a_wIndex)
{
    return descriptorTransfer(a_handle, LIBUSB_ENDPOINT_OUT, LIBUSB_REQUEST_SET_DESCRIPTOR, a_descriptorType, a_index,
                              a_data, a_length, a_wIndex);
}

std::string getStringDescriptorAscii(libusb_device_handle* a_handle, uint8_t a_index, uint16_t a_languageId)
{
    std::string text;
    if (a_languageId == 0 || a_index == 0)
    {
        return text;
    }
    uint8_t buffer[ReplyBufferLength] = {};
    const int received = getDescriptor(a_handle, LIBUSB_DT_STRING, a_index, buffer, sizeof(buffer), a_languageId);
    // A bLength of 2 is a header without text. Failed and empty transfers also end here, so the
    // caller cannot tell them from an empty string.
    if (received <= 0 || buffer[0] <= 2)
    {
        return text;
    }
    const unsigned length = buffer[0];
    const unsigned available = static_cast<unsigned>(received) < sizeof(buffer) ? static_cast<unsigned>(received)
                                                                                : sizeof(buffer);
    // Each unit begun before bLength counts, but only bytes that arrived
    // are read.
    for (unsigned offset = 2; offset < length && offset < available; offset += 2)
    {
        text.push_back(static_cast<char>(buffer[offset]));
    }
    return text;
}

int setStringDescriptor(libusb_device_handle* a_handle, uint8_t a_index, uint16_t a_languageId,
                        const std::string& a_text)
{
    if (a_languageId == 0)
    {
        return -1;
    }
    std::vector<uint8_t> buffer;
    buffer.reserve(2 * a_text.size() + 2);
    // Two bytes for each character and two for the header: a text of 2 characters gives 6.
    buffer.push_back(static_cast<uint8_t>(2 * a_text.size() + 2));
    buffer.push_back(0x02);
    // The receiving boot program expects the zero byte first.
    for (const char character : a_text)
    {
        buffer.push_back(0x00);
        buffer.push_back(static_cast<uint8_t>(character));
    }
    return setDescriptor(a_handle, LIBUSB_DT_STRING, a_index, buffer.data(), static_cast<uint16_t>(buffer.size()),
                         a_languageId);
}

int getLanguageIds(libusb_device_handle* a_handle, uint8_t a_descriptorType,
                   qx_usb::descriptors::StringDescriptorZero& a_languageIds)
{
    uint8_t buffer[ReplyBufferLength] = {};
    const int received = getDescriptor(a_handle, a_descriptorType, 0, buffer, sizeof(buffer), 0);
    if (received <= 0 || buffer[0] < 3)
    {
        // The transfer's result is returned even when no id was added, so a positive value alone
        // does not mean that a_languageIds has entries.
        return received;
    }
    const unsigned length = buffer[0];
    const unsigned available = static_cast<unsigned>(received) < sizeof(buffer) ? static_cast<unsigned>(received)
                                                                                : sizeof(buffer);
    // An id needs both of its bytes, hence offset + 1: with 5 bytes received, offset 4 is left out
    // even if bLength is 6.
    for (unsigned offset = 2; offset < length && offset + 1 < available; offset += 2)
    {
        // Low byte first: the bytes 0x09 0x04 give 0x0409.
        a_languageIds.values.insert(static_cast<uint16_t>(buffer[offset] | (buffer[offset + 1] << 8)));
    }
    return received;
}

} // namespace libusb
} // namespace qx_usb
