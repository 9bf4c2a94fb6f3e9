/*
 * Exercises one DFU unit, and the interface node above it, against a fake USB device that answers
 * from a scripted queue of replies. A test loads replies with script(), calls the unit and then
 * compares three things: the returned value, the caller's status record and the transfers listed
 * by sent(). The unit remembers the address it last selected, and that cache decides whether a
 * register access begins with a selection sequence. Within a test the cache, the record and the
 * transfer list carry over from one call to the next, so the list has to be cleared before a later
 * exact comparison.
 */
#include "dfu_fixture.h"

#include "usb/dfu/dfu_state.h"
#include "usb/dfu/visitor_interface_dfu.h"
#include "usb/usb_error.h"

#include <gtest/gtest.h>

using namespace dfutest;
using qx_usb::dfu::DfuStatus;
using qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf;
using qx_usb::dfu::interfaces::VisitorInterfaceDfu;
using Strings = std::vector<std::string>;

namespace
{

// Fields that are not passed become 0, and iString keeps the default that DfuStatus gives it.
DfuStatus record(uint8_t a_state, uint32_t a_pollTimeout = 0, uint8_t a_status = 0)
{
    DfuStatus status;
    status.bState = a_state;
    status.bwPollTimeout = a_pollTimeout;
    status.bStatus = a_status;
    return status;
}

// Also demands iString 0, so it does not suit a reply that carries a string index.
void expectStatus(const DfuStatus& a_status, uint8_t a_bStatus, uint32_t a_pollTimeout, uint8_t a_state)
{
    EXPECT_EQ(a_status.bStatus, a_bStatus);
    EXPECT_EQ(a_status.bwPollTimeout, a_pollTimeout);
    EXPECT_EQ(a_status.bState, a_state);
    EXPECT_EQ(a_status.iString, 0);
}

// One DFU unit of interface 3, alternate setting 0.
class DfuUnit : public ::testing::Test
{
protected:
    DfuUnit()
        : device(std::make_shared<usbfake::FakeUsbDevice>(usbfake::dfuDevice([] {
              // Three interfaces in front give the DFU interface index 3, so a request that left
              // wIndex at 0 would be noticed.
              usbfake::DfuDeviceLayout layout;
              layout.interfacesBefore = 3;
              return layout;
          }()))),
          unit(device, device->spec().configurations[0].interfaces[3].altSettings[0])
    {
        // Runs before a test installs its script, so it uses up none of the scripted replies.
        unit.readDescriptor();
    }

    // Installs a new handler, which drops replies left over from an earlier script. The recorded
    // transfers stay, so a test that goes on to compare sent() again must clear them itself.
    void script(std::deque<usbfake::ScriptedReply> a_replies)
    {
        device->controlHandler = usbfake::scriptedReplies(std::move(a_replies));
    }
    // Describes every transfer since the list was last cleared, not just those since the last
    // script().
    Strings sent() const
    {
        return describeAll(device->transfers);
    }

    // Must stay declared before unit: members are initialised in declaration order, and the
    // initialiser of unit uses device.
    std::shared_ptr<usbfake::FakeUsbDevice> device;
    usbfake::FakeDfuUnitNode unit;
    DfuStatus status;
};

} // namespace

TEST_F(DfuUnit, AcceptHandsTheDfuFaceToTheVisitor)
{
    VisitorInterfaceDfu visitor;
    EXPECT_EQ(unit.accept(visitor), 0);
    // The cast yields the address of the DFU base inside the node, which need not equal the
    // address of the node itself.
    EXPECT_EQ(visitor.unit, static_cast<UsbInterfaceUnitDfuIf*>(&unit));

    usbfake::FakeUnitNode standard(device, device->spec().configurations[0].interfaces[0].altSettings[0]);
    VisitorInterfaceDfu empty;
    // A unit without the DFU face answers 1 and leaves the visitor's pointer null, so callers can
    // test either one.
    EXPECT_EQ(standard.accept(empty), 1);
    EXPECT_EQ(empty.unit, nullptr);
}

TEST_F(DfuUnit, RequestsGoToTheUnitsInterface)
{
    script({statusReply(IDLE)});
    unit.getStatus(&status);
    ASSERT_EQ(device->transfers.size(), 1u);
    EXPECT_EQ(device->transfers[0].wIndex, 3);
    // 0xA1 is 0x80 (device to host) plus 0x20 (class request) plus 0x01 (addressed to an
    // interface).
    EXPECT_EQ(device->transfers[0].bmRequestType, 0xA1);
}

TEST_F(DfuUnit, GetStatusDecodesTheReplyAndMarksAnythingElseAsError)
{
    // The poll time-out is three bytes, low byte first: 0x10 + 0x27 * 256 = 16 + 9984 = 10000 ms.
    // Byte 4 is the state and byte 5 the string index.
    script({bytes({0x00, 0x10, 0x27, 0x00, 0x04, 0x07})});
    EXPECT_EQ(unit.getStatus(&status), 6);
    EXPECT_EQ(status.bwPollTimeout, 10000u);
    EXPECT_EQ(status.bState, DNBUSY);
    EXPECT_EQ(status.iString, 7);

    // The transfer error is returned unchanged, and the record is overwritten with status 1 and
    // dfuERROR, so a caller that looks only at the record sees the failure too.
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.getStatus(&status), qx_usb::UsbErrorPipe);
    expectStatus(status, 1, 0, ERROR);

    // A short reply must not pass for a state the device never sent.
    status = record(IDLE);
    script({bytes({0x00, 0x00, 0x00, 0x00, 0x02})});
    // The return value is still the received length, 5 and not negative. A caller has to compare
    // it with 6 or look at the state; a check for a negative result would miss the short reply.
    EXPECT_EQ(unit.getStatus(&status), 5);
    expectStatus(status, 1, 0, ERROR);

    script({statusReply(IDLE)});
    // The record is optional: the request is still sent and its length returned.
    EXPECT_EQ(unit.getStatus(nullptr), 6);
}

TEST_F(DfuUnit, SingleRequestsPassTheTransferResultOn)
{
    script({accepted(), failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(unit.clearStatus(), 0);
    EXPECT_EQ(unit.abort(), qx_usb::UsbErrorNoDevice);
    EXPECT_EQ(sent(), (Strings{"CLRSTATUS", "ABORT"}));
}

// A stall counts as success, while a missing device or a time-out is passed on as it came.
TEST_F(DfuUnit, DetachTakesAStallForADeviceThatLeftAtOnce)
{
    struct Case
    {
        int reply;
        int result;
    } cases[] = {{0, 0}, {qx_usb::UsbErrorPipe, 0}, {qx_usb::UsbErrorNoDevice, qx_usb::UsbErrorNoDevice},
                 {qx_usb::UsbErrorTimeout, qx_usb::UsbErrorTimeout}};
    for (const Case& c : cases)
    {
        // The list would otherwise grow with each case and the exact comparison below would fail
        // from the second one on.
        device->transfers.clear();
        script({failure(c.reply)});
        EXPECT_EQ(unit.detach(1500), c.result) << c.reply;
        EXPECT_EQ(sent(), (Strings{"DETACH 1500"}));
    }
}

TEST_F(DfuUnit, DownloadSendsTheBlockNumberAndOneStatus)
{
    const uint8_t data[] = {0xDE, 0xAD, 0xBE};
    script({accepted(), statusReply(DNLOAD_IDLE)});
    // On success the result is the length of the status reply, 6, not the 3 data bytes sent.
    EXPECT_EQ(unit.download(status, data, 3, 300), 6);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 300 DE AD BE", "GETSTATUS"}));
    // The block number travels in wValue: 300 = 0x012C.
    EXPECT_EQ(device->transfers[0].wValue, 0x012C);
    EXPECT_EQ(status.bState, DNLOAD_IDLE);
}

// A busy answer leads to exactly one more status request. The second busy answer ends the call, so
// the record holds its poll time-out, 40 and not 50, and waiting is left to the caller.
TEST_F(DfuUnit, DownloadAsksOnceMoreAtOnceWhenTheDeviceIsBusy)
{
    script({accepted(), statusReply(DNBUSY, 50), statusReply(DNBUSY, 40)});
    // Null data is accepted together with length 0 and gives a DNLOAD without a data stage.
    EXPECT_EQ(unit.download(status, nullptr, 0, 2), 6);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 2", "GETSTATUS", "GETSTATUS"}));
    EXPECT_EQ(device->transfers[0].wLength, 0);
    expectStatus(status, 0, 40, DNBUSY);
}

TEST_F(DfuUnit, DownloadStopsAtAFailedTransfer)
{
    status = record(IDLE);
    script({failure(qx_usb::UsbErrorPipe)});
    // The download itself fails, so no status is requested and the record keeps its earlier IDLE.
    EXPECT_EQ(unit.download(status, nullptr, 0, 2), qx_usb::UsbErrorPipe);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 2"}));
    EXPECT_EQ(status.bState, IDLE);

    device->transfers.clear();
    script({accepted(), failure(qx_usb::UsbErrorIo)});
    // Here the download is accepted and the status request fails: its error is returned, and the
    // record changes to dfuERROR.
    EXPECT_EQ(unit.download(status, nullptr, 0, 2), qx_usb::UsbErrorIo);
    EXPECT_EQ(status.bState, ERROR);
}

// The command is sent as block 0: 0x21, then the address low byte first, so 0x08008000 becomes 00
// 80 00 08. The device has to report busy, then dfuDNLOAD-IDLE, and is then aborted back to idle;
// the address is cached after that. The ERROR in the record beforehand triggers no abort of its
// own.
TEST_F(DfuUnit, SetAddressPointerAndWaitRunsTheWholeSequence)
{
    status = record(ERROR);
    script({accepted(), statusReply(DNBUSY, 20), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(unit.setAddressPointerAndWait(0x08008000, &status), 0);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 0 21 00 80 00 08", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS"}));
    EXPECT_EQ(unit.addressPointer, 0x08008000u);
    EXPECT_EQ(status.bState, IDLE);
}

TEST_F(DfuUnit, SetAddressPointerAndWaitFailsOnAnUnexpectedState)
{
    // The first status has to be dfuDNBUSY. A device that reports dfuDNLOAD-IDLE straight away
    // fails the sequence, and no abort follows.
    script({accepted(), statusReply(DNLOAD_IDLE, 7)});
    EXPECT_EQ(unit.setAddressPointerAndWait(8, &status), -1);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 0 21 08 00 00 00", "GETSTATUS"}));
    EXPECT_EQ(unit.addressPointer, 0u);
    // The caller still receives the device's last answer, here with its poll time-out of 7.
    expectStatus(status, 0, 7, DNLOAD_IDLE);

    // Nothing came back: the caller's record holds the empty working one.
    status = record(ERROR, 5, 3);
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.setAddressPointerAndWait(8, &status), -1);
    expectStatus(status, 0, 0, 0);

    // The sequence also fails when the device does not come back to idle.
    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(ERROR)});
    EXPECT_EQ(unit.setAddressPointerAndWait(8, nullptr), -1);
    // The address stays uncached although the device accepted the command, so the next selection
    // of 8 sends the sequence again.
    EXPECT_EQ(unit.addressPointer, 0u);
}

TEST_F(DfuUnit, SelectAddressSendsNothingForTheCachedAddress)
{
    // A new unit's cached address is 0.
    status = record(DNBUSY, 9);
    // Address 0 equals the initial cache, so success is reported without a transfer, whatever
    // state the record shows.
    EXPECT_EQ(unit.selectAddress(0, &status), 0);
    EXPECT_TRUE(device->transfers.empty());

    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(unit.selectAddress(8, &status), 0);
    // Five transfers make up one selection: DNLOAD, two GETSTATUS, ABORT and a last GETSTATUS. The
    // second selection of 8 below leaves the count at 5 and the record as it was.
    EXPECT_EQ(device->transfers.size(), 5u);
    status = record(UPLOAD_IDLE, 3);
    EXPECT_EQ(unit.selectAddress(8, &status), 0);
    EXPECT_EQ(device->transfers.size(), 5u);
    expectStatus(status, 0, 3, UPLOAD_IDLE);

    // The plain command changes no cache.
    script({accepted()});
    // Returns the number of bytes sent: the command byte and four address bytes.
    EXPECT_EQ(unit.setAddressPointer(9), 5);
    EXPECT_EQ(unit.addressPointer, 8u);
}

// Both helpers decide from the record, not by asking the device, whether an abort is needed. After
// an abort they request the status and judge the state that comes back.
TEST_F(DfuUnit, AbortToIdleAndAbortUnlessState)
{
    status = record(IDLE);
    EXPECT_EQ(unit.abortToIdle(status), 0);
    // IDLE is accepted as well as the named state, so nothing is sent even though UPLOAD_IDLE was
    // asked for.
    EXPECT_EQ(unit.abortUnlessState(status, UPLOAD_IDLE), 0);
    status = record(UPLOAD_IDLE);
    EXPECT_EQ(unit.abortUnlessState(status, UPLOAD_IDLE), 0);
    EXPECT_TRUE(device->transfers.empty());

    script({accepted(), statusReply(IDLE)});
    status = record(ERROR);
    EXPECT_EQ(unit.abortToIdle(status), 0);
    EXPECT_EQ(sent(), (Strings{"ABORT", "GETSTATUS"}));

    script({accepted(), statusReply(ERROR)});
    status = record(DNLOAD_IDLE);
    // The abort was accepted, but the device then reports dfuERROR, which is not idle, so the call
    // fails with that state in the record.
    EXPECT_EQ(unit.abortToIdle(status), -1);
    EXPECT_EQ(status.bState, ERROR);

    // A failed abort sends no status request and leaves the record.
    device->transfers.clear();
    status = record(DNBUSY);
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.abortUnlessState(status, DNLOAD_IDLE), -1);
    EXPECT_EQ(sent(), (Strings{"ABORT"}));
    EXPECT_EQ(status.bState, DNBUSY);

    script({accepted(), statusReply(DNLOAD_IDLE)});
    // The record still says DNBUSY from the step before, so an abort is sent; the named state is
    // then as good as IDLE.
    EXPECT_EQ(unit.abortUnlessState(status, DNLOAD_IDLE), 0);
}

// A guarded read has three parts: an abort to idle if the record demands it, the upload as block
// 2, and a closing that asks for the status and aborts again if the device is not idle.
TEST_F(DfuUnit, RegisterReadIsGuardedAndClosed)
{
    // With register 8 already cached, the selection sequence is left out and the transfers of the
    // guards can be seen alone.
    unit.addressPointer = 8;
    status = record(ERROR);
    script({accepted(), statusReply(IDLE), bytes({0x2A}), statusReply(UPLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(unit.getDeviceAddress(status), 42);
    EXPECT_EQ(sent(), (Strings{"ABORT", "GETSTATUS", "UPLOAD 2 1", "GETSTATUS", "ABORT", "GETSTATUS"}));
    EXPECT_EQ(status.bState, IDLE);

    device->transfers.clear();
    status = record(ERROR);
    script({accepted(), statusReply(ERROR)});
    // The opening guard ends in dfuERROR, so the register is not read at all.
    EXPECT_EQ(unit.getDeviceAddress(status), -1);
    EXPECT_EQ(sent(), (Strings{"ABORT", "GETSTATUS"}));
}

// The cache starts at 0, so register 9 has to be selected before the upload. The four bytes are
// read low byte first: 4C 42 58 51 gives 0x5158424C. The closing status is already IDLE, so no
// abort follows it.
TEST_F(DfuUnit, RegisterReadSelectsItsRegisterFirst)
{
    status = record(IDLE);
    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE),
            bytes({0x4C, 0x42, 0x58, 0x51}), statusReply(IDLE)});
    EXPECT_EQ(unit.getUpgraderType(status), 0x5158424C);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 0 21 09 00 00 00", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS",
                               "UPLOAD 2 4", "GETSTATUS"}));
    EXPECT_EQ(unit.addressPointer, 9u);
}

TEST_F(DfuUnit, UpgraderTypeWithBit31IsReturnedWithoutClosing)
{
    unit.addressPointer = 9;
    status = record(IDLE);
    script({bytes({0x00, 0x00, 0x00, 0x80})});
    // The value is negative as an int, hence the cast. It comes back intact, but the closing
    // GETSTATUS is left out, as after a failed read, so the sign alone does not tell this value
    // from an error.
    EXPECT_EQ(static_cast<uint32_t>(unit.getUpgraderType(status)), 0x80000000u);
    EXPECT_EQ(sent(), (Strings{"UPLOAD 2 4"}));
}

// These three reads select no register: the cache is 0 and still no DNLOAD appears. The caller has
// to select the right one beforehand.
TEST_F(DfuUnit, RegisterReadsOfTheCallersRegister)
{
    struct Case
    {
        // A pointer to member lets one loop run the same steps for each of the reads.
        int (UsbInterfaceUnitDfuIf::*read)(DfuStatus&);
        std::vector<uint8_t> reply;
        int value;
        uint16_t length;
    } cases[] = {
        {&UsbInterfaceUnitDfuIf::getSessionKeyStatus, {0x01}, 1, 1},
        {&UsbInterfaceUnitDfuIf::getBootloaderStatus, {0x02, 0x01}, 0x0102, 2},
        {&UsbInterfaceUnitDfuIf::getProcessingStatus, {0xFE}, 0xFE, 1},
    };
    for (const Case& c : cases)
    {
        device->transfers.clear();
        status = record(IDLE);
        script({bytes(c.reply), statusReply(IDLE)});
        EXPECT_EQ((unit.*c.read)(status), c.value);
        EXPECT_EQ(sent(), (Strings{"UPLOAD 2 " + std::to_string(c.length), "GETSTATUS"}));
    }
}

// The Raw variants take no record and run no guards, so one scripted reply is enough for each. Any
// length other than the expected one gives -1: 1 of 2 bytes, 0 of 1, 3 of 4. A transfer error also
// becomes -1 here instead of being passed on.
TEST_F(DfuUnit, ShortOrFailedRegisterReadsFail)
{
    // A missing byte of the bootloader status would read as "Ok".
    status = record(IDLE);
    script({bytes({0x00})});
    EXPECT_EQ(unit.getBootloaderStatus(status), -1);
    script({bytes({})});
    EXPECT_EQ(unit.getSessionKeyStatusRaw(), -1);
    script({bytes({1, 2, 3})});
    EXPECT_EQ(unit.getUpgraderTypeRaw(), -1);
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.getDeviceAddressRaw(), -1);
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.setDeviceAddressRaw(3), -1);
    script({bytes({0x07})});
    EXPECT_EQ(unit.getProcessingStatusRaw(), 7);
}

TEST_F(DfuUnit, ReadFirmwareHeaderTakesOnlyTheWholeRecord)
{
    NFirmware::CHeader header(NFirmware::MAGIC_QXFW, 0x08008000);
    std::vector<uint8_t> record48(48, 0);
    // The device's reply is made by the header's own serializer, so the header read back can be
    // compared as a whole.
    header.serialize(record48.data(), 48);
    NFirmware::CHeader read;

    status = record(IDLE);
    script({bytes(record48)});
    EXPECT_EQ(unit.readFirmwareHeader(status, read), 0);
    EXPECT_TRUE(read == header);
    // No closing GETSTATUS follows this upload, unlike the register reads above.
    EXPECT_EQ(sent(), (Strings{"UPLOAD 2 48"}));

    // Differs from the header on the device, so even a partly overwritten output would be noticed
    // after the 20-byte reply.
    const NFirmware::CHeader before(NFirmware::MAGIC_QXBL, 1, 2, 3, 4, 5, 6);
    read = before;
    script({bytes(std::vector<uint8_t>(record48.begin(), record48.begin() + 20))});
    EXPECT_EQ(unit.readFirmwareHeader(status, read), -1);
    EXPECT_TRUE(read == before);

    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(unit.readFirmwareHeader(status, read), -1);
    EXPECT_TRUE(read == before);

    device->transfers.clear();
    status = record(ERROR);
    script({accepted(), statusReply(ERROR)});
    EXPECT_EQ(unit.readFirmwareHeader(status, read), -1);
    // When the opening guard fails there is no UPLOAD, and the output header is not needed.
    EXPECT_EQ(sent(), (Strings{"ABORT", "GETSTATUS"}));
}

TEST_F(DfuUnit, CicCommandSendsCommandOne)
{
    // Register 10 counts as selected, so the command goes out directly as block 2 with the single
    // byte 01.
    unit.addressPointer = 10;
    status = record(IDLE);
    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(unit.cicCommand(status), 0);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 2 01", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS"}));

    script({failure(qx_usb::UsbErrorNoDevice)});
    // A failed transfer is passed on with its own code, while an unexpected state, as in the next
    // script, gives -1.
    EXPECT_EQ(unit.cicCommand(status), qx_usb::UsbErrorNoDevice);
    script({accepted(), statusReply(DNLOAD_IDLE)});
    EXPECT_EQ(unit.cicCommand(status), -1);
}

// Ten transfers in two equal halves: the first five select register 8, because the cache starts at
// 0, and the next five write 0x17 as block 2. Both halves pass through busy, dfuDNLOAD-IDLE and an
// abort back to idle.
TEST_F(DfuUnit, SetDeviceAddressWritesTheRegister)
{
    status = record(IDLE);
    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE),
            accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(unit.setDeviceAddress(0x17, status), 0);
    EXPECT_EQ(sent(), (Strings{"DNLOAD 0 21 08 00 00 00", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS",
                               "DNLOAD 2 17", "GETSTATUS", "GETSTATUS", "ABORT", "GETSTATUS"}));

    // The write guard: a device stuck in dfuERROR gets no address.
    device->transfers.clear();
    status = record(ERROR);
    script({accepted(), statusReply(ERROR)});
    EXPECT_EQ(unit.setDeviceAddress(0x17, status), -1);
    EXPECT_EQ(sent(), (Strings{"ABORT", "GETSTATUS"}));
}

TEST_F(DfuUnit, GuardedCallRunsTheOperationBetweenTheGuards)
{
    status = record(IDLE);
    script({bytes({0x05}), statusReply(IDLE)});
    // Takes the unguarded operation as a pointer to member and returns its value, 5, once the
    // closing has found the device idle.
    EXPECT_EQ(unit.guardedCall(status, &UsbInterfaceUnitDfuIf::getDeviceAddressRaw), 5);
    EXPECT_EQ(sent(), (Strings{"UPLOAD 2 1", "GETSTATUS"}));

    device->transfers.clear();
    script({failure(qx_usb::UsbErrorPipe)});
    // A failed operation skips the closing, so the upload is the last transfer.
    EXPECT_EQ(unit.guardedCall(status, &UsbInterfaceUnitDfuIf::getDeviceAddressRaw), -1);
    EXPECT_EQ(sent(), (Strings{"UPLOAD 2 1"}));

    // The closing fails: the device stays in dfuERROR.
    script({bytes({0x05}), statusReply(ERROR), accepted(), statusReply(ERROR)});
    // The value 5 was read, but the closing sees dfuERROR both before and after its abort, so the
    // call returns -1 and the value is lost.
    EXPECT_EQ(unit.guardedCall(status, &UsbInterfaceUnitDfuIf::getDeviceAddressRaw), -1);
}

TEST(DfuInterface, FunctionalDescriptorIsReadWithTheTree)
{
    auto device = std::make_shared<usbfake::FakeUsbDevice>(usbfake::dfuDevice());
    usbfake::FakeDfuInterfaceNode interface(device, device->spec().configurations[0].interfaces[0]);
    EXPECT_EQ(interface.functionalDescriptor.bLength, 9);
    EXPECT_EQ(interface.functionalDescriptor.bDescriptorType, 0x21);
    // Before read() the length and type are already preset, so a transfer size of 0 is what shows
    // that no descriptor has been read.
    EXPECT_EQ(interface.functionalDescriptor.wTransferSize, 0);

    EXPECT_EQ(interface.read(0x0407), 0);
    EXPECT_EQ(interface.unitCount(), 2);
    EXPECT_EQ(interface.functionalDescriptor.bmAttributes, 0x0B);
    EXPECT_EQ(interface.functionalDescriptor.wDetachTimeOut, 255);
    EXPECT_EQ(interface.functionalDescriptor.wTransferSize, 1024);
    EXPECT_EQ(interface.functionalDescriptor.bcdDFUVersion, 0x011A);
}

TEST(DfuInterface, WithoutFunctionalDescriptorTheInterfaceIsLeftOut)
{
    usbfake::DeviceSpec spec = usbfake::dfuDevice();
    // Holds one 7-byte descriptor of type 0x05 and none of type 0x21, the type of the functional
    // descriptor.
    spec.configurations[0].interfaces[0].classDescriptors = {0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00};
    auto device = std::make_shared<usbfake::FakeUsbDevice>(spec);
    usbfake::FakeDfuInterfaceNode interface(device, device->spec().configurations[0].interfaces[0]);
    EXPECT_EQ(interface.readClassDescriptors(0x0407), 1);
    // read() passes on the 1 from the class descriptors, so the interface as a whole counts as not
    // read.
    EXPECT_EQ(interface.read(0x0407), 1);
}
