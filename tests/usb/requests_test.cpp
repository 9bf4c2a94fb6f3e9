/*
 * Checks the DFU request classes, first as constructed and then as executed against a fake device.
 * The first tests compare setup fields and preset data bytes without a transfer. The transfer
 * tests script the device's answer, execute the request on the fixture's unit and then look both
 * at the recorded transfer and at the request, because execution changes wIndex, and a reply
 * changes wLength and the data. DfuStatus is covered at the end of that path, built from a
 * GetStatusReq after its transfer, and once on its own.
 */
#include "unit_fixture.h"

#include "usb/dfu/dfu_requests.h"
#include "usb/dfu/dfu_status.h"
#include "usb/usb_error.h"

#include <functional>
#include <memory>
#include <sstream>

using namespace qx_usb::dfu::requests;
using qx_usb::dfu::DfuStatus;
using qx_usb::requests::DeviceRequest;
using Bytes = std::vector<uint8_t>;

namespace
{

struct ConstructedCase
{
    const char* name;
    // A factory lets one table hold requests of different classes; the loop sees them through
    // their common base.
    std::function<std::unique_ptr<DeviceRequest>()> make;
    uint8_t bmRequestType;
    uint8_t bRequest;
    uint16_t wLength;
    Bytes data; // empty: no data stage at all
};

} // namespace

TEST(DfuRequests, ConstructedSetupValuesAndData)
{
    // Requests that share a bRequest differ in their data: Download, SetAddressPointer and Erase
    // are all 1, the latter two marked by a first byte of 0x21 or 0x41. GetStatus is preset to
    // status 1 and state 10, which later tests rely on when a reply is missing or short.
    const ConstructedCase cases[] = {
        {"Detach", [] { return std::make_unique<DetachReq>(); }, 0x21, 0, 0, {}},
        {"Download", [] { return std::make_unique<DownloadReq>(3); }, 0x21, 1, 3, {0, 0, 0}},
        {"Upload", [] { return std::make_unique<UploadReq>(2); }, 0xA1, 2, 2, {0, 0}},
        {"GetStatus", [] { return std::make_unique<GetStatusReq>(); }, 0xA1, 3, 6, {1, 0, 0, 0, 10, 0}},
        {"ClearStatus", [] { return std::make_unique<ClearStatusReq>(); }, 0x21, 4, 0, {}},
        {"GetState", [] { return std::make_unique<GetStateReq>(); }, 0xA1, 5, 1, {0}},
        {"Abort", [] { return std::make_unique<AbortReq>(); }, 0x21, 6, 0, {}},
        {"Get", [] { return std::make_unique<GetReq>(); }, 0xA1, 2, 4, {0, 0, 0, 0}},
        {"SetAddressPointer", [] { return std::make_unique<SetAddressPointerReq>(); }, 0x21, 1, 5,
         {0x21, 0, 0, 0, 0}},
        {"Erase", [] { return std::make_unique<EraseReq>(); }, 0x21, 1, 5, {0x41, 0, 0, 0, 0}},
    };
    for (const ConstructedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DeviceRequest> request = c.make();
        EXPECT_EQ(request->bmRequestType, c.bmRequestType);
        EXPECT_EQ(request->bRequest, c.bRequest);
        EXPECT_EQ(request->wValue, 0);
        EXPECT_EQ(request->wIndex, 0);
        EXPECT_EQ(request->wLength, c.wLength);
        // The const reference selects the const way to the data, which must lead to the same
        // buffer as the mutable one.
        const DeviceRequest& constRequest = *request;
        EXPECT_EQ(request->data(), constRequest.data());
        // A request without a data stage gives a null pointer, not an empty buffer.
        if (c.data.empty() && c.wLength == 0)
        {
            EXPECT_EQ(request->data(), nullptr);
        }
        else
        {
            // This has to stop the test on null, because the next line reads wLength bytes from
            // the pointer.
            ASSERT_NE(request->data(), nullptr);
            EXPECT_EQ(Bytes(request->data(), request->data() + c.wLength), c.data);
        }
    }
}

TEST(DfuRequests, ZeroLengthDownloadHasABuffer)
{
    // Unlike Detach or Abort, which also have wLength 0, an empty download has a non-null pointer.
    // A wLength of 0 therefore does not tell whether data() is null.
    DownloadReq request(0);
    EXPECT_EQ(request.wLength, 0);
    EXPECT_NE(request.data(), nullptr);
}

class DfuRequestTransfer : public UnitFixture
{
};

TEST_F(DfuRequestTransfer, ExecuteAddressesTheUnitsInterface)
{
    answerWith({});
    AbortReq request;
    // This number is deliberately not the unit's own. Executing replaces it with 2, in the
    // transfer and in the caller's request alike, so an interface set by hand does not survive.
    request.setInterface(0x1234);
    EXPECT_EQ(request.wIndex, 0x1234);
    EXPECT_EQ(unit.execute(request), 0);
    EXPECT_EQ(lastTransfer().wIndex, 2);
    EXPECT_EQ(request.wIndex, 2);
}

TEST_F(DfuRequestTransfer, SetAddressPointerSendsTheAddressLeastSignificantByteFirst)
{
    answerWith({});
    SetAddressPointerReq request;
    request.setAddress(0x30000);
    // Five bytes are the command byte 0x21 plus a four-byte address; 0x30000 becomes 00 00 03 00.
    EXPECT_EQ(unit.execute(request), 5);
    EXPECT_EQ(lastTransfer().bmRequestType, 0x21);
    EXPECT_EQ(lastTransfer().bRequest, 1);
    EXPECT_EQ(lastTransfer().wValue, 0);
    EXPECT_EQ(lastTransfer().wLength, 5);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x21, 0x00, 0x00, 0x03, 0x00}));

    answerWith({});
    // Four different address bytes would expose any swapped pair, which the zeros of 0x30000 could
    // hide. Using the same request again also shows that the old address is fully overwritten.
    request.setAddress(0x12345678);
    unit.execute(request);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x21, 0x78, 0x56, 0x34, 0x12}));
}

TEST_F(DfuRequestTransfer, EraseSwitchesBetweenMassAndPageErase)
{
    // One empty reply for each of the two transfers below.
    device->controlHandler = usbfake::scriptedReplies({{}, {}});
    EraseReq request;
    // A mass erase is the bare command byte, so the length drops from the constructed 5 to 1.
    request.setMassErase();
    EXPECT_EQ(request.wLength, 1);
    unit.execute(request);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x41}));

    // Setting an address must bring the length back to 5, or the address bytes would not be sent
    // after a mass erase.
    request.setAddress(0x20000);
    EXPECT_EQ(request.wLength, 5);
    unit.execute(request);
    EXPECT_EQ(lastTransfer().out, (Bytes{0x41, 0x00, 0x00, 0x02, 0x00}));
}

TEST_F(DfuRequestTransfer, DownloadAndUploadCarryBlockNumberAndData)
{
    answerWith({});
    DownloadReq download(3);
    // 300 is 0x012C and needs both bytes of wValue, so a block number cut to 8 bits would show up
    // as 0x2C.
    download.setBlockNumber(300);
    // Byte 1 is left alone and goes out as the zero it was preset to.
    download.data()[0] = 0xAA;
    download.data()[2] = 0x55;
    EXPECT_EQ(unit.execute(download), 3);
    EXPECT_EQ(lastTransfer().wValue, 0x012C);
    EXPECT_EQ(lastTransfer().out, (Bytes{0xAA, 0x00, 0x55}));

    answerWith({1, 2, 3, 4});
    UploadReq upload(4);
    upload.setBlockNumber(2);
    EXPECT_EQ(unit.execute(upload), 4);
    EXPECT_EQ(lastTransfer().wValue, 2);
    EXPECT_EQ(lastTransfer().bmRequestType, 0xA1);
    EXPECT_EQ(Bytes(upload.data(), upload.data() + 4), (Bytes{1, 2, 3, 4}));
}

TEST_F(DfuRequestTransfer, DetachCarriesItsTimeout)
{
    answerWith({});
    DetachReq request;
    // The timeout travels in wValue, 0x01F4 being 500, so the request needs no data stage.
    request.setTimeout(0x01F4);
    unit.execute(request);
    EXPECT_EQ(lastTransfer().bRequest, 0);
    EXPECT_EQ(lastTransfer().wValue, 0x01F4);
    EXPECT_EQ(lastTransfer().wLength, 0);
    EXPECT_TRUE(lastTransfer().out.empty());
}

TEST_F(DfuRequestTransfer, GetStatusDecodesTheReply)
{
    struct Case
    {
        Bytes reply;
        uint8_t status;
        uint32_t pollTimeout;
        uint8_t state;
        uint8_t stringIndex;
    };
    // Bytes 1 to 3 hold the poll timeout, lowest byte first: 10 27 00 is 0x2710, or 10000, and 01
    // 02 03 is 0x030201. The third row has the largest 24-bit value, and its neighbours 0x0E and
    // 0x0A must not leak into it.
    const Case cases[] = {
        {{0x00, 0x64, 0x00, 0x00, 0x05, 0x00}, 0, 100, 5, 0},
        {{0x00, 0x10, 0x27, 0x00, 0x04, 0x00}, 0, 10000, 4, 0},
        {{0x0E, 0xFF, 0xFF, 0xFF, 0x0A, 0x07}, 14, 0xFFFFFF, 10, 7},
        {{0x00, 0x01, 0x02, 0x03, 0x02, 0x00}, 0, 0x030201, 2, 0},
    };
    for (const Case& c : cases)
    {
        answerWith(c.reply);
        GetStatusReq request;
        EXPECT_EQ(unit.execute(request), 6);
        const DfuStatus status(request);
        EXPECT_EQ(status.bStatus, c.status);
        EXPECT_EQ(status.bwPollTimeout, c.pollTimeout);
        EXPECT_EQ(status.bState, c.state);
        EXPECT_EQ(status.iString, c.stringIndex);
    }
}

TEST_F(DfuRequestTransfer, FailedGetStatusReadsAsErrorState)
{
    // With no reply the preset bytes 1, 0, 0, 0, 10, 0 stay in the buffer and wLength stays 6. The
    // status then decodes as status 1 and state 10, not as a good state.
    device->controlHandler = usbfake::scriptedReplies({{qx_usb::UsbErrorPipe, {}}});
    GetStatusReq request;
    EXPECT_EQ(unit.execute(request), qx_usb::UsbErrorPipe);
    EXPECT_EQ(request.wLength, 6);
    const DfuStatus status(request);
    EXPECT_EQ(status.bStatus, 1);
    EXPECT_EQ(status.bwPollTimeout, 0u);
    EXPECT_EQ(status.bState, 10);
    EXPECT_EQ(status.iString, 0);
}

TEST_F(DfuRequestTransfer, ShortReplyShrinksLengthButKeepsTheBuffer)
{
    // Three of six bytes arrive: the status and the two low timeout bytes. The high timeout byte
    // and the state come from the preset.
    answerWith({0x00, 0x20, 0x00});
    GetStatusReq request;
    EXPECT_EQ(unit.execute(request), 3);
    EXPECT_EQ(request.wLength, 3);
    // The bytes that did not arrive keep their preset.
    EXPECT_EQ(request.getPollTimeout(), 0x20u);
    EXPECT_EQ(request.getState(), 10);
    // Index 5 lies beyond the new wLength of 3 but still inside the six-byte buffer.
    EXPECT_EQ(request.data()[5], 0);
}

TEST_F(DfuRequestTransfer, GetStateReadsOneByte)
{
    answerWith({0x09});
    GetStateReq request;
    EXPECT_EQ(unit.execute(request), 1);
    EXPECT_EQ(request.getState(), 9);
}

TEST(DfuStatus, DefaultIsAllZeroAndPrintsItsFields)
{
    // A default status has state 0, unlike a GetStatusReq that got no reply, which gives state 10.
    DfuStatus status;
    EXPECT_EQ(status.bStatus, 0);
    EXPECT_EQ(status.bwPollTimeout, 0u);
    EXPECT_EQ(status.bState, 0);
    EXPECT_EQ(status.iString, 0);

    // The text needs decimal numbers. A uint8_t streamed as it is would come out as a character,
    // 10 for instance as a line feed.
    status.bStatus = 1;
    status.bState = 10;
    status.bwPollTimeout = 70000;
    status.iString = 255;
    std::ostringstream text;
    text << status;
    EXPECT_EQ(text.str(), "DFU:status<1>state<10>timeout<70000>index<255>");
}
