#ifndef QFT_TESTS_USB_LIBUSB_MOCK_DEVICE_H
#define QFT_TESTS_USB_LIBUSB_MOCK_DEVICE_H

// A simulated USB device behind the umockdev test bed that records what the
// real libusb sent it, and the description of the vendor's DFU device.

#include "usbmock/descriptors.h"
#include "usbmock/device_handler.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace libusbmock
{

const uint16_t VendorId = 0xF055;

// Vendor requests of the recording device.
// IN: wValue bytes (at most wLength) counting up from 0.
const uint8_t RequestCount = 0x10;
const uint8_t RequestStall = 0x11;
// OUT: accepted and recorded.
const uint8_t RequestStore = 0x12;
// Never answered: libusb gives up on it at its time-out.
const uint8_t RequestHang = 0x13;

struct RecordedTransfer
{
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wValue;
    uint16_t wIndex;
    uint16_t wLength;
    std::vector<uint8_t> data; // host-to-device data stage
};

class RecordingDevice : public NUsbMock::CDeviceHandler
{
public:
    explicit RecordingDevice(const NUsbMock::CDeviceDescription& a_description);

    // Set up before the device is plugged in.
    void setString(uint8_t a_index, const std::u16string& a_text, uint16_t a_languageId);
    void setLanguageIds(const std::vector<uint16_t>& a_languageIds);
    // Answers string descriptor a_index in every language with these bytes.
    void setRawString(uint8_t a_index, std::vector<uint8_t> a_bytes);

    const std::vector<uint8_t>& descriptors() const
    {
        return m_descriptors;
    }

    std::vector<RecordedTransfer> transfers() const;
    // The string descriptor requests: (index, language id).
    std::vector<std::pair<uint8_t, uint16_t>> stringRequests() const;
    void clearTransfers();

    NUsbMock::CTransferResult controlTransfer(const NUsbMock::CSetupPacket& a_setup, uint8_t* a_data) override;
    int onClaimInterface(uint8_t a_interface) override;
    void onReleaseInterface(uint8_t a_interface) override;
    int onSetInterface(uint8_t a_interface, uint8_t a_alternateSetting) override;
    int onSetConfiguration(uint8_t a_configuration) override;
    int onReset() override;
    void onKernelDriverDetached(uint8_t a_interface) override;
    void onKernelDriverAttached(uint8_t a_interface) override;

    // errno values the next claims and alternate-setting changes fail with.
    std::atomic<int> claimError{0};
    std::atomic<int> setInterfaceError{0};

    std::atomic<int> claims{0};
    std::atomic<int> releases{0};
    std::atomic<int> resets{0};
    std::atomic<int> detaches{0};
    std::atomic<int> attaches{0};
    // interface * 256 + alternate setting of the last change, -1 before.
    std::atomic<int> lastSetInterface{-1};
    std::atomic<int> lastConfiguration{-1};

private:
    std::vector<uint8_t> m_descriptors;
    NUsbMock::CDescriptorTable m_table;
    std::map<uint8_t, std::vector<uint8_t>> m_rawStrings;
    mutable std::mutex m_mutex;
    std::vector<RecordedTransfer> m_transfers;
};

// The vendor's device with the two DFU memories: interface 0 a
// communication interface, interface 1 the DFU interface with the
// alternate settings "ZOV_FIRMWARE" (string 4) and "ZOV_CIC" (string 5)
// and a functional descriptor behind the last one.
NUsbMock::CDeviceDescription dfuDeviceDescription(uint16_t a_productId, uint8_t a_protocol = 0x02,
                                                  uint16_t a_transferSize = 2048);

} // namespace libusbmock

#endif
