/*
 * Answers the control transfers and interface events that libusb sends to a simulated device and
 * logs each transfer for tests to read back. A request is logged first, then offered in turn to
 * the raw string overrides, the descriptor table and a few vendor requests; whatever none of them
 * takes is stalled. The log, the table and the raw strings share one mutex, while the event
 * counters and injected errors are atomics outside it. A free function builds the description of a
 * DFU device with two alternate settings, from which such a device can be constructed.
 */
#include "libusb_mock_device.h"

#include <algorithm>
#include <cerrno>

namespace libusbmock
{

using NUsbMock::CSetupPacket;
using NUsbMock::CTransferResult;

// The table is built from the finished descriptor bytes. This relies on m_descriptors being
// declared before m_table, because members are initialised in declaration order.
RecordingDevice::RecordingDevice(const NUsbMock::CDeviceDescription& a_description)
    : m_descriptors(NUsbMock::buildDescriptors(a_description)), m_table(m_descriptors)
{
}

void RecordingDevice::setString(uint8_t a_index, const std::u16string& a_text, uint16_t a_languageId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table.setString(a_index, a_text, a_languageId);
}

void RecordingDevice::setLanguageIds(const std::vector<uint16_t>& a_languageIds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_table.setLanguageIds(a_languageIds);
}

// An entry here wins over the table's string of the same index. An empty vector still counts as an
// entry and gives a zero-length answer.
void RecordingDevice::setRawString(uint8_t a_index, std::vector<uint8_t> a_bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rawStrings[a_index] = std::move(a_bytes);
}

// Returns a copy made under the lock, so a caller can walk it while further transfers are being
// logged.
std::vector<RecordedTransfer> RecordingDevice::transfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transfers;
}

// Works on the snapshot from transfers(), which takes the lock itself. Locking m_mutex here as
// well would deadlock, since it is not recursive.
std::vector<std::pair<uint8_t, uint16_t>> RecordingDevice::stringRequests() const
{
    std::vector<std::pair<uint8_t, uint16_t>> requests;
    for (const RecordedTransfer& transfer : transfers())
    {
        // A standard GET_DESCRIPTOR for a string: wValue 0x0302 has type 3 in its high byte and
        // string index 2 in its low byte.
        if (transfer.bmRequestType == 0x80 && transfer.bRequest == 6 && (transfer.wValue >> 8) == 3)
        {
            requests.emplace_back(static_cast<uint8_t>(transfer.wValue & 0xFF), transfer.wIndex);
        }
    }
    return requests;
}

void RecordingDevice::clearTransfers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transfers.clear();
}

CTransferResult RecordingDevice::controlTransfer(const CSetupPacket& a_setup, uint8_t* a_data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    RecordedTransfer record{a_setup.m_ui8RequestType, a_setup.m_ui8Request, a_setup.m_ui16Value,
                            a_setup.m_ui16Index, a_setup.m_ui16Length, {}};
    // Only an OUT request has its payload in a_data. For an IN request the buffer is still to be
    // filled with the answer.
    if (!a_setup.isDeviceToHost())
    {
        record.data.assign(a_data, a_data + a_setup.m_ui16Length);
    }
    // Logged before any answer is chosen, so stalled and timed-out requests appear in the log too.
    m_transfers.push_back(record);

    const uint8_t type = static_cast<uint8_t>(a_setup.m_ui16Value >> 8);
    const uint8_t index = static_cast<uint8_t>(a_setup.m_ui16Value & 0xFF);
    if (a_setup.m_ui8RequestType == 0x80 && a_setup.m_ui8Request == 6 && type == 3 && m_rawStrings.count(index))
    {
        const std::vector<uint8_t>& bytes = m_rawStrings[index];
        // Never more than the host asked for: of a 4-byte string, a request for 2 bytes gets 2 and
        // a request for 255 gets 4.
        const size_t length = std::min<size_t>(bytes.size(), a_setup.m_ui16Length);
        std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length), a_data);
        return CTransferResult::ok(static_cast<uint32_t>(length));
    }
    CTransferResult result;
    if (m_table.answer(a_setup, a_data, result))
    {
        return result;
    }
    // A standard SET_DESCRIPTOR is acknowledged in full, but its bytes go only into the log; the
    // table is not changed here.
    if (a_setup.m_ui8RequestType == 0x00 && a_setup.m_ui8Request == 7)
    {
        return CTransferResult::ok(a_setup.m_ui16Length);
    }
    if (a_setup.type() == 0x40)
    {
        switch (a_setup.m_ui8Request)
        {
        case RequestCount: {
            // wValue 300 with wLength 64 gives 64 bytes, and wValue 10 with wLength 64 gives a
            // short answer of 10. Past 256 bytes the pattern starts again at 0.
            const uint16_t count = std::min(a_setup.m_ui16Value, a_setup.m_ui16Length);
            for (uint16_t i = 0; i < count; ++i)
            {
                a_data[i] = static_cast<uint8_t>(i);
            }
            return CTransferResult::ok(count);
        }
        case RequestStore:
            return CTransferResult::ok(a_setup.m_ui16Length);
        case RequestHang:
            return CTransferResult::timeout();
        // RequestStall has no case of its own; it leaves the switch here and reaches the stall
        // below like an unknown request.
        default:
            break;
        }
    }
    return CTransferResult::stall();
}

// Counts attempts, including those refused with claimError.
int RecordingDevice::onClaimInterface(uint8_t)
{
    ++claims;
    return claimError.load();
}

void RecordingDevice::onReleaseInterface(uint8_t)
{
    ++releases;
}

// A refused change leaves lastSetInterface as it was. Interface 1 with alternate setting 1 is
// stored as 257.
int RecordingDevice::onSetInterface(uint8_t a_interface, uint8_t a_alternateSetting)
{
    const int error = setInterfaceError.load();
    if (error == 0)
    {
        lastSetInterface = a_interface * 256 + a_alternateSetting;
    }
    return error;
}

int RecordingDevice::onSetConfiguration(uint8_t a_configuration)
{
    lastConfiguration = a_configuration;
    return 0;
}

int RecordingDevice::onReset()
{
    ++resets;
    return 0;
}

void RecordingDevice::onKernelDriverDetached(uint8_t)
{
    ++detaches;
}

void RecordingDevice::onKernelDriverAttached(uint8_t)
{
    ++attaches;
}

// Assigns string indexes only: 1 to 3 for the device, 4 and 5 for the DFU settings, 6 for the
// configuration. The texts must be given to the device separately with setString.
NUsbMock::CDeviceDescription dfuDeviceDescription(uint16_t a_productId, uint8_t a_protocol, uint16_t a_transferSize)
{
    NUsbMock::CDeviceDescription device;
    device.m_ui16VendorId = VendorId;
    device.m_ui16ProductId = a_productId;
    device.m_ui8ManufacturerIndex = 1;
    device.m_ui8ProductIndex = 2;
    device.m_ui8SerialNumberIndex = 3;

    NUsbMock::CConfigurationDescription configuration;
    configuration.m_ui8Value = 1;
    configuration.m_ui8StringIndex = 6;
    NUsbMock::CInterfaceDescription communication;
    communication.m_ui8Number = 0;
    communication.m_ui8Class = 0x02;
    communication.m_ui8SubClass = 0x02;
    communication.m_oEndpoints.push_back(NUsbMock::CEndpointDescription{0x83, 0x03, 16, 10, {}});
    configuration.m_oInterfaces.push_back(communication);
    // Both alternate settings are separate entries that share interface number 1.
    for (uint8_t alternate = 0; alternate < 2; ++alternate)
    {
        NUsbMock::CInterfaceDescription dfu;
        dfu.m_ui8Number = 1;
        dfu.m_ui8AlternateSetting = alternate;
        dfu.m_ui8Class = 0xFE;
        dfu.m_ui8SubClass = 0x01;
        dfu.m_ui8Protocol = a_protocol;
        dfu.m_ui8StringIndex = static_cast<uint8_t>(4 + alternate);
        // The DFU back end reads the functional descriptor from the interface's last setting, so
        // it must hang on alternate 1.
        if (alternate == 1)
        {
            dfu.m_oExtra = NUsbMock::buildDfuFunctionalDescriptor(0x0B, 255, a_transferSize);
        }
        configuration.m_oInterfaces.push_back(dfu);
    }
    device.m_oConfigurations.push_back(configuration);
    return device;
}

} // namespace libusbmock
