/*
 * Puts a fake DFU device on a fake bus and gives tests the means to script its replies and read
 * back what was sent to it. The constructor adds the device, scans the bus and fills the device
 * list; a test then installs a handler through script or answerWith before it drives the
 * DfuDevice. The fake records the transfers, and takeTransfers turns those since its last call
 * into short text lines. A global test environment also redirects the user's settings to a
 * temporary directory.
 */
#include "dfu_fixture.h"

#include "usb/dfu/dfu_requests.h"

#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace dfutest
{

namespace
{

// The tests' settings live in a directory of their own, never in the
// user's.
class SettingsSandbox : public ::testing::Environment
{
public:
    // GoogleTest runs this before the first test. QSettings::setPath affects only objects created
    // afterwards, so no settings object may be built earlier, for example in a static initializer.
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_directory.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_directory.path());
    }

private:
    // Removes the directory with its contents when the environment is destroyed.
    QTemporaryDir m_directory;
};

::testing::Environment* const settingsSandbox = ::testing::AddGlobalTestEnvironment(new SettingsSandbox);

} // namespace

using namespace qx_usb::dfu::requests;

// Builds the six-byte GETSTATUS reply: status, a 24-bit poll timeout with the low byte first,
// state and string index. A timeout of 0x012345 goes out as 45 23 01; bits above the 24th are
// dropped.
usbfake::ScriptedReply statusReply(uint8_t a_state, uint32_t a_pollTimeout, uint8_t a_status)
{
    return {0,
            {a_status, static_cast<uint8_t>(a_pollTimeout & 0xFF), static_cast<uint8_t>((a_pollTimeout >> 8) & 0xFF),
             static_cast<uint8_t>((a_pollTimeout >> 16) & 0xFF), a_state, 0}};
}

usbfake::ScriptedReply accepted()
{
    return {0, {}};
}

usbfake::ScriptedReply bytes(std::vector<uint8_t> a_data)
{
    return {0, std::move(a_data)};
}

usbfake::ScriptedReply failure(int a_error)
{
    return {a_error, {}};
}

std::string describe(const usbfake::ControlTransfer& a_transfer, bool a_withAltSetting)
{
    std::string text = a_withAltSetting ? std::to_string(a_transfer.alternateSetting) + " " : std::string();
    switch (a_transfer.bRequest)
    {
    case DFU_GETSTATUS:
        return text + "GETSTATUS";
    case DFU_CLRSTATUS:
        return text + "CLRSTATUS";
    case DFU_ABORT:
        return text + "ABORT";
    case DFU_GETSTATE:
        return text + "GETSTATE";
    case DFU_DETACH:
        return text + "DETACH " + std::to_string(a_transfer.wValue);
    case DFU_UPLOAD:
        return text + "UPLOAD " + std::to_string(a_transfer.wValue) + " " + std::to_string(a_transfer.wLength);
    case DFU_DNLOAD:
    {
        text += "DNLOAD " + std::to_string(a_transfer.wValue);
        // Sixteen bytes are still written out, while 17 become "len=17". An empty download shows
        // only its block number.
        if (a_transfer.out.size() > 16)
        {
            return text + " len=" + std::to_string(a_transfer.out.size());
        }
        for (const uint8_t byte : a_transfer.out)
        {
            // Room for a blank, two hex digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof(hex), " %02X", byte);
            text += hex;
        }
        return text;
    }
    // Unknown requests are shown by number, so an unexpected one still appears in a comparison.
    default:
        return text + "request " + std::to_string(a_transfer.bRequest);
    }
}

std::vector<std::string> describeAll(const std::vector<usbfake::ControlTransfer>& a_transfers, bool a_withAltSetting,
                                     size_t a_from)
{
    std::vector<std::string> lines;
    for (size_t index = a_from; index < a_transfers.size(); ++index)
    {
        lines.push_back(describe(a_transfers[index], a_withAltSetting));
    }
    return lines;
}

DfuDeviceFixture::DfuDeviceFixture(const usbfake::DfuDeviceLayout& a_layout)
{
    // The device has to be on the bus before the scan.
    fake = bus->addDevice(usbfake::dfuDevice(a_layout));
    filter.scan(new usbfake::FakeHost(fabSet.get(), bus), 0x0407);
    qx_usb::dfu::findDfuDevices(filter, devices);
}

void DfuDeviceFixture::script(std::deque<usbfake::ScriptedReply> a_replies)
{
    answerWith(usbfake::scriptedReplies(std::move(a_replies)));
}

void DfuDeviceFixture::answerWith(usbfake::ControlHandler a_handler)
{
    // The handler is stored in the device itself, so it holds a plain pointer; a shared one would
    // keep the device alive for good. It also points at inactiveSends and must not be called after
    // the fixture is gone.
    usbfake::FakeUsbDevice* device = fake.get();
    int* inactive = &inactiveSends;
    fake->controlHandler = [device, inactive, a_handler](usbfake::FakeUnitNode& a_unit,
                                                         qx_usb::requests::DeviceRequest& a_request) {
        const auto active = device->activeAltSetting.find(a_unit.descriptor.bInterfaceNumber);
        // A missing entry counts as inactive too. The transfer is answered either way, so tests
        // have to check the counter.
        if (active == device->activeAltSetting.end() || active->second != a_unit.descriptor.bAlternateSetting)
        {
            ++*inactive;
        }
        return a_handler(a_unit, a_request);
    };
}

std::vector<std::string> DfuDeviceFixture::takeTransfers()
{
    std::vector<std::string> lines = describeAll(fake->transfers, true, m_taken);
    // Remembers a position and leaves the list alone, so code that clears the list would make
    // later calls skip transfers.
    m_taken = fake->transfers.size();
    return lines;
}

} // namespace dfutest
