/*
 * Drives DfuDevice against a scripted fake USB device and compares the control transfers, the
 * results and the state left behind. script() queues replies in the order in which the requests
 * use them up, and takeTransfers() returns the requests sent since its last call as text:
 * alternate setting, request, block and data. Setting 0 is the firmware unit and setting 1 the Cic
 * unit, whose registers are selected by address and then read or written through block 2. Tests
 * often preset bState, claimedUnit or addressPointer to skip steps that would otherwise need
 * replies.
 */
#include "dfu_fixture.h"

#include "usb/dfu/dfu_state.h"
#include "usb/dfu/progress_callback.h"
#include "usb/dfu/usb_interface_unit_dfu_if.h"
#include "usb/dfu_cic/bootloader_status.h"
#include "usb/dfu_cic/session_key.h"
#include "usb/usb_error.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace dfutest;
using qx_usb::dfu::DfuDevice;
using qx_usb::dfu_cic::BootloaderStatus;
using Strings = std::vector<std::string>;
using Replies = std::deque<usbfake::ScriptedReply>;

namespace
{

// The replies of a completed set-address sequence.
std::deque<usbfake::ScriptedReply> selected()
{
    // Five replies for five requests: the DNLOAD is accepted, the first GETSTATUS finds the device
    // busy, the second finds it done, and ABORT with a last GETSTATUS brings it back to idle.
    return {accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)};
}

// Joins reply lists phase by phase. A braced list cannot be an operand of +, which is why the
// callers write Replies{...}.
std::deque<usbfake::ScriptedReply> operator+(std::deque<usbfake::ScriptedReply> a_first,
                                             const std::deque<usbfake::ScriptedReply>& a_second)
{
    a_first.insert(a_first.end(), a_second.begin(), a_second.end());
    return a_first;
}

// The requests of that sequence through alternate setting a_alt.
Strings selection(const std::string& a_alt, const std::string& a_address)
{
    // Block 0 carries commands. 21 is the set-address command, and the four address bytes follow
    // with the lowest first, so register 10 is sent as 0A 00 00 00.
    return {a_alt + " DNLOAD 0 21 " + a_address, a_alt + " GETSTATUS", a_alt + " GETSTATUS", a_alt + " ABORT",
            a_alt + " GETSTATUS"};
}

Strings operator+(Strings a_first, const Strings& a_second)
{
    a_first.insert(a_first.end(), a_second.begin(), a_second.end());
    return a_first;
}

// Keeps the reported values in order, so a test can compare the whole course of the progress and
// not just its end.
class RecordingProgress : public qx_usb::dfu::ProgressCallBackIf
{
public:
    void onProgress(int a_value) override
    {
        values.push_back(a_value);
    }
    std::vector<int> values;
};

class DfuDeviceTest : public DfuDeviceFixture
{
protected:
    // Needs a device whose visitor has found a unit, as the pointer is dereferenced unchecked.
    // Tests use it to preset addressPointer: if that already equals the wanted register, the five
    // selection requests are left out.
    qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf& cic()
    {
        return *dfu().cicVisitor.unit;
    }
    qx_usb::dfu::interfaces::UsbInterfaceUnitDfuIf& firmware()
    {
        return *dfu().firmwareVisitor.unit;
    }
};

// Copies the characters without a terminating zero, to match the ten bytes of the key transfer.
std::vector<uint8_t> sessionKeyBytes(const std::string& a_key)
{
    return std::vector<uint8_t>(a_key.begin(), a_key.end());
}

} // namespace

TEST_F(DfuDeviceTest, NewObjectFromTheSearch)
{
    ASSERT_EQ(devices.size(), 1u);
    const DfuDevice& device = dfu();
    // -1 stands for no active unit. Any other value is the alternate setting in use, 0 or 1 in
    // these tests.
    EXPECT_EQ(device.claimedUnit, -1);
    EXPECT_FALSE(device.configurationSet);
    EXPECT_TRUE(device.hasCicInterface());
    EXPECT_EQ(device.getBootloaderStatus(), 0xFFFF);
    EXPECT_EQ(device.getProcessingStatus(), -1);
    // The state starts at 0, which is not dfuIDLE. For this reason the first header read or erase
    // on a new object begins with an ABORT.
    EXPECT_EQ(device.status.bState, 0);
    EXPECT_TRUE(device.firmwareHeader == NFirmware::CHeader());
    EXPECT_EQ(device.firmwareUnit->descriptor.bAlternateSetting, 0);
    EXPECT_EQ(device.cicUnit->descriptor.bAlternateSetting, 1);
    EXPECT_EQ(device.getInterfaceProtocol(), 2);
    EXPECT_EQ(dfu().getTransferSize(), 1024);
}

TEST_F(DfuDeviceTest, SelectionSwitchesTheAlternateSettingOnly)
{
    script({statusReply(IDLE), statusReply(IDLE), statusReply(IDLE)});
    // The two status calls differ in their result: this one gives the length of the reply, 6,
    // while getFirmwareStatus() turns a full reply into 0.
    EXPECT_EQ(dfu().getCicStatus(), 6);
    EXPECT_EQ(dfu().claimedUnit, 1);
    EXPECT_EQ(dfu().getFirmwareStatus(), 0);
    EXPECT_EQ(dfu().claimedUnit, 0);
    EXPECT_EQ(dfu().getFirmwareStatus(), 0);
    // Both units belong to interface 0, so a switch claims that interface and then sets the
    // alternate setting. The configuration is set once, and the third status call finds its unit
    // active and adds no event.
    EXPECT_EQ(fake->events, (Strings{"setConfiguration 1", "claim 0", "setAltSetting 0 1", "claim 0",
                                     "setAltSetting 0 0"}));
    EXPECT_EQ(takeTransfers(), (Strings{"1 GETSTATUS", "0 GETSTATUS", "0 GETSTATUS"}));
    EXPECT_EQ(inactiveSends, 0);

    // A failed claim must leave claimedUnit at the old unit, or later calls would take the wrong
    // setting for the active one.
    fake->claimResult = qx_usb::UsbErrorBusy;
    EXPECT_EQ(dfu().getCicStatus(), qx_usb::UsbErrorBusy);
    EXPECT_EQ(dfu().claimedUnit, 0);
}

TEST_F(DfuDeviceTest, BusyConfigurationReleasesTheUnitsAndCountsAsSet)
{
    dfu().claimedUnit = 1;
    fake->setConfigurationResult = qx_usb::UsbErrorBusy;
    EXPECT_EQ(dfu().setConfigurationOnce(), 0);
    EXPECT_TRUE(dfu().configurationSet);
    EXPECT_EQ(dfu().claimedUnit, -1);
    // When the configuration is busy, both units are released and it is set a second time. The two
    // release events look alike because both units have interface number 0.
    EXPECT_EQ(fake->events, (Strings{"setConfiguration 1", "release 0", "release 0", "setConfiguration 1"}));
    EXPECT_EQ(dfu().setConfigurationOnce(), 0);
    EXPECT_EQ(fake->events.size(), 4u);

    // The copy has its flag cleared and so tries again. An error other than busy is returned and
    // leaves the flag unset, so that a later call can repeat the attempt.
    DfuDevice other = devices.back();
    other.configurationSet = false;
    fake->setConfigurationResult = qx_usb::UsbErrorNoDevice;
    EXPECT_EQ(other.setConfigurationOnce(), qx_usb::UsbErrorNoDevice);
    EXPECT_FALSE(other.configurationSet);
}

TEST_F(DfuDeviceTest, CloseGivesBothUnitsBack)
{
    script({statusReply(IDLE)});
    dfu().getCicStatus();
    EXPECT_EQ(dfu().close(), 0);
    EXPECT_EQ(dfu().claimedUnit, -1);
    // Clearing the flag makes the next operation set the configuration again.
    EXPECT_FALSE(dfu().configurationSet);
    // Closing a closed device succeeds as well, so a caller need not keep track of it.
    EXPECT_EQ(dfu().close(), 0);
    EXPECT_EQ(dfu().claimedUnit, -1);
}

// The first failing release is the result, and the other unit is released
// all the same. (-4 | -1 would have read as -1, an I/O error.)
TEST_F(DfuDeviceTest, CloseReportsTheFirstFailingRelease)
{
    struct Case
    {
        int cicResult;
        int firmwareResult;
        int expected;
    };
    // In the first row both releases fail and the Cic result is expected, so the Cic unit is the
    // one released first. The fake gets its results by alternate setting, since the interface
    // number is 0 for both.
    const Case cases[] = {
        {qx_usb::UsbErrorNoDevice, qx_usb::UsbErrorIo, qx_usb::UsbErrorNoDevice},
        {0, qx_usb::UsbErrorIo, qx_usb::UsbErrorIo},
        {qx_usb::UsbErrorNoDevice, 0, qx_usb::UsbErrorNoDevice},
    };
    for (const Case& c : cases)
    {
        fake->releaseResults = {{1, c.cicResult}, {0, c.firmwareResult}};
        fake->events.clear();
        EXPECT_EQ(dfu().close(), c.expected);
        EXPECT_EQ(fake->events, (Strings{"release 0", "release 0"}));
        EXPECT_EQ(dfu().claimedUnit, -1);
    }
}

TEST_F(DfuDeviceTest, OpenSessionSendsNoKeyWhenTheSessionIsOpen)
{
    // Register 1 holds the session state, and reading 1 means that the session is open. The
    // exchange therefore ends after the status, the selection and one upload.
    script(Replies{statusReply(IDLE)} + selected() + Replies{bytes({1}), statusReply(IDLE)});
    EXPECT_EQ(dfu().openSession(), 0);
    EXPECT_EQ(takeTransfers(), (Strings{"1 GETSTATUS"} + selection("1", "01 00 00 00") +
                                   Strings{"1 UPLOAD 2 1", "1 GETSTATUS"}));
    EXPECT_EQ(dfu().status.bState, IDLE);
}

TEST_F(DfuDeviceTest, OpenSessionSendsTheKeyAndChecksTheSession)
{
    // The 0 read first means that the session is closed. The key is then sent, polled until the
    // device is done and ended with ABORT. The second read of the register needs no selection,
    // because addressPointer is still 1.
    const std::deque<usbfake::ScriptedReply> keyExchange = {
        bytes({0}),          statusReply(IDLE),  accepted(),          statusReply(DNBUSY), statusReply(DNLOAD_IDLE),
        accepted(),          statusReply(IDLE)};
    script(Replies{statusReply(IDLE)} + selected() + keyExchange + Replies{bytes({1}),
                                                                                                statusReply(IDLE)});
    EXPECT_EQ(dfu().openSession(), 0);
    const Strings sent = takeTransfers();
    // The six requests skipped are the status and the selection. The key's own entry is filled in
    // from sent[8], as its bytes are compared below. Index 8 fits fake->transfers too, since
    // takeTransfers() leaves that list in place.
    EXPECT_EQ(Strings(sent.begin() + 6, sent.end()),
              (Strings{"1 UPLOAD 2 1", "1 GETSTATUS", sent[8], "1 GETSTATUS", "1 GETSTATUS", "1 ABORT", "1 GETSTATUS",
                       "1 UPLOAD 2 1", "1 GETSTATUS"}));
    const usbfake::ControlTransfer& key = fake->transfers[8];
    EXPECT_EQ(key.bRequest, 1);
    EXPECT_EQ(key.wValue, 2);
    EXPECT_EQ(key.wLength, 10);
    EXPECT_EQ(key.out, sessionKeyBytes(qx_usb::dfu_cic::defaultSessionKey()));
    EXPECT_EQ(inactiveSends, 0);

    // Refused: the session status stays 0.
    DfuDevice again = devices.front();
    // Presetting the register skips the selection, so the upload comes right after the status. The
    // session still reads 0 once the key has been sent, which gives -1 although each transfer
    // succeeded.
    again.cicVisitor.unit->addressPointer = 1;
    script({statusReply(IDLE), bytes({0}), statusReply(IDLE), accepted(), statusReply(DNBUSY),
            statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE), bytes({0}), statusReply(IDLE)});
    EXPECT_EQ(again.openSession(), -1);
}

TEST_F(DfuDeviceTest, SessionKeyComesFromTheSettings)
{
    QSettings settings(QStringLiteral("QUILMORAN"), QStringLiteral("Quilmoran Flash Tool"));
    // The key transfer has room for ten bytes, and a stored text that does not fit gives way to
    // the default. The last row has ten characters but eleven bytes in UTF-8, as its final letter
    // takes two, so counting characters would not be enough to refuse it.
    struct Case
    {
        QString stored;
        std::string sent;
    } cases[] = {{QStringLiteral("ABCDEFGHIJ"), "ABCDEFGHIJ"},
                 {QStringLiteral("ABCDEFGHIJKLMNOP"), qx_usb::dfu_cic::defaultSessionKey()},
                 {QStringLiteral("short"), qx_usb::dfu_cic::defaultSessionKey()},
                 {QString::fromUtf8("ABCDEFGHI\xC3\xA4"), qx_usb::dfu_cic::defaultSessionKey()}};
    for (const Case& c : cases)
    {
        settings.setValue(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()), c.stored);
        settings.sync();
        EXPECT_EQ(qx_usb::dfu_cic::sessionKey(), c.sent) << c.stored.toStdString();
    }
    // QSettings is persistent, so the value is removed again. Without it the default applies,
    // which is the key the session test above expects to see sent.
    settings.remove(QLatin1String(qx_usb::dfu_cic::sessionKeySettingName()));
    settings.sync();
    EXPECT_EQ(qx_usb::dfu_cic::sessionKey(), qx_usb::dfu_cic::defaultSessionKey());
    EXPECT_EQ(qx_usb::dfu_cic::defaultSessionKey().size(), 10u);
}

TEST_F(DfuDeviceTest, DeviceAddressRegister)
{
    // Register 8 is selected for the read. The write further down reuses that selection and starts
    // with its DNLOAD at once.
    script(selected() + Replies{bytes({0x21}), statusReply(IDLE)});
    EXPECT_EQ(dfu().getDeviceAddress(), 0x21);
    EXPECT_EQ(takeTransfers(), (selection("1", "08 00 00 00") + Strings{"1 UPLOAD 2 1", "1 GETSTATUS"}));

    script({accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(dfu().setDeviceAddress(0x21), 0);
    EXPECT_EQ(takeTransfers(), (Strings{"1 DNLOAD 2 21", "1 GETSTATUS", "1 GETSTATUS", "1 ABORT", "1 GETSTATUS"}));

    // The USB code is not passed on here: a failed write reads as -1.
    script({failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().setDeviceAddress(0x21), -1);
}

TEST_F(DfuDeviceTest, UpgraderType)
{
    // The type is four bytes wide and comes from register 9 in a single upload.
    script(selected() + Replies{bytes({0x4C, 0x42, 0x58, 0x51}), statusReply(IDLE)});
    EXPECT_EQ(static_cast<uint32_t>(dfu().getUpgraderType()), NFirmware::MAGIC_QXBL);
    EXPECT_EQ(takeTransfers(), (selection("1", "09 00 00 00") + Strings{"1 UPLOAD 2 4", "1 GETSTATUS"}));
}

TEST_F(DfuDeviceTest, DeviceAddressDescriptorIsOneCharacter)
{
    // The text must be exactly one character, and anything else gives 0. The character is read as
    // signed, so 0x85, which is 133, comes back as 133 - 256 = -123.
    struct Case
    {
        std::string text;
        int result;
    } cases[] = {{"", 0}, {"ab", 0}, {"\x05", 5}, {"\x7F", 127}, {"\x85", -123}};
    for (const Case& c : cases)
    {
        fake->strings[20] = c.text;
        EXPECT_EQ(dfu().readDeviceAddressDescriptor(), c.result) << c.text.size();
    }
    EXPECT_EQ(fake->stringRequests.back(), (std::pair<uint16_t, uint8_t>(0x0407, 20)));
    // Reading the string has made the Cic unit the active one.
    EXPECT_EQ(dfu().claimedUnit, 1);
}

TEST_F(DfuDeviceTest, WriteDeviceAddressDescriptorStampsTheBusAddress)
{
    // The result is the size of the string descriptor: two header bytes and one UTF-16 character
    // of two bytes make 4. The character written is the bus address, 5.
    EXPECT_EQ(dfu().writeDeviceAddressDescriptor(), 4);
    EXPECT_EQ(fake->strings[20], std::string("\x05"));
    EXPECT_EQ(fake->events, Strings{"setString 20"});

    // Without a language id the call fails before it reaches the device, so the event count stays
    // at 1.
    dfu().device->languageId = 0;
    EXPECT_EQ(dfu().writeDeviceAddressDescriptor(), -1);
    EXPECT_EQ(fake->events.size(), 1u);
}

TEST_F(DfuDeviceTest, ReadFirmwareHeader)
{
    NFirmware::CHeader header(NFirmware::MAGIC_QXFW, 0x08008000, 0, 48, 4096, 0x12345678);
    std::vector<uint8_t> record(48, 0);
    header.serialize(record.data(), 48);
    // The state is still 0, so an ABORT leads to idle before register 6 is selected. The upload
    // leaves the device in its upload state, and the second ABORT ends that so the next operation
    // starts from idle.
    script(Replies{accepted(), statusReply(IDLE)} + selected() +
           Replies{bytes(record), statusReply(UPLOAD_IDLE), statusReply(UPLOAD_IDLE),
                                              accepted(), statusReply(IDLE)});
    EXPECT_EQ(dfu().readFirmwareHeader(), 0);
    EXPECT_TRUE(dfu().firmwareHeader == header);
    EXPECT_EQ(takeTransfers(), (Strings{"1 ABORT", "1 GETSTATUS"} + selection("1", "06 00 00 00") +
                                   Strings{"1 UPLOAD 2 48", "1 GETSTATUS", "1 GETSTATUS", "1 ABORT", "1 GETSTATUS"}));
}

TEST_F(DfuDeviceTest, ReadFirmwareHeaderFailsNegativeAndKeepsTheHeader)
{
    // Its values differ from those of the uploaded record, so an overwrite by a failed read would
    // show.
    const NFirmware::CHeader before(NFirmware::MAGIC_QXBL, 1, 2, 3, 4, 5);
    std::vector<uint8_t> record(48, 0);
    NFirmware::CHeader(NFirmware::MAGIC_QXFW).serialize(record.data(), 48);

    // The upload stalls.
    dfu().firmwareHeader = before;
    dfu().status.bState = IDLE;
    // Register 6 counts as selected, which makes the upload the first request.
    cic().addressPointer = 6;
    script({failure(qx_usb::UsbErrorPipe), statusReply(ERROR), statusReply(ERROR), statusReply(ERROR)});
    EXPECT_EQ(dfu().readFirmwareHeader(), -1);
    EXPECT_TRUE(dfu().firmwareHeader == before);
    // The replies keep showing dfuERROR, and no ABORT is sent as it is after a good upload.
    EXPECT_EQ(takeTransfers(), (Strings{"1 UPLOAD 2 48", "1 GETSTATUS", "1 GETSTATUS", "1 GETSTATUS"}));

    // A short upload.
    dfu().status.bState = IDLE;
    // 20 of 48 bytes are too few for a header. The ABORT is still needed, as the device has to
    // leave the upload state.
    script({bytes(std::vector<uint8_t>(record.begin(), record.begin() + 20)), statusReply(UPLOAD_IDLE),
            statusReply(UPLOAD_IDLE), accepted(), statusReply(IDLE)});
    EXPECT_EQ(dfu().readFirmwareHeader(), -1);
    EXPECT_TRUE(dfu().firmwareHeader == before);

    // The register cannot be selected.
    cic().addressPointer = 0;
    // Pointer 0 differs from 6 and so forces a selection, whose failure gives -1.
    dfu().status.bState = IDLE;
    script({failure(qx_usb::UsbErrorPipe), statusReply(IDLE), statusReply(IDLE), statusReply(IDLE)});
    EXPECT_EQ(dfu().readFirmwareHeader(), -1);

    // The header came, but the final status did not.
    cic().addressPointer = 6;
    dfu().status.bState = IDLE;
    // A complete header is not enough for success. This script and the next two spoil the status
    // at different points: a USB error is returned with its own code, while a reply of 3 bytes
    // instead of 6 becomes -1.
    script({bytes(record), statusReply(UPLOAD_IDLE), statusReply(UPLOAD_IDLE), accepted(),
            failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().readFirmwareHeader(), qx_usb::UsbErrorNoDevice);
    dfu().status.bState = IDLE;
    script({bytes(record), statusReply(IDLE), statusReply(IDLE), bytes({0, 0, 0})});
    EXPECT_EQ(dfu().readFirmwareHeader(), -1);
    dfu().status.bState = IDLE;
    script({bytes(record), failure(qx_usb::UsbErrorIo)});
    EXPECT_EQ(dfu().readFirmwareHeader(), qx_usb::UsbErrorIo);
}

TEST_F(DfuDeviceTest, UnlockDownloadSendsTheFileHeader)
{
    NFirmware::CHeader header(NFirmware::MAGIC_QXFW, 0x08008000, 0, 48, 4096, 0xCAFEF00D);
    std::vector<uint8_t> record(48, 0);
    header.serialize(record.data(), 48);
    cic().addressPointer = 3;
    // One status comes before the header and one after the closing ABORT. The last one decides: 0
    // is returned when the device is back in idle.
    script({statusReply(IDLE), accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(),
            statusReply(IDLE), statusReply(IDLE)});
    EXPECT_EQ(dfu().unlockDownload(header), 0);
    EXPECT_EQ(takeTransfers(), (Strings{"1 GETSTATUS", "1 DNLOAD 2 len=48", "1 GETSTATUS", "1 GETSTATUS", "1 ABORT",
                                        "1 GETSTATUS", "1 GETSTATUS"}));
    EXPECT_EQ(fake->transfers[1].out, record);

    // Refused: the device does not come back to idle.
    script({statusReply(IDLE), accepted(), statusReply(DNBUSY), statusReply(ERROR), accepted(), statusReply(ERROR),
            statusReply(ERROR)});
    // A refusal shows as the length of the last status reply, 6, and not as a negative number. A
    // caller must therefore compare the result with 0.
    EXPECT_EQ(dfu().unlockDownload(header), 6);
}

TEST_F(DfuDeviceTest, UnlockDownloadRefusesToWriteFromAnErrorState)
{
    cic().addressPointer = 3;
    // From dfuERROR no DNLOAD may go out, so this status request is the whole traffic.
    script({statusReply(ERROR)});
    EXPECT_EQ(dfu().unlockDownload(NFirmware::CHeader(NFirmware::MAGIC_QXFW)), -1);
    EXPECT_EQ(takeTransfers(), Strings{"1 GETSTATUS"});

    // Here the state is fine, but the register has to be selected first and that fails.
    cic().addressPointer = 0;
    script({statusReply(IDLE), failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(dfu().unlockDownload(NFirmware::CHeader(NFirmware::MAGIC_QXFW)), -1);
}

TEST_F(DfuDeviceTest, ReadBootloaderStatus)
{
    // Register 4 gives the bootloader status in two bytes and register 5 the processing status in
    // one. Both need a selection, because addressPointer moves from one to the other.
    script(selected() + Replies{bytes({0x02, 0x00}), statusReply(IDLE)} + selected() +
           Replies{bytes({0x07}), statusReply(IDLE)});
    EXPECT_EQ(dfu().readBootloaderStatus(), 0);
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::FirmwareCorrupted));
    EXPECT_TRUE(dfu().isBootloaderStatusRead());
    EXPECT_EQ(dfu().getProcessingStatus(), 7);
    EXPECT_EQ(takeTransfers(), (selection("1", "04 00 00 00") + Strings{"1 UPLOAD 2 2", "1 GETSTATUS"} +
                                   selection("1", "05 00 00 00") + Strings{"1 UPLOAD 2 1", "1 GETSTATUS"}));
}

TEST_F(DfuDeviceTest, ReadBootloaderStatusFailures)
{
    // Register 4 cannot be selected.
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(dfu().readBootloaderStatus(), -1);
    // A failed selection and a failed read are told apart: OtherError here, Unknown in the next
    // case.
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::OtherError));
    EXPECT_FALSE(dfu().isBootloaderStatusRead());
    EXPECT_EQ(dfu().getProcessingStatus(), -1);

    // Register 4 is selected but its read fails.
    dfu().status.bState = IDLE;
    script(selected() + Replies{failure(qx_usb::UsbErrorPipe)} + selected() +
           Replies{bytes({0x00}), statusReply(IDLE)});
    // The result is 0 because the processing status could be read, although the bootloader status
    // could not. A caller has to ask isBootloaderStatusRead() to notice.
    EXPECT_EQ(dfu().readBootloaderStatus(), 0);
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::Unknown));
    EXPECT_FALSE(dfu().isBootloaderStatusRead());
    EXPECT_EQ(dfu().getProcessingStatus(), 0);

    // The processing status read fails.
    script(selected() + Replies{bytes({0x00, 0x00}), statusReply(IDLE)} + selected() +
           Replies{failure(qx_usb::UsbErrorPipe)});
    // The reverse case: the bootloader status was read and stays valid while the call as a whole
    // gives -1. The processing status drops from the 0 of the previous case back to -1.
    EXPECT_EQ(dfu().readBootloaderStatus(), -1);
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::Ok));
    EXPECT_TRUE(dfu().isBootloaderStatusRead());
    EXPECT_EQ(dfu().getProcessingStatus(), -1);
}

TEST_F(DfuDeviceTest, ResetToFirmwareSelectsTheCicUnitBeforeTheCommand)
{
    // The firmware unit is active and in dfuERROR, as after a failed
    // download.
    script({statusReply(ERROR)});
    dfu().getFirmwareStatus();
    takeTransfers();
    // Drops the events of the setup, so the list compared below holds just the switch to the Cic
    // unit.
    fake->events.clear();

    // The phases are clearing the error, selecting register 10, writing 01 to it, and reading
    // registers 4 and 5 to refresh both status values.
    script(Replies{accepted(), statusReply(IDLE)} + selected() +
           Replies{accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE), accepted(),
                                              statusReply(IDLE)} +
           selected() + Replies{bytes({0x00, 0x00}), statusReply(IDLE)} + selected() +
           Replies{bytes({0x01}), statusReply(IDLE)});
    EXPECT_EQ(dfu().resetToFirmware(), 0);
    // CLRSTATUS still goes through setting 0, where the error arose. From the selection on, the
    // requests use setting 1.
    EXPECT_EQ(takeTransfers(), (Strings{"0 CLRSTATUS", "0 GETSTATUS"} + selection("1", "0A 00 00 00") +
                                   Strings{"1 DNLOAD 2 01", "1 GETSTATUS", "1 GETSTATUS", "1 ABORT", "1 GETSTATUS"} +
                                   selection("1", "04 00 00 00") + Strings{"1 UPLOAD 2 2", "1 GETSTATUS"} +
                                   selection("1", "05 00 00 00") + Strings{"1 UPLOAD 2 1", "1 GETSTATUS"}));
    EXPECT_EQ(fake->events, (Strings{"claim 0", "setAltSetting 0 1"}));
    EXPECT_EQ(inactiveSends, 0);
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::Ok));
    EXPECT_EQ(dfu().getProcessingStatus(), 1);
}

TEST_F(DfuDeviceTest, ResetToFirmwareReportsTheCommandResult)
{
    cic().addressPointer = 10;
    dfu().status.bState = IDLE;
    // With register 10 preset, the first failure hits the command itself and the second the status
    // read after it. The command's error is the result, and the failed read leaves OtherError.
    script({failure(qx_usb::UsbErrorNoDevice), failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().resetToFirmware(), qx_usb::UsbErrorNoDevice);
    EXPECT_EQ(dfu().getBootloaderStatus(), static_cast<uint16_t>(BootloaderStatus::OtherError));

    // Without the Cic alternate setting nothing goes out.
    DfuDevice other = devices.front();
    // Marking the firmware unit as active forces a switch, which the fake then refuses.
    other.claimedUnit = 0;
    fake->setAltSettingResult = qx_usb::UsbErrorNotFound;
    const size_t before = fake->transfers.size();
    EXPECT_EQ(other.resetToFirmware(), qx_usb::UsbErrorNotFound);
    EXPECT_EQ(fake->transfers.size(), before);
}

TEST_F(DfuDeviceTest, FirmwareStatusAndErrorClearing)
{
    // Four bytes instead of six are returned as their length, 4. The stored state becomes
    // dfuERROR, so that later steps do not build on an old one.
    script({bytes({0, 0, 0, 0})});
    EXPECT_EQ(dfu().getFirmwareStatus(), 4);
    EXPECT_EQ(dfu().status.bState, ERROR);

    script({accepted(), statusReply(IDLE)});
    EXPECT_EQ(dfu().clearErrorState(), 0);
    EXPECT_EQ(takeTransfers(), (Strings{"0 GETSTATUS", "0 CLRSTATUS", "0 GETSTATUS"}));
    // The state is idle now, so there is nothing to clear and no request is sent.
    EXPECT_EQ(dfu().clearErrorState(), 0);
    EXPECT_TRUE(takeTransfers().empty());

    dfu().status.bState = ERROR;
    // CLRSTATUS is accepted but the state stays dfuERROR, which gives -1. The two scripts after
    // this show that USB errors keep their own code, whether the request or its status fails.
    script({accepted(), statusReply(ERROR, 0, 10)});
    EXPECT_EQ(dfu().clearErrorState(), -1);
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(dfu().clearErrorState(), qx_usb::UsbErrorPipe);
    script({accepted(), failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().clearErrorState(), qx_usb::UsbErrorNoDevice);
}

TEST_F(DfuDeviceTest, EraseReportsProgressPerStatusRequest)
{
    RecordingProgress progress;
    // The state 0 of a new object costs an ABORT first. The erase command 41 then goes out in
    // block 0 without an address, and the device reports busy three times before it is done.
    script({accepted(), statusReply(IDLE), accepted(), statusReply(DNBUSY, 30), statusReply(DNBUSY, 30),
            statusReply(DNBUSY, 30), statusReply(DNLOAD_IDLE)});
    EXPECT_EQ(dfu().erase(&progress), 0);
    // Four status requests bring the value up to 4. Values repeat but do not fall, so a receiver
    // must use the value itself and not count the calls.
    EXPECT_EQ(progress.values, (std::vector<int>{0, 1, 2, 3, 3, 3, 3, 4, 4, 4}));
    EXPECT_EQ(takeTransfers(), (Strings{"0 ABORT", "0 GETSTATUS", "0 DNLOAD 0 41", "0 GETSTATUS", "0 GETSTATUS",
                                        "0 GETSTATUS", "0 GETSTATUS"}));
    EXPECT_EQ(inactiveSends, 0);
}

TEST_F(DfuDeviceTest, EraseOutcomes)
{
    // Done at once.
    RecordingProgress progress;
    dfu().status.bState = IDLE;
    script({accepted(), statusReply(DNLOAD_IDLE), statusReply(DNLOAD_IDLE)});
    EXPECT_EQ(dfu().erase(&progress), 0);
    EXPECT_EQ(progress.values, (std::vector<int>{0, 1}));

    // The erase command did not reach the device.
    progress.values.clear();
    takeTransfers();
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(dfu().erase(&progress), -1);
    // Not even the 0 was reported, so progress starts after the command has been accepted.
    EXPECT_TRUE(progress.values.empty());
    EXPECT_EQ(takeTransfers(), Strings{"0 DNLOAD 0 41"});

    // The device ends in dfuERROR: aborted.
    dfu().status.bState = IDLE;
    script({accepted(), statusReply(DNBUSY), statusReply(ERROR), accepted(), statusReply(IDLE)});
    EXPECT_EQ(dfu().erase(&progress), -1);
    // The ABORT brings the device back to idle for the next operation, but the erase still counts
    // as failed.
    EXPECT_EQ(takeTransfers(), (Strings{"0 DNLOAD 0 41", "0 GETSTATUS", "0 GETSTATUS", "0 ABORT", "0 GETSTATUS"}));

    // The device cannot be brought to a state the erase starts from.
    dfu().status.bState = ERROR;
    // An ABORT is tried, and as the status still shows dfuERROR the erase command is held back.
    script({accepted(), statusReply(ERROR)});
    EXPECT_EQ(dfu().erase(&progress), -1);
    EXPECT_EQ(takeTransfers(), (Strings{"0 ABORT", "0 GETSTATUS"}));
}

TEST_F(DfuDeviceTest, SetDownloadAddressIsSentOnce)
{
    script(selected());
    EXPECT_EQ(dfu().setDownloadAddress(0x08008000), 0);
    // This call finds the address in addressPointer and sends nothing. In the one request that
    // went out, 0x08008000 appears lowest byte first, as 00 80 00 08.
    EXPECT_EQ(dfu().setDownloadAddress(0x08008000), 0);
    EXPECT_EQ(takeTransfers(), (selection("0", "00 80 00 08")));
    EXPECT_EQ(dfu().claimedUnit, 0);

    script({accepted(), statusReply(ERROR)});
    EXPECT_EQ(dfu().setDownloadAddress(0x08010000), -1);
    // The pointer moves when a selection has completed and not before. Otherwise a second attempt
    // at 0x08010000 would be skipped as already selected.
    EXPECT_EQ(firmware().addressPointer, 0x08008000u);

    fake->claimResult = qx_usb::UsbErrorAccess;
    DfuDevice other = devices.front();
    // With the Cic unit marked as active the firmware unit must be claimed first. That failure
    // shows as -1 and not as the USB code.
    other.claimedUnit = 1;
    EXPECT_EQ(other.setDownloadAddress(0x08010000), -1);
}

TEST_F(DfuDeviceTest, DownloadBlockNumbersAreTheIndexPlusTwo)
{
    dfu().status.bState = IDLE;
    const uint8_t data[] = {1, 2, 3};
    script({accepted(), statusReply(DNLOAD_IDLE), accepted(), statusReply(DNLOAD_IDLE), accepted(),
            statusReply(DNLOAD_IDLE), accepted(), statusReply(DNLOAD_IDLE)});
    // Data starts at block 2, so index 0 goes out as block 2 and index 254 as block 256. The
    // result 6 is the length of the status reply that follows the data.
    EXPECT_EQ(dfu().downloadBlock(data, 3, 0), 6);
    EXPECT_EQ(dfu().downloadBlock(data, 3, 254), 6);
    // A block number has 16 bits and ends at 65535, which makes the largest index 65535 - 2 =
    // 65533.
    EXPECT_EQ(dfu().downloadBlock(data, 3, DfuDevice::MaxBlockIndex), 6);
    // A null pointer is accepted with length 0. The request then carries no data, which the
    // wLength of 0 below confirms.
    EXPECT_EQ(dfu().downloadBlock(nullptr, 0, 300), 6);
    EXPECT_EQ(takeTransfers(), (Strings{"0 DNLOAD 2 01 02 03", "0 GETSTATUS", "0 DNLOAD 256 01 02 03", "0 GETSTATUS",
                                        "0 DNLOAD 65535 01 02 03", "0 GETSTATUS", "0 DNLOAD 302", "0 GETSTATUS"}));
    EXPECT_EQ(fake->transfers.back().wLength, 6);
    EXPECT_EQ(fake->transfers[fake->transfers.size() - 2].wLength, 0);

    // No block number is left beyond the largest index: it would be the
    // command block.
    EXPECT_EQ(dfu().downloadBlock(data, 3, DfuDevice::MaxBlockIndex + 1), -1);
    // 0xFFFF + 2 is 65537, which would shrink to block 1 in 16 bits.
    EXPECT_EQ(dfu().downloadBlock(data, 3, 0xFFFF), -1);
    EXPECT_TRUE(takeTransfers().empty());
}

TEST_F(DfuDeviceTest, FirstBlockClearsAnErrorFirst)
{
    const uint8_t data[] = {9};
    dfu().status.bState = ERROR;
    // The error is cleared before the data of index 0 goes out. As the state stays dfuERROR here,
    // the block is not sent.
    script({accepted(), statusReply(ERROR)});
    EXPECT_EQ(dfu().downloadBlock(data, 1, 0), -1);
    EXPECT_EQ(takeTransfers(), (Strings{"0 CLRSTATUS", "0 GETSTATUS"}));

    // After the data the device is polled past dfuDNBUSY, so the call returns when it is ready for
    // the next block.
    script({accepted(), statusReply(IDLE), accepted(), statusReply(DNBUSY), statusReply(DNLOAD_IDLE)});
    EXPECT_EQ(dfu().downloadBlock(data, 1, 0), 6);
    EXPECT_EQ(takeTransfers(), (Strings{"0 CLRSTATUS", "0 GETSTATUS", "0 DNLOAD 2 09", "0 GETSTATUS", "0 GETSTATUS"}));

    dfu().status.bState = ERROR;
    script({failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().downloadBlock(data, 1, 0), qx_usb::UsbErrorNoDevice);

    // The DNLOAD itself fails.
    dfu().status.bState = IDLE;
    script({failure(qx_usb::UsbErrorPipe)});
    // The USB code of the failed DNLOAD is passed on and not replaced by -1.
    EXPECT_EQ(dfu().downloadBlock(data, 1, 0), qx_usb::UsbErrorPipe);
}

TEST_F(DfuDeviceTest, LaterBlocksWaitForTheDeviceByItsPollTimeOut)
{
    const uint8_t data[] = {7};
    // Presets what a busy previous block leaves behind, with the unit already active so that no
    // claim takes place. The device is asked until it has left dfuDNBUSY, and then index 1 goes
    // out as block 3.
    dfu().claimedUnit = 0;
    dfu().status.bState = DNBUSY;
    // The time in milliseconds that the device wants to be left alone before the next GETSTATUS.
    dfu().status.bwPollTimeout = 20;
    script({statusReply(DNBUSY, 20), statusReply(DNLOAD_IDLE), accepted(), statusReply(DNLOAD_IDLE)});
    EXPECT_EQ(dfu().downloadBlock(data, 1, 1), 6);
    EXPECT_EQ(takeTransfers(), (Strings{"0 GETSTATUS", "0 GETSTATUS", "0 DNLOAD 3 07", "0 GETSTATUS"}));

    // A status request that fails ends the block without sending it.
    dfu().status.bState = DNBUSY;
    dfu().status.bwPollTimeout = 1;
    script({failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().downloadBlock(data, 1, 2), qx_usb::UsbErrorNoDevice);
    EXPECT_EQ(takeTransfers(), Strings{"0 GETSTATUS"});
}

TEST_F(DfuDeviceTest, DetachUsesTheDetachTimeOut)
{
    // A stall in answer to DETACH counts as success, while a missing device is still reported with
    // its USB code.
    script({failure(qx_usb::UsbErrorPipe)});
    EXPECT_EQ(dfu().detach(), 0);
    EXPECT_EQ(takeTransfers(), Strings{"0 DETACH 255"});
    script({failure(qx_usb::UsbErrorNoDevice)});
    EXPECT_EQ(dfu().detach(), qx_usb::UsbErrorNoDevice);
}

namespace
{

// The same device read without the DFU factory: its units and interface
// are standard ones.
class PlainInterfaceTest : public DfuDeviceFixture
{
protected:
    // Scans the same bus again with the standard factories. The devices found before are dropped
    // first, so that dfu() refers to the new one.
    PlainInterfaceTest()
    {
        devices.clear();
        fabSet = usbfake::makeFabSet();
        filter.scan(new usbfake::FakeHost(fabSet.get(), bus), 0x0407);
        qx_usb::dfu::findDfuDevices(filter, devices);
    }
};

} // namespace

TEST_F(PlainInterfaceTest, OperationsWithoutDfuFacesFailWithoutTraffic)
{
    ASSERT_EQ(devices.size(), 1u);
    DfuDevice& device = dfu();
    // The search still finds the device, but its units offer no DFU functions. The getters then
    // fall back to false or 0, and the operations give -1 before a request is sent.
    EXPECT_FALSE(device.hasCicInterface());
    EXPECT_EQ(device.getInterfaceProtocol(), 0);
    EXPECT_EQ(device.getTransferSize(), 0);
    EXPECT_EQ(device.detach(), -1);
    EXPECT_EQ(device.getFirmwareStatus(), -1);
    EXPECT_EQ(device.openSession(), -1);
    EXPECT_EQ(device.readFirmwareHeader(), -1);
    EXPECT_EQ(device.downloadBlock(nullptr, 0, 0), -1);
    EXPECT_TRUE(fake->transfers.empty());
}

TEST(DfuDeviceProtocol, RunTimeDeviceReportsProtocolOne)
{
    usbfake::DfuDeviceLayout layout;
    // Protocol 1 marks a device that runs its normal firmware and can be detached into DFU mode.
    // The fixture's device reports 2, the DFU mode itself.
    layout.protocol = 1;
    auto bus = std::make_shared<usbfake::FakeBus>();
    bus->addDevice(usbfake::dfuDevice(layout));
    // Declared before filter and so destroyed after it, as the host is given just a raw pointer to
    // the set.
    auto fabSet = usbfake::makeDfuFabSet();
    qx_usb::UsbFilter filter;
    filter.scan(new usbfake::FakeHost(fabSet.get(), bus), 0x0407);
    std::list<DfuDevice> devices;
    // The result is the number of devices found. ASSERT ends the test on a mismatch, before
    // front() could be called on an empty list.
    ASSERT_EQ(qx_usb::dfu::findDfuDevices(filter, devices), 1);
    EXPECT_EQ(devices.front().getInterfaceProtocol(), 1);
}
