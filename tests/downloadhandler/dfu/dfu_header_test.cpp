// The USB header exchange against the simulated boot program: what reaches
// the device before the user is asked, and what each failure gives.

#include "dfu_job_fixture.h"

#include "firmware/magic_numbers.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>

using namespace NDfuJobTest;

namespace
{

// Matches whole lines, so "write 3 [48]" is not found when the log only holds "write 3 [48]
// failed".
bool contains(const std::vector<std::string>& a_roLog, const std::string& a_roLine)
{
    return std::find(a_roLog.begin(), a_roLog.end(), a_roLine) != a_roLog.end();
}

class HeaderExchange : public CDfuJobTest
{
protected:
    // Works on the handler that connectAndExchange() created and connected, so that call has to
    // come first. The magic is read back from the same handler, as runJob() does.
    int exchange(const CFlashFile& a_roFile, NFirmware::CHeader* a_poDeviceHeader)
    {
        return handler().exchangeHeader(window(), DEVICE_NAME, a_poDeviceHeader, &a_roFile.m_oHeader,
                                        handler().getBootloaderMagic());
    }
};

TEST_F(HeaderExchange, YesAfterTheUnlockGivesZeroWithTheDevicesHeader)
{
    NDfuSim::CDfuSimDevice& roSim = addListedDevice(5);
    ASSERT_TRUE(connectAndExchange(5, nullptr));
    // Drops what the connection sent, so the exact log compared below holds the exchange alone.
    roSim.clearRequests();
    const CFlashFile oFile = makeFlashFile(500, 4);
    // Stays -1 if the step never runs, which keeps "never asked" apart from "asked while locked"
    // (0).
    int iUnlockedWhenAsked = -1;
    // The probe stands before the click, so the lock state is read while the question is still
    // unanswered.
    driver().then({[&](QWidget*) { iUnlockedWhenAsked = roSim.downloadUnlocked() ? 1 : 0; },
                   NTestSupport::CDialogDriver::click(QMessageBox::Yes)});
    NFirmware::CHeader oDeviceHeader;
    EXPECT_EQ(exchange(oFile, &oDeviceHeader), 0);
    EXPECT_EQ(iUnlockedWhenAsked, 1);
    EXPECT_EQ(oDeviceHeader.getSoftwareVersionNumber(), INSTALLED_VERSION);
    EXPECT_EQ(roSim.unlockHeader(), oFile.m_oHeader);
    // Compares the whole log: one read of register 6, then one 48-byte write to register 3, in
    // that order and with nothing logged besides.
    EXPECT_EQ(operationLog(roSim), (std::vector<std::string>{"read 6", "write 3 [48]"}));

    const NTestSupport::CDialogRecord oQuestion = driver().records(QStringLiteral("QMessageBox")).front();
    EXPECT_TRUE(oQuestion.m_oTitle.isEmpty());
    EXPECT_EQ(oQuestion.m_iIcon, int(QMessageBox::Question));
    EXPECT_EQ(oQuestion.m_oButtons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
}

TEST_F(HeaderExchange, UnreadableHeaderGivesOneWithoutCheckUnlockOrQuestion)
{
    NDfuSim::CDfuSimDevice& roSim = addListedDevice(5);
    ASSERT_TRUE(connectAndExchange(5, nullptr));
    roSim.clearRequests();
    // Added after the connection is up, so the stall hits only the exchange.
    roSim.addFault(NDfuSim::CFault::onRegister(NDfuSim::E_CIC_FIRMWARE_HEADER, NDfuSim::E_FAULT_STALL).always());
    // A header the check would refuse: without the mend its box would show.
    NFirmware::CHeader oDeviceHeader;
    oDeviceHeader.setDeviceID(CDeviceID(9, 9, 9));
    const NFirmware::CHeader oBefore = oDeviceHeader;
    EXPECT_EQ(exchange(makeFlashFile(500, 4), &oDeviceHeader), 1);
    // On failure the caller's header must keep its old contents, not a partly filled result.
    EXPECT_EQ(oDeviceHeader, oBefore);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_FALSE(contains(operationLog(roSim), "write 3 [48]"));
    EXPECT_FALSE(roSim.downloadUnlocked());
}

TEST_F(HeaderExchange, RefusedUnlockGivesOneWithoutQuestion)
{
    // The unlock check turns down whatever header arrives, so the file itself needs no defect.
    NDfuSim::CDfuSimDevice& roSim =
        addListedDevice(5, [](NDfuSim::CDfuSimConfig& a_roConfig)
                        { a_roConfig.m_oUnlockCheck = [](const NFirmware::CHeader&) { return false; }; });
    ASSERT_TRUE(connectAndExchange(5, nullptr));
    roSim.clearRequests();
    NFirmware::CHeader oDeviceHeader;
    EXPECT_EQ(exchange(makeFlashFile(500, 4), &oDeviceHeader), 1);
    EXPECT_TRUE(boxTexts().isEmpty());
    // The line carries no " failed", so the header did reach the device as a completed transfer;
    // the 1 comes from the refusal and not from a broken write.
    EXPECT_TRUE(contains(operationLog(roSim), "write 3 [48]"));
}

TEST_F(HeaderExchange, FileForAnotherDeviceIsStillHandedOverAndGivesThree)
{
    NDfuSim::CDfuSimDevice& roSim = addListedDevice(5);
    ASSERT_TRUE(connectAndExchange(5, nullptr));
    driver().thenClick(QMessageBox::Ok);
    NFirmware::CHeader oDeviceHeader;
    // The device ID is the last parameter, so the version has to be spelled out to reach it.
    const CFlashFile oFile = makeFlashFile(500, 4, NEW_VERSION, CDeviceID(1, 9, 1));
    EXPECT_EQ(exchange(oFile, &oDeviceHeader), 3);
    const QStringList oTexts = boxTexts();
    ASSERT_EQ(oTexts.size(), 1);
    // Only the first line of the text is fixed here; the details after it may change freely.
    EXPECT_TRUE(oTexts.front().startsWith(QStringLiteral("Wrong device!\n"))) << oTexts.front().toStdString();
    EXPECT_EQ(driver().records(QStringLiteral("QMessageBox")).front().m_oTitle, QStringLiteral("Error"));
    // The header was handed over before the mismatch was reported, so a result of 3 does not mean
    // an untouched device.
    EXPECT_EQ(roSim.unlockHeader(), oFile.m_oHeader);
}

TEST_F(HeaderExchange, NoResetsTheDeviceAndGivesTwo)
{
    NDfuSim::CDfuSimDevice& roSim = addListedDevice(5);
    ASSERT_TRUE(connectAndExchange(5, nullptr));
    driver().thenClick(QMessageBox::No);
    NFirmware::CHeader oDeviceHeader;
    EXPECT_EQ(exchange(makeFlashFile(500, 4), &oDeviceHeader), 2);
    const std::vector<std::string> oEvents = roSim.events();
    EXPECT_TRUE(std::find(oEvents.begin(), oEvents.end(), "reset 5") != oEvents.end());
    // Declining must leave the flash as it was: the device restarts, but no erase has happened.
    EXPECT_EQ(roSim.eraseCount(), 0u);
    EXPECT_EQ(bed().kernelDriver(bedId(), 0), "");
}

} // namespace
