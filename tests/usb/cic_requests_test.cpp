/*
 * Tests the CIC request objects first as built, then as transferred. The plain tests check the
 * setup fields, the zeroed buffers and the selector numbers without a device. The fixture tests
 * set the fake device's reply, run the request through unit.execute(), and then look at one of two
 * places: the request's getter for data read from the device, or lastTransfer().out for data sent
 * to it. The reply has to be set before execute() is called.
 */
#include "unit_fixture.h"

#include "usb/dfu_cic/cic_requests.h"
#include "usb/dfu_cic/cic_selector.h"
#include "usb/usb_error.h"

#include <functional>
#include <memory>

using namespace qx_usb::dfu_cic::requests;
using qx_usb::requests::DeviceRequest;
using Bytes = std::vector<uint8_t>;

TEST(CicRequests, EveryRegisterTransferUsesBlockNumberTwo)
{
    struct Case
    {
        const char* name;
        // Each request is a type of its own, so the table holds factories that return the common
        // base, and one loop can check them all.
        std::function<std::unique_ptr<DeviceRequest>()> make;
        bool upload;
        uint16_t length;
    };
    const Case cases[] = {
        {"SessionKeySet", [] { return std::make_unique<CicSessionKeySetStatusReq>(); }, false, 10},
        {"UnlockDownload", [] { return std::make_unique<CicUnlockDownloadReq>(); }, false, 48},
        {"SessionKeyGet", [] { return std::make_unique<CicSessionKeyGetStatusReq>(); }, true, 1},
        {"BootloaderStatus", [] { return std::make_unique<CicBootloaderGetStatusReq>(); }, true, 2},
        {"ProcessingStatus", [] { return std::make_unique<CicBootloaderProcessingGetStatusReq>(); }, true, 1},
        {"FirmwareHeader", [] { return std::make_unique<CicBootloaderGetFirmwareHeaderReq>(); }, true, 48},
        {"GetDeviceAddress", [] { return std::make_unique<CicBootloaderGetDeviceAddressReq>(); }, true, 1},
        {"SetDeviceAddress", [] { return std::make_unique<CicBootloaderSetDeviceAddressReq>(); }, false, 1},
        {"UpgraderType", [] { return std::make_unique<CicBootloaderGetUpgraderTypeReq>(); }, true, 4},
        {"Command", [] { return std::make_unique<CicCommandReq>(); }, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DeviceRequest> request = c.make();
        // 0xA1 is a class request to an interface, device to host, and 0x21 the same from host to
        // device. With them go the DFU request codes 2 for upload and 1 for download.
        EXPECT_EQ(request->bmRequestType, c.upload ? 0xA1 : 0x21);
        EXPECT_EQ(request->bRequest, c.upload ? 2 : 1);
        EXPECT_EQ(request->wValue, 2);
        EXPECT_EQ(request->wIndex, 0);
        EXPECT_EQ(request->wLength, c.length);
        // An assertion that stops the test, because the next line reads through this pointer.
        ASSERT_NE(request->data(), nullptr);
        // A new buffer has to be all zeros: the short reply in LittleEndianRegisterValues relies
        // on it.
        EXPECT_EQ(Bytes(request->data(), request->data() + c.length), Bytes(c.length, 0));
    }
}

// Pins the numbers themselves, so inserting or reordering enumerators shows up here. The values
// are not contiguous: 2 and 7 are not among those checked.
TEST(CicRequests, SelectorValues)
{
    using qx_usb::dfu_cic::CicSelector;
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::SessionKey), 1u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::UnlockDownload), 3u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::BootloaderStatus), 4u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::ProcessingStatus), 5u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::FirmwareHeader), 6u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::DeviceAddress), 8u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::UpgraderType), 9u);
    EXPECT_EQ(static_cast<uint32_t>(CicSelector::Command), 10u);
}

class CicRequestTransfer : public UnitFixture
{
};

TEST_F(CicRequestTransfer, SessionKeyGoesOutWithoutTerminator)
{
    answerWith({});
    CicSessionKeySetStatusReq request;
    request.setKey("ABCDEFGHIJ");
    EXPECT_EQ(request.wLength, 10);
    EXPECT_EQ(unit.execute(request), 10);
    EXPECT_EQ(lastTransfer().wValue, 2);
    // The selector for SessionKey is 1, yet the transfer carries 2 here, while a newly built
    // request holds 0.
    EXPECT_EQ(lastTransfer().wIndex, 2);
    EXPECT_EQ(lastTransfer().out, (Bytes{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'}));
}

TEST_F(CicRequestTransfer, SessionKeyLongerThanTheBufferIsCut)
{
    answerWith({});
    CicSessionKeySetStatusReq request;
    request.setKey("0123456789TOOLONG");
    // 17 characters go in and 10 remain, the size of the buffer.
    EXPECT_EQ(request.wLength, 10);
    unit.execute(request);
    EXPECT_EQ(lastTransfer().out, (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));

    CicSessionKeySetStatusReq shortKey;
    shortKey.setKey("abc");
    // A short key lowers wLength to its own length instead of being padded to 10.
    EXPECT_EQ(shortKey.wLength, 3);
}

TEST_F(CicRequestTransfer, LittleEndianRegisterValues)
{
    struct Case
    {
        Bytes reply;
        uint16_t bootloaderStatus;
        uint32_t upgraderType;
    };
    // Both requests read the same reply, the status from two bytes and the type from four. In the
    // last row 34 12 gives 0x1234, and all four bytes give 0x56781234. In the row ending in 0x80
    // the status stays 0, since that byte lies beyond its two, and the type must keep its top bit
    // as an unsigned value.
    const Case cases[] = {
        {{0x02, 0x00, 0x00, 0x00}, 2, 2},
        {{0x01}, 1, 1}, // a short reply leaves zeros behind it
        {{0x01, 0x00, 0x00, 0x00}, 1, 1},
        {{0x00, 0x00, 0x00, 0x80}, 0, 0x80000000u},
        {{0x34, 0x12, 0x78, 0x56}, 0x1234, 0x56781234u},
    };
    for (const Case& c : cases)
    {
        answerWith(c.reply);
        // A new request for each row, so the bytes behind a short reply are fresh zeros and not
        // left over from the row before.
        CicBootloaderGetStatusReq status;
        unit.execute(status);
        EXPECT_EQ(status.getStatus(), c.bootloaderStatus);

        answerWith(c.reply);
        CicBootloaderGetUpgraderTypeReq type;
        unit.execute(type);
        EXPECT_EQ(type.getType(), c.upgraderType);
    }
}

TEST_F(CicRequestTransfer, OneByteRegisters)
{
    answerWith({0x07});
    CicSessionKeyGetStatusReq session;
    EXPECT_EQ(unit.execute(session), 1);
    EXPECT_EQ(session.getStatus(), 7);

    // The top bit is set on purpose: the getter must return 129, not a negative number from a
    // signed byte.
    answerWith({0x81});
    CicBootloaderProcessingGetStatusReq processing;
    unit.execute(processing);
    EXPECT_EQ(processing.getStatus(), 0x81);

    answerWith({0x2A});
    CicBootloaderGetDeviceAddressReq getAddress;
    unit.execute(getAddress);
    EXPECT_EQ(getAddress.getAddress(), 0x2A);

    answerWith({});
    CicBootloaderSetDeviceAddressReq setAddress;
    setAddress.setAddress(0x17);
    unit.execute(setAddress);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x17}));

    answerWith({});
    CicCommandReq command;
    command.setCommand(1);
    unit.execute(command);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x01}));
}

TEST_F(CicRequestTransfer, FirmwareHeaderBufferHoldsTheReply)
{
    Bytes reply(48);
    for (size_t i = 0; i < reply.size(); ++i)
    {
        // The bytes run from 1 to 48, all different and none zero, so a shifted, lost or unwritten
        // byte would show.
        reply[i] = static_cast<uint8_t>(i + 1);
    }
    answerWith(reply);
    CicBootloaderGetFirmwareHeaderReq request;
    EXPECT_EQ(unit.execute(request), 48);
    EXPECT_EQ(Bytes(request.getHeaderData(), request.getHeaderData() + 48), reply);

    // A failed transfer leaves the buffer as it was.
    device->controlHandler = usbfake::scriptedReplies({{qx_usb::UsbErrorTimeout, {}}});
    // A second object, because the first one's buffer already holds the reply. The error code
    // comes back in place of a byte count, and the length and the zeros stay untouched.
    CicBootloaderGetFirmwareHeaderReq failed;
    EXPECT_EQ(unit.execute(failed), qx_usb::UsbErrorTimeout);
    EXPECT_EQ(failed.wLength, 48);
    EXPECT_EQ(Bytes(failed.getHeaderData(), failed.getHeaderData() + 48), Bytes(48, 0));
}

TEST_F(CicRequestTransfer, UnlockDownloadSendsTheBigEndianHeader)
{
    answerWith({});
    NFirmware::CHeader header(NFirmware::MAGIC_QXFW, 0x08004000, 0, 48, 0x1234, 0xCAFEBABE, 0);
    CicUnlockDownloadReq request;
    EXPECT_EQ(request.setHeader(header), 1u);
    EXPECT_EQ(unit.execute(request), 48);
    const Bytes& out = lastTransfer().out;
    // Stops the test on a wrong size, since the ranges below reach up to byte 24.
    ASSERT_EQ(out.size(), 48u);
    // The address 0x08004000 goes out as 08 00 40 00, highest byte first, unlike the little-endian
    // registers above.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{'Q', 'X', 'F', 'W', 0x08, 0x00, 0x40, 0x00}));
    EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 24), (Bytes{0xCA, 0xFE, 0xBA, 0xBE}));

    Bytes expected(48);
    // Comparing with the header's own serialize() covers the bytes that are not spelled out above.
    ASSERT_EQ(header.serialize(expected.data(), 48), 1u);
    EXPECT_EQ(out, expected);
}
