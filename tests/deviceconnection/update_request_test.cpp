// Update-request listening, through device searches over a port played by
// the simulated boot program.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <memory>
#include <string>

#include "bootsim/boot_program.h"
#include "firmware/header.h"
#include "serialsim/link_frame.h"
#include "thread_fixture.h"

namespace NDeviceConnectionTest
{
namespace
{

using NBootSim::CBootProgram;
using NBootSim::SAnnounceOptions;
using NBootSim::SHeaderOptions;

constexpr quint32 MAGIC_QXBL = 0x5158424C;
constexpr quint32 MAGIC_BLUP = 0x424C5550;

// A boot program's header: device 2.1.1, hardware 3.0.0.7, software
// (its version) 0.20.1.11055; every other byte distinct.
std::vector<std::uint8_t> bootHeader()
{
    NFirmware::CHeader oHeader;
    oHeader.getDeviceID() = CDeviceID(2, 1, 1);
    oHeader.getHardwareVersionNumber() = NFirmware::CVersion(3, 0, 0, 7);
    oHeader.getSoftwareVersionNumber() = NFirmware::CVersion(0, 20, 1, 11055);
    std::vector<std::uint8_t> oBytes(NBootSim::HEADER_LENGTH, 0);
    EXPECT_EQ(oHeader.serialize(oBytes.data(), static_cast<quint8>(oBytes.size())), 1u);
    // The header describes the firmware the boot program guards. (One that
    // began with a request would be taken for a repeated request.)
    const char* pcMagic = "QXFW";
    for (int i = 0; i < 4; ++i)
        oBytes[i] = static_cast<std::uint8_t>(pcMagic[i]);
    return oBytes;
}

std::string text(const std::vector<std::uint8_t>& a_roBytes)
{
    return std::string(a_roBytes.begin(), a_roBytes.end());
}

// A boot program that waits a second for its answer before it repeats the
// request. The tool answers every request it hears, also one that crossed
// its answer on the line; a loaded machine can take longer than the usual
// 100 ms to answer, and a crossed request would be answered twice.
SAnnounceOptions patientAnnounce()
{
    SAnnounceOptions oAnnounce;
    oAnnounce.m_ui32PeriodMs = 1000;
    return oAnnounce;
}

class UpdateRequest : public CConnectionThreadTest
{
protected:
    // Runs a search over the boot program's port; the boot program starts
    // announcing once the tool listens (its port is then open).
    TDeviceList search(CBootProgram& a_roBoot, int a_iTimeoutMs = 30000)
    {
        m_poWindow->m_oOnTimerStart = [&a_roBoot] { a_roBoot.start(); };
        const int iLists = m_poWindow->count("deviceListUpdateReady");
        thread().doDeviceListUpdate(TPortList {QString::fromStdString(a_roBoot.portPath())});
        EXPECT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", iLists + 1, a_iTimeoutMs));
        m_poWindow->m_oOnTimerStart = nullptr;
        return m_poWindow->m_oDeviceLists.value(iLists);
    }

    // Bytes the tool sent that began a link frame.
    static bool sawLinkProbe(const CBootProgram& a_roBoot)
    {
        for (std::uint8_t ui8Byte : a_roBoot.line().bytesFromTool())
        {
            if (ui8Byte == NSerialSim::START_BYTE)
                return true;
        }
        return false;
    }
};

TEST_F(UpdateRequest, RequestIsAnsweredAndTheUpdateEndedWithKill)
{
    CBootProgram oBoot;
    SHeaderOptions oHeader;
    oHeader.m_oHeader = bootHeader();
    oBoot.addStandardPhases(patientAnnounce(), oHeader);
    const TDeviceList oList = search(oBoot);
    ASSERT_TRUE(oBoot.waitUntilDone(5000));

    const NBootSim::SBootSession oSession = oBoot.session();
    std::vector<std::uint8_t> oExpectedAnswer = oHeader.m_oHeader;
    std::copy_n("KILL", 4, oExpectedAnswer.begin());
    EXPECT_EQ(oSession.m_oToolHeader, oExpectedAnswer);
    EXPECT_TRUE(oSession.m_bKilled);
    // Exactly "QXFT", then the end-of-update header: nothing else.
    EXPECT_EQ(text(oBoot.line().bytesFromTool()), "QXFT" + text(oExpectedAnswer));
    EXPECT_FALSE(sawLinkProbe(oBoot));
    // The tool's line was at 9600 while it listened.
    EXPECT_EQ(oBoot.line().record().front().m_ui32Rate, 9600u);

    ASSERT_EQ(oList.size(), 1);
    const TDeviceInfo& roInfo = oList.first();
    EXPECT_EQ(roInfo.m_oPort, QString::fromStdString(oBoot.portPath()));
    EXPECT_EQ(roInfo.m_ui32MagicNumber, MAGIC_QXBL);
    EXPECT_EQ(roInfo.m_oDeviceID, CDeviceID(2, 1, 1));
    EXPECT_EQ(roInfo.m_oHardwareVersion, NFirmware::CVersion(3, 0, 0, 7));
    EXPECT_EQ(roInfo.m_oBootloaderVersion, NFirmware::CVersion(0, 20, 1, 11055));
    EXPECT_EQ(roInfo.m_oFirmwareVersion, NFirmware::CVersion());
    EXPECT_EQ(roInfo.m_ui32ExtendedDeviceID, 0u);
    EXPECT_EQ(roInfo.m_ui8UsbDeviceAddress, 0);
    EXPECT_EQ(roInfo.m_ui16UsbProductID, 0);
    // One probe: the request window and the header window.
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 2);
    EXPECT_EQ(m_poWindow->count("killTimeoutTimer"), 2);
}

TEST_F(UpdateRequest, RequestSplitAcrossWritesIsRecognised)
{
    CBootProgram oBoot;
    SAnnounceOptions oAnnounce = patientAnnounce();
    oAnnounce.m_strRequest = "BLUP";
    oAnnounce.m_bSplitRequest = true;
    oAnnounce.m_ui32SplitGapMs = 50;
    SHeaderOptions oHeader;
    oHeader.m_oHeader = bootHeader();
    oHeader.m_strRequest = "BLUP";
    oBoot.addStandardPhases(oAnnounce, oHeader);
    const TDeviceList oList = search(oBoot);
    ASSERT_EQ(oList.size(), 1);
    EXPECT_EQ(oList.first().m_ui32MagicNumber, MAGIC_BLUP);
    ASSERT_TRUE(oBoot.waitUntilDone(5000));
    EXPECT_TRUE(oBoot.session().m_bKilled);
}

TEST_F(UpdateRequest, StrayLeadingByteHidesTheRequestAndTheLinkProbeFollows)
{
    CBootProgram oBoot;
    SAnnounceOptions oAnnounce;
    oAnnounce.m_bStrayByte = true;
    SHeaderOptions oHeader;
    oHeader.m_oHeader = bootHeader();
    oBoot.addStandardPhases(oAnnounce, oHeader);
    const TDeviceList oList = search(oBoot);
    // The first probe heard "?QXB": no answer, then the link protocol was
    // tried; the repetition heard a clean request.
    const std::vector<std::uint8_t> oFromTool = oBoot.line().bytesFromTool();
    const long lFirstAnswer = NBootSim::findText(oFromTool, "QXFT");
    ASSERT_GE(lFirstAnswer, 0);
    const auto oLinkByte = std::find(oFromTool.begin(), oFromTool.end(), NSerialSim::START_BYTE);
    ASSERT_NE(oLinkByte, oFromTool.end());
    EXPECT_LT(oLinkByte - oFromTool.begin(), lFirstAnswer);
    EXPECT_EQ(oList.size(), 1);
}

TEST_F(UpdateRequest, ShortHeaderGivesNoEntryNoKillAndNoLinkProbe)
{
    CBootProgram oBoot;
    SHeaderOptions oHeader;
    oHeader.m_oHeader = bootHeader();
    oHeader.m_uHeaderLength = 47;
    oHeader.m_ui32AnswerTimeoutMs = 4000;
    oBoot.addStandardPhases(patientAnnounce(), oHeader);
    const TDeviceList oList = search(oBoot);
    EXPECT_TRUE(oList.isEmpty());
    EXPECT_EQ(text(oBoot.line().bytesFromTool()), "QXFT");
    EXPECT_FALSE(sawLinkProbe(oBoot));
    // The magic marks the port as handled: one probe only.
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 2);
}

TEST_F(UpdateRequest, RepeatedRequestIsAnsweredAgainAndHeaderBytesAfterItAreKept)
{
    for (SHeaderOptions::ERepeat eRepeat : {SHeaderOptions::E_REPEAT_ALONE, SHeaderOptions::E_REPEAT_WITH_HEADER})
    {
        SCOPED_TRACE(eRepeat == SHeaderOptions::E_REPEAT_ALONE ? "alone" : "with header bytes");
        CBootProgram oBoot;
        SHeaderOptions oHeader;
        oHeader.m_oHeader = bootHeader();
        oHeader.m_eRepeat = eRepeat;
        oBoot.addStandardPhases(patientAnnounce(), oHeader);
        const TDeviceList oList = search(oBoot);
        ASSERT_TRUE(oBoot.waitUntilDone(5000));
        const NBootSim::SBootSession oSession = oBoot.session();
        // Every request answered once: the announce may have been repeated
        // too, where the tool was slow to answer, and that is answered too.
        EXPECT_GE(oSession.m_ui32Requests, 2u);
        EXPECT_EQ(oSession.m_ui32Answers, oSession.m_ui32Requests);
        EXPECT_TRUE(oSession.m_bKilled);
        EXPECT_EQ(text(oBoot.line().bytesFromTool()).substr(0, 8), "QXFTQXFT");
        ASSERT_EQ(oList.size(), 1);
        EXPECT_EQ(oList.first().m_oDeviceID, CDeviceID(2, 1, 1));
    }
}

TEST_F(UpdateRequest, SilentPortIsProbedThreeTimesAndNothingIsWrittenWhileListening)
{
    CBootProgram oBoot;
    oBoot.addPhase(std::unique_ptr<NBootSim::CBootPhase>(new NBootSim::CSilentPhase));
    oBoot.start();
    thread().doDeviceListUpdate(TPortList {QString::fromStdString(oBoot.portPath())});
    ASSERT_TRUE(m_poWindow->waitFor("deviceListUpdateReady", 1, 60000));
    EXPECT_TRUE(m_poWindow->m_oDeviceLists.first().isEmpty());
    EXPECT_EQ(m_poWindow->m_iTimerStarts, 3);
    // The listener wrote nothing; all the tool sent were link frames.
    const std::vector<std::uint8_t> oFromTool = oBoot.line().bytesFromTool();
    ASSERT_FALSE(oFromTool.empty());
    EXPECT_EQ(oFromTool.front(), NSerialSim::START_BYTE);
    EXPECT_LT(NBootSim::findText(oFromTool, "QXFT"), 0);
    ASSERT_TRUE(m_poWindow->waitForFinishedProgress());
    const QList<SProgress> oExpected {{0, 100, 0}, {0, 3, 0}, {1, 3, 0}, {2, 3, 0}, {100, 100, 0}};
    EXPECT_EQ(m_poWindow->m_oProgress, oExpected);
}

} // namespace
} // namespace NDeviceConnectionTest
