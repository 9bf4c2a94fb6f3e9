#ifndef QFT_USB_LIBUSB_STRING_DESCRIPTORS_H
#define QFT_USB_LIBUSB_STRING_DESCRIPTORS_H

#include "usb/descriptors/string_descriptor.h"

#include <libusb.h>

#include <cstdint>
#include <string>

namespace qx_usb
{
namespace libusb
{

// Standard GET_DESCRIPTOR and SET_DESCRIPTOR to the device; libusb's result.
int getDescriptor(libusb_device_handle* a_handle, uint16_t a_descriptorType, uint8_t a_index, uint8_t* a_data,
                  uint16_t a_length, uint16_t a_wIndex);
int setDescriptor(libusb_device_handle* a_handle, uint16_t a_descriptorType, uint8_t a_index, uint8_t* a_data,
                  uint16_t a_length, uint16_t a_wIndex);

// The low byte of each UTF-16 unit of string descriptor a_index, at most
// 49 characters. Empty for language id 0 and for index 0 (which names the
// language-id list, not a text), both without a request, and when the
// descriptor cannot be read.
std::string getStringDescriptorAscii(libusb_device_handle* a_handle, uint8_t a_index, uint16_t a_languageId);

// Writes a_text as string descriptor a_index with SET_DESCRIPTOR, each
// character sent as the bytes 0x00 and the character. -1 without a request
// for language id 0; otherwise libusb's result.
int setStringDescriptor(libusb_device_handle* a_handle, uint8_t a_index, uint16_t a_languageId,
                        const std::string& a_text);

// Adds the language ids of descriptor a_descriptorType index 0 to
// a_languageIds (which is not emptied first); libusb's result of the
// transfer.
int getLanguageIds(libusb_device_handle* a_handle, uint8_t a_descriptorType,
                   qx_usb::descriptors::StringDescriptorZero& a_languageIds);

} // namespace libusb
} // namespace qx_usb

#endif
